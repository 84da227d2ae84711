#include "engine/MemoryVimo.h"
#include "tests/engine/EngineTestRig.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using vimo::zemb::Grain;
using vimo::zemb::MemoryStore;
using vimo::zemb::MemoryVimo;
using vimo::zemb::ParamValues;

namespace
{
// Table indices of the parameters the vimo reads.
constexpr int modeParam = 0, focusParam = 1, lengthParam = 2, speedParam = 3, pitchParam = 4, sizeParam = 5,
              blurParam = 6, densityParam = 7, captureParam = 10, reverseParam = 11, reachParam = 167,
              barsAgoParam = 168, songBarParam = 169;

// syncNames indices used below.
constexpr float length1_32 = 0, length1_4 = 8, length1Bar = 11;

ParamValues defaults()
{
    ParamValues v {};

    for (int i = 0; i < vimo::zemb::numParams; ++i)
        v[(size_t) i] = vimo::zemb::getParamSpec (i).defaultValue;

    return v;
}

ParamValues valuesFor (int mode)
{
    auto v = defaults();
    v[modeParam] = (float) mode;
    v[blurParam] = 0.0f;
    return v;
}

// A store whose left channel holds its own ring position (value = position - C/2) and whose right
// channel holds the negative: Catmull-Rom reproduces a straight line exactly, so what the vimo
// plays tells where in the ring it read.
std::unique_ptr<MemoryStore> rampStore (double rate, int capacity)
{
    auto store = std::make_unique<MemoryStore> (rate, capacity);
    const int half = store->capacity / 2;

    for (int i = 0; i < store->capacity; ++i)
        store->writeFrame (i, (int16_t) (i - half), (int16_t) (half - i));

    return store;
}

double positionFromLeft (const MemoryStore& store, float left)
{
    return (double) left * 16384.0 + store.capacity / 2;
}

std::unique_ptr<MemoryStore> constantStore (double rate, int capacity, int16_t left, int16_t right)
{
    auto store = std::make_unique<MemoryStore> (rate, capacity);

    for (int i = 0; i < store->capacity; ++i)
        store->writeFrame (i, left, right);

    return store;
}

// Renders n samples against a memory that stands still at (now, nowPos).
std::vector<MemoryVimo::Frame> render (MemoryVimo& vimo, const MemoryStore& store, std::int64_t now, double nowPos,
                                       double spb, double startBeat, const ParamValues& values,
                                       juce::Random& random, int n)
{
    std::vector<MemoryVimo::Frame> out ((size_t) n);
    const auto settings = MemoryVimo::readSettings (values);
    bool captureRise = false;

    for (int k = 0; k < n; ++k)
        out[(size_t) k] = vimo.renderSample (store, now, nowPos, spb, startBeat + k / spb, settings, captureRise, random);

    return out;
}

double wrapped (double x, double capacity) { return x - std::floor (x / capacity) * capacity; }

double hann (int age, int length) { return 0.5 - 0.5 * std::cos (2.0 * M_PI * age / length); }

// The stable slice decision, written out from its definition.
double sliceHash (std::int64_t index)
{
    std::uint64_t x = (std::uint64_t) index * 0x9E3779B97F4A7C15ull;
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    return (double) (x >> 40) / 16777216.0;
}
} // namespace

//==============================================================================
TEST (MemoryVimo, StartGrainFillsFreeSlotsInOrderThenStealsTheOldestLowestIndexFirst)
{
    auto store = constantStore (48000, 48000, 0, 0);
    MemoryVimo vimo;
    vimo.prepare (48000, 32);
    juce::Random random (7749);

    // PULSE at speed 0 starts nothing itself, so only the grains started here sound and age.
    auto values = valuesFor (MemoryVimo::modePulse);
    values[speedParam] = 0.0f;
    render (vimo, *store, 40000, 40000, 24000, 0, values, random, 1);

    for (int i = 0; i < MemoryVimo::grainSlots; ++i)
        vimo.startGrain (1000.0 + i, 1.0, (i == 3 || i == 7) ? 10000 : 16, 0.0f, true);

    render (vimo, *store, 40000, 40000, 24000, 0, values, random, 100);
    EXPECT_EQ (vimo.grainAt (3).age, 100);
    EXPECT_EQ (vimo.grainAt (7).age, 100);
    EXPECT_FALSE (vimo.grainAt (0).active);

    // The 22 freed slots fill in slot order, skipping the two still sounding.
    for (int i = 0; i < MemoryVimo::grainSlots - 2; ++i)
        vimo.startGrain (2000.0 + i, 1.0, 10000, 0.0f, false);

    EXPECT_EQ (vimo.grainAt (0).position, 2000.0);
    EXPECT_EQ (vimo.grainAt (4).position, 2003.0);
    EXPECT_EQ (vimo.grainAt (23).position, 2021.0);

    render (vimo, *store, 40000, 40000, 24000, 0, values, random, 10);

    vimo.startGrain (5000.0, -1.0, 500, 0.0f, false);
    EXPECT_EQ (vimo.grainAt (3).position, 5000.0);
    EXPECT_EQ (vimo.grainAt (3).age, 0);
    EXPECT_EQ (vimo.grainAt (3).length, 500);
    EXPECT_EQ (vimo.grainAt (7).age, 110);

    vimo.startGrain (6000.0, 1.0, 500, 0.0f, false);
    EXPECT_EQ (vimo.grainAt (7).position, 6000.0);
}

