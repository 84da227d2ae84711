// The parameter table is everyone's vocabulary: these tests hold its rows, its invariants and its
// skew law to the values the rest of the program relies on.
#include "engine/ZembParams.h"
#include "tests/support/AllocationCounter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace vimo::zemb;

namespace
{
    // Read while this file's statics are initialised, possibly before the engine library's own:
    // the lists and the table must already be whole then.
    const int lengthChoicesAtStartup = getParamSpec (2).choices.size();
    const int syncNamesAtStartup = syncNames.size();
    // Row 26 is the echo time. Its max of 13 is the last index of the fourteen sync choices.
    const float echoTimeMaxAtStartup = getParamSpec (26).max;
}

TEST (ZembParams, TableIsWholeEvenWhenFirstReadFromAnotherFilesStartup)
{
    // Row 2 offers the sync list, so both counts are its fourteen names.
    EXPECT_EQ (lengthChoicesAtStartup, 14);
    EXPECT_EQ (syncNamesAtStartup, 14);
    EXPECT_EQ (echoTimeMaxAtStartup, 13.0f);
}

TEST (ZembParams, EveryRowKeepsTheTableInvariants)
{
    for (int i = 0; i < numParams; ++i)
    {
        SCOPED_TRACE ("row " + std::to_string (i));
        const auto& row = getParamSpec (i);

        EXPECT_FALSE (row.id.isEmpty());
        EXPECT_FALSE (row.name.isEmpty());
        EXPECT_GT (row.max, row.min);
        EXPECT_GE (row.defaultValue, row.min);
        EXPECT_LE (row.defaultValue, row.max);
        EXPECT_TRUE (row.type >= paramContinuous && row.type <= paramChoice);

        // A choice row spans 0 to count - 1, and its default is a whole number so that it names a
        // choice.
        if (row.type == paramChoice)
        {
            EXPECT_EQ (row.min, 0.0f);
            EXPECT_EQ (row.max, (float) (row.choices.size() - 1));
            EXPECT_EQ (row.defaultValue, std::round (row.defaultValue));
        }
        else
        {
            EXPECT_TRUE (row.choices.isEmpty());
        }

        if (row.type == paramOnOff)
        {
            EXPECT_EQ (row.min, 0.0f);
            EXPECT_EQ (row.max, 1.0f);
        }

        // A centre of 0 means no skew. A non-zero centre must lie strictly inside the range.
        if (row.centre != 0.0f)
        {
            EXPECT_GT (row.centre, row.min);
            EXPECT_LT (row.centre, row.max);
        }
    }
}

