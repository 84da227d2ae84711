// Cost of the SPACE reverb in each kind and the tape echo in each mode, at 48 kHz stereo on noise,
// each measured beside JUCE's reverb and a JUCE delay-line echo with feedback on the same audio.
// Rendered in the engine's 32-sample chunks (the second argument), or in 512-sample blocks.
// The FILTER in each shape, resonant and driven, with its cutoff held or swept by an envelope,
// one frame at a time as the engine calls it, beside a plain copy of the same frames.
// AGE with all five amounts at 0.5, called sample by sample in 32-sample chunks as the engine calls
// it, beside the same kind of work done plainly with JUCE: a delay line read at a sine-swept time,
// tanh and a lowpass.
#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include "engine/ResonantFilter.h"
#include "engine/SpaceReverb.h"
#include "engine/TapeAge.h"
#include "engine/TapeEcho.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int totalSamples = 48000; // one second per iteration

// One second of stereo noise, the same for every effect.
const juce::AudioBuffer<float>& noiseInput()
{
    static const juce::AudioBuffer<float> input = []
    {
        juce::AudioBuffer<float> b (2, totalSamples);
        juce::Random random (4711);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < totalSamples; ++i)
                b.setSample (ch, i, random.nextFloat() - 0.5f);
        return b;
    }();
    return input;
}

void reportSamples (benchmark::State& state)
{
    state.SetItemsProcessed (state.iterations() * totalSamples);
}

// The measured second of each reverb, kept out of line so an instruction count can be taken over
// exactly these calls (valgrind --tool=callgrind --toggle-collect='*renderSpaceSecond*').
[[gnu::noinline]] void renderSpaceSecond (vimo::SpaceReverb& reverb, const vimo::SpaceReverb::Params& params,
                                          const juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out, int chunk)
{
    out.clear();
    for (int start = 0; start < totalSamples; start += chunk)
    {
        const int n = std::min (chunk, totalSamples - start);
        reverb.process (in.getReadPointer (0, start), in.getReadPointer (1, start),
                        out.getWritePointer (0, start), out.getWritePointer (1, start), n, params);
    }
}