TEST (MemoryVimo, StartGrainPansWithoutAPanLawAndKeepsGrainsAtLeast16Samples)
{
    struct Case { float pan; float left, right; int length, expectedLength; };
    const Case cases[] = {
        { 0.0f, 1.0f, 1.0f, 960, 960 },
        { 0.5f, 0.5f, 1.0f, 16, 16 },
        { -1.0f, 1.0f, 0.0f, 3, 16 },
        { 1.0f, 0.0f, 1.0f, -20, 16 },
    };

    for (const auto& c : cases)
    {
        MemoryVimo vimo;
        vimo.prepare (48000, 32);
        vimo.startGrain (10.0, 1.0, c.length, c.pan, false);
        const auto& g = vimo.grainAt (0);
        EXPECT_TRUE (g.active);
        EXPECT_FLOAT_EQ (g.gainLeft, c.left) << "pan " << c.pan;
        EXPECT_FLOAT_EQ (g.gainRight, c.right) << "pan " << c.pan;
        EXPECT_EQ (g.length, c.expectedLength);
    }
}

TEST (MemoryVimo, GrainLengthFollowsSizeWithinSixteenSamplesAndOneSecond)
{
    struct Case { double rate; float sizeMs; int expected; };
    const Case cases[] = {
        { 48000, 10.0f, 480 },
        { 48000, 1000.0f, 48000 },
        { 48000, 5000.0f, 48000 },   // beyond the range: one second at most
        { 1000, 10.0f, 16 },         // ten samples at a very low rate: the 16-sample floor
        { 44100, 120.0f, 5292 },
    };

    for (const auto& c : cases)
    {
        auto store = constantStore (c.rate, (int) (10 * c.rate), 100, 100);
        MemoryVimo vimo;
        vimo.prepare (c.rate, 32);
        juce::Random random (7749);
        auto values = valuesFor (MemoryVimo::modeGrain);
        values[sizeParam] = c.sizeMs;
        render (vimo, *store, store->capacity, 0, 0.5 * c.rate, 0, values, random, 1);
        EXPECT_TRUE (vimo.grainAt (0).active);
        EXPECT_EQ (vimo.grainAt (0).length, c.expected) << c.rate << " Hz, " << c.sizeMs << " ms";
    }
}

TEST (MemoryVimo, GrainBlurPansWithinUnitGainsAndNoBlurKeepsTheCentre)
{
    for (float blur : { 0.0f, 1.0f })
    {
        auto store = constantStore (48000, 480000, 100, 100);
        MemoryVimo vimo;
        vimo.prepare (48000, 32);
        juce::Random random (7749);
        auto values = valuesFor (MemoryVimo::modeGrain);
        values[blurParam] = blur;
        values[densityParam] = 1.0f;
        values[sizeParam] = 1000.0f;
        render (vimo, *store, store->capacity, 0, 24000, 0, values, random, 48000);

        bool sawPanned = false;

        for (int i = 0; i < MemoryVimo::grainSlots; ++i)
        {
            const auto& g = vimo.grainAt (i);
            ASSERT_TRUE (g.active);   // 80 grains a second, a second long: every slot sounds
            EXPECT_GE (g.gainLeft, 0.0f);
            EXPECT_GE (g.gainRight, 0.0f);
            EXPECT_FLOAT_EQ (std::max (g.gainLeft, g.gainRight), 1.0f);
            sawPanned = sawPanned || std::min (g.gainLeft, g.gainRight) < 0.9f;
        }

        EXPECT_EQ (sawPanned, blur > 0.0f);
    }
}

TEST (MemoryVimo, GrainSumIsNormalisedByDensityAndSize)
{
    struct Case { float density; float sizeMs; double normalisation; };
    const Case cases[] = {
        { 0.0f, 120.0f, 1.0 },                  // 2 grains/s of 5760 samples: under one at a time
        { 1.0f, 1000.0f, std::sqrt (40.0) },    // 80 grains/s of one second
        { 1.0f, 10.0f, 1.0 },                   // 40 × 0.01 s = 0.4, never below 1
    };

    for (const auto& c : cases)
    {
        auto store = constantStore (48000, 480000, 8192, -4096);   // 0.5 and -0.25
        MemoryVimo vimo;
        vimo.prepare (48000, 32);
        juce::Random random (7749);
        auto values = valuesFor (MemoryVimo::modeGrain);
        values[densityParam] = c.density;
        values[sizeParam] = c.sizeMs;
        const auto out = render (vimo, *store, store->capacity, 0, 24000, 0, values, random, 400);

        // The first grain starts at once; by sample 300 the 6 ms mode fade is through and it still sounds alone.
        const int length = vimo.grainAt (0).length;
        const int age = 300 % length;
        const double env = hann (age, length);
        EXPECT_NEAR (out[(size_t) age].left, 0.5 * env / c.normalisation, 1e-6);
        EXPECT_NEAR (out[(size_t) age].right, -0.25 * env / c.normalisation, 1e-6);
    }
}

