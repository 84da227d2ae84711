// The main pack's presets that were composed from one-line descriptions, listened to by measurement:
// each does what its name promises (pitch, direction, tails, echoes, wobble, chopping). Also the
// pack's deliberate extremes: a runaway echo, endless reverbs and speed sweeps through standstill.
#include "content/FactoryPresets.h"
#include "content/PresetBlocks.h"
#include "tests/support/OfflineRenderer.h"
#include "tests/support/PresetListening.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <thread>

using namespace vimo::test;
namespace p = vimo::zemb::packs::p;

namespace
{
int renderThreads() { return (int) juce::jlimit (1u, 4u, std::thread::hardware_concurrency()); }

int indexOf (const juce::String& name)
{
    const auto& presets = vimo::zemb::getFactoryPresets();
    for (int i = 0; i < (int) presets.size(); ++i)
        if (presets[(size_t) i].name == name)
            return i;
    ADD_FAILURE() << "no preset " << name;
    return 0;
}

// A preset's value for a parameter as loaded: its own pair or the table default.
float valueOf (int preset, int parameter)
{
    for (const auto& [index, value] : vimo::zemb::getFactoryPresets()[(size_t) preset].values)
        if (index == parameter)
            return value;
    return vimo::zemb::getParamSpec (parameter).defaultValue;
}

// The share of the input that the mix law passes around the chain.
float dryGainOf (int preset) { return 1.0f - std::min (2.0f * valueOf (preset, p::wetMix), 1.0f); }

const double syncBeats[] = { 0.125, 1.0 / 6.0, 0.25, 0.375, 1.0 / 3.0, 0.5, 0.75, 2.0 / 3.0, 1, 1.5, 2, 4, 8, 16 };

// The main-pack presets that the product's description gives value by value; all others were composed.
const std::set<juce::String> givenInFull { "Four Bar Memory", "Habit Collector", "Breathing Cloud", "Sixteenth Chop",
                                           "Worn Cassette",   "Degrading Loop",  "Fjord Swell",     "Build Up",
                                           "Everything Moves" };

std::vector<int> composedPresets()
{
    std::vector<vimo::zemb::FactoryPreset> pack;
    vimo::zemb::packs::addPack2 (pack);
    std::vector<int> indices;
    for (const auto& preset : pack)
        if (givenInFull.count (preset.name) == 0)
            indices.push_back (indexOf (preset.name));
    return indices;
}

// The strongest pitch between 50 Hz and 3 kHz.
float peakHz (const juce::AudioBuffer<float>& b, int start, int length) { return measure::strongestHz (b, start, length, 50.0, 3000.0); }

// The signals of the review.
struct Signals
{
    juce::AudioBuffer<float> plucks440 = makeTonePlucks (8.0, 440.0, 0.5, 6.0, 0.25); // a note every beat, then 2 s of silence
    juce::AudioBuffer<float> barPlucks = makeTonePlucks (10.0, 440.0, 2.0, 10.0, 0.3); // one decaying note every bar
    juce::AudioBuffer<float> ticks = makeTonePlucks (8.0, 2000.0, 2.0, 8.0, 0.004);    // a short tick every bar
    juce::AudioBuffer<float> steady = makeSine ((int) (5.0 * listenRate), 1000.0, listenRate, 0.25f);
};

const juce::AudioBuffer<float>& signals (int which)
{
    static const Signals s;
    const juce::AudioBuffer<float>* all[] = { &s.plucks440, &s.barPlucks, &s.ticks, &s.steady };
    return *all[which];
}
} // namespace

