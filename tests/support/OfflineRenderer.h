// Renders audio through a processor block by block, as a host would, with a scripted transport and
// optional MIDI. Every engine test that listens to the finished sound goes through here.
#pragma once

#include "engine/ZembParams.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace vimo::test
{
// The host's transport over the render. Without a host there is no play head at all.
struct TransportScript
{
    bool hasHost = true;
    double bpm = 120.0;
    bool playing = false;
    double startBeat = 0.0;
    juce::int64 stopAtSample = -1; // the host stops at this sample (-1 = never)
};

struct RenderOptions
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    TransportScript transport;
    std::optional<vimo::zemb::ParamValues> values; // applied before rendering when given
    juce::MidiBuffer midi;                         // events at sample positions of the whole render
    bool prepare = true;                           // call prepareToPlay first
};

// Renders input (1 or 2 channels) and returns the stereo output of the same length.
juce::AudioBuffer<float> renderOffline (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                        const RenderOptions& options);

// Test signals and files.
juce::AudioBuffer<float> makeNoise (int numSamples, int channels = 2, float gain = 0.25f, juce::int64 seed = 1);
juce::AudioBuffer<float> makeSine (int numSamples, double frequency, double sampleRate, float gain = 0.5f);
std::optional<juce::AudioBuffer<float>> readWav (const juce::File& file, double* sampleRate = nullptr);
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate);
} // namespace vimo::test
