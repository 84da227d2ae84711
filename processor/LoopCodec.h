// The recorded loop as it travels inside a saved state: a two-channel 16-bit FLAC stream in JUCE's
// Base64 text form, with the rate it was recorded at and the looper's metadata. A state is outside
// input, so reading checks every size and number before anything is allocated; a loop that cannot
// be read safely is absent, never half read. Message thread only.
#pragma once

#include "engine/Looper.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <memory>

namespace vimo::zemb
{
// A loop outside the looper: the audio (two channels), what the looper knew of it, and its rate
// (0 or less = unknown).
struct StoredLoop
{
    juce::AudioBuffer<float> buffer;
    Looper::Snapshot snapshot { Looper::empty, false, 0.0, 0.0, 24000.0, 1 };
    double rate = 0.0;
};

namespace loopcodec
{
constexpr double looperSeconds = 32.0;        // the longest loop the looper holds
constexpr double lowestRate = 8000.0;         // below any real device: a smaller "rate" is not believed
constexpr double highestRate = 768000.0;      // the engine's own ceiling
constexpr std::size_t maxFlacBytes = 128u << 20;   // 32 s at the highest rate, with room for FLAC overhead
constexpr double defaultSamplesPerBeat = 24000.0;
constexpr int maxLayers = 1000000;

bool isPlausibleRate (double rate) noexcept;

// The "LOOP" element: with the loop's attributes when given a loop, empty otherwise.
juce::ValueTree makeLoopElement (const StoredLoop* loop);

// The loop a "LOOP" element carries, or null when it carries none that can be read safely.
std::unique_ptr<StoredLoop> readLoopElement (const juce::ValueTree& element);

// JUCE's Base64 text ("count.symbols") decoded only when the count agrees with the text and stays
// under maxFlacBytes; false (and out left empty) otherwise.
bool decodeBase64 (const juce::String& text, juce::MemoryBlock& out);

// The metadata as the looper may take it on the audio thread: a beat grid that is not a positive
// finite number, is absurd or is a tempo no one could have recorded at (a beat's samples at this
// rate) leaves the loop unlocked on safe values; state and layers in range.
Looper::Snapshot checkedSnapshot (Looper::Snapshot snapshot, double rate) noexcept;

// The loop resampled from its rate to targetRate (when they differ by more than 0.5 Hz), keeping at
// most maxSamples of the result, which is all the looper can take; samplesPerBeat follows the ratio.
void resampleTo (StoredLoop& loop, double targetRate, int maxSamples);
} // namespace loopcodec
} // namespace vimo::zemb
