/*
 * Tests randomizeDips, which rolls a fresh set of DIPs into a parameter array, describes it in a
 * text line and draws from the juce::Random it is given. The tests start from marked values so an
 * untouched field is recognisable. They then check what changed, what the text says, and that the
 * generator advanced by exactly the draws impliedDraws predicts from the result. A roll that takes
 * one draw too many or too few fails even when its values look right.
 */
#include "content/DipApply.h"
#include "content/DipLabel.h"
#include "content/DipRoll.h"
#include "tests/content/ContentTestSupport.h"

#include "engine/InsertFx.h"

#include <gtest/gtest.h>

using namespace vimo::zemb;

namespace
{
    // Index helpers for zero-based DIP p: switch and depth alternate from 42, so DIP 3 uses 48 and
    // 49, and its source sits at 94 + p.
    constexpr size_t on (int p)     { return (size_t) (42 + 2 * p); }
    constexpr size_t depth (int p)  { return (size_t) (43 + 2 * p); }
    constexpr size_t source (int p) { return (size_t) (94 + p); }
    // Steps 0..15 take 78..93, and the rest jump past the source block: step 15 is 93, step 16 is
    // 110.
    constexpr size_t step (int k)   { return (size_t) (k < 16 ? 78 + k : 94 + k); }

    // A start with recognisable DIP depths and sources, so untouched ones can be told apart.
    ParamValues marked (ParamValues v)
    {
        for (int p = 0; p < 16; ++p)
        {
            v[on (p)] = (float) (p % 2);
            // Depths run from -0.9 to 0.6 in steps of 0.1, sources cycle 0, 1, 2 and steps rise by
            // 0.01, so every field holds its own value.
            v[depth (p)] = -0.9f + 0.1f * (float) p;
            v[source (p)] = (float) (p % 3);
        }
        for (int k = 0; k < 64; ++k)
            v[step (k)] = 0.01f * (float) k;
        v[77] = 0.6f;
        return v;
    }

    std::vector<int> chosenDips (const ParamValues& v)
    {
        std::vector<int> chosen;
        for (int p = 0; p < 16; ++p)
            if (v[on (p)] == 1.0f)
                chosen.push_back (p);
        return chosen;
    }

    bool anyOnSteps (const ParamValues& v)
    {
        for (int p : chosenDips (v))
            if (v[source (p)] == 1.0f)
                return true;
        return false;
    }

    // The number of draws a roll implies, worked out from its input, its result and the first draw.
    int impliedDraws (juce::int64 seed, const ParamValues& before, const ParamValues& after)
    {
        // The first draw is replayed on a fresh generator with the same seed, since that draw
        // alone decides whether MIX joins the candidates.
        juce::Random first (seed);
        const int candidates = first.nextFloat() < 0.3f ? 16 : 15;
        // With 15 candidates this is 1 + 14 + 1 + 2 = 18 draws before any DIP is filled in.
        int draws = 1 + (candidates - 1) + 1 + 2;   // MIX candidate, shuffle, count, shape, rate

        const auto chosen = chosenDips (after);
        const int wakeDraws[] = { 0, 3, 3, 4, 3, 2 };
        for (int g = 0; g < 6; ++g)
        {
            bool moved = false;
            for (int p : chosen)
                moved = moved || groupOfDip (p) == g;

            // Waking costs extra draws only for a group that was asleep before the roll and holds
            // a chosen DIP; for the first group the cost depends on the value it ended with.
            if (moved && isAsleep (before, (Group) g))
                draws += g == 0 ? (after[0] == 1.0f ? 2 : 3) : wakeDraws[g];
        }

        for (int p : chosen)
        {
            const int target = getDipTargets()[(size_t) p];
            const float v = toNormalised (target, after[(size_t) target]);
            // A target between 0.4 and 0.6 needs a draw for the direction; anywhere else the
            // direction is taken as forced away from the nearer edge, so no draw is counted.
            draws += (v >= 0.4f && v <= 0.6f) ? 1 : 0;   // direction
            draws += (p == 1 || p == 2) ? 2 : 1;          // magnitude, again for SPEED and PITCH
            draws += 1;                                    // source
        }

        if (anyOnSteps (after))
        {
            bool onOff = true, quarters = true;
            for (int k = 0; k < 64; ++k)
            {
                const float s = after[step (k)];
                onOff = onOff && (s == 0.0f || s == 1.0f);
                quarters = quarters && std::fmod (s, 0.25f) == 0.0f;
            }
            // Steps that are all multiples of 0.25 but not all 0 or 1 count as 130 draws; any
            // other pattern counts as 66.
            draws += (quarters && ! onOff) ? 130 : 66;   // the pattern's style shows in its steps
            draws += 2;                                   // seq_rate, seq_glide
        }

        return draws;
    }

