/*
 * Tests the part table and `randomizeParts`, which moves the controls of the chosen parts toward
 * random candidates by an amount and builds a text naming the parts. The `roll` helper seeds a
 * fresh `juce::Random`, runs one randomisation and can hand back both the text and the generator
 * afterwards. Most tests then replay the expected draws on a second generator seeded the same way
 * and compare states. This pins down how many draws each part takes and in what order: candidate
 * rows first, then the per-part draws, the DIP roll, the step pattern and the length draw.
 */
#include "content/DipRoll.h"
#include "content/RandomParts.h"
#include "content/Randomiser.h"
#include "content/StepPatterns.h"
#include "tests/content/ContentTestSupport.h"

#include <gtest/gtest.h>

using namespace vimo::zemb;

namespace
{
    // Maps step k (0 to 63) to its parameter index, skipping 94 to 109: k = 15 gives 93 and k = 16
    // gives 110, so step 63 is 157.
    constexpr size_t step (int k) { return (size_t) (k < 16 ? 78 + k : 94 + k); }

    // Takes the values by copy and seeds a new generator from `seed`, so equal seeds give equal
    // draws; `text` and `after` are optional outputs.
    ParamValues roll (ParamValues v, const juce::StringArray& parts, float amount, juce::int64 seed,
                      juce::String* text = nullptr, juce::Random* after = nullptr)
    {
        juce::Random random (seed);
        juce::String description;
        v = randomizeParts (v, parts, amount, random, description);
        if (text != nullptr)   *text = description;
        // Copying the generator out lets a caller compare its state with a replayed one.
        if (after != nullptr)  *after = random;
        return v;
    }

    // The generator as it stands after the 42 candidate rows: a roll of no part draws nothing else.
    juce::Random afterCandidates (juce::int64 seed)
    {
        // Rolling no part still consumes the candidate rows, so this state is the starting point
        // of every replay below.
        juce::Random r;
        roll (test::defaultValues(), {}, 1.0f, seed, nullptr, &r);
        return r;
    }

    bool isOneOf (float v, std::initializer_list<float> set)
    {
        // Exact float comparison: a control at full amount is expected to land exactly on a
        // candidate value.
        return std::find (set.begin(), set.end(), v) != set.end();
    }
}

