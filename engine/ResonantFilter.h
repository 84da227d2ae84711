// The FILTER: a resonant trapezoidal state-variable filter in six shapes (LP 24, LP 12, BP, HP 12,
// HP 24, NOTCH) with an optional input drive, its cutoff swept by the envelope and glided in octaves.
// process() runs once per sample on the audio thread; it never allocates, locks or waits.
#pragma once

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
    struct Stage
    {
        float ic1[2] = {};
        float ic2[2] = {};
    };

    struct Outputs
    {
        float low, band, high;
    };

    static Outputs tick (Stage&, int channel, float x, float g, float k) noexcept;
    float shape (int channel, float x, float g) noexcept;

    double rate = 48000.0;
    float cutoffGlide = 0.0f;      // 2 ms one-pole in log2 of the cutoff
    float logCutoff = -1.0f;       // smoothed log2 cutoff, −1 = not set yet
    float lastTarget = -1.0f, logTarget = 0.0f;   // the last cutoff target and its log2
    float tunedLog = -1.0f, tuning = 0.0f;        // g = tan(π fc / rate), and the log2 cutoff it was made for
    Stage first, second;

    // Per-chunk settings.
    int type = off;
    float cutoff = 2000.0f;
    float k = 2.0f;
    float kNotch = 2.0f;
    float bandGain = 1.0f;
    float drive = 1.0f;
    float driveScale = 1.2f;       // 1.2 / sqrt(drive): the drive raises grit, not level
    bool driven = false;
    float envOctaves = 0.0f;
};
} // namespace vimo::zemb