//==============================================================================
TEST (MemoryVimo, RepeatSliceGateFollowsTheBeatIndexAndReturnsWithTheSameBeats)
{
    constexpr double spb = 4000.0;   // 120 bpm at 8000 Hz

    for (float density : { 0.0f, 0.3f, 0.45f, 0.5f })
    {
        auto store = constantStore (8000, 80000, 8192, 8192);
        MemoryVimo vimo;
        vimo.prepare (8000, 32);
        juce::Random random (7749);
        auto values = valuesFor (MemoryVimo::modeRepeat);
        values[lengthParam] = length1_4;   // one slice per beat
        values[densityParam] = density;

        auto soundingBeats = [&] (double firstBeat, int beats)
        {
            std::vector<bool> sounding;
            const auto out = render (vimo, *store, 60000, 60000, spb, firstBeat, values, random, (int) spb * beats);

            // Half way through each beat the 6 ms gate fade has long settled.
            for (int b = 0; b < beats; ++b)
            {
                const float v = out[(size_t) (b * spb + spb / 2)].left;
                EXPECT_TRUE (std::abs (v) < 1e-6f || std::abs (v - 0.5f) < 1e-6f) << v;
                sounding.push_back (v > 0.25f);
            }

            return sounding;
        };

        soundingBeats (99.0, 1);   // REPEAT starts here, so from beat 100 on every slice is decided by its index
        const auto first = soundingBeats (100.0, 24);
        const auto again = soundingBeats (100.0, 24);   // the song jumps back to the same beats
        EXPECT_EQ (first, again) << "density " << density;

        int silent = 0;

        for (int b = 0; b < 24; ++b)
        {
            const bool expected = density >= 0.5f || sliceHash (100 + b) < 1.5 * density + 0.25;
            EXPECT_EQ (first[(size_t) b], expected) << "density " << density << ", beat " << 100 + b;
            silent += first[(size_t) b] ? 0 : 1;
        }

        if (density < 0.5f)
            EXPECT_GT (silent, 0) << "density " << density;
        else
            EXPECT_EQ (silent, 0);
    }
}

TEST (MemoryVimo, RepeatAboveHalfDensityStuttersEachRepeatForTheGrainSize)
{
    constexpr double spb = 24000.0;   // 120 bpm at 48000 Hz
    auto store = constantStore (48000, 480000, 8192, 8192);
    MemoryVimo vimo;
    vimo.prepare (48000, 32);
    juce::Random random (7749);
    auto values = valuesFor (MemoryVimo::modeRepeat);
    values[lengthParam] = length1_4;
    values[densityParam] = 0.8f;   // 2^ceil(2.4) = 8 repeats: 3000 samples each
    values[sizeParam] = 20.0f;     // each sounds 960 samples
    const auto out = render (vimo, *store, 400000, 400000, spb, 0.0, values, random, 24000);

    for (int r = 1; r < 8; ++r)
    {
        const size_t start = (size_t) r * 3000;
        EXPECT_NEAR (out[start + 600].left, 0.5f, 1e-5f) << "repeat " << r;   // open, faded in
        EXPECT_EQ (out[start + 2000].left, 0.0f) << "repeat " << r;          // closed 1040 samples after 960
    }
}

//==============================================================================
// Reach against the ramp: 8000 Hz, 120 bpm (4000 samples a beat), slices of 1/32 = 500 samples,
// a 30000-sample memory whose present is at 29000.
TEST (MemoryVimo, EachModeReadsTheWindowThatTheReachPointsAt)
{
    constexpr double spb = 4000.0, slice = 500.0, nowPos = 29000.0;
    constexpr std::int64_t now = 29000;

    struct Case { const char* name; float reach; float focus; float barsAgo; float songBar; double back; };
    const Case reaches[] = {
        { "NOW 1 s", 0, 1.0f, 4, 1, 8000.0 + 8.0 },
        { "NOW 0 s", 0, 0.0f, 4, 1, 8.0 },
        { "NOW 60 s", 0, 60.0f, 4, 1, 30000.0 - 4 * 32 - slice - 64 + 8 },   // held inside the ring
        { "BARS AGO 1", 1, 0, 1, 1, 16000.0 - slice + 8.0 },
        { "SONG BAR 3", 2, 0, 4, 3, 10000.0 - slice + 8.0 },                  // bar 3 began 10000 samples ago
    };

    for (const auto& r : reaches)
    {
        for (int mode : { (int) MemoryVimo::modeRepeat, (int) MemoryVimo::modeGrain, (int) MemoryVimo::modePulse })
        {
            auto store = rampStore (8000, 30000);
            store->barMarks[2].store (now - 10000);
            MemoryVimo vimo;
            vimo.prepare (8000, 32);
            juce::Random random (7749);
            auto values = valuesFor (mode);
            values[lengthParam] = length1_32;
            values[reachParam] = r.reach;
            values[focusParam] = r.focus;
            values[barsAgoParam] = r.barsAgo;
            values[songBarParam] = r.songBar;
            values[densityParam] = mode == MemoryVimo::modePulse ? 1.0f : 0.0f;
            values[sizeParam] = mode == MemoryVimo::modePulse ? 1000.0f : 120.0f;   // grains of 960 samples
            const auto out = render (vimo, *store, now, nowPos, spb, 0.0, values, random, 500);

            const double windowEnd = nowPos - r.back;
            double expected = 0.0;
            int at = 0;

            if (mode == MemoryVimo::modeGrain)
            {
                // One grain so far, started on the first sample one scan step into the window and
                // travelling at pitch; read it where its Hann window peaks.
                // A grain whose travel would reach past the oldest end starts C - 16 - length back.
                at = 480;
                const double distance = std::min (r.back + (1.0 - 1.0 / slice) * slice, 30000.0 - 16 - 960);
                expected = nowPos - distance + at;
                EXPECT_NEAR (vimo.windowStart(), wrapped (windowEnd - slice, 30000), 1e-6) << r.name;
            }
            else
            {
                // REPEAT plays the window in step with the slice; PULSE's first slice (two slices long)
                // starts one slice back, held clear of the oldest end like a grain.
                at = 300;
                const double distance = mode == MemoryVimo::modePulse ? std::min (r.back + slice, 30000.0 - 16 - 2 * slice)
                                                                      : r.back + slice;
                expected = nowPos - distance + at;
                const double windowLength = mode == MemoryVimo::modePulse ? 16 * slice : slice;
                EXPECT_NEAR (vimo.windowStart(), wrapped (windowEnd - windowLength, 30000), 1e-6) << r.name;
                EXPECT_EQ (vimo.windowSize(), windowLength) << r.name;
            }

            const auto frame = out[(size_t) at];
            EXPECT_NEAR (positionFromLeft (*store, frame.left), wrapped (expected, 30000), 0.02) << r.name << ", mode " << mode;
            EXPECT_NEAR (frame.right, -frame.left, 1e-6) << r.name << ", mode " << mode;
        }
    }
}

