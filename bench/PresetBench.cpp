// Every factory preset through processBlock as a host drives it (48 kHz, blocks of 512, a host
// playing at 120 bpm), on ten seconds of audio: five of noise, five of plucked chords. Each preset's
// CPU time per stereo frame is measured beside juce::dsp::Reverb on the same audio, run right after
// it, so a busy machine shows in both. Prints the table sorted by cost and reports the median, the
// 90th percentile, the largest, the reverb's cost and how many presets need more than 208 ns per
// frame (that is, run at less than 100 times real time).
#include "content/FactoryPresets.h"
#include "processor/VimoZembProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr double seconds = 10.0;
constexpr double budgetNs = 208.0;   // 100 times real time at 48 kHz

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

// Noise, then chords of four plucked notes on every beat at 120 bpm.
juce::AudioBuffer<float> makeInput()
{
    const int total = (int) (seconds * rate);
    const int half = total / 2;
    const int beat = (int) (0.5 * rate);
    const double chords[2][4] = { { 110.0, 220.0, 277.18, 329.63 }, { 98.0, 196.0, 246.94, 293.66 } };
    juce::AudioBuffer<float> audio (2, total);
    juce::Random random (23);

    for (int i = 0; i < total; ++i)
    {
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample (ch, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));

        if (i < half)
            continue;

        const int hit = (i - half) / beat;
        const double t = (double) (i - half - hit * beat) / rate;
        const double amp = 0.15 * std::exp (-t / 0.2) * std::min (1.0, t / 0.002);
        double v = 0.0;
        for (const double f : chords[(hit / 4) % 2])
            v += amp * std::sin (juce::MathConstants<double>::twoPi * f * t);

        for (int ch = 0; ch < 2; ++ch)
            audio.setSample (ch, i, (float) v + 0.01f * audio.getSample (ch, i));
    }

    return audio;
}

// A host that plays at 120 bpm from beat 0.
struct PlayingHost : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setIsPlaying (true);
        info.setPpqPosition (samples / (0.5 * rate));
        info.setTimeInSamples (samples);
        return info;
    }

    juce::int64 samples = 0;
};

// CPU nanoseconds per stereo frame of rendering the input through `process`, block by block.
template <typename Process>
double nanosecondsPerFrame (const juce::AudioBuffer<float>& input, Process&& process)
{
    juce::AudioBuffer<float> buffer (2, block);
    double busy = 0.0;

    for (int at = 0; at + block <= input.getNumSamples(); at += block)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input, ch, at, block);

        const double start = threadCpuSeconds();
        process (buffer);
        busy += threadCpuSeconds() - start;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    return 1.0e9 * busy / (double) input.getNumSamples();
}

void FactoryPresetsThroughProcessBlock (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto input = makeInput();
    const auto& presets = vimo::zemb::getFactoryPresets();

    struct Row
    {
        double ns, reverbNs;
        int preset;
    };

    for (auto _ : state)
    {
        std::vector<Row> rows;

        for (int p = 0; p < (int) presets.size(); ++p)
        {
            VimoZembProcessor processor;
            PlayingHost host;
            processor.setPlayHead (&host);
            processor.loadFactoryPreset (p);
            processor.setRateAndBufferSizeDetails (rate, block);
            processor.prepareToPlay (rate, block);
            juce::MidiBuffer midi;

            const double ns = nanosecondsPerFrame (input, [&] (juce::AudioBuffer<float>& buffer)
            {
                processor.processBlock (buffer, midi);
                host.samples += block;
            });

            juce::dsp::Reverb reverb;
            reverb.prepare ({ rate, (juce::uint32) block, 2 });
            const double reverbNs = nanosecondsPerFrame (input, [&] (juce::AudioBuffer<float>& buffer)
            {
                juce::dsp::AudioBlock<float> audio (buffer);
                reverb.process (juce::dsp::ProcessContextReplacing<float> (audio));
            });

            rows.push_back ({ ns, reverbNs, p });
        }

        std::sort (rows.begin(), rows.end(), [] (const Row& a, const Row& b) { return a.ns > b.ns; });
        std::printf ("%-28s %10s %12s %8s\n", "preset", "ns/frame", "reverb ns", "ratio");
        for (const auto& row : rows)
            std::printf ("%-28s %10.1f %12.1f %8.2f\n", presets[(size_t) row.preset].name.toRawUTF8(), row.ns, row.reverbNs,
                         row.ns / row.reverbNs);

        std::vector<double> costs, reverbCosts;
        for (const auto& row : rows)
        {
            costs.push_back (row.ns);
            reverbCosts.push_back (row.reverbNs);
        }
        std::sort (costs.begin(), costs.end());
        std::sort (reverbCosts.begin(), reverbCosts.end());
        auto at = [] (const std::vector<double>& v, double p) { return v[(size_t) (p * (double) (v.size() - 1))]; };

        state.counters["median_ns"] = at (costs, 0.5);
        state.counters["p90_ns"] = at (costs, 0.9);
        state.counters["max_ns"] = costs.back();
        state.counters["reverb_median_ns"] = at (reverbCosts, 0.5);
        state.counters["above_208ns"] = (double) std::count_if (costs.begin(), costs.end(), [] (double ns) { return ns > budgetNs; });
    }
}
} // namespace

BENCHMARK (FactoryPresetsThroughProcessBlock)->Iterations (1)->Unit (benchmark::kSecond);