    juce::String choiceName (int index, float value)
    {
        return getParamSpec (index).choices[(int) value];
    }
}

TEST (DipRoll, TurnsOnTwoToFiveDipsAndLeavesTheRestAsTheyWere)
{
    int countsSeen[6] = {};

    for (juce::int64 seed = 1; seed <= 1500; ++seed)
    {
        SCOPED_TRACE (seed);
        const auto before = marked (test::defaultValues());
        juce::Random random (seed);
        juce::String text;
        const auto after = randomizeDips (before, random, text);

        const auto chosen = chosenDips (after);
        ASSERT_TRUE (chosen.size() >= 2 && chosen.size() <= 5);
        ++countsSeen[chosen.size()];

        for (int p = 0; p < 16; ++p)
        {
            const bool isChosen = std::find (chosen.begin(), chosen.end(), p) != chosen.end();
            if (! isChosen)
            {
                ASSERT_EQ (after[on (p)], 0.0f);
                // A DIP left out is switched off but keeps its depth and source, so its earlier
                // setting is still there.
                ASSERT_EQ (after[depth (p)], before[depth (p)]);
                ASSERT_EQ (after[source (p)], before[source (p)]);
                continue;
            }

            // Never ENV; SPEED and PITCH move gently, the rest by 0.2..0.65.
            ASSERT_TRUE (after[source (p)] == 0.0f || after[source (p)] == 1.0f);
            const float m = std::abs (after[depth (p)]);
            if (p == 1 || p == 2)
            {
                ASSERT_TRUE (m >= 0.06f && m <= 0.25f) << m;
            }
            else
            {
                ASSERT_TRUE (m >= 0.2f && m <= 0.65f) << m;
            }

            // Away from the edge the target sits near.
            const int target = getDipTargets()[(size_t) p];
            const float v = toNormalised (target, after[(size_t) target]);
            // For example, a target at 0.7 must get a negative depth and one at 0.3 a positive
            // depth; between 0.4 and 0.6 either sign passes.
            if (v > 0.6f)
            {
                ASSERT_LT (after[depth (p)], 0.0f);
            }
            if (v < 0.4f)
            {
                ASSERT_GT (after[depth (p)], 0.0f);
            }
        }

        // MIX is only a candidate when the first draw is below 0.3.
        if (juce::Random (seed).nextFloat() >= 0.3f)
        {
            ASSERT_EQ (after[on (15)], 0.0f);
        }

        ASSERT_TRUE (after[40] >= 1.0f && after[40] <= 5.0f);
        ASSERT_TRUE (after[41] >= 3.0f && after[41] <= 9.0f);
        // Parameter 77 is 0.6 in the marked start, so this shows that every roll resets it.
        ASSERT_EQ (after[77], 0.0f);

        ASSERT_TRUE (text.startsWith (choiceName (40, after[40]) + " " + choiceName (41, after[41]) + ":  "));

        if (anyOnSteps (after))
        {
            ASSERT_TRUE (after[74] >= 1.0f && after[74] <= 3.0f);
            ASSERT_TRUE (after[76] == 0.0f || after[76] == 0.3f);
            // Parameter 75 holds the length minus one, so a stored 7 is printed as x8.
            const int length = (int) after[75] + 1;
            ASSERT_TRUE (text.contains ("   |   STEPS " + choiceName (74, after[74]) + " x" + juce::String (length)));
        }
        else
        {
            ASSERT_FALSE (text.contains ("STEPS"));
            for (int k = 0; k < 64; ++k)
                ASSERT_EQ (after[step (k)], before[step (k)]);
            for (int i : { 74, 75, 76 })
                ASSERT_EQ (after[(size_t) i], before[(size_t) i]);
        }

        // Every DIP's own text, in whatever order the shuffle gave.
        for (int p : chosen)
        {
            juce::String section;
            const auto label = getDipLabel (after, p, &section);
            // The section goes before the label only when the label differs from the DIP's plain
            // name, as it does when the slot's effect renames the knob.
            const auto prefix = (section.isNotEmpty() && label != getDipName (p)) ? section + " " : juce::String();
            const auto expected = prefix + label + " " + (after[depth (p)] > 0 ? "+" : "-")
                                + juce::String (juce::roundToInt (std::abs (after[depth (p)]) * 100.0f)) + "%"
                                + (after[source (p)] == 1.0f ? " (STEPS)" : "");
            ASSERT_TRUE (text.contains (expected)) << expected << " in " << text;
        }

        juce::Random counted (seed);
        test::advance (counted, impliedDraws (seed, before, after));
        // Both generators are compared by drawing on from each; equal states mean the roll used
        // exactly the implied number of draws.
        ASSERT_TRUE (test::sameState (random, counted)) << text;
    }

    for (int n = 2; n <= 5; ++n)
        EXPECT_GT (countsSeen[n], 0);
}