[[gnu::noinline]] void renderJuceSecond (juce::dsp::Reverb& reverb, const juce::AudioBuffer<float>& in,
                                         juce::AudioBuffer<float>& out, int chunk)
{
    out.makeCopyOf (in, true);
    juce::dsp::AudioBlock<float> whole (out);
    for (int start = 0; start < totalSamples; start += chunk)
    {
        const int n = std::min (chunk, totalSamples - start);
        auto block = whole.getSubBlock ((size_t) start, (size_t) n);
        reverb.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
}

void spaceReverb (benchmark::State& state)
{
    const int kind = static_cast<int> (state.range (0));
    const int chunk = static_cast<int> (state.range (1));
    const auto& in = noiseInput();
    juce::AudioBuffer<float> out (2, totalSamples);

    vimo::SpaceReverb reverb;
    reverb.prepare (sampleRate, chunk);
    vimo::SpaceReverb::Params params;
    params.size = 0.6f;
    params.decay = 2.0f;
    params.damping = 0.4f;
    params.preDelay = 20.0f;
    params.level = 0.5f;
    params.mode = kind;

    const juce::ScopedNoDenormals noDenormals;   // as processBlock does

    // Two seconds first, so the size has glided from its start (0.5) to 0.6 and every iteration
    // measures the settled reverb, however few iterations run.
    for (int pass = 0; pass < 2; ++pass)
        for (int start = 0; start < totalSamples; start += chunk)
            reverb.process (in.getReadPointer (0, start), in.getReadPointer (1, start), out.getWritePointer (0, start),
                            out.getWritePointer (1, start), std::min (chunk, totalSamples - start), params);

    for (auto _ : state)
    {
        renderSpaceSecond (reverb, params, in, out, chunk);
        benchmark::DoNotOptimize (out.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    reportSamples (state);
}

void juceReverb (benchmark::State& state)
{
    const int chunk = static_cast<int> (state.range (1));
    const auto& in = noiseInput();
    juce::AudioBuffer<float> out (2, totalSamples);

    juce::dsp::Reverb reverb;
    reverb.prepare ({ sampleRate, static_cast<juce::uint32> (chunk), 2 });
    juce::dsp::Reverb::Parameters parameters;
    parameters.roomSize = 0.6f;
    parameters.damping = 0.4f;
    parameters.wetLevel = 0.5f;
    parameters.dryLevel = 0.0f;
    parameters.width = 1.0f;
    reverb.setParameters (parameters);

    const juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        renderJuceSecond (reverb, in, out, chunk);
        benchmark::DoNotOptimize (out.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    reportSamples (state);
}

void tapeEcho (benchmark::State& state)
{
    const int mode = static_cast<int> (state.range (0));
    const int chunk = static_cast<int> (state.range (1));
    const auto& in = noiseInput();
    juce::AudioBuffer<float> out (2, totalSamples);

    vimo::TapeEcho echo;
    echo.prepare (sampleRate, chunk);
    vimo::TapeEcho::Params params;
    params.delay = 12000.0; // a quarter note at 120 BPM
    params.feedback = 0.6f;
    params.tone = 5000.0f;
    params.wow = 0.3f;
    params.pingPong = false;
    params.level = 0.7f;
    params.mode = mode;

    for (auto _ : state)
    {
        out.clear();
        for (int start = 0; start < totalSamples; start += chunk)
        {
            const int n = std::min (chunk, totalSamples - start);
            echo.process (in.getReadPointer (0, start), in.getReadPointer (1, start),
                          out.getWritePointer (0, start), out.getWritePointer (1, start), n, params);
        }
        benchmark::DoNotOptimize (out.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    reportSamples (state);
}

// The plain reference echo: a cubic (Lagrange) delay line per channel, feedback 0.6, no filtering.
void juceDelayEcho (benchmark::State& state)
{
    const int chunk = static_cast<int> (state.range (1));
    const auto& in = noiseInput();
    juce::AudioBuffer<float> out (2, totalSamples);

    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd> line (4 * 48000 + 16);
    line.prepare ({ sampleRate, static_cast<juce::uint32> (chunk), 2 });
    line.setDelay (12000.0f);
    constexpr float feedback = 0.6f, level = 0.7f;

    for (auto _ : state)
    {
        out.clear();
        for (int start = 0; start < totalSamples; start += chunk)
        {
            const int n = std::min (chunk, totalSamples - start);
            for (int ch = 0; ch < 2; ++ch)
            {
                const float* x = in.getReadPointer (ch, start);
                float* y = out.getWritePointer (ch, start);
                for (int i = 0; i < n; ++i)
                {
                    const float echo = line.popSample (ch);
                    line.pushSample (ch, x[i] + feedback * echo);
                    y[i] += level * echo;
                }
            }
        }
        benchmark::DoNotOptimize (out.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    reportSamples (state);
}

// An envelope that attacks every 100 ms and decays in between, the same for every run.
const std::vector<float>& envelopeInput()
{
    static const std::vector<float> envelope = []
    {
        std::vector<float> e ((size_t) totalSamples);
        for (int i = 0; i < totalSamples; ++i)
            e[(size_t) i] = (float) std::exp (-(double) (i % 4800) / 960.0);
        return e;
    }();
    return envelope;
}

// The measured second of the FILTER, kept out of line so an instruction count can be taken over
// exactly these calls (valgrind --tool=callgrind --toggle-collect='*renderFilterSecond*').
[[gnu::noinline]] void renderFilterSecond (vimo::zemb::ResonantFilter& filter, int type, float envOctaves,
                                           const juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out)
{
    const auto& envelope = envelopeInput();
    for (int start = 0; start < totalSamples; start += 32)
    {
        filter.setChunk (type, 2000.0f, 0.8f, 0.5f, envOctaves);   // resonant and driven
        for (int i = start; i < start + 32; ++i)
        {
            float left = in.getSample (0, i), right = in.getSample (1, i);
            filter.process (left, right, envelope[(size_t) i], 1.0f);
            out.setSample (0, i, left);
            out.setSample (1, i, right);
        }
    }
}

[[gnu::noinline]] void copySecond (const juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out)
{
    for (int i = 0; i < totalSamples; ++i)
    {
        float left = in.getSample (0, i), right = in.getSample (1, i);
        benchmark::DoNotOptimize (left);
        benchmark::DoNotOptimize (right);
        out.setSample (0, i, left);
        out.setSample (1, i, right);
    }
}

void resonantFilter (benchmark::State& state)
{
    const int type = static_cast<int> (state.range (0));
    const float envOctaves = state.range (1) != 0 ? 3.0f : 0.0f;
    const auto& in = noiseInput();
    juce::AudioBuffer<float> out (2, totalSamples);

    vimo::zemb::ResonantFilter filter;
    filter.prepare (sampleRate);

    const juce::ScopedNoDenormals noDenormals;
    renderFilterSecond (filter, type, envOctaves, in, out);   // the cutoff has glided in
    for (auto _ : state)
    {
        renderFilterSecond (filter, type, envOctaves, in, out);
        benchmark::DoNotOptimize (out.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    reportSamples (state);
}

// The reference: the same frames read and written one at a time, with nothing done to them.
void plainFrameCopy (benchmark::State& state)
{
    const auto& in = noiseInput();
    juce::AudioBuffer<float> out (2, totalSamples);
    for (auto _ : state)
    {
        copySecond (in, out);
        benchmark::DoNotOptimize (out.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    reportSamples (state);
}

// The measured second of AGE, out of line for an instruction count
// (valgrind --tool=callgrind --toggle-collect='*renderAgeSecond*').
[[gnu::noinline]] void renderAgeSecond (vimo::zemb::TapeAge& age, juce::Random& random,
                                        const juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out)
{
    constexpr int chunk = 32;
    for (int start = 0; start < totalSamples; start += chunk)
    {
        age.setChunk (0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f);
        for (int i = start; i < start + chunk; ++i)
        {
            float left = in.getSample (0, i), right = in.getSample (1, i);
            age.process (left, right, random);
            out.setSample (0, i, left);
            out.setSample (1, i, right);
        }
    }
}

void tapeAge (benchmark::State& state)
{
    const auto& in = noiseInput();
    juce::AudioBuffer<float> out (2, totalSamples);
    vimo::zemb::TapeAge age;
    age.prepare (sampleRate);
    juce::Random random (7749);

    const juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        renderAgeSecond (age, random, in, out);
        benchmark::DoNotOptimize (out.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    reportSamples (state);
}

// The plain reference: per sample and channel a linear-interpolated JUCE delay line whose time a
// std::sin sweeps between 1 and 4 ms, std::tanh, and a JUCE first-order lowpass at 6 kHz.
void juceTapeWobble (benchmark::State& state)
{
    const auto& in = noiseInput();
    juce::AudioBuffer<float> out (2, totalSamples);
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> line (1024);
    line.prepare ({ sampleRate, 32, 2 });
    juce::dsp::FirstOrderTPTFilter<float> lowpass;
    lowpass.prepare ({ sampleRate, 32, 2 });
    lowpass.setCutoffFrequency (6000.0f);
    double phase = 0.0;

    const juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        for (int i = 0; i < totalSamples; ++i)
        {
            phase += 0.5 / sampleRate;
            line.setDelay ((float) (0.0025 * sampleRate * (1.0 + 0.6 * std::sin (6.283185307179586 * phase))));
            for (int ch = 0; ch < 2; ++ch)
            {
                line.pushSample (ch, in.getSample (ch, i));
                out.setSample (ch, i, lowpass.processSample (ch, std::tanh (3.0f * line.popSample (ch))));
            }
        }
        benchmark::DoNotOptimize (out.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    reportSamples (state);
}

void chunkSizes (benchmark::internal::Benchmark* b, int kinds)
{
    for (const int chunk : { 32, 512 })
        for (int kind = 0; kind < kinds; ++kind)
            b->Args ({ kind, chunk });
    b->ArgNames ({ "kind", "chunk" })->Unit (benchmark::kMicrosecond);
    // On a shared machine the fastest repetition is the fairest figure for comparing the two sides.
    b->ComputeStatistics ("min", [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); });
}
} // namespace

// Kinds: 0 HALL, 1 ROOM, 2 PLATE, 3 SPRING, 4 SHIMMER, 5 CLOUD. JUCE's reverb has one kind (0).
BENCHMARK (spaceReverb)->Apply ([] (auto* b) { chunkSizes (b, 6); });
BENCHMARK (juceReverb)->Apply ([] (auto* b) { chunkSizes (b, 1); });
// Modes: 0 TAPE, 1 DIGITAL, 2 BUCKET, 3 REVERSE.
BENCHMARK (tapeEcho)->Apply ([] (auto* b) { chunkSizes (b, 4); });
BENCHMARK (juceDelayEcho)->Apply ([] (auto* b) { chunkSizes (b, 1); });
// Shapes: 1 LP 24, 2 LP 12, 3 BP, 4 HP 12, 5 HP 24, 6 NOTCH; the cutoff held (0) or swept by the envelope (1).
BENCHMARK (resonantFilter)->ArgsProduct ({ { 1, 2, 3, 4, 5, 6 }, { 0, 1 } })->ArgNames ({ "shape", "envelope" })->Unit (benchmark::kMicrosecond);
BENCHMARK (plainFrameCopy)->Unit (benchmark::kMicrosecond);
BENCHMARK (tapeAge)->Unit (benchmark::kMicrosecond);
BENCHMARK (juceTapeWobble)->Unit (benchmark::kMicrosecond);