TEST (ZembParams, IdsAreUniqueLowerSnakeCaseAndFoundByIndexOf)
{
    std::set<juce::String> seen;
    for (int i = 0; i < numParams; ++i)
    {
        const auto& id = getParamSpec (i).id;
        EXPECT_TRUE (seen.insert (id).second) << id;
        // Only lowercase letters, digits and underscores are allowed.
        EXPECT_TRUE (id.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789_")) << id;
        EXPECT_EQ (indexOf (id), i) << id;
    }

    // An unknown id and the empty string both give -1.
    EXPECT_EQ (indexOf ("no_such_param"), -1);
    EXPECT_EQ (indexOf (""), -1);
}

TEST (ZembParams, IndicesOutsideTheTableClampToItsEnds)
{
    EXPECT_EQ (getParamSpec (-5).id, "vimo_mode");
    // Row 196, env_to_filter, is the last row, so 500 and 197 land on it and -5 and -1 land on row
    // 0.
    EXPECT_EQ (getParamSpec (500).id, "env_to_filter");
    EXPECT_EQ (&getParamSpec (-1), &getParamSpec (0));
    EXPECT_EQ (&getParamSpec (197), &getParamSpec (196));
}

TEST (ZembParams, SpotCheckedRowsCarryTheirDesignedValues)
{
    struct Expected
    {
        int index;
        const char* id;
        const char* name;
        const char* unit;
        int type;
        // In these rows a centre of 0 marks a linear row, and choiceCount 0 a row without choices.
        float min, max, defaultValue, centre;
        int choiceCount;
        const char* firstChoice;
        const char* lastChoice;
    };

    const Expected rows[] = {
        { 0,   "vimo_mode",     "Vimo Mode",     "",     paramChoice,     0,     3,     0,     0,    4,  "OFF",    "PULSE" },
        { 1,   "vimo_focus",    "Focus",         "s",    paramContinuous, 0,     60,    0,     2,    0,  "",       "" },
        { 2,   "vimo_length",   "Length",        "",     paramChoice,     0,     13,    10,    0,    14, "1/32",   "4 BARS" },
        { 5,   "vimo_size",     "Grain Size",    "ms",   paramContinuous, 10,    1000,  120,   120,  0,  "",       "" },
        { 8,   "vimo_regen",    "Regen",         "",     paramContinuous, 0,     1.2f,  0,     0,    0,  "",       "" },
        { 16,  "motion_type",   "Motion Type",   "",     paramChoice,     0,     15,    0,     0,    16, "OFF",    "DJ FILTER" },
        { 19,  "motion_mix",    "Motion Mix",    "",     paramContinuous, 0,     1,     0.5f,  0,    0,  "",       "" },
        { 27,  "echo_feedback", "Echo Feedback", "",     paramContinuous, 0,     1.25f, 0.45f, 0,    0,  "",       "" },
        { 33,  "space_decay",   "Space Decay",   "s",    paramContinuous, 0.2f,  30,    3.5f,  4,    0,  "",       "" },
        { 38,  "output_gain",   "Output",        "dB",   paramContinuous, -24,   12,    0,     0,    0,  "",       "" },
        { 41,  "ramp_rate",     "Ramp Rate",     "",     paramChoice,     0,     10,    8,     0,    11, "1/64",   "16 BARS" },
        { 73,  "dip16_depth",   "DIP 16 Depth",  "",     paramContinuous, -1,    1,     0.5f,  0,    0,  "",       "" },
        { 75,  "seq_length",    "Steps Length",  "",     paramChoice,     0,     63,    15,    0,    64, "1 STEP", "64 STEPS" },
        { 109, "dip16_src",     "DIP 16 Source", "",     paramChoice,     0,     2,     0,     0,    3,  "RAMP",   "ENV" },
        { 163, "loop_sync",     "Loop Sync",     "",     paramOnOff,      0,     1,     1,     0,    0,  "",       "" },
        { 168, "vimo_bars_ago", "Bars Ago",      "bars", paramInteger,    1,     64,    4,     0,    0,  "",       "" },
        { 169, "vimo_song_bar", "Song Bar",      "",     paramInteger,    1,     999,   1,     0,    0,  "",       "" },
        { 173, "filter_cutoff", "Cutoff",        "Hz",   paramContinuous, 20,    20000, 2000,  800,  0,  "",       "" },
        { 177, "env_attack",    "Attack",        "s",    paramContinuous, 0.001f, 10,   0.005f, 0.15f, 0, "",      "" },
        { 182, "env_threshold", "Threshold",     "dB",   paramContinuous, -60,   0,     -30,   0,    0,  "",       "" },
        { 194, "space_type",    "Space Type",    "",     paramChoice,     0,     5,     0,     0,    6,  "HALL",   "CLOUD" },
        { 196, "env_to_filter", "Env To Filter", "",     paramOnOff,      0,     1,     1,     0,    0,  "",       "" },
    };

    for (const auto& e : rows)
    {
        SCOPED_TRACE (e.id);
        const auto& row = getParamSpec (e.index);
        EXPECT_EQ (row.id, e.id);
        EXPECT_EQ (row.name, e.name);
        EXPECT_EQ (row.unit, e.unit);
        EXPECT_EQ (row.type, e.type);
        EXPECT_EQ (row.min, e.min);
        EXPECT_EQ (row.max, e.max);
        EXPECT_EQ (row.defaultValue, e.defaultValue);
        EXPECT_EQ (row.centre, e.centre);
        // ASSERT stops the row before its choices are indexed with a wrong count.
        ASSERT_EQ (row.choices.size(), e.choiceCount);
        if (e.choiceCount > 0)
        {
            EXPECT_EQ (row.choices[0], e.firstChoice);
            EXPECT_EQ (row.choices[e.choiceCount - 1], e.lastChoice);
        }
    }
}

TEST (ZembParams, SkewedRowsAreExactlyTheEightWithACentre)
{
    // These are the only rows with a non-zero centre, and the rows named in the skew-exponent test
    // below.
    const std::set<int> skewed { 1, 5, 33, 35, 173, 177, 178, 180 };
    for (int i = 0; i < numParams; ++i)
        EXPECT_EQ (getParamSpec (i).centre != 0.0f, skewed.count (i) == 1) << getParamSpec (i).id;
}

TEST (ZembParams, GroupedRowsAreNumberedFromOne)
{
    for (int n = 1; n <= numDips; ++n)
    {
        const auto number = juce::String (n);
        // The on and depth rows interleave from 42: DIP 1 is at 42 and 43, and DIP 16 is at 72 and
        // 73.
        EXPECT_EQ (getParamSpec (42 + 2 * (n - 1)).id, "dip" + number + "_on");
        EXPECT_EQ (getParamSpec (42 + 2 * (n - 1)).name, "DIP " + number);
        EXPECT_EQ (getParamSpec (42 + 2 * (n - 1)).type, paramOnOff);
        EXPECT_EQ (getParamSpec (43 + 2 * (n - 1)).id, "dip" + number + "_depth");
        // Sources follow at 93 + n, so they run 94 to 109, which is why the steps are split around
        // them.
        EXPECT_EQ (getParamSpec (93 + n).id, "dip" + number + "_src");
        EXPECT_EQ (getParamSpec (93 + n).name, "DIP " + number + " Source");
    }

    // The steps are split around the DIP sources: 1-16 at 78-93, 17-64 at 110-157.
    EXPECT_EQ (stepIndex (1), 78);
    EXPECT_EQ (stepIndex (16), 93);
    EXPECT_EQ (stepIndex (17), 110);
    EXPECT_EQ (stepIndex (64), 157);
    for (int n = 1; n <= 64; ++n)
    {
        EXPECT_EQ (getParamSpec (stepIndex (n)).id, "seq_step" + juce::String (n));
        EXPECT_EQ (getParamSpec (stepIndex (n)).name, "Step " + juce::String (n));
    }

    const auto& lengths = getParamSpec (75).choices;
    // Choice k reads as k + 1 steps, from "1 STEP" at 0 to "64 STEPS" at 63.
    EXPECT_EQ (lengths[1], "2 STEPS");
    EXPECT_EQ (lengths[15], "16 STEPS");
}

TEST (ZembParams, ModuleSwitchesAreOnByDefault)
{
    const char* switches[] = { "vimo_on", "filter_on", "color_on", "motion_on", "age_on",
                               "echo_on", "space_on", "ramp_on", "steps_on", "env_on" };
    for (int i = 0; i < 10; ++i)
    {
        // The ten switches sit in order from 183, and all of them default to on.
        EXPECT_EQ (getParamSpec (183 + i).id, switches[i]);
        EXPECT_EQ (getParamSpec (183 + i).defaultValue, 1.0f);
    }
}

//==============================================================================
TEST (ZembParams, SkewCentreMapsToHalfAndBack)
{
    for (int i = 0; i < numParams; ++i)
    {
        const auto& row = getParamSpec (i);
        // Rows with no centre are linear and have no midpoint to check.
        if (row.centre == 0.0f)
            continue;

        SCOPED_TRACE (row.id.toStdString());
        EXPECT_NEAR (toNormalised (i, row.centre), 0.5f, 1.0e-6f);
        // The tolerance is relative to the centre, because centres range from 0.15 s to 800 Hz.
        EXPECT_NEAR (fromNormalised (i, 0.5f), row.centre, row.centre * 1.0e-5f);
    }
}

TEST (ZembParams, ACentreOfZeroSkewsOnlyWhenItLiesInsideTheRange)
{
    // Output runs -24..12 dB, so its centre of 0 is inside the range: 0 dB sits mid-travel.
    EXPECT_NEAR (toNormalised (38, 0.0f), 0.5f, 1.0e-6f);
    EXPECT_NEAR (fromNormalised (38, 0.5f), 0.0f, 1.0e-5f);

    // Symmetric ranges around 0 come out with an exponent of exactly 1: linear.
    EXPECT_EQ (toNormalised (3, 1.0f), 0.75f);       // Speed -2..2
    EXPECT_EQ (toNormalised (43, -0.5f), 0.25f);     // DIP 1 Depth -1..1
    // Pitch runs -24..24, so -24 + 0.25 × 48 = -12.
    EXPECT_EQ (fromNormalised (4, 0.25f), -12.0f);   // Pitch -24..24

    // A centre of 0 at the range's end (Threshold -60..0) or below it stays linear.
    EXPECT_EQ (toNormalised (182, -15.0f), 0.75f);
    EXPECT_EQ (toNormalised (37, 0.25f), 0.25f);
}

TEST (ZembParams, SkewExponentsMatchTheDesignedCurves)
{
    // At the plain midpoint p = 0.5 the normalised position is 0.5^k, so k = ln(result) / ln(0.5).
    const std::pair<int, double> exponents[] = {
        { 1, 0.203795 }, { 5, 0.315465 }, { 33, 0.33656 }, { 35, 0.378235 },
        { 173, 0.213724 }, { 177, 0.164788 }, { 178, 0.245685 }, { 180, 0.273809 },
    };

    for (const auto& [index, k] : exponents)
    {
        const auto& row = getParamSpec (index);
        const float midpoint = row.min + 0.5f * (row.max - row.min);
        // A centred row maps plain value p to ((p - min) / (max - min))^k, with k = ln 0.5 /
        // ln((centre - min) / (max - min)). For Cutoff, (800 - 20) / 19980 = 0.0390 gives k ≈
        // 0.2137, so its midpoint 10010 sits at 0.5^0.2137 ≈ 0.862.
        const double measured = std::log ((double) toNormalised (index, midpoint)) / std::log (0.5);
        EXPECT_NEAR (measured, k, 2.0e-6) << row.id;
    }
}

TEST (ZembParams, ConversionsGiveTheDesignedPoints)
{
    EXPECT_NEAR (toNormalised (1, 2.0f), 0.5f, 1.0e-6f);
    EXPECT_NEAR (fromNormalised (1, 0.5f), 2.0f, 1.0e-5f);
    // For Focus, 0..60 with centre 2, k = ln 0.5 / ln(1/30) ≈ 0.2038. Position 0.25 gives 60 ×
    // 0.25^(1/0.2038) ≈ 60 × 0.00111 ≈ 0.0667.
    EXPECT_NEAR (fromNormalised (1, 0.25f), 0.0667f, 1.0e-4f);
    // Position 0.75 gives 60 × 0.75^4.907 ≈ 60 × 0.2437 ≈ 14.62.
    EXPECT_NEAR (fromNormalised (1, 0.75f), 14.62f, 0.01f);

    EXPECT_NEAR (toNormalised (173, 800.0f), 0.5f, 1.0e-6f);
    // Cutoff at 0.25 is 20 + 19980 × 0.25^(1/0.2137), about 20 + 30.4.
    EXPECT_NEAR (fromNormalised (173, 0.25f), 50.45f, 0.01f);

    // Out-of-range values clamp, both ways.
    EXPECT_EQ (toNormalised (38, -30.0f), 0.0f);
    EXPECT_EQ (toNormalised (38, 20.0f), 1.0f);
    EXPECT_EQ (fromNormalised (38, 1.7f), 12.0f);
    EXPECT_EQ (fromNormalised (38, -0.3f), -24.0f);

    // Choice, integer and on/off rows are linear and never snapped.
    EXPECT_FLOAT_EQ (toNormalised (12, 3.0f), 0.2f);
    EXPECT_EQ (fromNormalised (12, 0.5f), 7.5f);
    // Row 27 runs 0..1.25, and row 168 runs 1..64, giving 1 + 0.5 × 63 = 32.5.
    EXPECT_FLOAT_EQ (toNormalised (27, 0.625f), 0.5f);
    EXPECT_FLOAT_EQ (fromNormalised (168, 0.5f), 32.5f);

    // Ends of skewed rows land exactly on the range's ends.
    EXPECT_EQ (fromNormalised (173, 0.0f), 20.0f);
    EXPECT_EQ (fromNormalised (173, 1.0f), 20000.0f);
    EXPECT_EQ (toNormalised (177, 0.001f), 0.0f);
    EXPECT_EQ (toNormalised (177, 10.0f), 1.0f);
}

TEST (ZembParams, NotANumberNeverLeavesTheConversions)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int index : { 1, 12, 38, 173 })
    {
        // NaN maps to the bottom on both sides: position 0 one way and the row's min the other
        // way.
        EXPECT_EQ (toNormalised (index, nan), 0.0f);
        EXPECT_EQ (fromNormalised (index, nan), getParamSpec (index).min);
    }
}