// The listening table of the composed presets. A tool, run on demand:
//   ./build/processor_tests --gtest_also_run_disabled_tests --gtest_filter='*ListeningTable*'
// Columns: the strongest pitch of the chain's part for a 440 Hz note (Hz) and its brightness; how
// long the sound rings on after the notes stop; the share of rising frames of a decaying note
// played once a bar (forward notes fall: well under 0.5); the echo's contrast at its set time (dB);
// the pitch wobble on a steady tone (cents); how deeply a steady tone is chopped (dB).
TEST (ComposedPresetReview, DISABLED_PrintsTheListeningTable)
{
    const auto composed = composedPresets();
    ASSERT_EQ (composed.size(), 119u);

    std::vector<PresetRender> jobs;
    for (int preset : composed)
        for (int s = 0; s < 4; ++s)
            jobs.push_back ({ preset, {}, &signals (s) });
    const auto outs = renderPresets (jobs, renderThreads());

    const auto& presets = vimo::zemb::getFactoryPresets();
    std::printf ("%-20s %-13s %7s %7s %6s %6s %7s %7s %6s\n", "preset", "category", "pitchHz", "bright", "tail", "rise",
                 "echo dB", "wobble", "chop");
    for (size_t k = 0; k < composed.size(); ++k)
    {
        const int preset = composed[k];
        const float dry = dryGainOf (preset);
        const auto* o = &outs[k * 4];
        for (int s = 0; s < 4; ++s)
            ASSERT_TRUE (measure::allFinite (o[s])) << presets[(size_t) preset].name;

        const int sr = (int) listenRate;
        const auto wetPlucks = measure::wetPart (o[0], signals (0), dry);
        const auto wetBars = measure::wetPart (o[1], signals (1), dry);
        const auto wetSteady = measure::wetPart (o[3], signals (3), dry);
        const bool hasEcho = valueOf (preset, p::echoLevel) > 0.0f;
        const double echoTime = syncBeats[(int) valueOf (preset, p::echoDiv)] * 0.5;

        std::printf ("%-20s %-13s %7.0f %7.0f %6.2f %6.2f %7s %7.1f %6.1f\n", presets[(size_t) preset].name.toRawUTF8(),
                     presets[(size_t) preset].category.toRawUTF8(), peakHz (wetPlucks, 3 * sr, 3 * sr),
                     measure::centroid (wetPlucks, 3 * sr, 3 * sr), measure::tailSeconds (o[0], 6 * sr),
                     measure::riseShare (wetBars, 4 * sr, 6 * sr),
                     hasEcho ? juce::String (measure::echoContrastDb (o[2], { 2.0, 4.0 }, echoTime), 1).toRawUTF8() : "-",
                     measure::pitchWobbleCents (o[3], 2 * sr, 3 * sr), measure::chopDepthDb (wetSteady, 2 * sr, 3 * sr));
    }
}

namespace
{
struct Expectation
{
    const char* preset;
    double value; // what the test compares with: an interval, seconds, dB or cents
};

std::vector<juce::AudioBuffer<float>> renderAll (const std::vector<Expectation>& table, const juce::AudioBuffer<float>& input,
                                                 std::vector<std::pair<int, float>> overrides = {})
{
    std::vector<PresetRender> jobs;
    for (const auto& row : table)
        jobs.push_back ({ indexOf (row.preset), overrides, &input });
    return renderPresets (jobs, renderThreads());
}

juce::AudioBuffer<float> wetOf (const char* preset, const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& in)
{
    return measure::wetPart (out, in, dryGainOf (indexOf (preset)));
}
} // namespace

// A note of 440 Hz comes back at the preset's interval: the pitch set, or half speed an octave down.
// The strongest pitch of the chain's part must sit within 3 % (half a semitone) of it.
TEST (ComposedPresets, PitchedPresetsSoundAtTheirInterval)
{
    const std::vector<Expectation> table { { "Octave Down Loop", 0.5 },  { "Octave Up Sparkle", 2.0 },  { "Fifth Up Loop", 1.4983 },
                                           { "Half Time Groove", 0.5 },  { "Grain Choir", 2.0 },        { "Micro Glitter", 2.0 },
                                           { "Fifth Cloud", 1.4983 },    { "Sub Grains", 0.25 },        { "Octave Rain", 2.0 },
                                           { "Pitch Up Pulse", 2.0 },    { "Half Speed Slices", 0.5 },  { "Hats Glitter", 2.0 },
                                           { "Half Time Drums", 0.5 },   { "Vocal Choir", 2.0 },        { "Formant Ghost", 1.3348 },
                                           { "Harmony Fifth", 1.4983 },  { "Black Hole", 0.5 } };
    const auto& input = signals (0);
    const auto outs = renderAll (table, input);
    const int sr = (int) listenRate;
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto hz = measure::strongestHz (wetOf (table[i].preset, outs[i], input), 3 * sr, 3 * sr, 50.0, 3000.0);
        EXPECT_NEAR (hz / (440.0 * table[i].value), 1.0, 0.03) << table[i].preset << " peaks at " << hz << " Hz";
    }
}

