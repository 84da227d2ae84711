/*
 * Checks the factory step patterns, how a pattern is written into a parameter value list, and the
 * random pattern maker. Factory patterns are looked up by name. Applying a pattern is checked
 * index by index against the values it started from. Random patterns are checked by replaying the
 * same juce::Random seed draw for draw.
 */
#include "content/StepPatterns.h"
#include "tests/content/ContentTestSupport.h"

#include <gtest/gtest.h>

using namespace vimo::zemb;

namespace
{
    // Searches the factory list by name in order; an unknown name throws with that name, so a
    // misspelt pattern fails its test instead of reading past the list.
    const StepPattern& pattern (const char* name)
    {
        for (auto& p : getStepPatterns())
            if (p.name == name)
                return p;
        throw std::runtime_error (name);
    }
}

TEST (StepPatterns, FactoryListHoldsEighteenNamedPatternsInMenuOrder)
{
    const char* names[] = { "SAW UP", "SAW DOWN", "TRIANGLE", "SQUARE", "EIGHTHS", "OFFBEAT", "STAIRS", "ARP",
                            "ROBOT 1", "ROBOT 2", "AURORA GATE", "CLAVE", "TRIPLET FEEL", "STAIRS 32",
                            "SLOW RISE 64", "RISE + FALL 64", "ROBOT 64", "GATE BUILD 64" };
    // Lengths follow the order of names: ROBOT 2 plays 8 steps and TRIPLET FEEL 12, while every
    // other pattern has a length that is a power of two.
    const int lengths[] = { 16, 16, 16, 16, 16, 16, 16, 16, 16, 8, 16, 16, 12, 32, 64, 64, 64, 64 };

    const auto& list = getStepPatterns();
    ASSERT_EQ (list.size(), 18u);

    for (size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ (list[i].name, names[i]);
        EXPECT_EQ (list[i].length, lengths[i]) << names[i];

        // Every stored step, played or not, lies in 0 to 1.
        for (float s : list[i].steps)
            EXPECT_TRUE (s >= 0.0f && s <= 1.0f) << names[i];
    }
}

TEST (StepPatterns, GeneratedShapesRepeatOverTheirLength)
{
    const auto& saw = pattern ("SAW UP");
    // SAW UP rises as i / 15 over sixteen steps, then starts again, so step index 16 is 0 and 17
    // is 1/15.
    EXPECT_EQ (saw.steps[15], 1.0f);
    EXPECT_EQ (saw.steps[16], 0.0f);
    EXPECT_FLOAT_EQ (saw.steps[17], 1.0f / 15.0f);

    const auto& triangle = pattern ("TRIANGLE");
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ (triangle.steps[(size_t) i], 1.0f - std::abs (i - 8) / 8.0f) << i;
    EXPECT_EQ (triangle.steps[8], 1.0f);
    EXPECT_EQ (triangle.steps[0], 0.0f);

    // Eight levels of four steps each, starting over after step 31.
    const auto& stairs = pattern ("STAIRS 32");
    for (int i = 0; i < 64; ++i)
        EXPECT_FLOAT_EQ (stairs.steps[(size_t) i], (float) ((i % 32) / 4) / 7.0f) << i;

    const float robot[] = { 0, 0.5f, 1, 0.25f, 0.75f, 0, 0.5f, 1, 1, 0.25f };
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (pattern ("ROBOT 64").steps[(size_t) i], robot[i]) << i;

    const auto& gate = pattern ("GATE BUILD 64");
    // Counts steps that are exactly 1 in [from, to). The three spans show the hits getting denser:
    // 8 in 32 steps, then 8 in 16, then all 16.
    auto hits = [&gate] (int from, int to)
    {
        int n = 0;
        for (int i = from; i < to; ++i)
            n += gate.steps[(size_t) i] == 1.0f ? 1 : 0;
        return n;
    };
    EXPECT_EQ (hits (0, 32), 8);
    EXPECT_EQ (hits (32, 48), 8);
    EXPECT_EQ (hits (48, 64), 16);
}

TEST (StepPatterns, LiteralPatternsKeepTheirListAndRepeatByLength)
{
    // Sixteen values but a length of eight: the tail stays, the repeats come from steps 1-8.
    const auto& robot2 = pattern ("ROBOT 2");
    EXPECT_EQ (robot2.steps[13], 0.1f);
    EXPECT_EQ (robot2.steps[12], 0.9f);
    // Past the sixteen listed values the pattern repeats with period 8, taken from its first eight
    // steps.
    for (int k = 16; k < 64; ++k)
        EXPECT_EQ (robot2.steps[(size_t) k], robot2.steps[(size_t) (k % 8)]) << k;

    const auto& triplet = pattern ("TRIPLET FEEL");
    for (int k = 12; k < 64; ++k)
        EXPECT_EQ (triplet.steps[(size_t) k], triplet.steps[(size_t) (k % 12)]) << k;
}

