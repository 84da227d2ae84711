/*
 * Renders factory presets over test signals and measures the results. renderPresets builds each
 * processor on the calling thread, loading its preset, applying overrides and preparing it, and
 * then runs each render on a worker thread of its own, building the next batch while the current
 * one plays. makePluckedChords and makeTonePlucks make stereo inputs at listenRate. The measure
 * functions read levels, spectra, envelopes, echoes and pitch from the rendered buffers. They
 * share a Hann-windowed power spectrum and framed RMS levels, and they treat windows that fall
 * outside the buffer as short or empty.
 */
#include "tests/support/PresetListening.h"

#include "processor/VimoZembProcessor.h"
#include "tests/support/OfflineRenderer.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

namespace vimo::test
{
std::vector<juce::AudioBuffer<float>> renderPresets (const std::vector<PresetRender>& jobs, int threads)
{
    std::vector<juce::AudioBuffer<float>> outputs (jobs.size());
    // Any thread count below one still renders, one job at a time.
    threads = std::max (1, threads);

    RenderOptions options;
    options.sampleRate = listenRate;
    options.blockSize = listenBlock;
    options.transport.playing = true;
    options.transport.bpm = 120.0;
    options.prepare = false; // prepared on the message thread, below

    // Loading a preset and preparing touch the parameter state and make slot effects: message thread.
    auto makeProcessor = [] (const PresetRender& job)
    {
        auto processor = std::make_unique<VimoZembProcessor>();
        processor->loadFactoryPreset (job.preset);
        // Overrides are laid over the loaded preset's values by parameter index; when an index
        // appears twice, the later value wins.
        if (! job.overrides.empty())
        {
            auto values = processor->currentValues();
            for (const auto& [index, value] : job.overrides)
                values[(size_t) index] = value;
            processor->setValues (values, "LISTEN");
        }
        processor->setRateAndBufferSizeDetails (listenRate, listenBlock);
        processor->prepareToPlay (listenRate, listenBlock);
        return processor;
    };

    // Batches of `threads` renders; the next batch is built here while the workers play this one.
    std::vector<std::unique_ptr<VimoZembProcessor>> current, next;
    // The first batch is built before the loop; each later batch is built while the one before it
    // renders.
    for (size_t k = 0; k < std::min ((size_t) threads, jobs.size()); ++k)
        current.push_back (makeProcessor (jobs[k]));

    // For example, 5 jobs on 2 threads run as the batches {0,1}, {2,3} and {4}; the last batch can
    // hold fewer processors than there are threads.
    for (size_t first = 0; first < jobs.size(); first += (size_t) threads)
    {
        std::vector<std::thread> workers;
        for (size_t k = 0; k < current.size(); ++k)
            workers.emplace_back ([&, k]
                                  { outputs[first + k] = renderOffline (*current[k], *jobs[first + k].input, options); });

        // After the swap, next holds the processors of the batch before, so this frees them on
        // this thread.
        next.clear();
        const size_t nextFirst = first + (size_t) threads;
        for (size_t k = nextFirst; k < std::min (nextFirst + (size_t) threads, jobs.size()); ++k)
            next.push_back (makeProcessor (jobs[k]));

        // All workers must be joined before the swap, or processors could be replaced while they
        // still render.
        for (auto& worker : workers)
            worker.join();
        std::swap (current, next);
    }
    return outputs;
}

juce::AudioBuffer<float> makePluckedChords (double seconds)
{
    const int total = (int) (seconds * listenRate);
    // At 120 bpm a beat is half a second, 24000 samples.
    const int beat = (int) (0.5 * listenRate); // 120 bpm
    // Four chords, one per bar, each struck on every beat; the bass note changes with the chord.
    const double chords[4][4] = { { 110.0, 220.0, 277.18, 329.63 },
                                  { 98.0, 196.0, 246.94, 293.66 },
                                  { 130.81, 261.63, 329.63, 392.0 },
                                  { 123.47, 246.94, 311.13, 369.99 } };
    juce::AudioBuffer<float> b (2, total);
    b.clear();
    juce::Random random (17);
    for (int i = 0; i < total; ++i)
    {
        const int hit = i / beat;
        const double t = (double) (i - hit * beat) / listenRate;
        // The chord changes every four strikes and repeats after four chords. For example, i =
        // 100000 is strike 4, so chord 1 at t = 4000 / 48000 ≈ 0.083 s.
        const auto& chord = chords[(hit / 4) % 4];
        // The envelope rises linearly over 2 ms to 0.12, then decays with a 0.18 s time constant.
        const double amp = 0.12 * std::exp (-t / 0.18) * std::min (1.0, t / 0.002);
        double v = 0.0;
        for (double f : chord)
            for (int h = 1; h <= 4; ++h)
                v += amp / h * std::sin (juce::MathConstants<double>::twoPi * f * h * t);
        // Each strike adds 5 ms of noise that falls linearly from 0.3; both channels get
        // independent noise and a constant floor at 0.003.
        const double click = t < 0.005 ? 0.3 * (1.0 - t / 0.005) : 0.0;
        const float noiseL = 2.0f * random.nextFloat() - 1.0f, noiseR = 2.0f * random.nextFloat() - 1.0f;
        b.setSample (0, i, (float) (v + click * noiseL) + 0.003f * noiseL);
        b.setSample (1, i, (float) (v + click * noiseR) + 0.003f * noiseR);
    }
    return b;
}

juce::AudioBuffer<float> makeTonePlucks (double seconds, double frequency, double everySeconds, double stopAfter,
                                         double decaySeconds)
{
    const int total = (int) (seconds * listenRate);
    const int every = (int) (everySeconds * listenRate);
    juce::AudioBuffer<float> b (2, total);
    for (int i = 0; i < total; ++i)
    {
        // Time restarts at every pluck, so each pluck is the same 1 ms attack and exponential
        // decay.
        const double t = (double) (i % every) / listenRate;
        const bool sounding = (double) i / listenRate < stopAfter;
        const double v = sounding ? 0.4 * std::exp (-t / decaySeconds) * std::min (1.0, t / 0.001)
                                        * std::sin (juce::MathConstants<double>::twoPi * frequency * t)
                                  : 0.0;
        b.setSample (0, i, (float) v);
        b.setSample (1, i, (float) v);
    }
    return b;
}

namespace measure
{
namespace
{
std::vector<float> monoOf (const juce::AudioBuffer<float>& b, int start, int length)
{
    // The window is clamped into the buffer, so a window past the end yields a shorter or an empty
    // result.
    start = juce::jlimit (0, b.getNumSamples(), start);
    length = juce::jlimit (0, b.getNumSamples() - start, length);
    std::vector<float> m ((size_t) length);
    for (int i = 0; i < length; ++i)
        m[(size_t) i] = 0.5f * (b.getSample (0, start + i) + b.getSample (b.getNumChannels() - 1, start + i));
    return m;
}

// Power spectrum of the mono sum, Hann-windowed, over the largest power of two that fits (max 2^16).
std::vector<float> powerSpectrum (const juce::AudioBuffer<float>& b, int start, int length, double& binHz)
{
    // Uses the largest power of two that fits in length, from 1024 up to 65536. For example, a
    // length of 30000 gives order 14, 16384 points; shorter input is padded with zeros.
    int order = 10;
    while (order < 16 && (1 << (order + 1)) <= length)
        ++order;
    const int n = 1 << order;
    auto mono = monoOf (b, start, n);
    mono.resize ((size_t) n, 0.0f);
    std::vector<float> data ((size_t) (2 * n), 0.0f);
    for (int i = 0; i < n; ++i)
        data[(size_t) i] = mono[(size_t) i] * (0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) n));
    juce::dsp::FFT fft (order);
    // The transform uses a buffer of 2n floats and leaves the magnitudes at the front; only the
    // first n/2 bins are kept and squared into power.
    fft.performFrequencyOnlyForwardTransform (data.data());
    std::vector<float> power ((size_t) (n / 2));
    for (int i = 0; i < n / 2; ++i)
        power[(size_t) i] = data[(size_t) i] * data[(size_t) i];
    // For example, 48000 / 16384 ≈ 2.93 Hz per bin.
    binHz = listenRate / n;
    return power;
}
} // namespace

bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (ch, i)))
                return false;
    return true;
}

float peak (const juce::AudioBuffer<float>& b)
{
    float p = 0.0f;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        p = std::max (p, b.getMagnitude (ch, 0, b.getNumSamples()));
    return p;
}

float rms (const juce::AudioBuffer<float>& b, int start, int length)
{
    start = juce::jlimit (0, b.getNumSamples(), start);
    length = juce::jlimit (0, b.getNumSamples() - start, length);
    if (length == 0)
        return 0.0f;
    double sum = 0.0;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = start; i < start + length; ++i)
            sum += (double) b.getSample (ch, i) * b.getSample (ch, i);
    // All channels are pooled into one mean square.
    return (float) std::sqrt (sum / (length * b.getNumChannels()));
}

std::vector<float> frameRmsDb (const juce::AudioBuffer<float>& b, int start, int length, int frame)
{
    std::vector<float> db;
    // Only whole frames that fit both the window and the buffer count; a partial last frame is
    // dropped.
    for (int at = start; at + frame <= start + length && at + frame <= b.getNumSamples(); at += frame)
        db.push_back (juce::Decibels::gainToDecibels (rms (b, at, frame), -120.0f));
    return db;
}

juce::AudioBuffer<float> wetPart (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& in, float dryGain)
{
    juce::AudioBuffer<float> wet (out);
    for (int ch = 0; ch < wet.getNumChannels(); ++ch)
        wet.addFrom (ch, 0, in, std::min (ch, in.getNumChannels() - 1), 0, std::min (in.getNumSamples(), wet.getNumSamples()),
                     -dryGain);
    return wet;
}