TEST (ZembParams, ConversionsRoundTripOnEveryRow)
{
    for (int i = 0; i < numParams; ++i)
    {
        SCOPED_TRACE (getParamSpec (i).id.toStdString());
        const auto& row = getParamSpec (i);

        for (int step = 0; step <= 20; ++step)
        {
            const float n = (float) step / 20.0f;
            // Near the bottom of a steep curve the plain value is tiny next to min, so the trip
            // back through single precision loses a few parts in 1e6 of the position.
            EXPECT_NEAR (toNormalised (i, fromNormalised (i, n)), n, 2.0e-5f);

            // The plain values are spread linearly, so the skewed rows are also tested far from
            // their centres.
            const float plainValue = row.min + n * (row.max - row.min);
            EXPECT_NEAR (fromNormalised (i, toNormalised (i, plainValue)), plainValue,
                         1.0e-5f * (row.max - row.min));
        }

        // Starting below 0 lets position 0 pass at step 0. Each later step must then rise
        // strictly, which also rules out flat stretches.
        float previous = -1.0f;
        for (int step = 0; step <= 100; ++step)
        {
            const float n = toNormalised (i, row.min + (float) step / 100.0f * (row.max - row.min));
            EXPECT_GT (n, previous);
            previous = n;
        }
    }
}