TEST (RandomParts, NinePartsWithTheirKeysAndParameters)
{
    const auto& parts = getRandomParts();
    ASSERT_EQ (parts.size(), 9u);

    const char* keys[] = { "VIMO", "COLOR", "MOTION", "AGE", "ECHO", "SPACE", "DIPS", "STEPS", "LOOPER" };
    for (size_t i = 0; i < 9; ++i)
    {
        EXPECT_STREQ (parts[i].key, keys[i]);
        EXPECT_TRUE (juce::String (parts[i].description).startsWith (juce::String (keys[i]) + ": "));
    }

    // Index order is checked exactly, including the leading 193 and 194 in ECHO and SPACE. DIPS
    // lists no indices because that part is rolled through `randomizeDips`.
    EXPECT_EQ (parts[0].indices, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    EXPECT_EQ (parts[4].indices, (std::vector<int> { 193, 25, 26, 27, 28, 29, 30 }));
    EXPECT_EQ (parts[5].indices, (std::vector<int> { 194, 31, 32, 33, 34, 35 }));
    EXPECT_TRUE (parts[6].indices.empty());
    EXPECT_EQ (parts[7].indices, (std::vector<int> { 74, 76 }));
    EXPECT_EQ (parts[8].indices, (std::vector<int> { 165, 160, 161, 159 }));

    // Never rolled: capture, reverse, freeze, mix, output, bypass, gate, loop level.
    for (auto& part : parts)
        for (int i : { 10, 11, 36, 37, 38, 39, 77, 158 })
            EXPECT_EQ (std::count (part.indices.begin(), part.indices.end(), i), 0);
}

TEST (Randomiser, AtFullAmountEveryChosenControlLandsOnACandidate)
{
    const juce::StringArray all { "VIMO", "COLOR", "MOTION", "AGE", "ECHO", "SPACE", "STEPS", "LOOPER" };

    for (juce::int64 seed = 1; seed <= 800; ++seed)
    {
        SCOPED_TRACE (seed);
        juce::Random random;
        juce::String text;
        const auto before = test::defaultValues();
        const auto v = roll (before, all, 1.0f, seed, &text, &random);

        // Must be a whole number from 0 to 3.
        ASSERT_TRUE (v[0] >= 0.0f && v[0] <= 3.0f && v[0] == std::floor (v[0]));
        // Lies in 0 to 4, allowing 1e-5 of rounding at the ends.
        ASSERT_NEAR (v[1], std::clamp (v[1], 0.0f, 4.0f), 1e-5f);
        ASSERT_TRUE (v[2] >= 4.0f && v[2] <= 13.0f);
        ASSERT_TRUE (isOneOf (v[3], { 1, 0.5f, 2, -1, -0.5f }) || std::abs (v[3] - 1.0f) < 1e-5f);
        ASSERT_TRUE (isOneOf (v[12], { 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 14 })) << v[12];
        ASSERT_TRUE (isOneOf (v[16], { 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 14 })) << v[16];
        ASSERT_TRUE (v[25] == 0.0f || (v[25] >= 0.1f - 1e-6f && v[25] <= 0.5f + 1e-6f)) << v[25];
        ASSERT_TRUE (isOneOf (v[193], { 0, 1, 2, 3 }));
        ASSERT_TRUE (isOneOf (v[74], { 1, 2, 3, 4 }));
        // These are lengths minus one, matching the `pattern.length - 1` check further down: 4, 8,
        // 16, 32 or 64 steps.
        ASSERT_TRUE (isOneOf (v[75], { 3, 7, 15, 31, 63 }));
        ASSERT_TRUE (isOneOf (v[160], { 0, 1, 2 }));

        // Never touched by any part.
        for (int i : { 10, 11, 36, 37, 38, 39, 77, 158, 162, 163, 164, 166, 172, 183 })
            ASSERT_EQ (v[(size_t) i], before[(size_t) i]) << i;

        ASSERT_EQ (text, "VIMO + COLOR + MOTION + AGE + ECHO + SPACE + STEPS + LOOPER");

        // 42 candidate rows, a second draw where mode, COLOR, MOTION or the echo level is not off,
        // one draw per discrete control of the chosen parts (2 + 1 + 1 + 3 + 1 + 1 + 2), then the
        // STEPS pattern (its style shows in the steps) and the step-length draw.
        int draws = 42 + (v[0] != 0.0f) + (v[12] != 0.0f) + (v[16] != 0.0f) + (v[25] != 0.0f) + 11;
        // The step values show which pattern style was drawn. Steps all on multiples of 0.25 but
        // not all 0 or 1 count 130 draws; any other pattern counts 66. For example, with all four
        // second draws taken and an on/off pattern: 42 + 4 + 11 + 66 + 1 = 124.
        bool onOff = true, quarters = true;
        for (int k = 0; k < 64; ++k)
        {
            onOff = onOff && isOneOf (v[step (k)], { 0, 1 });
            quarters = quarters && std::fmod (v[step (k)], 0.25f) == 0.0f;
        }
        draws += ((quarters && ! onOff) ? 130 : 66) + 1;

        // A generator advanced by exactly the counted draws must match the one used, so any extra
        // or missing draw fails.
        juce::Random counted (seed);
        test::advance (counted, draws);
        ASSERT_TRUE (test::sameState (random, counted));
    }
}

TEST (Randomiser, AtZeroAmountNothingMovesButTheDrawsStillHappen)
{
    auto before = test::defaultValues();
    // The tolerance below scales with magnitude, so 7.5 may drift by 7.5e-5.
    before[1] = 7.5f;     // a skewed control away from its default
    for (int k = 0; k < 64; ++k)
        before[step (k)] = 0.3f;

    const juce::StringArray parts { "VIMO", "ECHO", "STEPS" };
    juce::Random random;
    const auto v = roll (before, parts, 0.0f, 99, nullptr, &random);

    for (int i = 0; i < (int) v.size(); ++i)
        EXPECT_NEAR (v[(size_t) i], before[(size_t) i], 1e-5f * std::max (1.0f, std::abs (before[(size_t) i]))) << i;

    // Candidate rows, then 2 + 3 + 1 discrete draws, the pattern and the length draw.
    juce::Random expected = afterCandidates (99);
    // Six draws: VIMO 2, ECHO 3, STEPS 1.
    test::advance (expected, 6);
    randomStepPattern (expected);
    expected.nextFloat();
    EXPECT_TRUE (test::sameState (random, expected));
}

TEST (Randomiser, AmountsOutsideZeroToOneActAsTheNearestEnd)
{
    const juce::StringArray parts { "VIMO", "COLOR", "STEPS" };
    juce::String a, b;
    // Amounts above 1 act as 1 and below 0 act as 0, giving identical values and text.
    EXPECT_EQ (roll (test::defaultValues(), parts, 1.5f, 5, &a), roll (test::defaultValues(), parts, 1.0f, 5, &b));
    EXPECT_EQ (a, b);
    EXPECT_EQ (roll (test::defaultValues(), parts, -0.2f, 5), roll (test::defaultValues(), parts, 0.0f, 5));

    // A NaN amount changes nothing rather than spreading NaN.
    const auto v = roll (test::defaultValues(), parts, std::numeric_limits<float>::quiet_NaN(), 5);
    for (float x : v)
        EXPECT_TRUE (std::isfinite (x));
}

TEST (Randomiser, PartsAreRolledAndNamedInTableOrderOnce)
{
    juce::String text, once;
    juce::Random twice, single;
    // Duplicates collapse and the order given is ignored: parts run and are named in table order,
    // so the values and draws match the plain list.
    const auto v = roll (test::defaultValues(), { "ECHO", "VIMO", "ECHO" }, 0.7f, 3, &text, &twice);
    const auto w = roll (test::defaultValues(), { "VIMO", "ECHO" }, 0.7f, 3, &once, &single);
    EXPECT_EQ (text, "VIMO + ECHO");
    EXPECT_EQ (v, w);
    EXPECT_TRUE (test::sameState (twice, single));
}

TEST (Randomiser, UnknownOrLowerCaseKeysRollNothing)
{
    const auto before = test::defaultValues();
    for (auto parts : { juce::StringArray { "vimo", "Echo", "XYZ" }, juce::StringArray {} })
    {
        // The text starts non-empty to show it is overwritten with an empty string when no key
        // matches; matching is case-sensitive.
        juce::String text = "stale";
        juce::Random random;
        EXPECT_EQ (roll (before, parts, 1.0f, 11, &text, &random), before);
        EXPECT_EQ (text, "");
        EXPECT_TRUE (test::sameState (random, afterCandidates (11)));
    }
}

TEST (Randomiser, StepsPartBlendsTowardARandomPatternAndNeverTouchesTheGate)
{
    auto before = test::defaultValues();
    before[77] = 0.77f;
    for (int k = 0; k < 64; ++k)
        before[step (k)] = 0.2f;

    for (juce::int64 seed : { 1, 2, 3, 4, 5, 6, 7, 8 })
    {
        const float amount = 0.5f;
        juce::Random random;
        juce::String text;
        const auto v = roll (before, { "STEPS" }, amount, seed, &text, &random);
        EXPECT_EQ (text, "STEPS");
        EXPECT_EQ (v[77], 0.77f);

        // Rebuild the same draws: candidates, the seq_rate decision, the pattern, the length decision.
        auto replay = afterCandidates (seed);
        // The seq_rate decision draw comes before the pattern.
        replay.nextFloat();
        const auto pattern = randomStepPattern (replay);
        const bool lengthTaken = replay.nextFloat() < amount;

        for (int k = 0; k < 64; ++k)
            EXPECT_FLOAT_EQ (v[step (k)], 0.2f + (pattern.steps[(size_t) k] - 0.2f) * amount) << k;
        // The length is only taken when its draw falls below the amount.
        EXPECT_EQ (v[75], lengthTaken ? (float) (pattern.length - 1) : before[75]);
        EXPECT_TRUE (test::sameState (random, replay));
    }
}

TEST (Randomiser, DipsPartHandsOverToTheDipRollAndScalesItsDepths)
{
    for (juce::int64 seed : { 21, 22, 23, 24 })
    {
        const float amount = 0.6f;
        juce::String text;
        juce::Random random;
        const auto v = roll (test::defaultValues(), { "VIMO", "DIPS" }, amount, seed, &text, &random);

        // VIMO's two discrete draws, then the DIP roll on the values VIMO left.
        auto replay = afterCandidates (seed);
        juce::Random vimoOnly;
        // A VIMO-only roll, checked against two draws after the candidates, gives the values and
        // state the DIP roll starts from.
        const auto afterVimo = roll (test::defaultValues(), { "VIMO" }, amount, seed, nullptr, &vimoOnly);
        test::advance (replay, 2);
        ASSERT_TRUE (test::sameState (replay, vimoOnly));

        juce::String dipText;
        const auto rolled = randomizeDips (afterVimo, replay, dipText);

        for (int p = 0; p < 16; ++p)
        {
            const auto d = (size_t) (43 + 2 * p);
            // Only DIPs that are on, with a switch at or above 0.5, have their depth scaled by
            // 0.35 + 0.65 × amount, so amount 0.6 gives 0.74. Depths of DIPs that are off keep
            // their rolled value.
            const float scale = rolled[(size_t) (42 + 2 * p)] >= 0.5f ? 0.35f + 0.65f * amount : 1.0f;
            EXPECT_FLOAT_EQ (v[d], rolled[d] * scale) << p;
        }

        // The DIP description is cut at its first colon and shown in brackets after DIPS.
        EXPECT_EQ (text, "VIMO + DIPS (" + dipText.upToFirstOccurrenceOf (":", false, false) + ")");
        EXPECT_TRUE (text.startsWith ("VIMO + DIPS ("));
        EXPECT_FALSE (text.contains (":"));
        EXPECT_TRUE (test::sameState (random, replay));
    }

    // At amount 0 the DIPs are still rolled, at 0.35 of their depth.
    juce::String text;
    // At amount 0 the depth scale is 0.35, but the DIP roll itself still turns DIPs on; seed 8
    // turns on at least two.
    const auto v = roll (test::defaultValues(), { "DIPS" }, 0.0f, 8, &text);
    int dipsOn = 0;
    for (int p = 0; p < 16; ++p)
        dipsOn += v[(size_t) (42 + 2 * p)] >= 0.5f ? 1 : 0;
    EXPECT_GE (dipsOn, 2);
}

TEST (Randomiser, AFixedSeedGivesTheSameValuesAndText)
{
    const juce::StringArray parts { "VIMO", "COLOR", "MOTION", "AGE", "ECHO", "SPACE", "DIPS", "STEPS", "LOOPER" };
    juce::String a, b;
    juce::Random ra, rb;
    // Same seed, parts and amount give equal values, text and generator state.
    EXPECT_EQ (roll (test::defaultValues(), parts, 0.6f, 777, &a, &ra), roll (test::defaultValues(), parts, 0.6f, 777, &b, &rb));
    EXPECT_EQ (a, b);
    EXPECT_TRUE (test::sameState (ra, rb));
}
