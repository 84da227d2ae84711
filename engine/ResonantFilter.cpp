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
    settled = false;
}

void ResonantFilter::setChunk (int newType, float cutoffHz, float resonance, float driveAmount, float octaves) noexcept
{
    const float previousCutoff = cutoff, previousOctaves = envOctaves;
    const float previousK = k, previousFirstDamping = firstDamping;

    type = std::clamp (newType, (int) off, (int) notch);
    cutoff = finiteOr (cutoffHz, 2000.0f);
    heldCutoff = std::clamp (cutoff, 20.0f, 20000.0f);

    const float reso = finiteOr (resonance, 0.0f);
    k = 1.0f / (0.5f + 18.0f * reso * reso);   // 2 at no resonance, 1/18.5 at full
    kNotch = std::max (k, 0.2f);               // a notch that stays a notch
    bandGain = 1.0f + reso;
    firstDamping = type == lowPass24 || type == highPass24 ? cascadeDamping : type == notch ? kNotch : k;

    const float d = finiteOr (driveAmount, 0.0f);
    driven = d > 0.0f;
    drive = 1.0f + 8.0f * d;
    driveScale = 1.2f / std::sqrt (drive);
    envOctaves = finiteOr (octaves, 0.0f);
    // the glide stays at rest while the target it rests on stays where it was
    settled = settled && (envOctaves == 0.0f ? heldCutoff == lastTarget : envOctaves == previousOctaves && cutoff == previousCutoff);

    if (k != previousK || firstDamping != previousFirstDamping)
        retune();
}

ResonantFilter::Coefficients ResonantFilter::coefficientsFor (float g, float damping) noexcept
{
    // a1 = 1/(1 + g(g + k)), a2 = g a1, a3 = g a2
    const float a1 = 1.0f / (1.0f + g * (g + damping));
    const float a2 = g * a1;
    const float a3 = g * a2;
    return { _mm_set1_ps (a1), _mm_set1_ps (a2), _mm_set1_ps (a3), _mm_set1_ps (damping) };
}

void ResonantFilter::retune() noexcept
{
    firstCoefficients = coefficientsFor (tuning, firstDamping);
    secondCoefficients = coefficientsFor (tuning, k);
}

inline ResonantFilter::Outputs ResonantFilter::tick (Stage& s, const Coefficients& c, __m128 x) noexcept
{
    // e = x − z2; b = a1 z1 + a2 e; l = z2 + a2 z1 + a3 e; z1 = 2b − z1; z2 = 2l − z2
    const __m128 two = _mm_set1_ps (2.0f);
    const __m128 e = _mm_sub_ps (x, s.z2);
    const __m128 b = _mm_add_ps (_mm_mul_ps (c.a1, s.z1), _mm_mul_ps (c.a2, e));
    const __m128 l = _mm_add_ps (_mm_add_ps (s.z2, _mm_mul_ps (c.a2, s.z1)), _mm_mul_ps (c.a3, e));
    s.z1 = _mm_sub_ps (_mm_mul_ps (two, b), s.z1);
    s.z2 = _mm_sub_ps (_mm_mul_ps (two, l), s.z2);
    return { b, l };
}

inline __m128 ResonantFilter::highOf (const Coefficients& c, __m128 x, Outputs o) noexcept
{
    return _mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (c.k, o.band)), o.low);   // x − k b − l
}

inline __m128 ResonantFilter::shape (__m128 x) noexcept
{
    const auto& c1 = firstCoefficients;
    const auto& c2 = secondCoefficients;

    switch (type)
    {
        case lowPass24:  return tick (second, c2, tick (first, c1, x).low).low;
        case lowPass12:  return tick (first, c1, x).low;
        case bandPass:   return _mm_mul_ps (tick (first, c1, x).band, _mm_set1_ps (bandGain));
        case highPass12: return highOf (c1, x, tick (first, c1, x));
        case highPass24:
        {
            const __m128 firstHigh = highOf (c1, x, tick (first, c1, x));
            return highOf (c2, firstHigh, tick (second, c2, firstHigh));
        }
        case notch:      return _mm_sub_ps (x, _mm_mul_ps (c1.k, tick (first, c1, x).band));   // x − kNotch b
        default:         return x;
    }
}

inline void ResonantFilter::followCutoff (float envelope) noexcept
{
    // cutoff = 2^(env × octaves) × knob, held to 20..20000 Hz and tuned at most to 0.45 × rate
    float target = heldCutoff;
    if (envOctaves != 0.0f)
        target = std::clamp (finiteOr (std::exp2 (envelope * envOctaves) * cutoff, 20.0f), 20.0f, 20000.0f);

    // The logarithm and the tuning are only worked out again when they move.
    const bool sameTarget = target == lastTarget;
    if (! sameTarget)
    {
        lastTarget = target;
        logTarget = std::log2 (target);
    }

    const float previousLog = logCutoff;
    if (logCutoff < 0.0f)
        logCutoff = logTarget;
    else
        logCutoff += (logTarget - logCutoff) * cutoffGlide;

    if (logCutoff != tunedLog)
    {
        tunedLog = logCutoff;
        const double tuned = std::min ((double) std::exp2 (logCutoff), 0.45 * rate);
        tuning = (float) std::tan (tuned * pi / rate);
        retune();
    }

    // A step that left the smoothed cutoff where it was repeats itself exactly until the target moves.
    settled = sameTarget && logCutoff == previousLog;
    settledEnvelope = envelope;
}

inline void ResonantFilter::filterFrame (float& left, float& right, float amount) noexcept
{
    // the drive: 1.2 tanh(d x) / sqrt(d)
    const __m128 plain = _mm_setr_ps (left, right, 0.0f, 0.0f);
    const __m128 in = driven ? _mm_mul_ps (_mm_set1_ps (driveScale), dsp::fastTanhPair (_mm_mul_ps (_mm_set1_ps (drive), plain)))
                             : plain;

    // out = x + (y − x) × amount, x the undriven frame
    const __m128 out = _mm_add_ps (plain, _mm_mul_ps (_mm_sub_ps (shape (in), plain), _mm_set1_ps (amount)));
    left = _mm_cvtss_f32 (out);
    right = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, _MM_SHUFFLE (1, 1, 1, 1)));
}

[[gnu::noinline]] void ResonantFilter::glideAndFilter (float& left, float& right, float envelope, float amount) noexcept
{
    followCutoff (envelope);
    filterFrame (left, right, amount);
}

void ResonantFilter::process (float& left, float& right, float envelope, float amount) noexcept
{
    // Once the glide is at rest nothing about the tuning moves until the target does: the frame alone
    // is worked on while the envelope holds (sustaining or idle) or does not reach the filter.
    if (settled && (envOctaves == 0.0f || envelope == settledEnvelope))
        filterFrame (left, right, amount);
    else
        glideAndFilter (left, right, envelope, amount);
}
} // namespace vimo::zemb
