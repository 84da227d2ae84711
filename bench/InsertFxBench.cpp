// Cost of one COLOR/MOTION slot per stereo sample for each of its fifteen kinds, next to the whole
// SPACE reverb (HALL, run in 32-sample chunks as the engine does) on the same noise at 48 kHz.
// slotKind calls the slot sample by sample, as the engine calls COLOR; slotKindInChunks hands it
// 32-sample chunks with its knobs held still, as the engine calls MOTION, where ECHO and SPACE
// process the chunk at once.
#include "engine/InsertFx.h"
#include "engine/SpaceReverb.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockLength = 4800;    // 100 ms per iteration
constexpr double samplesPerBeat = 24000.0;

struct Noise
{
    std::vector<float> left, right;

    Noise()
    {
        std::mt19937 gen (17);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        for (int i = 0; i < blockLength; ++i)
        {
            left.push_back (dist (gen));
            right.push_back (dist (gen));
        }
    }
};

// The measured blocks, kept out of line so an instruction count can be taken over exactly these
// calls (valgrind --tool=callgrind --toggle-collect='*renderSlotBlock*', or '*renderHallBlock*').
[[gnu::noinline]] float renderSlotBlock (vimo::InsertFx& slot, int kind, const Noise& noise)
{
    float sum = 0.0f;
    for (int i = 0; i < blockLength; ++i)
    {
        auto l = noise.left[static_cast<size_t> (i)];
        auto r = noise.right[static_cast<size_t> (i)];
        // Knobs off their ends, so no kind takes a shortcut; mix below 1 as in use.
        slot.process (l, r, kind, 0.4f, 0.6f, 0.8f, samplesPerBeat);
        sum += l + r;
    }
    return sum;
}

[[gnu::noinline]] float renderSlotChunks (vimo::InsertFx& slot, int kind, const Noise& noise)
{
    constexpr int chunk = 32;
    float left[chunk], right[chunk], a[chunk], b[chunk], mix[chunk];
    std::fill_n (a, chunk, 0.4f);
    std::fill_n (b, chunk, 0.6f);
    std::fill_n (mix, chunk, 0.8f);

    float sum = 0.0f;
    for (int start = 0; start < blockLength; start += chunk)
    {
        std::copy_n (noise.left.data() + start, chunk, left);
        std::copy_n (noise.right.data() + start, chunk, right);
        slot.processChunk (left, right, chunk, kind, a, b, mix, samplesPerBeat);
        sum += left[0] + right[chunk - 1];
    }
    return sum;
}

[[gnu::noinline]] void renderHallBlock (vimo::SpaceReverb& reverb, const vimo::SpaceReverb::Params& params,
                                        const Noise& noise, std::vector<float>& outL, std::vector<float>& outR)
{
    for (int start = 0; start < blockLength; start += 32)
    {
        std::fill (outL.begin(), outL.end(), 0.0f);
        std::fill (outR.begin(), outR.end(), 0.0f);
        reverb.process (noise.left.data() + start, noise.right.data() + start, outL.data(), outR.data(), 32, params);
        benchmark::DoNotOptimize (outL.data());
        benchmark::DoNotOptimize (outR.data());
    }
}

// One slot of the benchmark's kind, rendered block after block by `render`.
template <typename Render>
void measureSlot (benchmark::State& state, Render render)
{
    const auto kind = static_cast<int> (state.range (0));
    const Noise noise;
    vimo::InsertFx slot;
    slot.prepare (sampleRate);
    slot.ensureTimeEffects (kind);

    // Denormals flushed as processBlock flushes them, so a decaying state costs what it costs in use.
    const juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
        benchmark::DoNotOptimize (render (slot, kind, noise));

    state.SetLabel (vimo::getInsertParamName (kind, 0).toStdString() + " / "
                    + vimo::getInsertParamName (kind, 1).toStdString());
    state.SetItemsProcessed (state.iterations() * blockLength);
}

void slotKind (benchmark::State& state) { measureSlot (state, renderSlotBlock); }
void slotKindInChunks (benchmark::State& state) { measureSlot (state, renderSlotChunks); }

void spaceReverbHall (benchmark::State& state)
{
    const Noise noise;
    vimo::SpaceReverb reverb;
    reverb.prepare (sampleRate, 32);
    vimo::SpaceReverb::Params params;
    params.size = 0.5f;
    params.decay = 4.0f;
    params.damping = 0.4f;
    params.preDelay = 10.0f;
    params.level = 1.0f;
    params.mode = vimo::SpaceReverb::hall;

    std::vector<float> outL (32), outR (32);
    const juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
        renderHallBlock (reverb, params, noise, outL, outR);

    state.SetItemsProcessed (state.iterations() * blockLength);
}
} // namespace

BENCHMARK (slotKind)->DenseRange (1, 15)->ArgName ("kind");
BENCHMARK (slotKindInChunks)->DenseRange (vimo::InsertFx::echoKind, vimo::InsertFx::space)->ArgName ("kind");
BENCHMARK (spaceReverbHall);