TEST (ZembParams, ConversionsAgreeWithJuceRangesSkewedForTheirCentre)
{
    for (int i = 0; i < numParams; ++i)
    {
        const auto& row = getParamSpec (i);
        juce::NormalisableRange<float> range (row.min, row.max);
        // A skew is set only for a centre strictly inside the range, which matches Output (centre
        // 0 in -24..12) but not Threshold (centre 0 at its top).
        if (row.min < row.centre && row.centre < row.max)
            range.setSkewForCentre (row.centre);

        for (int step = 0; step <= 16; ++step)
        {
            const float n = (float) step / 16.0f;
            EXPECT_NEAR (fromNormalised (i, n), range.convertFrom0to1 (n), 1.0e-5f * (row.max - row.min)) << row.id;
            const float plainValue = range.convertFrom0to1 (n);
            EXPECT_NEAR (toNormalised (i, plainValue), range.convertTo0to1 (plainValue), 1.0e-5f) << row.id;
        }
    }
}

//==============================================================================
TEST (ZembParams, SyncListsPairNamesWithBeatLengths)
{
    // A triplet is two thirds of its plain note and a dotted note is 1.5 times it: 1/16T = 0.25 ×
    // 2/3 = 1/6 beat.
    const std::pair<const char*, double> sync[] = {
        { "1/32", 0.125 }, { "1/16T", 1.0 / 6.0 }, { "1/16", 0.25 }, { "1/16D", 0.375 },
        { "1/8T", 1.0 / 3.0 }, { "1/8", 0.5 }, { "1/8D", 0.75 }, { "1/4T", 2.0 / 3.0 },
        { "1/4", 1.0 }, { "1/4D", 1.5 }, { "1/2", 2.0 }, { "1 BAR", 4.0 }, { "2 BARS", 8.0 },
        { "4 BARS", 16.0 },
    };

    ASSERT_EQ (syncNames.size(), 14);
    ASSERT_EQ (syncBeats.size(), 14u);
    for (int i = 0; i < 14; ++i)
    {
        EXPECT_EQ (syncNames[i], sync[i].first);
        EXPECT_DOUBLE_EQ (syncBeats[(size_t) i], sync[i].second);
    }

    const char* ramp[] = { "1/64", "1/32", "1/16", "1/8", "1/4", "1/2",
                           "1 BAR", "2 BARS", "4 BARS", "8 BARS", "16 BARS" };
    ASSERT_EQ (rampNames.size(), 11);
    ASSERT_EQ (rampBeats.size(), 11u);
    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ (rampNames[i], ramp[i]);
        // rampBeats[i] = 2^(i - 4). That gives 1/64 = 1/16 beat at i = 0, and 16 BARS = 64 beats
        // at i = 10.
        EXPECT_EQ (rampBeats[(size_t) i], std::pow (2.0, i - 4));
    }
}

