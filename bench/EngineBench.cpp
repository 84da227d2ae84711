// How much faster than real time the engine renders: seconds of audio per CPU second through
// processChunk at 48 kHz in chunks of 32, beside a plain copy of the same audio as the floor.
// The ratio of the two "audio_seconds" rates is the engine's cost over a copy.
#include "engine/ZembEngine.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int chunk = 32;
constexpr int blockSamples = 4800;   // 100 ms per iteration

struct Noise
{
    Noise()
    {
        juce::Random random (5);
        for (auto* channel : { &left, &right })
        {
            channel->resize (blockSamples);
            for (auto& s : *channel)
                s = 0.5f * (random.nextFloat() * 2.0f - 1.0f);
        }
    }

    std::vector<float> left, right;
};

void countAudio (benchmark::State& state)
{
    state.counters["audio_seconds"] = benchmark::Counter ((double) state.iterations() * blockSamples / rate,
                                                          benchmark::Counter::kIsRate);
}

void EngineProcessChunk (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;   // as processBlock does
    const Noise noise;
    auto engine = std::make_unique<vimo::zemb::ZembEngine>();
    engine->prepare (rate, 512);

    std::vector<float> left (blockSamples), right (blockSamples);
    vimo::zemb::ZembEngine::Transport transport { 120.0, 0.0, true, true };
    float inPeak = 0.0f, outPeak = 0.0f;

    for (auto _ : state)
    {
        std::memcpy (left.data(), noise.left.data(), sizeof (float) * blockSamples);
        std::memcpy (right.data(), noise.right.data(), sizeof (float) * blockSamples);

        for (int offset = 0; offset < blockSamples; offset += chunk)
        {
            engine->processChunk (left.data() + offset, right.data() + offset, chunk, transport, inPeak, outPeak);
            transport.ppqPosition += chunk / (0.5 * rate);
        }

        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (outPeak);
    }

    countAudio (state);
}

void PlainCopy (benchmark::State& state)
{
    const Noise noise;
    std::vector<float> left (blockSamples), right (blockSamples);

    for (auto _ : state)
    {
        std::memcpy (left.data(), noise.left.data(), sizeof (float) * blockSamples);
        std::memcpy (right.data(), noise.right.data(), sizeof (float) * blockSamples);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }

    countAudio (state);
}
} // namespace

BENCHMARK (EngineProcessChunk);
BENCHMARK (PlainCopy);
