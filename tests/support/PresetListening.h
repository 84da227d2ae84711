// Listens to factory presets the way a musician would on a playing 120 bpm host: renders a preset
// (optionally with a few controls changed) over a test signal through the real processor, and
// measures what came out (levels, pitch, envelope direction, tails, echoes). Test code only.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>
#include <vector>

namespace vimo::test
{
constexpr double listenRate = 48000.0;
constexpr int listenBlock = 512;

// One render: a factory preset, controls laid over it after loading, and the input to play.
struct PresetRender
{
    int preset = 0;
    std::vector<std::pair<int, float>> overrides;
    const juce::AudioBuffer<float>* input = nullptr;
};

// Renders every job with a fresh state per job: presets are loaded and processors prepared on the
// calling (message) thread, the audio runs on up to `threads` workers, one processor each.
std::vector<juce::AudioBuffer<float>> renderPresets (const std::vector<PresetRender>& jobs, int threads);

// Test signals, all stereo at listenRate.
// Plucked chords on every beat with a click of noise at each attack, over a faint noise floor.
juce::AudioBuffer<float> makePluckedChords (double seconds);
// One decaying pluck of a pure tone every `everySeconds`, silence after `stopAfter` seconds.
juce::AudioBuffer<float> makeTonePlucks (double seconds, double frequency, double everySeconds, double stopAfter,
                                         double decaySeconds);

namespace measure
{
bool allFinite (const juce::AudioBuffer<float>& b);
float peak (const juce::AudioBuffer<float>& b);
// RMS of both channels together over [start, start + length).
float rms (const juce::AudioBuffer<float>& b, int start, int length);
std::vector<float> frameRmsDb (const juce::AudioBuffer<float>& b, int start, int length, int frame);
// What the effect chain added: the output minus the dry share the mix law lets through.
juce::AudioBuffer<float> wetPart (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& in, float dryGain);
// Fraction of the energy between 40 Hz and 12 kHz that lies within +-4 % of `frequency`.
float energyNear (const juce::AudioBuffer<float>& b, int start, int length, double frequency);
// The frequency between lowest and highest whose +-4 % band holds the most energy.
float strongestHz (const juce::AudioBuffer<float>& b, int start, int length, double lowest, double highest);
// Energy-weighted mean frequency between 40 Hz and 20 kHz.
float centroid (const juce::AudioBuffer<float>& b, int start, int length);
// Of the 10 ms frames within 40 dB of the loudest that change by more than 0.2 dB, the share that rise.
float riseShare (const juce::AudioBuffer<float>& b, int start, int length);
// Seconds after `from` until the 50 ms level has fallen 30 dB below its level at `from` (or the end).
float tailSeconds (const juce::AudioBuffer<float>& b, int from);
// Level (dB) of the 20 ms window `delay` seconds after each `hit`, against the window halfway there.
float echoContrastDb (const juce::AudioBuffer<float>& b, const std::vector<double>& hits, double delay);
// Ratio of the right channel's to the left channel's energy in the windows `delay` seconds after the hits.
float rightOverLeft (const juce::AudioBuffer<float>& b, const std::vector<double>& hits, double delay);
// Standard deviation (in cents) of the period of a steady tone, from its upward zero crossings.
float pitchWobbleCents (const juce::AudioBuffer<float>& b, int start, int length);
// 90th over 10th percentile of the 5 ms level, in dB: how strongly the sound is chopped.
float chopDepthDb (const juce::AudioBuffer<float>& b, int start, int length);
} // namespace measure
} // namespace vimo::test
