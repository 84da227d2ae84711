// Cost per sample of the memory vimo at its heaviest: GRAIN with all 24 grains sounding, and PULSE
// with high blur (slices re-cut often, pitch jumps, many overlapping voices).
#include "engine/MemoryVimo.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using vimo::zemb::MemoryStore;
using vimo::zemb::MemoryVimo;
using vimo::zemb::ParamValues;

constexpr double rate = 48000.0;
constexpr double samplesPerBeat = 24000.0;   // 120 bpm

std::shared_ptr<MemoryStore> noiseMemory()
{
    static auto store = []
    {
        auto s = std::make_shared<MemoryStore> (rate, (int) (180 * rate));
        juce::Random noise (1);

        for (int i = 0; i < s->capacity; ++i)
            s->writeFrame (i, (int16_t) noise.nextInt ({ -12000, 12000 }), (int16_t) noise.nextInt ({ -12000, 12000 }));

        return s;
    }();
    return store;
}

ParamValues valuesFor (int mode, float density, float sizeMs, float blur, float length)
{
    ParamValues v {};

    for (int i = 0; i < vimo::zemb::numParams; ++i)
        v[(size_t) i] = vimo::zemb::getParamSpec (i).defaultValue;

    v[0] = (float) mode;
    v[2] = length;
    v[5] = sizeMs;
    v[6] = blur;
    v[7] = density;
    v[1] = 2.0f;   // FOCUS 2 s back
    return v;
}

void renderChunks (benchmark::State& state, const ParamValues& values)
{
    const auto store = noiseMemory();
    MemoryVimo vimo;
    vimo.prepare (rate, 512);
    juce::Random random (7749);
    std::int64_t now = store->capacity;
    double beat = 0.0;
    float sink = 0.0f;
    bool captureRise = false;

    auto chunk = [&]
    {
        const auto settings = MemoryVimo::readSettings (values);

        for (int i = 0; i < 32; ++i)
        {
            const auto f = vimo.renderSample (*store, now, (double) (now % store->capacity), samplesPerBeat,
                                              beat + i / samplesPerBeat, settings, captureRise, random);
            sink += f.left + f.right;
            ++now;
        }

        beat += 32 / samplesPerBeat;
    };

    // One second first, so every voice that will sound is already sounding.
    for (int c = 0; c < 1500; ++c)
        chunk();

    for (auto _ : state)
    {
        chunk();
        benchmark::DoNotOptimize (sink);
    }

    int sounding = 0;

    for (int i = 0; i < MemoryVimo::grainSlots; ++i)
        sounding += vimo.grainAt (i).active ? 1 : 0;

    state.counters["voices"] = sounding;
    // Seconds per sample: "446n" reads 446 ns.
    state.counters["per_sample"] = benchmark::Counter ((double) state.iterations() * 32,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MemoryVimo_Grain24Voices (benchmark::State& state)
{
    renderChunks (state, valuesFor (MemoryVimo::modeGrain, 1.0f, 1000.0f, 0.5f, 10));
}

void BM_MemoryVimo_PulseHighBlur (benchmark::State& state)
{
    // 1/32 slices: a new slice every 3000 samples, each up to a second long, so the slots stay busy.
    auto values = valuesFor (MemoryVimo::modePulse, 1.0f, 1000.0f, 1.0f, 0);
    values[3] = 1.5f;   // SPEED
    renderChunks (state, values);
}

void BM_MemoryVimo_Repeat (benchmark::State& state)
{
    renderChunks (state, valuesFor (MemoryVimo::modeRepeat, 0.8f, 120.0f, 0.5f, 8));
}
} // namespace

BENCHMARK (BM_MemoryVimo_Grain24Voices);
BENCHMARK (BM_MemoryVimo_PulseHighBlur);
BENCHMARK (BM_MemoryVimo_Repeat);