TEST (MemoryVimo, ReadsAStoreOfAnotherRateWithinThatStoresRing)
{
    // A vimo at 48000 Hz reading a 20000-sample store made at 44100 Hz: the store's capacity, not
    // the engine's rate, limits the window (45 %) and the reach (the ring less the margins).
    auto store = rampStore (44100, 20000);
    MemoryVimo vimo;
    vimo.prepare (48000, 32);
    juce::Random random (7749);
    auto values = valuesFor (MemoryVimo::modeRepeat);
    values[lengthParam] = length1Bar;   // 96000 samples at 120 bpm, cut to 9000
    values[focusParam] = 60.0f;
    const auto out = render (vimo, *store, 5000, 5000.0, 24000, 0.0, values, random, 4801);

    const double back = 20000.0 - 4 * 32 - 9000.0 - 64 + 8;
    const double windowStart = 5000.0 - back - 9000.0 + 20000.0;   // wrapped round the ring
    EXPECT_NEAR (vimo.windowStart(), windowStart, 1e-6);
    EXPECT_EQ (vimo.windowSize(), 9000.0);

    // The 9000-sample window is stretched over the whole 96000-sample bar.
    EXPECT_NEAR (positionFromLeft (*store, out[4800].left), windowStart + 4800.0 * 9000.0 / 96000.0, 0.02);
}

TEST (MemoryVimo, AnUnusableSongBarIsSilentAndHoldsEveryVoiceWhereItStood)
{
    constexpr std::int64_t now = 200000;

    for (int mode : { (int) MemoryVimo::modeRepeat, (int) MemoryVimo::modeGrain, (int) MemoryVimo::modePulse })
    {
        auto store = rampStore (8000, 30000);
        store->barMarks[0].store (now - 20000);     // bar 1: usable
        store->barMarks[1].store (now - 29100);     // bar 2: older than 97 % of the ring
        MemoryVimo vimo;
        vimo.prepare (8000, 32);
        juce::Random random (7749);
        auto values = valuesFor (mode);
        values[reachParam] = 2;
        values[songBarParam] = 1;
        values[densityParam] = 1.0f;
        values[blurParam] = 0.5f;
        values[sizeParam] = 1000.0f;   // voices long enough to still sound when the bar comes back
        render (vimo, *store, now, 20000.0, 4000, 0.0, values, random, 3000);

        const double playPosition = vimo.playPosition();
        std::vector<Grain> grainsBefore;

        for (int i = 0; i < MemoryVimo::grainSlots; ++i)
            grainsBefore.push_back (vimo.grainAt (i));

        const auto randomBefore = random.getSeed();

        for (float bar : { 0.0f, 2.0f, 3.0f, 1025.0f })   // outside 1..1024, too old, unmarked, outside
        {
            values[songBarParam] = bar;
            const auto out = render (vimo, *store, now, 20000.0, 4000, 3000.0 / 4000.0, values, random, 700);

            for (const auto& f : out)
                ASSERT_TRUE (f.left == 0.0f && f.right == 0.0f) << "mode " << mode << ", bar " << bar;
        }

        EXPECT_EQ (random.getSeed(), randomBefore);
        EXPECT_EQ (vimo.playPosition(), playPosition);

        for (int i = 0; i < MemoryVimo::grainSlots; ++i)
        {
            EXPECT_EQ (vimo.grainAt (i).active, grainsBefore[(size_t) i].active);
            EXPECT_EQ (vimo.grainAt (i).age, grainsBefore[(size_t) i].age);
            EXPECT_EQ (vimo.grainAt (i).position, grainsBefore[(size_t) i].position);
        }

        // Back on a usable bar the voices go on from where they stood.
        values[songBarParam] = 1;
        const auto resumed = render (vimo, *store, now, 20000.0, 4000, 3000.0 / 4000.0, values, random, 1);

        if (mode != MemoryVimo::modeRepeat)
        {
            // Each held voice moves on by one sample; at most one slot is taken by a new start.
            int continued = 0, sounding = 0;

            for (int i = 0; i < MemoryVimo::grainSlots; ++i)
            {
                if (! grainsBefore[(size_t) i].active)
                    continue;

                ++sounding;
                continued += vimo.grainAt (i).age == grainsBefore[(size_t) i].age + 1 ? 1 : 0;
            }

            EXPECT_GT (sounding, 0);
            EXPECT_GE (continued, sounding - 1) << "mode " << mode;
        }

        EXPECT_NE (resumed[0].left, 0.0f) << "mode " << mode;
    }
}

