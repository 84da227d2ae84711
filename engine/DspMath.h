// Small sample-level helpers that several effects share. Pure functions: safe on the audio thread.
#pragma once

#include <algorithm>

namespace vimo::dsp
{
// Cubic saturation, flat beyond +-3: v (27 + v^2) / (27 + 9 v^2).
inline float softClip (float x) noexcept
{
    const float v = std::clamp (x, -3.0f, 3.0f);
    const float v2 = v * v;
    return v * (27.0f + v2) / (27.0f + 9.0f * v2);
}

// Catmull-Rom cubic through four neighbouring samples, t in 0..1 between s1 and s2.
inline float cubicBetween (float s0, float s1, float s2, float s3, float t) noexcept
{
    return s1 + t * (0.5f * (s2 - s0)
                     + t * ((s0 - 2.5f * s1 + 2.0f * s2 - 0.5f * s3)
                            + t * (0.5f * (s3 - s0) + 1.5f * (s1 - s2))));
}
} // namespace vimo::dsp
