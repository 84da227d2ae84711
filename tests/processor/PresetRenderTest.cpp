// Every factory preset played through the whole processor on a running 120 bpm host: it must make
// sound, stay finite, stay under the limiter's ceiling, and sound different from every other preset.
#include "content/FactoryPresets.h"
#include "tests/support/PresetListening.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace vimo::test;

namespace
{
constexpr double renderSeconds = 6.0; // three bars: the one- and two-bar windows have come round

int renderThreads() { return (int) juce::jlimit (1u, 4u, std::thread::hardware_concurrency()); }

// A cheap fingerprint: the level of every 100 ms and the spectral centroid of every 500 ms.
struct Fingerprint
{
    std::vector<float> levelsDb;
    std::vector<float> centroids;
};

Fingerprint fingerprintOf (const juce::AudioBuffer<float>& out)
{
    Fingerprint f;
    f.levelsDb = measure::frameRmsDb (out, 0, out.getNumSamples(), (int) (0.1 * listenRate));
    const int half = (int) (0.5 * listenRate);
    for (int at = 0; at + half <= out.getNumSamples(); at += half)
        f.centroids.push_back (measure::centroid (out, at, half));
    return f;
}

// Two fingerprints match when the levels differ by less than 0.2 dB on average and the brightness by
// less than 1 % everywhere. That catches copies cheaply, but also two presets that differ only in
// pitch wobble or phase, so a match is then decided on the waveforms themselves.
bool fingerprintsMatch (const Fingerprint& a, const Fingerprint& b)
{
    double level = 0.0;
    for (size_t i = 0; i < a.levelsDb.size(); ++i)
        level += std::abs (a.levelsDb[i] - b.levelsDb[i]);
    level /= (double) a.levelsDb.size();
    float brightness = 0.0f;
    for (size_t i = 0; i < a.centroids.size(); ++i)
        brightness = std::max (brightness, std::abs (a.centroids[i] - b.centroids[i]) / std::max (a.centroids[i], 1.0f));
    return level < 0.2 && brightness < 0.01f;
}

// The same sound: what is left after subtracting one render from the other lies 40 dB below the
// render, about the difference of two 16-bit copies of one song, far below two audibly different sounds.
bool waveformsMatch (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    juce::AudioBuffer<float> difference (a);
    for (int ch = 0; ch < 2; ++ch)
        difference.addFrom (ch, 0, b, ch, 0, b.getNumSamples(), -1.0f);
    const int n = a.getNumSamples();
    return measure::rms (difference, 0, n) < 0.01f * measure::rms (a, 0, n);
}

// Pairs that rightly sound alike on this signal, with the reason.
const std::vector<std::pair<const char*, const char*>> alikeByDesign {
    // The loop plays ON TOP of the untouched input and records only when asked; nothing else is set.
    { "INIT", "Four Bar Loop" },
};

bool listedAlike (const juce::String& a, const juce::String& b)
{
    for (const auto& [x, y] : alikeByDesign)
        if ((a == x && b == y) || (a == y && b == x))
            return true;
    return false;
}
} // namespace

TEST (FactoryPresetRenders, EveryPresetSoundsFiniteUnderTheCeilingAndUnlikeAnyOther)
{
    const auto& presets = vimo::zemb::getFactoryPresets();
    const auto input = makePluckedChords (renderSeconds);

    std::vector<PresetRender> jobs;
    for (int i = 0; i < (int) presets.size(); ++i)
        jobs.push_back ({ i, {}, &input });

    const auto started = std::chrono::steady_clock::now();
    const auto outputs = renderPresets (jobs, renderThreads());
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    std::printf ("rendered %d presets x %.0f s in %.1f s on %d threads\n", (int) presets.size(), renderSeconds, seconds,
                 renderThreads());

    // The limiter's ceiling: 0.7 + 0.19 tanh(...) stays below 0.89, just under -1 dBFS (0.8913).
    const float ceiling = juce::Decibels::decibelsToGain (-1.0f);

    // The input's last second sits near -20 dBFS RMS. A preset counts as sounding when its last
    // second is above -50 dBFS: 30 dB under the input, more than any mix, filter or gate of the list
    // takes away (the quietest, a band-pass wah ducked between hits, stays near -28 dBFS), yet far
    // above a chain that has stopped passing anything (the input's faint noise floor alone is
    // -55 dBFS, an empty chain gives nothing at all). None of the presets that wait for something
    // (a loop recorded on request, a MIDI-triggered sweep) goes silent meanwhile: each passes the input.
    const float floor = juce::Decibels::decibelsToGain (-50.0f);
    const int lastSecond = input.getNumSamples() - (int) listenRate;
    EXPECT_GT (measure::rms (input, lastSecond, (int) listenRate), juce::Decibels::decibelsToGain (-24.0f));

    std::vector<Fingerprint> prints;
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        const auto& out = outputs[i];
        const auto& name = presets[i].name;
        ASSERT_TRUE (measure::allFinite (out)) << name;
        EXPECT_LE (measure::peak (out), ceiling) << name;
        EXPECT_GT (measure::rms (out, lastSecond, (int) listenRate), floor) << name;
        prints.push_back (fingerprintOf (out));
    }

    for (size_t a = 0; a < prints.size(); ++a)
        for (size_t b = a + 1; b < prints.size(); ++b)
        {
            const bool same = fingerprintsMatch (prints[a], prints[b]) && waveformsMatch (outputs[a], outputs[b]);
            EXPECT_EQ (same, listedAlike (presets[a].name, presets[b].name)) << presets[a].name << " and " << presets[b].name;
        }
}