// A note that decays over a bar: forward it falls, backwards it swells. Of the level changes of the
// chain's part, the rising share must be at least 0.1 above that of the same preset played forward.
TEST (ComposedPresets, ReversePresetsPlayBackwards)
{
    const std::vector<Expectation> table { { "Backwards Bar", 0.5 },  { "Rewind Echo", 0 },    { "Reverse Grains", 0 },
                                           { "Backwards Slices", 0 }, { "Reverse Reverb", 0 }, { "Reverse Guitar", 0 },
                                           { "Fractured", 0 } };
    const auto& input = signals (1);
    const auto reversed = renderAll (table, input);
    const auto forward = renderAll (table, input, { { p::vimoReverse, 0.0f } });
    const int sr = (int) listenRate, length = input.getNumSamples() - 4 * sr;
    for (size_t i = 0; i < table.size(); ++i)
    {
        const float back = measure::riseShare (wetOf (table[i].preset, reversed[i], input), 4 * sr, length);
        const float ahead = measure::riseShare (wetOf (table[i].preset, forward[i], input), 4 * sr, length);
        EXPECT_GT (back, ahead + 0.1f) << table[i].preset;
        EXPECT_GE (back, table[i].value) << table[i].preset; // a whole bar backwards rises almost throughout
    }
}

// A short tick once a bar: the echo's first repeat stands at least 10 dB above the silence halfway
// there, at the echo time the preset sets (the reverbs of some fill the gap, none by 10 dB).
TEST (ComposedPresets, EchoesRepeatAtTheirTime)
{
    const std::vector<Expectation> table { { "Slapback", 0 },       { "Ping Pong Eighths", 0 }, { "Tape Echo Wobble", 0 },
                                           { "Runaway Echo", 0 },   { "Kick Ghost", 0 },        { "Vocal Throw", 0 },
                                           { "Vocal Doubler", 0 },  { "Particle Delay", 0 },    { "Octave Rain", 0 },
                                           { "Dotted Pulse", 0 },   { "Fog Delay", 0 },         { "Feedback Garden", 0 } };
    const auto& input = signals (2);
    const auto outs = renderAll (table, input);
    for (size_t i = 0; i < table.size(); ++i)
    {
        const double delay = syncBeats[(int) valueOf (indexOf (table[i].preset), p::echoDiv)] * 0.5;
        EXPECT_GT (measure::echoContrastDb (outs[i], { 2.0, 4.0 }, delay), 10.0f) << table[i].preset;
    }

    // Ping pong: the first repeat leans to one side, the second to the other.
    const double eighth = 0.25;
    const float first = measure::rightOverLeft (outs[1], { 2.0, 4.0 }, eighth);
    const float second = measure::rightOverLeft (outs[1], { 2.0, 4.0 }, 2 * eighth);
    EXPECT_LT (std::log (first) * std::log (second), -1.0f) << first << " then " << second;
}

// Two seconds of chords, then silence: how long the sound takes to fall 30 dB. A reverb of decay T
// (to -60 dB) falls 30 dB in about T / 2; each bound leaves a factor of two for the room's build-up.
TEST (ComposedPresets, ReverbTailsFollowTheirDecay)
{
    struct Tail
    {
        const char* preset;
        float atLeast, atMost;
    };
    const std::vector<Tail> table { { "Small Room", 0.0f, 0.7f },   { "Room Kit", 0.0f, 1.2f },   { "Plate Shine", 0.6f, 2.5f },
                                    { "Cathedral", 3.0f, 12.0f },   { "Endless Hall", 6.0f, 99.0f },
                                    { "Shimmer Space", 3.0f, 99.0f }, { "Granular Wash", 2.0f, 99.0f } };
    auto input = makePluckedChords (12.0);
    for (int ch = 0; ch < 2; ++ch)
        input.clear (ch, 2 * (int) listenRate, input.getNumSamples() - 2 * (int) listenRate);

    std::vector<PresetRender> jobs;
    for (const auto& row : table)
        jobs.push_back ({ indexOf (row.preset), {}, &input });
    const auto outs = renderPresets (jobs, renderThreads());
    for (size_t i = 0; i < table.size(); ++i)
    {
        const float tail = measure::tailSeconds (outs[i], 2 * (int) listenRate);
        EXPECT_GE (tail, table[i].atLeast) << table[i].preset;
        EXPECT_LE (tail, table[i].atMost) << table[i].preset;
    }
}

