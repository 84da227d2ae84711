// The whole chain at its heaviest: GRAIN with every grain sounding, a driven resonant LP 24, COLOR ECHO
// and MOTION SPACE slots, all of AGE, a BUCKET echo, a SHIMMER reverb, FX ONLY and the looper
// overdubbing a fifth up. HeavyChainThroughput reports seconds of audio per CPU second at 48 kHz
// (audio_seconds; the target is at least 20) and its cost per sample over juce::dsp::Reverb's, measured
// after every 100 ms of the chain in the same run (over_reverb). HeavyChainWorstChunk renders 60 s at 96 kHz over a full
// 32-second loop, starting an overdub 10 s in, and reports the chunks' CPU times as fractions of the
// chunk's real-time length: the slowest (worst_fraction; the target is under 0.25), the median, the
// 99th and 99.9th percentiles, the slowest in the second after the overdub start (also over the
// median: the target is at most 2, and how many of that second's chunks went past twice the median),
// and the slowest in wall time, which on a busy machine includes
// time the scheduler gave away. Beside them the same figures for a plain loop of the chunks' average
// cost, run in between the chunks: the part of the tail that is the machine's. HeavyChainFreshInstances builds ten engines one
// after the other and reports the slowest and fastest one's speed and their ratio, beside the same
// ratio for ten fresh juce::dsp::Reverb instances: how steady the speed is from one instance to the next.
// Denormals are flushed, as processBlock does.
#include "engine/ZembEngine.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <chrono>
#include <ctime>
#include <numeric>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace
{
using Engine = vimo::zemb::ZembEngine;
constexpr int chunk = 32;

const std::vector<std::pair<int, float>> heavySettings {
    { 0, 2.0f }, { 5, 1000.0f }, { 7, 1.0f }, { 6, 0.7f },                          // GRAIN, 1 s grains, density 1
    { 172, 1.0f }, { 174, 0.8f }, { 175, 0.5f },                                    // LP 24, resonant, driven
    { 12, 12.0f }, { 15, 1.0f }, { 16, 13.0f }, { 19, 1.0f },                       // COLOR ECHO, MOTION SPACE
    { 20, 0.5f }, { 21, 0.5f }, { 22, 0.5f }, { 23, 0.5f }, { 24, 0.5f },          // all of AGE
    { 25, 0.8f }, { 27, 1.1f }, { 193, 2.0f },                                      // BUCKET echo
    { 31, 0.8f }, { 33, 10.0f }, { 194, 4.0f },                                     // SHIMMER reverb
    { 37, 1.0f },                                                                   // FX ONLY
    { 163, 0.0f }, { 165, 7.0f },                                                   // free loop, a fifth up
};

// This thread's CPU time: a chunk's own cost, without the time the scheduler gave to other programs.
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

struct HeavyRig
{
    explicit HeavyRig (double rate) : engine (std::make_unique<Engine>()), samplesPerBeat (0.5 * rate)
    {
        engine->prepare (rate, 512);
        for (const auto& [index, value] : heavySettings)
            engine->blockValues[(size_t) index] = value;

        // the slots' own echo and reverb are made on the message thread before audio needs them
        engine->color.ensureTimeEffects (12);
        engine->motion.ensureTimeEffects (13);

        juce::Random random (5);
        for (auto* channel : { &noiseLeft, &noiseRight })
        {
            channel->resize ((size_t) rate);
            for (auto& s : *channel)
                s = 0.5f * (random.nextFloat() * 2.0f - 1.0f);
        }
    }

    // One chunk of the noise, in place of the input.
    void renderChunk()
    {
        const auto size = noiseLeft.size();
        for (int i = 0; i < chunk; ++i)
        {
            left[i] = noiseLeft[position];
            right[i] = noiseRight[position];
            position = position + 1 < size ? position + 1 : 0;
        }

        engine->processChunk (left, right, chunk, transport, inPeak, outPeak);
        transport.ppqPosition += chunk / samplesPerBeat;
    }

    void render (double seconds)
    {
        const auto chunks = (long) (seconds * engine->sampleRate / chunk);
        for (long c = 0; c < chunks; ++c)
            renderChunk();
    }

    std::unique_ptr<Engine> engine;
    double samplesPerBeat;
    Engine::Transport transport { 120.0, 0.0, true, true };
    std::vector<float> noiseLeft, noiseRight;
    size_t position = 0;
    float left[chunk] {}, right[chunk] {};
    float inPeak = 0.0f, outPeak = 0.0f;
};

// juce::dsp::Reverb over 32-sample blocks of the same kind of noise, for a cost to compare with in
// the same run: its CPU seconds per sample are added up block by block.
struct ReverbBeside
{
    ReverbBeside() : buffer (2, 4800)
    {
        reverb.prepare ({ 48000.0, (juce::uint32) chunk, 2 });
        juce::Random random (3);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);
    }

    // 100 ms of audio; the buffer is refilled with the reverb's own tail, which keeps it busy.
    void render()
    {
        juce::dsp::AudioBlock<float> whole (buffer);
        const double start = threadCpuSeconds();
        for (int at = 0; at < buffer.getNumSamples(); at += chunk)
        {
            auto block = whole.getSubBlock ((size_t) at, (size_t) chunk);
            reverb.process (juce::dsp::ProcessContextReplacing<float> (block));
        }
        busy += threadCpuSeconds() - start;
        samples += buffer.getNumSamples();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    double secondsPerSample() const { return busy / (double) samples; }

    juce::dsp::Reverb reverb;
    juce::AudioBuffer<float> buffer;
    double busy = 0.0;
    long samples = 0;
};

void HeavyChainThroughput (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    HeavyRig rig (48000.0);
    ReverbBeside reverb;

    // a second of loop, then the overdub runs through the whole measurement
    rig.engine->loopRequests.fetch_or (Engine::press);
    rig.render (1.0);
    rig.engine->loopRequests.fetch_or (Engine::press);
    rig.render (0.1);
    rig.engine->loopRequests.fetch_or (Engine::press);
    rig.render (1.0);

    constexpr int chunksPerIteration = 150;   // 100 ms
    double busy = 0.0;
    for (auto _ : state)
    {
        const double start = threadCpuSeconds();
        for (int c = 0; c < chunksPerIteration; ++c)
            rig.renderChunk();
        benchmark::DoNotOptimize (rig.outPeak);
        busy += threadCpuSeconds() - start;

        // the reference right after each 100 ms, so a machine that speeds up or slows down shows in both
        state.PauseTiming();
        reverb.render();
        state.ResumeTiming();
    }

    const double samples = (double) state.iterations() * chunksPerIteration * chunk;
    state.counters["audio_seconds"] = benchmark::Counter (samples / 48000.0, benchmark::Counter::kIsRate);
    // the chain's cost per sample over juce::dsp::Reverb's, both measured in this run
    state.counters["over_reverb"] = busy / samples / reverb.secondsPerSample();
}

// A plain loop that stands in for a chunk: a chain of float operations whose cost depends on nothing
// but the count, so its timings show only what the machine does to a steady load.
float plainLoop (long count)
{
    float x = 1.0f;
    for (long k = 0; k < count; ++k)
    {
        x = x * 0.999999f + 1.0e-6f;
        asm volatile ("" : "+x" (x));   // keeps the compiler from seeing that x stays put
    }
    return x;
}

void HeavyChainWorstChunk (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    constexpr double rate = 96000.0;
    const double chunkSeconds = chunk / rate;

    for (auto _ : state)
    {
        state.PauseTiming();
        HeavyRig rig (rate);

        // a full 32-second loop: the recording closes itself at capacity; the last second gives the
        // chunk's mean cost, which the plain loop is then sized to
        rig.engine->loopRequests.fetch_or (Engine::press);
        rig.render (31.5);
        const double warmStart = threadCpuSeconds();
        rig.render (1.0);
        const double meanChunk = (threadCpuSeconds() - warmStart) / (rate / chunk);

        // the quickest of several probes: one that the scheduler interrupted would size the loop short
        constexpr long probe = 200000;
        double probeTime = 1.0;
        for (int k = 0; k < 20; ++k)
        {
            const double probeStart = threadCpuSeconds();
            benchmark::DoNotOptimize (plainLoop (probe));
            probeTime = std::min (probeTime, threadCpuSeconds() - probeStart);
        }
        const auto loopCount = (long) ((double) probe * meanChunk / probeTime);
        state.ResumeTiming();

        const auto chunks = (long) (60.0 * rate / chunk);
        std::vector<double> cpuTimes, loopTimes;
        cpuTimes.reserve ((size_t) chunks);
        loopTimes.reserve ((size_t) chunks);
        const long overdubAt = (long) (10.0 * rate / chunk);
        const long overdubEnd = overdubAt + (long) (rate / chunk);
        double worst = 0.0, worstWall = 0.0, worstAroundOverdub = 0.0, loopWorstAroundOverdub = 0.0;

        for (long c = 0; c < chunks; ++c)
        {
            if (c == overdubAt)
                rig.engine->loopRequests.fetch_or (Engine::press);

            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = threadCpuSeconds();
            rig.renderChunk();
            const double cpuTook = threadCpuSeconds() - cpuStart;
            const double took = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

            // the reference, in between the chunks
            const double loopStart = threadCpuSeconds();
            benchmark::DoNotOptimize (plainLoop (loopCount));
            const double loopTook = threadCpuSeconds() - loopStart;

            worst = std::max (worst, cpuTook);
            cpuTimes.push_back (cpuTook);
            loopTimes.push_back (loopTook);
            worstWall = std::max (worstWall, took);
            if (c >= overdubAt && c < overdubEnd)
            {
                worstAroundOverdub = std::max (worstAroundOverdub, cpuTook);
                loopWorstAroundOverdub = std::max (loopWorstAroundOverdub, loopTook);
            }
        }

        benchmark::DoNotOptimize (rig.outPeak);

        // How many chunks of the overdub's first second took more than twice the median, beside how
        // many plain loops did: on a busy machine single peaks say little, a surplus of them does.
        auto aboveTwiceMedian = [&] (std::vector<double> times)
        {
            std::vector<double> all (times);
            std::nth_element (all.begin(), all.begin() + (long) (all.size() / 2), all.end());
            const double limit = 2.0 * all[all.size() / 2];
            return (double) std::count_if (times.begin() + overdubAt, times.begin() + overdubEnd, [limit] (double t) { return t > limit; });
        };
        state.counters["overdub_second_chunks_over_2x_median"] = aboveTwiceMedian (cpuTimes);
        state.counters["loop_overdub_second_over_2x_median"] = aboveTwiceMedian (loopTimes);

        state.counters["worst_fraction"] = worst / chunkSeconds;
        state.counters["worst_us"] = worst * 1.0e6;
        state.counters["worst_wall_fraction"] = worstWall / chunkSeconds;

        // On a shared or virtual machine single chunks are now and then stretched by the host; the
        // plain loop's percentiles show how much of the engine's tail is the machine's.
        auto percentile = [&] (std::vector<double>& times, double p)
        {
            const auto k = (size_t) (p * (double) (times.size() - 1));
            std::nth_element (times.begin(), times.begin() + (long) k, times.end());
            return times[k] / chunkSeconds;
        };
        state.counters["mean_fraction"] = std::accumulate (cpuTimes.begin(), cpuTimes.end(), 0.0) / (double) cpuTimes.size() / chunkSeconds;
        const double median = percentile (cpuTimes, 0.5);
        state.counters["median_fraction"] = median;
        state.counters["p99_fraction"] = percentile (cpuTimes, 0.99);
        state.counters["p999_fraction"] = percentile (cpuTimes, 0.999);
        state.counters["p9999_fraction"] = percentile (cpuTimes, 0.9999);
        state.counters["overdub_second_worst_fraction"] = worstAroundOverdub / chunkSeconds;
        state.counters["overdub_second_worst_over_median"] = worstAroundOverdub / chunkSeconds / median;
        const double loopMedian = percentile (loopTimes, 0.5);
        state.counters["loop_median_fraction"] = loopMedian;
        state.counters["loop_p99_fraction"] = percentile (loopTimes, 0.99);
        state.counters["loop_p999_fraction"] = percentile (loopTimes, 0.999);
        state.counters["loop_overdub_second_worst_over_median"] = loopWorstAroundOverdub / chunkSeconds / loopMedian;
        state.counters["looper_state"] = rig.engine->looper.getState();
    }
}

// Seconds of audio per CPU second of one fresh heavy engine, after the loop's overdub has started.
double freshEngineSpeed()
{
    HeavyRig rig (48000.0);
    rig.engine->loopRequests.fetch_or (Engine::press);
    rig.render (0.5);
    rig.engine->loopRequests.fetch_or (Engine::press);
    rig.render (0.1);
    rig.engine->loopRequests.fetch_or (Engine::press);
    rig.render (0.2);

    const double start = threadCpuSeconds();
    rig.render (1.0);
    benchmark::DoNotOptimize (rig.outPeak);
    return 1.0 / (threadCpuSeconds() - start);
}

// The same for a fresh juce::dsp::Reverb on a second of noise in 32-sample blocks.
double freshReverbSpeed()
{
    juce::AudioBuffer<float> buffer (2, 48000);
    juce::Random random (3);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, random.nextFloat() - 0.5f);

    juce::dsp::Reverb reverb;
    reverb.prepare ({ 48000.0, (juce::uint32) chunk, 2 });
    juce::dsp::AudioBlock<float> whole (buffer);

    const double start = threadCpuSeconds();
    for (int at = 0; at < buffer.getNumSamples(); at += chunk)
    {
        auto block = whole.getSubBlock ((size_t) at, (size_t) chunk);
        reverb.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
    benchmark::DoNotOptimize (buffer.getReadPointer (0));
    return 1.0 / (threadCpuSeconds() - start);
}

void HeavyChainFreshInstances (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    constexpr int instances = 10;

    for (auto _ : state)
    {
        std::vector<double> engine, reverb;
        for (int k = 0; k < instances; ++k)
        {
            engine.push_back (freshEngineSpeed());
            reverb.push_back (freshReverbSpeed());
        }

        const auto [engineSlowest, engineFastest] = std::minmax_element (engine.begin(), engine.end());
        const auto [reverbSlowest, reverbFastest] = std::minmax_element (reverb.begin(), reverb.end());
        state.counters["engine_slowest_x"] = *engineSlowest;
        state.counters["engine_fastest_x"] = *engineFastest;
        state.counters["engine_spread"] = *engineFastest / *engineSlowest;
        state.counters["reverb_spread"] = *reverbFastest / *reverbSlowest;
    }
}
} // namespace

BENCHMARK (HeavyChainThroughput)->MinTime (2.0);
BENCHMARK (HeavyChainFreshInstances)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK (HeavyChainWorstChunk)->Iterations (1)->Unit (benchmark::kSecond);
