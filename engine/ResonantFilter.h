// The FILTER: a resonant trapezoidal state-variable filter in six shapes (LP 24, LP 12, BP, HP 12,
// HP 24, NOTCH) with an optional input drive, its cutoff swept by the envelope and glided in octaves.
// process() runs once per sample on the audio thread; it never allocates, locks or waits.
#pragma once

#include <emmintrin.h>

namespace vimo::zemb
{
class ResonantFilter
{
public:
    enum Type : int { off = 0, lowPass24, lowPass12, bandPass, highPass12, highPass24, notch };

    // Damping of the first of two cascaded stages: close to, but deliberately not exactly, sqrt(2).
    static constexpr float cascadeDamping = 1.4144272f;

    // Rate and cutoff glide for the device; states cleared.
    void prepare (double sampleRate) noexcept;

    // Silence: states 0 and the cutoff glide forgotten, so the next cutoff is taken directly.
    void reset() noexcept;

    // Once per chunk: the shape and the knobs in plain units. envOctaves is how far a full envelope
    // moves the cutoff (0 when the envelope does not reach the filter).
    void setChunk (int type, float cutoffHz, float resonance, float drive, float envOctaves) noexcept;

    // The shape chosen for this chunk; the engine runs the filter when it is not OFF and FILTER is up.
    int getType() const noexcept { return type; }

    // One stereo frame in place; envelope is ENV's output, amount the FILTER module gain (0..1):
    // the filtered frame is faded in over the plain one.
    void process (float& left, float& right, float envelope, float amount) noexcept;

private:
    // Both channels side by side: lane 0 left, lane 1 right, lanes 2 and 3 stay 0.
    struct Stage
    {
        __m128 z1 = _mm_setzero_ps();
        __m128 z2 = _mm_setzero_ps();
    };

    // a1 = 1/(1 + g(g + k)), a2 = g a1, a3 = g a2 for one stage's damping k, in every lane. They only
    // change with the tuning or the chunk's knobs, not from sample to sample.
    struct Coefficients
    {
        __m128 a1, a2, a3, k;
    };

    // One stage's band and low outputs for an input frame; its states move on.
    struct Outputs
    {
        __m128 band, low;
    };

    static Coefficients coefficientsFor (float g, float k) noexcept;
    [[gnu::always_inline]] static Outputs tick (Stage&, const Coefficients&, __m128 x) noexcept;
    [[gnu::always_inline]] static __m128 highOf (const Coefficients&, __m128 x, Outputs) noexcept;
    [[gnu::always_inline]] __m128 shape (__m128 x) noexcept;
    [[gnu::always_inline]] void filterFrame (float& left, float& right, float amount) noexcept;
    void followCutoff (float envelope) noexcept;
    void glideAndFilter (float& left, float& right, float envelope, float amount) noexcept;
    void retune() noexcept;

    double rate = 48000.0;
    float cutoffGlide = 0.0f;      // 2 ms one-pole in log2 of the cutoff
    float logCutoff = -1.0f;       // smoothed log2 cutoff, −1 = not set yet
    float lastTarget = -1.0f, logTarget = 0.0f;   // the last cutoff target and its log2
    float tunedLog = -1.0f, tuning = 0.0f;        // g = tan(π fc / rate), and the log2 cutoff it was made for
    bool settled = false;          // the glide has come to rest on its target
    float settledEnvelope = 0.0f;  // the envelope it came to rest with
    Stage first, second;
    Coefficients firstCoefficients = coefficientsFor (0.0f, 2.0f), secondCoefficients = coefficientsFor (0.0f, 2.0f);

    // Per-chunk settings.
    int type = off;
    float cutoff = 2000.0f;
    float heldCutoff = 2000.0f;    // the cutoff held to 20..20000 Hz, the target while the envelope is out
    float k = 2.0f;
    float kNotch = 2.0f;
    float firstDamping = 2.0f;     // the first stage's k: 1.4144272 in the cascades, kNotch in the notch
    float bandGain = 1.0f;
    float drive = 1.0f;
    float driveScale = 1.2f;       // 1.2 / sqrt(drive): the drive raises grit, not level
    bool driven = false;
    float envOctaves = 0.0f;
};
} // namespace vimo::zemb