TEST (StepPatterns, ApplyingWritesAllStepsAndTheLengthOnly)
{
    auto before = test::defaultValues();
    before[74] = 5.0f;     // seq_rate
    before[76] = 0.4f;     // seq_glide
    before[77] = 0.8f;     // seq_gate

    // Index 75 holds the length less one. Steps 1-16 sit at 78-93 and steps 17-64 at 110-157, as
    // the checks below show.
    const auto after = applyStepPattern (before, pattern ("ROBOT 2"));

    EXPECT_EQ (after[75], 7.0f);
    const float tail[] = { 0.9f, 0.1f, 0.9f, 0.1f };   // steps 13-16, written though only 1-8 play
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (after[(size_t) (90 + i)], tail[i]);
    EXPECT_EQ (after[110], 0.0f);   // step 17 repeats step 1
    EXPECT_EQ (after[111], 1.0f);   // step 18 repeats step 2

    for (int i = 0; i < (int) after.size(); ++i)
    {
        // Everything outside the step indices and the length index must be untouched, including
        // the rate, glide and gate set above to non-default values.
        const bool isStep = (i >= 78 && i <= 93) || (i >= 110 && i <= 157);
        if (! isStep && i != 75)
        {
            EXPECT_EQ (after[(size_t) i], before[(size_t) i]) << i;
        }
    }
}

TEST (StepPatterns, ApplyingClampsTheLengthIntoOneToSixtyFour)
{
    // The stored value is the length clamped to 1..64, less one: 0 and -7 give 0, and 1000 gives
    // 63.
    const std::pair<int, float> cases[] = { { 0, 0.0f }, { -7, 0.0f }, { 1, 0.0f }, { 64, 63.0f }, { 65, 63.0f }, { 1000, 63.0f } };

    for (auto [length, expected] : cases)
    {
        StepPattern p;
        p.length = length;
        EXPECT_EQ (applyStepPattern (test::defaultValues(), p)[75], expected) << length;
    }
}

TEST (StepPatterns, RandomPatternDrawsLengthStyleThenAllSixtyFourSteps)
{
    int stylesSeen[3] = {};

    for (juce::int64 seed = 1; seed <= 300; ++seed)
    {
        juce::Random random (seed);
        const auto p = randomStepPattern (random);

        // Read the length and style the way the pattern maker does, from an identical generator.
        juce::Random replay (seed);
        const int lengths[] = { 4, 8, 16, 32, 64 };
        // The first draw picks the length, one of five choices; the second picks one of three
        // styles.
        ASSERT_EQ (p.length, lengths[replay.nextInt (5)]);
        const int style = replay.nextInt (3);
        ++stylesSeen[style];

        for (float s : p.steps)
        {
            // Style 0 takes a free value per step. Style 1 turns a step on when its draw is at
            // least 0.45. Style 2 draws and drops one float, then picks one of five levels from 0
            // to 1 in quarters.
            if (style == 0)
            {
                ASSERT_EQ (s, replay.nextFloat());
            }
            else if (style == 1)
            {
                ASSERT_EQ (s, replay.nextFloat() >= 0.45f ? 1.0f : 0.0f);
            }
            else
            {
                replay.nextFloat();
                ASSERT_EQ (s, (float) replay.nextInt (5) * 0.25f);
                ASSERT_EQ (std::fmod (s, 0.25f), 0.0f);
            }
        }

        EXPECT_EQ (p.name, "RANDOM");

        // 2 + 64 draws for free values and on/off, 2 + 128 for the five levels.
        juce::Random counted (seed);
        // Matching generator states prove the maker made exactly this many draws; one draw more or
        // less would shift every random value that follows.
        test::advance (counted, style == 2 ? 130 : 66);
        ASSERT_TRUE (test::sameState (random, counted)) << seed;
    }

    // The 300 seeds must reach all three styles, so no branch goes untested.
    for (int n : stylesSeen)
        EXPECT_GT (n, 0);
}

TEST (StepPatterns, SameSeedGivesTheSameRandomPattern)
{
    juce::Random a (4242), b (4242);
    const auto p = randomStepPattern (a);
    const auto q = randomStepPattern (b);
    EXPECT_EQ (p.steps, q.steps);
    EXPECT_EQ (p.length, q.length);
}