float energyNear (const juce::AudioBuffer<float>& b, int start, int length, double frequency)
{
    double binHz = 1.0;
    const auto power = powerSpectrum (b, start, length, binHz);
    double near = 0.0, total = 0.0;
    for (size_t k = 0; k < power.size(); ++k)
    {
        const double f = (double) k * binHz;
        if (f < 40.0 || f > 12000.0)
            continue;
        total += power[k];
        // A bin counts as near when its frequency lies within 4 % of the target; a silent range
        // gives 0.
        if (std::abs (f / frequency - 1.0) <= 0.04)
            near += power[k];
    }
    return total > 0.0 ? (float) (near / total) : 0.0f;
}

float strongestHz (const juce::AudioBuffer<float>& b, int start, int length, double lowest, double highest)
{
    double binHz = 1.0;
    const auto power = powerSpectrum (b, start, length, binHz);
    double best = 0.0, bestHz = 0.0;
    // Candidates step up by 1 % while each band spans ±4 %, so neighbouring bands overlap; 0 comes
    // back when no band holds any energy.
    for (double f = lowest; f <= highest; f *= 1.01)
    {
        double e = 0.0;
        // For example, f = 1000 Hz at 2.93 Hz per bin sums bins 327 to 354.
        for (auto k = (size_t) (f * 0.96 / binHz); k <= (size_t) (f * 1.04 / binHz) && k < power.size(); ++k)
            e += power[k];
        if (e > best)
            best = e, bestHz = f;
    }
    return (float) bestHz;
}

float centroid (const juce::AudioBuffer<float>& b, int start, int length)
{
    double binHz = 1.0;
    const auto power = powerSpectrum (b, start, length, binHz);
    double weighted = 0.0, total = 0.0;
    for (size_t k = 0; k < power.size(); ++k)
    {
        const double f = (double) k * binHz;
        if (f < 40.0 || f > 20000.0)
            continue;
        weighted += f * power[k];
        total += power[k];
    }
    return total > 0.0 ? (float) (weighted / total) : 0.0f;
}

float riseShare (const juce::AudioBuffer<float>& b, int start, int length)
{
    // 10 ms frames are 480 samples; fewer than two frames leave no change to count.
    const auto db = frameRmsDb (b, start, length, (int) (0.01 * listenRate));
    if (db.size() < 2)
        return 0.0f;
    const float loudest = *std::max_element (db.begin(), db.end());
    int rises = 0, falls = 0;
    for (size_t i = 1; i < db.size(); ++i)
    {
        // Steps where both frames lie more than 40 dB below the loudest are ignored, so the noise
        // floor does not vote.
        if (std::max (db[i], db[i - 1]) < loudest - 40.0f)
            continue;
        const float change = db[i] - db[i - 1];
        rises += change > 0.2f ? 1 : 0;
        // Changes within ±0.2 dB count as neither a rise nor a fall; with no counted change the
        // result is 0.
        falls += change < -0.2f ? 1 : 0;
    }
    return rises + falls > 0 ? (float) rises / (float) (rises + falls) : 0.0f;
}