//==============================================================================
TEST (MemoryVimo, AModeChangeFadesOutCutsEveryGrainAndFadesIn)
{
    auto store = constantStore (48000, 480000, 8192, 8192);
    MemoryVimo vimo;
    vimo.prepare (48000, 32);
    juce::Random random (7749);
    auto values = valuesFor (MemoryVimo::modeGrain);
    values[densityParam] = 1.0f;
    values[sizeParam] = 1000.0f;
    render (vimo, *store, 400000, 400000, 24000, 0, values, random, 4800);
    ASSERT_TRUE (vimo.grainAt (0).active);

    values[modeParam] = MemoryVimo::modeRepeat;
    const auto settings = MemoryVimo::readSettings (values);
    bool captureRise = false;
    int samplesUntilCut = 0;

    while (vimo.runningMode() == MemoryVimo::modeGrain && samplesUntilCut < 1000)
    {
        vimo.renderSample (*store, 400000, 400000, 24000, 0.2 + samplesUntilCut / 24000.0, settings, captureRise, random);
        ++samplesUntilCut;
    }

    // 6 ms at 48000 Hz is 288 steps of the fade; float rounding may need one more.
    EXPECT_GE (samplesUntilCut, 288);
    EXPECT_LE (samplesUntilCut, 289);

    for (int i = 0; i < MemoryVimo::grainSlots; ++i)
        EXPECT_FALSE (vimo.grainAt (i).active);

    // Fading in: the new mode rises over the next 6 ms.
    std::vector<float> in;

    for (int k = 0; k < 300; ++k)
        in.push_back (vimo.renderSample (*store, 400000, 400000, 24000, 0.3 + k / 24000.0, settings, captureRise, random).left);

    EXPECT_LT (in[10], 0.05f);
    EXPECT_NEAR (in[299], 0.5f, 1e-5f);
}

TEST (MemoryVimo, PulseStartsSlicesOnlyAboveASpeedOfFiveHundredths)
{
    struct Case { float speed; bool starts; };

    for (const auto& c : { Case { 0.04f, false }, Case { -0.04f, false }, Case { 0.06f, true }, Case { -1.0f, true } })
    {
        auto store = constantStore (48000, 480000, 8192, 8192);
        MemoryVimo vimo;
        vimo.prepare (48000, 32);
        juce::Random random (7749);
        auto values = valuesFor (MemoryVimo::modePulse);
        values[speedParam] = c.speed;
        values[densityParam] = 1.0f;
        values[lengthParam] = length1_32;
        const auto out = render (vimo, *store, 400000, 400000, 24000, 0, values, random, 12000);

        bool anySound = false;

        for (const auto& f : out)
            anySound = anySound || f.left != 0.0f;

        EXPECT_EQ (anySound, c.starts) << "speed " << c.speed;
    }
}

TEST (MemoryVimo, CaptureWithTheVimoOffPlaysTheMomentBeforeItAsRepeat)
{
    auto store = rampStore (8000, 30000);
    MemoryVimo vimo;
    vimo.prepare (8000, 32);
    juce::Random random (7749);
    auto values = valuesFor (MemoryVimo::modeOff);
    values[lengthParam] = length1_32;
    auto out = render (vimo, *store, 10000, 10000.0, 4000, 0.0, values, random, 100);
    EXPECT_EQ (vimo.runningMode(), MemoryVimo::modeOff);
    EXPECT_EQ (out[99].left, 0.0f);

    // Capture rises half way through a slice: REPEAT starts on a window that ends 8 samples before now.
    values[captureParam] = 1.0f;
    const auto settings = MemoryVimo::readSettings (values);
    EXPECT_TRUE (settings.captureOn);
    EXPECT_EQ (settings.wantedMode, MemoryVimo::modeRepeat);
    bool captureRise = true;

    // OFF had faded fully in, so the 6 ms fade out (48 samples) comes first; the rise waits for it.
    int samples = 0;

    while (vimo.runningMode() == MemoryVimo::modeOff && samples < 100)
    {
        EXPECT_TRUE (captureRise);
        vimo.renderSample (*store, 10000, 10000.0, 4000, (250.0 + samples) / 4000.0, settings, captureRise, random);
        ++samples;
    }

    EXPECT_GE (samples, 48);
    EXPECT_LE (samples, 49);
    EXPECT_EQ (vimo.runningMode(), MemoryVimo::modeRepeat);
    EXPECT_FALSE (captureRise);
    EXPECT_EQ (vimo.windowStart(), 10000.0 - 8.0 - 500.0);
}

