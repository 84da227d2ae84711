// The whole plug-in as a host drives it: seconds of audio per CPU second through processBlock at
// 48 kHz in blocks of 512, stereo noise, on the start-up preset and on the default values, beside a
// plain copy of the same audio. The ratio of the "audio_seconds" rates is the cost over a copy.
#include "processor/VimoZembProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

juce::AudioBuffer<float> noise()
{
    juce::Random random (11);
    juce::AudioBuffer<float> buffer (2, block);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < block; ++i)
            buffer.setSample (ch, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
    return buffer;
}

void countAudio (benchmark::State& state)
{
    state.counters["audio_seconds"] = benchmark::Counter ((double) state.iterations() * block / rate,
                                                          benchmark::Counter::kIsRate);
}

void render (benchmark::State& state, bool defaults)
{
    juce::ScopedJuceInitialiser_GUI juce;
    VimoZembProcessor processor;
    if (defaults)
        processor.loadFactoryPreset (0);
    processor.setRateAndBufferSizeDetails (rate, block);
    processor.prepareToPlay (rate, block);

    const auto input = noise();
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    countAudio (state);
}

void ProcessBlockStartupPreset (benchmark::State& state) { render (state, false); }
void ProcessBlockInitPreset (benchmark::State& state) { render (state, true); }

void ProcessBlockPlainCopy (benchmark::State& state)
{
    const auto input = noise();
    juce::AudioBuffer<float> buffer (2, block);
    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    countAudio (state);
}
} // namespace

BENCHMARK (ProcessBlockStartupPreset);
BENCHMARK (ProcessBlockInitPreset);
BENCHMARK (ProcessBlockPlainCopy);
