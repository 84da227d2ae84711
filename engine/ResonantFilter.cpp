// The FILTER's trapezoidal state-variable stages and the per-sample cutoff glide.
#include "engine/ResonantFilter.h"

#include "engine/DspMath.h"

#include <algorithm>
#include <cmath>

namespace vimo::zemb
{
namespace
{
constexpr double pi = 3.14159265358979323846;

float finiteOr (float x, float fallback) noexcept { return std::isfinite (x) ? x : fallback; }
} // namespace

void ResonantFilter::prepare (double sampleRate) noexcept
{
    rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    cutoffGlide = (float) (1.0 - std::exp (-1.0 / (0.002 * rate)));   // 2 ms in octaves
    reset();
}

void ResonantFilter::reset() noexcept
{
    first = {};
    second = {};
    logCutoff = -1.0f;
    lastTarget = -1.0f;
    tunedLog = -1.0f;
}

void ResonantFilter::setChunk (int newType, float cutoffHz, float resonance, float driveAmount, float octaves) noexcept
{
    type = std::clamp (newType, (int) off, (int) notch);
    cutoff = finiteOr (cutoffHz, 2000.0f);

    const float reso = finiteOr (resonance, 0.0f);
    k = 1.0f / (0.5f + 18.0f * reso * reso);   // 2 at no resonance, 1/18.5 at full
    kNotch = std::max (k, 0.2f);               // a notch that stays a notch
    bandGain = 1.0f + reso;

    const float d = finiteOr (driveAmount, 0.0f);
    driven = d > 0.0f;
    drive = 1.0f + 8.0f * d;
    driveScale = 1.2f / std::sqrt (drive);
    envOctaves = finiteOr (octaves, 0.0f);
}

ResonantFilter::Outputs ResonantFilter::tick (Stage& s, int channel, float x, float g, float k) noexcept
{
    // a1 = 1/(1 + g(g + k)), a2 = g a1, a3 = g a2
    const float a1 = 1.0f / (1.0f + g * (g + k));
    const float a2 = g * a1;
    const float a3 = g * a2;

    float& z1 = s.ic1[channel];
    float& z2 = s.ic2[channel];

    const float e = x - z2;
    const float b = a1 * z1 + a2 * e;
    const float l = z2 + a2 * z1 + a3 * e;
    z1 = 2.0f * b - z1;
    z2 = 2.0f * l - z2;

    return { l, b, x - k * b - l };
}

float ResonantFilter::shape (int channel, float x, float g) noexcept
{
    switch (type)
    {
        case lowPass24:  return tick (second, channel, tick (first, channel, x, g, cascadeDamping).low, g, k).low;
        case lowPass12:  return tick (first, channel, x, g, k).low;
        case bandPass:   return tick (first, channel, x, g, k).band * bandGain;
        case highPass12: return tick (first, channel, x, g, k).high;
        case highPass24: return tick (second, channel, tick (first, channel, x, g, cascadeDamping).high, g, k).high;
        case notch:      return x - kNotch * tick (first, channel, x, g, kNotch).band;
        default:         return x;
    }
}

void ResonantFilter::process (float& left, float& right, float envelope, float amount) noexcept
{
    // cutoff = 2^(env × octaves) × knob, held to 20..20000 Hz and tuned at most to 0.45 × rate
    float target = envOctaves != 0.0f ? std::exp2 (envelope * envOctaves) * cutoff : cutoff;
    target = std::clamp (finiteOr (target, 20.0f), 20.0f, 20000.0f);

    // The logarithm and the tuning are only worked out again when they move.
    if (target != lastTarget)
    {
        lastTarget = target;
        logTarget = std::log2 (target);
    }

    if (logCutoff < 0.0f)
        logCutoff = logTarget;
    else
        logCutoff += (logTarget - logCutoff) * cutoffGlide;

    if (logCutoff != tunedLog)
    {
        tunedLog = logCutoff;
        const double tuned = std::min ((double) std::exp2 (logCutoff), 0.45 * rate);
        tuning = (float) std::tan (tuned * pi / rate);
    }

    const float plain[2] = { left, right };
    float out[2];

    for (int c = 0; c < 2; ++c)
    {
        const float x = plain[c];
        const float in = driven ? driveScale * dsp::fastTanh (drive * x) : x;
        const float y = shape (c, in, tuning);
        out[c] = x + (y - x) * amount;
    }

    left = out[0];
    right = out[1];
}
} // namespace vimo::zemb