TEST (MemoryVimo, ACaptureRiseRetakesTheRepeatWindowMidSlice)
{
    // The memory keeps moving on; without the rise REPEAT would hold its window to the slice's end.
    auto store = rampStore (8000, 30000);
    MemoryVimo vimo;
    vimo.prepare (8000, 32);
    juce::Random random (7749);
    auto values = valuesFor (MemoryVimo::modeRepeat);
    values[lengthParam] = length1_4;   // 4000-sample slices
    const auto settings = MemoryVimo::readSettings (values);
    bool captureRise = false;
    std::int64_t now = 10000;

    for (int k = 0; k < 1000; ++k, ++now)
        vimo.renderSample (*store, now, (double) now, 4000, k / 4000.0, settings, captureRise, random);

    EXPECT_EQ (vimo.windowStart(), 10000.0 - 8.0 - 4000.0);

    captureRise = true;
    vimo.renderSample (*store, now, (double) now, 4000, 1000 / 4000.0, settings, captureRise, random);
    EXPECT_FALSE (captureRise);
    EXPECT_EQ (vimo.windowStart(), 11000.0 - 8.0 - 4000.0);
}

//==============================================================================
namespace
{
// A long, busy configuration: noise in memory, a moving present, every mode, blur and pitch jumps.
std::vector<float> renderScene()
{
    auto store = std::make_unique<MemoryStore> (48000, 480000);
    juce::Random noise (12345);

    for (int i = 0; i < store->capacity; ++i)
        store->writeFrame (i, (int16_t) noise.nextInt ({ -16000, 16000 }), (int16_t) noise.nextInt ({ -16000, 16000 }));

    MemoryVimo vimo;
    vimo.prepare (48000, 32);
    juce::Random random (7749);
    std::vector<float> out;
    std::int64_t now = 400000;
    double beat = 3.7;
    bool captureRise = true;

    for (int mode : { 2, 3, 1, 3, 2, 0, 1 })
    {
        auto values = valuesFor (mode);
        values[blurParam] = 0.7f;
        values[densityParam] = 0.62f;
        values[pitchParam] = -5.0f;
        values[speedParam] = 1.3f;
        values[lengthParam] = 5;
        values[reverseParam] = mode == 3 ? 1.0f : 0.0f;
        values[focusParam] = 0.4f;

        for (int chunk = 0; chunk < 300; ++chunk)
        {
            const auto settings = MemoryVimo::readSettings (values);

            for (int i = 0; i < 32; ++i)
            {
                const auto f = vimo.renderSample (*store, now, (double) (now % store->capacity), 24000.0, beat,
                                                  settings, captureRise, random);
                out.push_back (f.left);
                out.push_back (f.right);
                ++now;
                beat += 1.0 / 24000.0;
            }
        }
    }

    return out;
}
} // namespace

TEST (MemoryVimo, TheSameConfigurationRendersBitForBitFromFreshObjects)
{
    const auto first = renderScene();
    const auto second = renderScene();
    ASSERT_EQ (first.size(), second.size());
    EXPECT_EQ (std::memcmp (first.data(), second.data(), first.size() * sizeof (float)), 0);

    double energy = 0.0;

    for (float v : first)
    {
        ASSERT_TRUE (std::isfinite (v));
        energy += (double) v * v;
    }

    EXPECT_GT (energy, 1.0);
}

TEST (MemoryVimo, RenderingAllocatesNothingInAnyMode)
{
    auto store = constantStore (48000, 480000, 8192, 8192);

    for (int mode : { (int) MemoryVimo::modeRepeat, (int) MemoryVimo::modeGrain, (int) MemoryVimo::modePulse })
    {
        MemoryVimo vimo;
        vimo.prepare (48000, 32);
        juce::Random random (7749);
        auto values = valuesFor (mode);
        values[densityParam] = 1.0f;
        values[blurParam] = 1.0f;
        values[sizeParam] = 1000.0f;
        values[lengthParam] = length1_32;
        float sink = 0.0f;

        vimo::test::AllocationCounter counter;

        for (int chunk = 0; chunk < 1500; ++chunk)
        {
            const auto settings = MemoryVimo::readSettings (values);
            bool captureRise = chunk % 100 == 0;

            for (int i = 0; i < 32; ++i)
                sink += vimo.renderSample (*store, 400000, 400000.0, 24000.0, (chunk * 32 + i) / 24000.0,
                                           settings, captureRise, random).left;
        }

        EXPECT_EQ (counter.allocations(), 0) << "mode " << mode;
        EXPECT_TRUE (std::isfinite (sink));
    }
}