TEST (ZembParams, TempoChoiceRowsOfferTheSharedLists)
{
    // Binding to StringArray references lets the comparisons below use the array equality.
    const juce::StringArray& sync = syncNames;
    const juce::StringArray& ramp = rampNames;
    EXPECT_EQ (getParamSpec (2).choices, sync);
    EXPECT_EQ (getParamSpec (26).choices, sync);
    EXPECT_EQ (getParamSpec (41).choices, ramp);
    EXPECT_EQ (getParamSpec (74).choices, ramp);
    // Each max is the last index of its list: 14 - 1 and 11 - 1.
    EXPECT_EQ (getParamSpec (26).max, 13.0f);
    EXPECT_EQ (getParamSpec (74).max, 10.0f);

    // Colour and motion types share one list of sixteen slot kinds, so motion_type's 0..15 covers
    // it.
    EXPECT_EQ (getParamSpec (12).choices, slotKindNames.get());
    EXPECT_EQ (getParamSpec (16).choices, slotKindNames.get());
    EXPECT_EQ (slotKindNames[1], "DRIVE");
    EXPECT_EQ (slotKindNames[10], "TAPE STOP");
    EXPECT_EQ (slotKindNames.indexOf ("DJ FILTER"), 15);
}

TEST (ZembParams, EachDipMovesItsDesignedTarget)
{
    const std::pair<const char*, const char*> dips[numDips] = {
        { "FOCUS", "vimo_focus" }, { "SPEED", "vimo_speed" }, { "PITCH", "vimo_pitch" },
        { "BLUR", "vimo_blur" }, { "DENSITY", "vimo_density" }, { "REGEN", "vimo_regen" },
        { "VIMO MIX", "vimo_mix" }, { "COLOR A", "color_a" }, { "COLOR B", "color_b" },
        { "MOTION A", "motion_a" }, { "MOTION B", "motion_b" }, { "AGE", "age_wow" },
        { "ECHO", "echo_level" }, { "ECHO FB", "echo_feedback" }, { "SPACE", "space_level" },
        { "MIX", "wet_mix" },
    };

    // Target t is the row moved by DIP t + 1.
    const auto& targets = getDipTargets();
    for (int t = 0; t < numDips; ++t)
    {
        EXPECT_STREQ (getDipName (t), dips[t].first);
        EXPECT_EQ (getParamSpec (targets[(size_t) t]).id, dips[t].second);

        const int n = t + 1;
        EXPECT_EQ (getParamSpec (dipOnIndex (n)).id, "dip" + juce::String (n) + "_on");
        EXPECT_EQ (getParamSpec (dipDepthIndex (n)).id, "dip" + juce::String (n) + "_depth");
        EXPECT_EQ (getParamSpec (dipSourceIndex (n)).id, "dip" + juce::String (n) + "_src");
    }

    // Names outside 0..15 clamp to the first and last DIP.
    EXPECT_STREQ (getDipName (-1), "FOCUS");
    EXPECT_STREQ (getDipName (16), "MIX");
}

TEST (ZembParams, ReadingTheBuiltTableAllocatesNothing)
{
    // The first read builds the table. The counter is created only after it, so the build's own
    // allocations are not counted.
    getParamSpec (0); // the one-time build may allocate; everything after it must not

    vimo::test::AllocationCounter counter;
    float sink = 0.0f;
    for (int i = 0; i < numParams; ++i)
    {
        sink += getParamSpec (i).max;
        sink += fromNormalised (i, toNormalised (i, getParamSpec (i).defaultValue));
    }
    for (int target : getDipTargets())
        sink += toNormalised (target, 0.5f);

    EXPECT_EQ (counter.allocations(), 0);
    // Summing every result into a checked sink keeps the reads and conversions from being dropped
    // as unused.
    EXPECT_TRUE (std::isfinite (sink));
}