TEST (DipRoll, WakesOnlyTheSilentEffectsItsDipsMoveAndNamesThem)
{
    // Every effect silent; look for rolls whose DIPs sit only in COLOR, ECHO and MIX and include
    // DIPs 8 and 13, so exactly COLOR and ECHO wake.
    int found = 0;

    // Matching rolls are rare, so up to 20000 seeds are tried and the loop stops after five hits.
    for (juce::int64 seed = 1; seed <= 20000 && found < 5; ++seed)
    {
        juce::Random random (seed);
        juce::String text;
        const auto before = test::defaultValues();
        const auto after = randomizeDips (before, random, text);
        const auto chosen = chosenDips (after);

        const auto has = [&chosen] (int p) { return std::find (chosen.begin(), chosen.end(), p) != chosen.end(); };
        bool onlyColorEcho = true;
        for (int p : chosen)
            onlyColorEcho = onlyColorEcho && (p == 7 || p == 8 || p == 12 || p == 13 || p == 15);

        // These indices are zero-based, so 7 and 12 are the DIPs 8 and 13 named in the comment
        // above.
        if (! (onlyColorEcho && has (7) && has (12)))
            continue;

        ++found;
        SCOPED_TRACE (text);
        const int kind = (int) after[12];
        EXPECT_TRUE (text.endsWith ("   |   ON: COLOR " + choiceName (12, (float) kind) + ", ECHO"));
        EXPECT_EQ (after[15], 0.7f);
        EXPECT_TRUE (after[25] >= 0.2f && after[25] <= 0.35f);
        EXPECT_GT (after[depth (12)], 0.0f);   // the woken echo level sits low in its range

        const auto knobA = vimo::getInsertParamName (kind, 0).toUpperCase();
        // DIP 7's text uses the first knob name of COLOR's effect, which shows that its label
        // follows the kind just woken.
        EXPECT_TRUE (text.contains ("COLOR " + knobA + (after[depth (7)] > 0 ? " +" : " -")));

        // Groups no chosen DIP moves stay silent.
        EXPECT_EQ (after[0], 0.0f);
        EXPECT_EQ (after[16], 0.0f);
        EXPECT_EQ (after[31], 0.0f);
    }

    EXPECT_GT (found, 0);
}

TEST (DipRoll, AwakeEffectsAreNotWokenOrNamed)
{
    auto before = test::defaultValues();
    // Each effect group is given a sounding value, so none is asleep and no roll may wake or name
    // one.
    before[0] = 2.0f;
    before[12] = 1.0f;
    before[16] = 5.0f;
    before[20] = 0.3f;
    before[25] = 0.4f;
    before[31] = 0.4f;

    for (juce::int64 seed = 1; seed <= 300; ++seed)
    {
        juce::Random random (seed);
        juce::String text;
        const auto after = randomizeDips (before, random, text);
        ASSERT_FALSE (text.contains ("ON: ")) << text;
        // The range includes every value set above; a roll must leave all of them as they were.
        for (int i = 0; i <= 36; ++i)
            ASSERT_EQ (after[(size_t) i], before[(size_t) i]) << i;
    }
}

TEST (DipRoll, AFixedSeedGivesTheSameRollEveryTime)
{
    juce::Random a (1234), b (1234);
    juce::String textA, textB;
    const auto va = randomizeDips (marked (test::defaultValues()), a, textA);
    const auto vb = randomizeDips (marked (test::defaultValues()), b, textB);
    EXPECT_EQ (va, vb);
    EXPECT_EQ (textA, textB);
    // Matching generator states show that both rolls took the same number of draws, not only that
    // they produced the same values.
    EXPECT_TRUE (test::sameState (a, b));
}