float tailSeconds (const juce::AudioBuffer<float>& b, int from)
{
    // 50 ms frames are 2400 samples.
    const int frame = (int) (0.05 * listenRate);
    const auto db = frameRmsDb (b, from, b.getNumSamples() - from, frame);
    if (db.empty())
        return 0.0f;
    for (size_t i = 1; i < db.size(); ++i)
        if (db[i] < db[0] - 30.0f)
            return (float) i * 0.05f;
    return (float) db.size() * 0.05f;
}

namespace
{
float windowEnergy (const juce::AudioBuffer<float>& b, int channel, double at, double width)
{
    const int start = (int) (at * listenRate), length = (int) (width * listenRate);
    // A window that does not lie wholly inside the buffer adds no energy.
    if (start < 0 || start + length > b.getNumSamples())
        return 0.0f;
    double sum = 0.0;
    for (int i = start; i < start + length; ++i)
        sum += (double) b.getSample (channel, i) * b.getSample (channel, i);
    return (float) sum;
}
} // namespace

float echoContrastDb (const juce::AudioBuffer<float>& b, const std::vector<double>& hits, double delay)
{
    double atEcho = 0.0, between = 0.0;
    for (double hit : hits)
        for (int ch = 0; ch < 2; ++ch)
        {
            // Each window starts 2 ms before the expected echo and lasts 20 ms; the reference sits
            // halfway between hit and echo. For example, hit 1.0 s with delay 0.25 s compares
            // 1.248–1.268 s with 1.123–1.143 s.
            atEcho += windowEnergy (b, ch, hit + delay - 0.002, 0.02);
            between += windowEnergy (b, ch, hit + 0.5 * delay - 0.002, 0.02);
        }
    // The 1e-12 terms keep silence from dividing by zero or taking the log of zero.
    return (float) (10.0 * std::log10 ((atEcho + 1e-12) / (between + 1e-12)));
}

float rightOverLeft (const juce::AudioBuffer<float>& b, const std::vector<double>& hits, double delay)
{
    double left = 0.0, right = 0.0;
    for (double hit : hits)
    {
        // The windows here last 30 ms and keep the channels apart.
        left += windowEnergy (b, 0, hit + delay - 0.002, 0.03);
        right += windowEnergy (b, 1, hit + delay - 0.002, 0.03);
    }
    return (float) ((right + 1e-12) / (left + 1e-12));
}

float pitchWobbleCents (const juce::AudioBuffer<float>& b, int start, int length)
{
    const auto m = monoOf (b, start, length);
    std::vector<double> crossings;
    for (size_t i = 1; i < m.size(); ++i)
        if (m[i - 1] < 0.0f && m[i] >= 0.0f)
            crossings.push_back ((double) (i - 1) + m[i - 1] / (double) (m[i - 1] - m[i]));
    // Fewer than ten crossings are treated as no wobble.
    if (crossings.size() < 10)
        return 0.0f;
    std::vector<double> cents;
    double mean = 0.0;
    for (size_t i = 1; i < crossings.size(); ++i)
        mean += crossings[i] - crossings[i - 1];
    mean /= (double) (crossings.size() - 1);
    double var = 0.0;
    for (size_t i = 1; i < crossings.size(); ++i)
    {
        // Each period is compared with the mean period in cents; the result is the root mean
        // square of those deviations.
        const double c = 1200.0 * std::log2 ((crossings[i] - crossings[i - 1]) / mean);
        var += c * c;
    }
    return (float) std::sqrt (var / (double) (crossings.size() - 1));
}

float chopDepthDb (const juce::AudioBuffer<float>& b, int start, int length)
{
    // 5 ms frames are 240 samples; fewer than ten frames give 0.
    auto db = frameRmsDb (b, start, length, (int) (0.005 * listenRate));
    if (db.size() < 10)
        return 0.0f;
    std::sort (db.begin(), db.end());
    // For example, 100 frames compare the sorted frames at index 90 and index 10.
    return db[db.size() * 9 / 10] - db[db.size() / 10];
}
} // namespace measure
} // namespace vimo::test
