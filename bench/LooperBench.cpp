// Looper costs: a pitched overdub per sample, free or following the host's beat, and the worst chunk
// around an overdub start on a full 32-second loop at 96 kHz, as a share of the chunk's real-time length.
#include "engine/Looper.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>
#include <time.h>

using vimo::zemb::Looper;

namespace
{
// Thread CPU time: the worst chunk should not count the time another process held the core.
double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
}

// One 32-sample chunk of a fixed pattern; a clock that follows the host's beat moves by beatStep on
// each sample. Returns the beat the chunk ends on.
double runChunk (Looper& looper, const Looper::Parameters& params, const Looper::Clock& clock, float& sink,
                 double beatStep = 0.0)
{
    looper.setParameters (params);
    looper.serveRequests (clock);
    auto at = clock;
    for (int i = 0; i < 32; ++i)
    {
        float l = 0.0f, r = 0.0f;
        const float x = (float) ((i * 7919) % 97) * 0.01f - 0.48f;
        looper.tick (x, -x, l, r, at);
        sink += l + r;
        at.beat += beatStep;
    }
    return at.beat;
}

std::unique_ptr<Looper> fullLoop (double rate, Looper::Parameters& params, float& sink)
{
    auto looper = std::make_unique<Looper>();
    looper->prepare (rate);
    params.sync = false;
    const Looper::Clock clock { 0.0, 0.5 * rate, false, true };
    looper->request (Looper::press);
    const int chunks = (int) (32.0 * rate) / 32 + 2;
    for (int c = 0; c < chunks; ++c)
        runChunk (*looper, params, clock, sink);
    return looper;
}
} // namespace

static void Looper_OverdubWithPitch (benchmark::State& state)
{
    Looper::Parameters params;
    float sink = 0.0f;
    auto looper = fullLoop (48000.0, params, sink);
    params.pitch = 7.0;
    params.fade = 0.3f;
    const Looper::Clock clock { 0.0, 24000.0, false, true };
    looper->request (Looper::press);
    for (int c = 0; c < 400; ++c)
        runChunk (*looper, params, clock, sink);

    for (auto _ : state)
        runChunk (*looper, params, clock, sink);

    benchmark::DoNotOptimize (sink);
    state.SetItemsProcessed (state.iterations() * 32);
}
BENCHMARK (Looper_OverdubWithPitch);

// A loop recorded on the bar, following the host's beat, a fifth up with the tempo change undone:
// the position, the speed and the pitch ratio follow the clock on every sample.
static void Looper_LockedOverdubWithPitch (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    Looper looper;
    looper.prepare (rate);
    Looper::Parameters params;
    params.sync = true;
    params.bars = 1;
    params.pitch = 7.0;
    Looper::Clock clock { 0.3, 0.5 * rate, true, true };
    float sink = 0.0f;

    auto chunk = [&] { clock.beat = runChunk (looper, params, clock, sink, 1.0 / clock.samplesPerBeat); };

    looper.request (Looper::press);   // armed, then a bar of recording that closes itself
    for (int c = 0; c < 6000; ++c)
        chunk();
    looper.request (Looper::press);
    clock.samplesPerBeat = 0.45 * rate;   // the host a little faster than the recording
    for (int c = 0; c < 400; ++c)
        chunk();
    if (looper.getState() != Looper::overdubbing || ! looper.readouts.loopLocked.load())
        state.SkipWithError ("the loop is not a locked overdub");

    for (auto _ : state)
        chunk();

    benchmark::DoNotOptimize (sink);
    state.SetItemsProcessed (state.iterations() * 32);
}
BENCHMARK (Looper_LockedOverdubWithPitch);

// Reports the slowest of the 400 chunks that follow an overdub start (with a LOOP FADE to bake).
static void Looper_WorstChunkAroundOverdubStart96k (benchmark::State& state)
{
    constexpr double rate = 96000.0;
    Looper::Parameters params;
    float sink = 0.0f;
    auto looper = fullLoop (rate, params, sink);
    const Looper::Clock clock { 0.0, 0.5 * rate, false, true };
    params.fade = 0.5f;
    for (int c = 0; c < 3000; ++c)
        runChunk (*looper, params, clock, sink);
    params.fade = 0.0f;

    double worst = 0.0, worstWall = 0.0;
    std::vector<double> chunkSeconds;
    chunkSeconds.reserve (20 * 400);
    for (auto _ : state)
    {
        looper->request (Looper::press);  // overdub start, then (next iteration) back to playing
        for (int c = 0; c < 400; ++c)
        {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = threadSeconds();
            runChunk (*looper, params, clock, sink);
            const double seconds = threadSeconds() - cpuStart;
            worst = std::max (worst, seconds);
            chunkSeconds.push_back (seconds);
            worstWall = std::max (worstWall, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        }
        looper->request (Looper::press);
        for (int c = 0; c < 4; ++c)
            runChunk (*looper, params, clock, sink);
    }

    benchmark::DoNotOptimize (sink);
    state.counters["worstChunkMicros"] = worst * 1e6;
    state.counters["worstChunkShareOfRealTime"] = worst / (32.0 / rate);
    state.counters["worstWallMicros"] = worstWall * 1e6;
    // On a shared machine the single worst chunk is noisy; the 99th percentile shows the steady cost.
    std::sort (chunkSeconds.begin(), chunkSeconds.end());
    if (! chunkSeconds.empty())
        state.counters["p99ShareOfRealTime"] = chunkSeconds[chunkSeconds.size() * 99 / 100] / (32.0 / rate);
}
BENCHMARK (Looper_WorstChunkAroundOverdubStart96k)->Iterations (20)->Unit (benchmark::kMillisecond);
