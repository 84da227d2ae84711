// The output's last stage: a soft knee above 0.7 that bends every louder sample towards 0.89 and never
// past it (about −1 dBFS), so nothing the chain does can clip the converter. Pure arithmetic, safe
// anywhere; a sample that is not a number leaves as silence.
#pragma once

#include "engine/DspMath.h"

#include <cmath>

namespace vimo::zemb
{
struct OutputLimiter
{
    static constexpr float knee = 0.7f;    // up to here the sample passes untouched
    static constexpr float range = 0.19f;  // the soft part above the knee: 0.7 + 0.19 = 0.89 ≈ −1 dBFS

    // |x| ≤ 0.7 passes; above, sign(x) × (0.7 + 0.19 tanh((|x| − 0.7) / 0.19))
    static float limit (float x) noexcept
    {
        const float magnitude = std::abs (x);
        if (magnitude <= knee)
            return x;

        if (! (magnitude == magnitude))
            return 0.0f;

        return std::copysign (knee + range * dsp::fastTanh ((magnitude - knee) / range), x);
    }
};
} // namespace vimo::zemb
