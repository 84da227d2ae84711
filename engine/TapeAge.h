// AGE: tape ageing of the voice chain. Wow and flutter bend the pitch through a short delay line,
// saturation rounds the peaks, loss darkens and thins the sound with a little hiss, and dropouts dip
// the level for 30 to 250 ms. Runs on the audio thread and never allocates, locks or waits. Its draws
// from the engine's random generator never depend on the audio, so they are taken sample by sample
// in the engine's order (draw) and the audio of the chunk is worked afterwards (processChunk).
#pragma once

#include "engine/TapeWowFlutter.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace vimo::zemb
{
class TapeAge
{
public:
    // Sizes the two 20 ms lines for the rate and resets.
    void prepare (double sampleRate);

    // Lines zeroed, write index 0, loss filters 0, no dropout. Wow, flutter, drift and hiss phases run on.
    void reset() noexcept;

    // Once per chunk: the five amounts (0..1, already scaled by the AGE module gain) and that gain.
    void setChunk (float wow, float flutter, float saturate, float loss, float dropout, float moduleGain) noexcept;

    // AGE runs when the amounts add up to at least 0.0005; below that the frame passes untouched.
    bool runs() const noexcept { return active; }

    static constexpr int maxChunk = 32;

    // Sample `sample` (0..31) of the chunk: everything that draws from the generator, in its order
    // (drift target, hiss, dropouts), and what the audio will need of it.
    void draw (int sample, juce::Random& random) noexcept;

    // The chunk's `count` frames in place, with the draws taken for them. The frames are always
    // written into the lines, so AGE can start again without a gap.
    void processChunk (float* left, float* right, int count) noexcept;

    // One stereo frame in place: draw and process of a one-sample chunk.
    void process (float& left, float& right, juce::Random& random) noexcept;

private:
    // The stages work on the frame held in locals and are built into process(): a call each per
    // sample, and the stores through the caller's references, would cost more than most of them.
    [[gnu::always_inline]] inline void bend (float& left, float& right, int written, double delay) const noexcept;
    [[gnu::always_inline]] inline void saturate (float& left, float& right) const noexcept;
    [[gnu::always_inline]] inline void restLoss (float left, float right) noexcept;
    [[gnu::always_inline]] inline void lose (float& left, float& right, float hiss) noexcept;

    double rate = 48000.0;
    double secondsPerSample = 1.0 / 48000.0;
    float driftFollow = 0.0f, dropoutFollow = 0.0f;

    // Wow and flutter.
    std::vector<float> lineLeft, lineRight;
    int writeIndex = 0;
    TapeWowFlutter wowFlutter;
    float drift = 0.0f, driftTarget = 0.0f;
    int driftCountdown = 0;

    // Loss: two lowpasses, then a third whose output is taken away (a gentle low cut); per channel.
    float lossState[3][2] = {};

    // Dropout.
    float dropoutGain = 1.0f, dropoutTarget = 1.0f;
    int dropoutCountdown = 0;

    float hissDrift = 0.0f;

    // Per-chunk amounts and coefficients.
    float wowAmount = 0.0f, flutterAmount = 0.0f, saturateAmount = 0.0f, lossAmount = 0.0f, dropoutAmount = 0.0f;
    float gain = 1.0f;
    bool active = false, bends = false;
    double flutterDepth = 0.0, wowDepth = 0.0;   // delay in samples per unit of shape
    float saturateDrive = 1.0f, saturateNorm = 1.0f, saturateBlend = 0.0f;
    float lossLowCoefficient = 0.0f, lossCutCoefficient = 0.0f, sideKeep = 1.0f, hissLevel = 0.0f;
    float dropoutChance = 0.0f;   // per sample

    // The chunk's draws, per sample: the wow and flutter delay, the hiss, the dropout gain (1 when
    // no dropout is under way).
    std::array<double, maxChunk> plannedDelay {};
    std::array<float, maxChunk> plannedHiss {}, plannedGain {};
};
} // namespace vimo::zemb