//==============================================================================
TEST (MemoryVimo, TheEnginePublishesTheWindowAndTheSoundingVoicesOfTheStoreItReads)
{
    vimo::test::EngineRig rig (48000.0, 512);
    rig.renderConstant (0.5f, 4800);

    auto& readouts = rig->readouts;
    EXPECT_EQ (readouts.windowStart.load(), -1.0f);
    EXPECT_EQ (readouts.windowSize.load(), 0.0f);

    for (auto& mark : readouts.grainMarks)
        EXPECT_EQ (mark.load(), -1.0f);

    // GRAIN, 80 grains a second of one second each: after half a second every slot sounds.
    rig.set (modeParam, (float) MemoryVimo::modeGrain);
    rig.set (densityParam, 1.0f);
    rig.set (sizeParam, 1000.0f);
    rig.renderConstant (0.5f, 24000);

    const double capacity = rig->ownStore->capacity;
    EXPECT_FLOAT_EQ (readouts.windowSize.load(), (float) (48000.0 / capacity));   // a 1/2 slice at 120 bpm
    EXPECT_FLOAT_EQ (readouts.windowStart.load(), (float) (rig->vimo.windowStart() / capacity));

    for (size_t m = 0; m < readouts.grainMarks.size(); ++m)
    {
        EXPECT_FLOAT_EQ (readouts.grainMarks[m].load(), (float) (rig->vimo.grainAt ((int) m).position / capacity));
        EXPECT_GE (readouts.grainMarks[m].load(), 0.0f);
    }

    // REPEAT shows its play position only.
    rig.set (modeParam, (float) MemoryVimo::modeRepeat);
    rig.renderConstant (0.5f, 4800);
    EXPECT_FLOAT_EQ (readouts.grainMarks[0].load(), (float) (rig->vimo.playPosition() / capacity));

    for (size_t m = 1; m < readouts.grainMarks.size(); ++m)
        EXPECT_EQ (readouts.grainMarks[m].load(), -1.0f);

    // The engine's startGrain is the vimo's.
    rig->startGrain (123.0, -1.0, 4, 0.5f, true);
    EXPECT_TRUE (rig->vimo.grainAt (0).active);
    EXPECT_EQ (rig->vimo.grainAt (0).length, 16);
    EXPECT_EQ (rig->vimo.grainAt (0).position, 123.0);
}

//==============================================================================
namespace
{
// One voice as the formula has it, in double precision: the read at the exact t = p - i of
// neighbours scaled to full scale, the envelope from its cosine or its 3 ms edges, a double sum.
struct ReferenceVoice
{
    double position, rate;
    int length, age = 0;
    double gainLeft, gainRight;
    bool pulse;
};

double formulaCubic (double t, double ym1, double y0, double y1, double y2)
{
    return y0 + t * (0.5 * (y1 - ym1) + t * (ym1 - 2.5 * y0 + 2.0 * y1 - 0.5 * y2 + t * (1.5 * (y0 - y1) + 0.5 * (y2 - ym1))));
}

void addVoice (const MemoryStore& store, const ReferenceVoice& v, double sampleRate, double& left, double& right)
{
    const int c = store.capacity;
    const double p = v.position;
    const int i = std::clamp ((int) (p >= 0.0 && p < (double) c ? p : 0.0), 0, c - 1);
    const double t = p - (double) i;
    const auto at = [c] (int k) { return ((k % c) + c) % c; };
    const auto read = [&] (bool leftSide)
    {
        const auto y = [&] (int k) { return (leftSide ? store.readLeft (at (k)) : store.readRight (at (k))) / 16384.0; };
        return formulaCubic (t, y (i - 1), y (i), y (i + 1), y (i + 2));
    };
    const double env = v.pulse ? std::min (std::min (v.length - v.age, v.age) / (0.003 * sampleRate), 1.0)
                               : hann (v.age, v.length);
    left += read (true) * env * v.gainLeft;
    right += read (false) * env * v.gainRight;
}

// What the sounding reference voices give for one sample, in double; each then moves on a sample.
struct ReferenceSample
{
    double left = 0.0, right = 0.0;
    int sounding = 0;
};

ReferenceSample sumAndAdvance (const MemoryStore& store, std::vector<ReferenceVoice>& voices, double sampleRate)
{
    ReferenceSample sum;
    for (auto& v : voices)
    {
        if (v.age >= v.length)
            continue;

        addVoice (store, v, sampleRate, sum.left, sum.right);
        ++sum.sounding;
        v.position = wrapped (v.position + v.rate, store.capacity);
        v.position = v.position < store.capacity ? v.position : 0.0;
        ++v.age;
    }
    return sum;
}
} // namespace