// A steady tone through the slicers and gates: the chain's part is cut into pieces, its loud 5 ms
// frames at least 6 dB above its quiet ones (a steady tone through a plain repeat differs by 0).
TEST (ComposedPresets, SlicersChopASteadyTone)
{
    const std::vector<Expectation> table { { "Triplet Chop", 0 }, { "Stutter Gate", 0 }, { "Random Slicer", 0 },
                                           { "Glitch Kit", 0 },   { "Sparse Pulse", 0 }, { "Break Chopper", 0 },
                                           { "Snare Rush", 0 },   { "Vocal Stutter", 0 }, { "Auto Wah", 0 } };
    const auto& input = signals (3);
    const auto outs = renderAll (table, input);
    const int sr = (int) listenRate;
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_GT (measure::chopDepthDb (wetOf (table[i].preset, outs[i], input), 2 * sr, 3 * sr), 6.0f) << table[i].preset;
}

// Worn tape: the lo-fi and radio presets darken white noise to under half its brightness; the wobbly
// ones bend a steady tone by at least 4 cents (RMS), where clean saturation stays under 3.
TEST (ComposedPresets, WornTapesDarkenAndWobble)
{
    const std::vector<Expectation> dark { { "Dictaphone", 0 }, { "Old Radio", 0 },  { "Answering Machine", 0 },
                                          { "Radio Voice", 0 }, { "Dark Tunnel", 0 }, { "Underwater", 0 } };
    const auto noise = makeNoise ((int) (4 * listenRate), 2, 0.25f, 3);
    const auto darkOuts = renderAll (dark, noise);
    const int sr = (int) listenRate;
    const float inputBrightness = measure::centroid (noise, sr, 2 * sr);
    for (size_t i = 0; i < dark.size(); ++i)
        EXPECT_LT (measure::centroid (darkOuts[i], sr, 2 * sr), 0.5f * inputBrightness) << dark[i].preset;

    const std::vector<Expectation> wobble { { "Seasick", 4 },   { "Flutter Box", 4 }, { "Wobbly Keys", 4 },
                                            { "Melted VHS", 4 }, { "Warm Tape", -3 },  { "Hot Tape", -3 } };
    const auto wobbleOuts = renderAll (wobble, signals (3));
    for (size_t i = 0; i < wobble.size(); ++i)
    {
        const float cents = measure::pitchWobbleCents (wobbleOuts[i], 2 * sr, 3 * sr);
        if (wobble[i].value > 0)
            EXPECT_GT (cents, wobble[i].value) << wobble[i].preset;
        else
            EXPECT_LT (cents, -wobble[i].value) << wobble[i].preset;
    }
}

// On a steady 440 Hz tone, the pitch of the loop in 200 ms steps: "Tape Stop Loop" starts every bar
// near 1x and winds down to under a quarter, never faster than the tape; "Stop Start" drops well
// below 1x somewhere and never runs faster than 1.1x (its speed never passes standstill into reverse).
TEST (ComposedPresets, SpeedSweepsWindDownWithoutRunningBackwards)
{
    const auto sine = makeSine ((int) (10.0 * listenRate), 440.0, listenRate, 0.25f);
    const std::vector<Expectation> table { { "Tape Stop Loop", 0 }, { "Stop Start", 0 } };
    const auto outs = renderAll (table, sine);
    const int step = (int) (0.2 * listenRate);

    std::vector<std::vector<float>> pitches (2);
    for (size_t i = 0; i < 2; ++i)
    {
        const auto wet = wetOf (table[i].preset, outs[i], sine);
        for (int at = 4 * (int) listenRate; at + step <= sine.getNumSamples(); at += step)
            pitches[i].push_back (measure::strongestHz (wet, at, step, 20.0, 3000.0));
    }

    const auto& stop = pitches[0]; // bars start at 4, 6 and 8 s: every tenth step
    for (size_t bar = 0; bar + 10 <= stop.size(); bar += 10)
    {
        EXPECT_GT (stop[bar], 380.0f) << "bar " << bar / 10;
        EXPECT_LT (stop[bar + 9], 110.0f) << "bar " << bar / 10;
    }
    EXPECT_LT (*std::max_element (stop.begin(), stop.end()), 460.0f);

    const auto& stopStart = pitches[1];
    EXPECT_LT (*std::min_element (stopStart.begin(), stopStart.end()), 300.0f);
    EXPECT_LT (*std::max_element (stopStart.begin(), stopStart.end()), 1.1f * 440.0f);
}

// The jumps follow blur: with full blur four slices in ten sound an octave up or down, so at least
// 15 % of the chain's energy lies an octave from a 440 Hz note.
TEST (ComposedPresets, OctaveJumperJumpsOctaves)
{
    const std::vector<Expectation> table { { "Octave Jumper", 0 } };
    const auto& input = signals (0);
    const auto outs = renderAll (table, input);
    const auto wet = wetOf ("Octave Jumper", outs[0], input);
    const int sr = (int) listenRate;
    EXPECT_GT (measure::energyNear (wet, 2 * sr, 4 * sr, 220.0) + measure::energyNear (wet, 2 * sr, 4 * sr, 880.0), 0.15f);
}

//==============================================================================
// The extremes. Thirty seconds of chords on every beat, the hardest steady load: a preset with long
// feedback may ring on, but must never settle into the limiter. Music held at these levels touches the
// limiter's knee (0.7) on under 1 % of its samples; a preset stuck at the ceiling sits there on nearly
// all of them, so at most 5 % of the last ten seconds may lie above 0.7.
TEST (ComposedPresets, LongFeedbackPresetsNeverSettleIntoClipping)
{
    const std::vector<Expectation> table { { "Runaway Echo", 0 }, { "Endless Hall", 0 }, { "Black Hole", 0 },
                                           { "Time Smear", 0 },   { "Feedback Garden", 0 }, { "Cathedral", 0 },
                                           { "Shimmer Space", 0 }, { "Memory Leak", 0 },  { "Rewind Echo", 0 },
                                           { "Granular Wash", 0 }, { "Shoegaze Wall", 0 }, { "Vocal Freeze Pad", 0 } };
    const auto input = makePluckedChords (30.0);
    const auto outs = renderAll (table, input);
    const float ceiling = juce::Decibels::decibelsToGain (-1.0f);
    const int from = input.getNumSamples() - 10 * (int) listenRate;
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& out = outs[i];
        ASSERT_TRUE (measure::allFinite (out)) << table[i].preset;
        EXPECT_LE (measure::peak (out), ceiling) << table[i].preset;
        int loud = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int s = from; s < out.getNumSamples(); ++s)
                loud += std::abs (out.getSample (ch, s)) > 0.7f ? 1 : 0;
        EXPECT_LT ((double) loud / (2.0 * (out.getNumSamples() - from)), 0.05) << table[i].preset;
    }
}

// After two seconds of playing and 28 of silence: the runaway echo still rings (within 3 dB of where
// it stood a few seconds after the playing stopped, and above -30 dBFS), under the ceiling, finite;
// the endless hall still sounds after 20 s but has faded; the black hole holds a drone.
TEST (ComposedPresets, RunawayEchoRingsOnAndEndlessReverbsFadeUnderTheCeiling)
{
    auto input = makePluckedChords (30.0);
    for (int ch = 0; ch < 2; ++ch)
        input.clear (ch, 2 * (int) listenRate, input.getNumSamples() - 2 * (int) listenRate);
    const std::vector<Expectation> table { { "Runaway Echo", 0 }, { "Endless Hall", 0 }, { "Black Hole", 0 } };
    const auto outs = renderAll (table, input);
    const int sr = (int) listenRate;
    auto levelDb = [sr] (const juce::AudioBuffer<float>& b, int second)
    { return juce::Decibels::gainToDecibels (measure::rms (b, second * sr, 4 * sr), -200.0f); };

    for (size_t i = 0; i < table.size(); ++i)
    {
        ASSERT_TRUE (measure::allFinite (outs[i])) << table[i].preset;
        EXPECT_LE (measure::peak (outs[i]), juce::Decibels::decibelsToGain (-1.0f)) << table[i].preset;
    }
    EXPECT_GT (levelDb (outs[0], 26), levelDb (outs[0], 4) - 3.0f);
    EXPECT_GT (levelDb (outs[0], 26), -30.0f);

    // 25 s to -60 dB: after 20 s of silence the hall is down by 30 to 60 dB, not gone.
    EXPECT_LT (levelDb (outs[1], 22), levelDb (outs[1], 2) - 30.0f);
    EXPECT_GT (levelDb (outs[1], 22), levelDb (outs[1], 2) - 70.0f);

    EXPECT_GT (levelDb (outs[2], 26), -70.0f);
    EXPECT_LT (levelDb (outs[2], 26), levelDb (outs[2], 0) - 20.0f);
}