// The grain loop reads with float weights in four-lane vectors; against the formula in double
// precision each sounding voice may be off by at most 2e-6 of full scale (the bound the loop states),
// here with full-scale noise, reads across the ring's ends, every rate from backwards at 4x to
// standing still, both envelopes and any pan. (Both this loop and the plain scalar read come to
// about 3e-7 here, most of it from t being a float.)
TEST (MemoryVimo, GrainVoicesStayWithinTheirBoundOfTheFormulaInDoublePrecision)
{
    constexpr double rate = 48000.0;
    constexpr double perVoiceBound = 2.0e-6;
    MemoryStore store (rate, 4096);
    juce::Random random (321);

    for (int i = 0; i < store.capacity; ++i)
        store.writeFrame (i, (int16_t) (random.nextInt (65535) - 32767), (int16_t) (random.nextInt (65535) - 32767));

    double worstPerVoice = 0.0;

    for (int configuration = 0; configuration < 40; ++configuration)
    {
        MemoryVimo vimo;
        vimo.prepare (rate, 32);
        juce::Random vimoRandom (7749);

        // PULSE at speed 0 starts nothing and sums without normalisation: after its 6 ms fade-in the
        // output is the plain sum of the voices started here.
        auto values = valuesFor (MemoryVimo::modePulse);
        values[speedParam] = 0.0f;
        render (vimo, store, 3000, 3000.0, 24000, 0.0, values, vimoRandom, 400);

        std::vector<ReferenceVoice> voices;
        const int count = 1 + random.nextInt (MemoryVimo::grainSlots);

        for (int k = 0; k < count; ++k)
        {
            const double rates[] = { 1.0, -1.0, 0.0, 4.0, -4.0, 0.25 + 3.0 * random.nextDouble(), -3.0 * random.nextDouble() };
            const double position = random.nextInt (8) == 0 ? store.capacity - 3.0 * random.nextDouble()
                                                            : random.nextDouble() * store.capacity;
            const int length = 16 + random.nextInt (3000);
            const float pan = 2.0f * random.nextFloat() - 1.0f;
            const bool pulse = random.nextBool();
            vimo.startGrain (position, rates[random.nextInt (7)], length, pan, pulse);
            const auto& g = vimo.grainAt (k);
            voices.push_back ({ g.position, g.rate, g.length, 0, g.gainLeft, g.gainRight, g.pulse });
        }

        const auto out = render (vimo, store, 3000, 3000.0, 24000, 0.0, values, vimoRandom, 3100);

        for (const auto& frame : out)
        {
            const auto [left, right, sounding] = sumAndAdvance (store, voices, rate);

            // The output is a float: its own rounding comes on top.
            const double error = std::max (std::abs (frame.left - left) - std::abs (left) * 0x1p-24,
                                           std::abs (frame.right - right) - std::abs (right) * 0x1p-24);
            ASSERT_LE (error, std::max (sounding, 1) * perVoiceBound) << "configuration " << configuration;

            if (sounding > 0)
                worstPerVoice = std::max (worstPerVoice, error / sounding);
        }
    }

    // The bound is not loose beyond reason: the loop's roundings do show, within a factor of 100.
    EXPECT_GT (worstPerVoice, perVoiceBound / 100.0);
}

// The engine writes each sample into the ring right after the vimo has read it, so a voice close
// behind the writer (or one reaching back to the oldest end, which the writer overwrites next) must
// hear every sample as the ring holds it at that very sample, however the voices are rendered.
TEST (MemoryVimo, VoicesNearTheWriterHearTheRingAsItIsAtTheirOwnSample)
{
    constexpr double rate = 48000.0;
    MemoryStore store (rate, 4096);
    const int capacity = store.capacity;
    juce::Random noise (99);
    const auto randomFrame = [&] (int index)
    {
        store.writeFrame (index, (int16_t) (noise.nextInt (65535) - 32767), (int16_t) (noise.nextInt (65535) - 32767));
    };

    for (int i = 0; i < capacity; ++i)
        randomFrame (i);

    MemoryVimo vimo;
    vimo.prepare (rate, 32);
    juce::Random vimoRandom (7749);
    auto values = valuesFor (MemoryVimo::modePulse);
    values[speedParam] = 0.0f;   // starts nothing, sums without normalisation
    std::int64_t now = 100000;
    int nowPos = 1000;
    render (vimo, store, now, nowPos, 24000, 0.0, values, vimoRandom, 400);

    struct Start { double distance, rate; bool pulse; };
    const Start starts[] = {
        { 9.0, 1.0, false },  { 12.5, 1.0, true },   { 10.25, 1.5, false }, { 40.0, 1.25, false },
        { 700.0, 1.0, false }, { 700.5, -1.0, true }, { capacity - 20.0, -1.0, false },
        { capacity - 30.5, -0.5, false }, { capacity - 12.0, 0.0, true }, { 3.0, -1.0, false },
    };
    std::vector<ReferenceVoice> voices;

    for (const auto& s : starts)
    {
        const double position = wrapped (nowPos - s.distance, capacity);
        vimo.startGrain (position, s.rate, 3000, 0.25f, s.pulse);
        const auto g = vimo.grainAt ((int) voices.size());
        voices.push_back ({ g.position, g.rate, g.length, 0, g.gainLeft, g.gainRight, g.pulse });
    }

    const auto settings = MemoryVimo::readSettings (values);
    bool captureRise = false;

    for (int k = 0; k < 3200; ++k)
    {
        const auto [left, right, sounding] = sumAndAdvance (store, voices, rate);
        const auto frame = vimo.renderSample (store, now, nowPos, 24000, 0.1 + k / 24000.0, settings, captureRise, vimoRandom);
        const double error = std::max (std::abs (frame.left - left) - std::abs (left) * 0x1p-24,
                                       std::abs (frame.right - right) - std::abs (right) * 0x1p-24);
        ASSERT_LE (error, std::max (sounding, 1) * 2.0e-6) << "sample " << k;

        // The writer fills this sample's slot after the read, as the engine does.
        randomFrame (nowPos);
        ++now;
        nowPos = nowPos + 1 < capacity ? nowPos + 1 : 0;
    }
}
