/*
 * Tests the factory DIP templates and applyDipTemplate. Applying a template switches on its DIPs
 * and writes their depths, sources and any step pattern. It also wakes each silent effect group
 * that a chosen DIP moves, using the template's own wake pairs unless those would leave the group
 * silent, and the built-in defaults otherwise. apply is also tested directly with a wake function,
 * so its calls and writes can be observed.
 */
#include "content/DipApply.h"
#include "tests/content/ContentTestSupport.h"

#include <gtest/gtest.h>

using namespace vimo::zemb;

namespace
{
    // Looks up a factory template by name and throws with that name when none matches, so a
    // renamed template fails the test that needs it.
    const DipTemplate& factory (const char* name)
    {
        for (auto& t : getFactoryDipTemplates())
            if (t.name == name)
                return t;
        throw std::runtime_error (name);
    }

    // DIP n, 1..16, as the DIPS page counts them.
    constexpr size_t on (int n)     { return (size_t) (42 + 2 * (n - 1)); }
    constexpr size_t depth (int n)  { return (size_t) (43 + 2 * (n - 1)); }
    // source (1) is 94, the same index that DipRollTest's zero-based source (0) uses.
    constexpr size_t source (int n) { return (size_t) (93 + n); }

    void expectOnlyDipsOn (const ParamValues& v, std::initializer_list<int> dips)
    {
        for (int n = 1; n <= 16; ++n)
        {
            const bool wanted = std::find (dips.begin(), dips.end(), n) != dips.end();
            EXPECT_EQ (v[on (n)], wanted ? 1.0f : 0.0f) << "DIP " << n;
        }
    }

    void expectUnchangedExcept (const ParamValues& before, const ParamValues& after, std::initializer_list<int> changed)
    {
        for (int i = 0; i < (int) before.size(); ++i)
        {
            // Indices 42..73 hold every DIP switch and depth; they are left to each test's own
            // checks and are never compared here.
            if (std::find (changed.begin(), changed.end(), i) == changed.end() && ! (i >= 42 && i <= 73))
            {
                EXPECT_EQ (after[(size_t) i], before[(size_t) i]) << "parameter " << i;
            }
        }
    }
}

TEST (DipTemplates, FactoryListHoldsThirtyTemplatesInOrder)
{
    const auto& list = getFactoryDipTemplates();
    ASSERT_EQ (list.size(), 30u);
    EXPECT_EQ (list.front().name, "FILTER SWEEP");
    EXPECT_EQ (list[17].name, "ROBOT FILTER");
    EXPECT_EQ (list[24].name, "AURORA GATE");
    EXPECT_EQ (list.back().name, "EVERYTHING MOVES");

    int withSteps = 0;
    for (auto& t : list)
        withSteps += t.hasSteps ? 1 : 0;
    EXPECT_EQ (withSteps, 9);
}

TEST (DipTemplates, FilterSweepOnDefaultsWakesTheColorSlotWithItsOwnPairs)
{
    const auto before = test::defaultValues();
    const auto v = applyDipTemplate (before, factory ("FILTER SWEEP"));

    EXPECT_EQ (v[40], 4.0f);   // SINE
    EXPECT_EQ (v[41], 8.0f);   // 4 BARS
    expectOnlyDipsOn (v, { 8 });
    EXPECT_EQ (v[depth (8)], 0.5f);
    EXPECT_EQ (v[source (8)], 0.0f);

    // The pairs leave the slot sounding (its mix is 1 by default), so no built-in default is needed.
    EXPECT_EQ (v[12], 14.0f);
    EXPECT_EQ (v[13], 0.35f);
    EXPECT_EQ (v[14], 0.45f);
    EXPECT_EQ (v[15], 1.0f);

    // The list names every parameter outside the DIP block that may change; 77 is included because
    // an applied template clears it, as the AURORA GATE test shows.
    expectUnchangedExcept (before, v, { 40, 41, 12, 13, 14, 77 });
}

TEST (DipTemplates, WakePairsThatLeaveTheGroupSilentGiveWayToTheBuiltInDefaults)
{
    auto before = test::defaultValues();
    before[15] = 0.0f;   // color_mix: the pairs do not raise it
    const auto v = applyDipTemplate (before, factory ("FILTER SWEEP"));

    EXPECT_EQ (v[12], 14.0f);
    // With the mix at 0 the template's own pairs would leave COLOR silent. So the kind still
    // becomes 14, but 13 and 14 take the built-in 0.5 and 0.4 instead of 0.35 and 0.45, and the
    // mix goes to 1.
    EXPECT_EQ (v[13], 0.5f);
    EXPECT_EQ (v[14], 0.4f);
    EXPECT_EQ (v[15], 1.0f);
}

TEST (DipTemplates, AnAwakeGroupKeepsItsEffectAndDipEightMovesItsKnob)
{
    auto before = test::defaultValues();
    before[12] = 1.0f;    // DRIVE
    before[15] = 0.8f;
    before[13] = 0.62f;
    const auto v = applyDipTemplate (before, factory ("FILTER SWEEP"));

    // COLOR already sounds, so neither the pairs nor the defaults are written and the DRIVE
    // settings stay.
    EXPECT_EQ (v[12], 1.0f);
    EXPECT_EQ (v[13], 0.62f);
    EXPECT_EQ (v[14], 0.5f);
}

TEST (DipTemplates, TemplatesOnDefaultsGiveTheirListedValues)
{
    struct Case
    {
        const char* name;
        std::initializer_list<int> dipsOn;
        std::vector<std::pair<int, float>> expected;   // parameter, value
    };

    // Each case lists the DIPs expected on and a few chosen parameters; anything not listed is not
    // checked here.
    const Case cases[] = {
        { "TAPE STOP", { 2 }, { { 40, 2 }, { 41, 6 }, { depth (2), -0.25f }, { 0, 1 }, { 2, 11 }, { 9, 1 } } },
        // Its wow and loss wake AGE, so the built-in saturate is not needed.
        { "WEAR OUT", { 12 }, { { 40, 2 }, { 41, 10 }, { depth (12), 0.6f }, { 20, 0.1f }, { 23, 0.1f }, { 22, 0 } } },
        // The wake pairs of one group only go to that group: REGEN BUILD's echo_level wakes ECHO for DIP 14.
        { "REGEN BUILD", { 6, 14 }, { { 0, 1 }, { 2, 10 }, { 9, 0.5f }, { 25, 0.2f }, { 26, 6 } } },
        // GRAIN wakes the vimo with its own pairs, CHORUS the motion slot (its mix 0.5 sounds already).
        { "EVERYTHING MOVES", { 1, 4, 8, 10, 13, 15 },
          { { 40, 5 }, { 41, 7 }, { 0, 2 }, { 9, 0.5f }, { 2, 10 }, { 12, 14 }, { 13, 0.5f }, { 16, 4 },
            { 17, 0.5f }, { 19, 0.5f }, { 25, 0.2f }, { 31, 0.2f } } },
        // ECHO's level alone: the echo time keeps its default 1/8D.
        { "FOG STABS", { 13 }, { { 25, 0.05f }, { 26, 6 }, { 27, 0.6f }, { source (13), 1 }, { 74, 2 }, { 77, 0 } } },
        { "ENV WAH", { 8 }, { { source (8), 2 }, { 12, 14 }, { 13, 0.2f }, { 14, 0.7f } } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto v = applyDipTemplate (test::defaultValues(), factory (c.name));
        expectOnlyDipsOn (v, c.dipsOn);
        for (auto [index, value] : c.expected)
            EXPECT_EQ (v[(size_t) index], value) << "parameter " << index;
    }
}

TEST (DipTemplates, AMixOnlyTemplateWakesNothing)
{
    // ENV DUCK moves DIP 16 (MIX), which belongs to no effect: its SPACE and ECHO pairs are never written.
    const auto before = test::defaultValues();
    const auto v = applyDipTemplate (before, factory ("ENV DUCK"));

    expectOnlyDipsOn (v, { 16 });
    EXPECT_EQ (v[depth (16)], -0.7f);
    EXPECT_EQ (v[source (16)], 2.0f);
    // 109 is DIP 16's source, which ENV DUCK sets to 2.
    expectUnchangedExcept (before, v, { 40, 41, 77, 109 });
}

TEST (DipTemplates, AMovedSilentGroupWithoutPairsGetsTheBuiltInDefaults)
{
    DipTemplate t;
    t.name = "ECHO ONLY";
    // dips is zero-based, so index 12 is DIP 13, which moves ECHO.
    t.dips[12] = 0.4f;

    auto before = test::defaultValues();
    before[26] = 2.0f;
    const auto v = applyDipTemplate (before, t);

    EXPECT_EQ (v[25], 0.25f);
    // The echo time set to 2 beforehand is overwritten with the default 6, because the group was
    // silent.
    EXPECT_EQ (v[26], 6.0f);
}

TEST (DipTemplates, NanMakesAGroupSilentSoItIsWoken)
{
    auto before = test::defaultValues();
    // A NaN does not count as sounding, so TAPE STOP wakes the group and writes 1 over it.
    before[0] = std::numeric_limits<float>::quiet_NaN();
    const auto v = applyDipTemplate (before, factory ("TAPE STOP"));
    EXPECT_EQ (v[0], 1.0f);
}

TEST (DipTemplates, AuroraGateSwitchesEveryDipOffAndOpensTheGateUntilTheNextTemplate)
{
    auto before = test::defaultValues();
    for (int n = 1; n <= 16; ++n)
    {
        before[on (n)] = 1.0f;
        // The depths run from -0.05 to -0.8; all must survive while every switch goes off.
        before[depth (n)] = -0.1f * (float) n / 2.0f;
    }

    const auto gated = applyDipTemplate (before, factory ("AURORA GATE"));
    expectOnlyDipsOn (gated, {});
    for (int n = 1; n <= 16; ++n)
        EXPECT_EQ (gated[depth (n)], before[depth (n)]);

    EXPECT_EQ (gated[40], 1.0f);
    EXPECT_EQ (gated[41], 6.0f);
    EXPECT_EQ (gated[75], 15.0f);
    EXPECT_EQ (gated[74], 2.0f);
    EXPECT_EQ (gated[77], 1.0f);
    EXPECT_EQ (gated[78], 1.0f);
    EXPECT_EQ (gated[79], 0.0f);

    // A later template clears 77 but keeps the step length and step values that the gate wrote.
    const auto after = applyDipTemplate (gated, factory ("FILTER SWEEP"));
    EXPECT_EQ (after[77], 0.0f);
    EXPECT_EQ (after[75], 15.0f);   // steps and length stay
    EXPECT_EQ (after[78], 1.0f);
}

TEST (DipTemplates, RobotVoiceWritesItsSixteenValuesAndRepeatsEight)
{
    const auto v = applyDipTemplate (test::defaultValues(), factory ("ROBOT VOICE"));
    EXPECT_EQ (v[75], 7.0f);
    EXPECT_EQ (v[74], 1.0f);   // 1/32
    const float nineToSixteen[] = { 0, 1, 0, 0.5f, 0.9f, 0.1f, 0.9f, 0.1f };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (v[(size_t) (86 + i)], nineToSixteen[i]);
    for (int step = 17; step <= 64; ++step)
        EXPECT_EQ (v[(size_t) (93 + step)], v[(size_t) (77 + 1 + (step - 1) % 8)]) << step;
    EXPECT_EQ (v[source (8)], 1.0f);
}

TEST (DipTemplates, OutOfRangeTemplateFieldsAreClampedWhenApplied)
{
    DipTemplate t;
    t.name = "WILD";
    t.shape = 0;
    t.rate = 12;
    t.dips = { 1.7f, -3.0f };
    t.dips[5] = 0.0f;
    t.hasSteps = true;
    t.stepRate = -1;
    t.stepGlide = 4.0f;
    t.stepGate = std::numeric_limits<float>::quiet_NaN();

    auto before = test::defaultValues();
    before[on (6)] = 1.0f;
    // Expected: shape 0 rises to 1 and rate 12 falls to 10. Depths 1.7 and -3 clip to 1 and -1,
    // and a zero depth switches DIP 6 off although it was on. Step rate -1 becomes 0, glide 4
    // becomes 1 and the NaN gate reads 0.
    const auto v = applyDipTemplate (before, t);

    EXPECT_EQ (v[40], 1.0f);
    EXPECT_EQ (v[41], 10.0f);
    EXPECT_EQ (v[depth (1)], 1.0f);
    EXPECT_EQ (v[depth (2)], -1.0f);
    EXPECT_EQ (v[on (6)], 0.0f);
    EXPECT_EQ (v[74], 0.0f);
    EXPECT_EQ (v[76], 1.0f);
    EXPECT_EQ (v[77], 0.0f);
}

TEST (DipTemplates, ApplyNeverWritesAWakePairOutsideTheTable)
{
    std::array<float, 16> dips {};
    dips[12] = 0.5f;
    // The wake function offers indices -1 and 197, both outside the table, next to one valid pair;
    // only the valid pair may be written.
    const auto v = apply (test::defaultValues(), 1, 6, dips, [] (Group)
    {
        return WakePairs { { -1, 9.0f }, { 197, 9.0f }, { 25, 0.3f } };
    });
    EXPECT_EQ (v[25], 0.3f);
}

TEST (DipTemplates, ApplyCallsTheWakeFunctionOncePerSilentMovedGroupInGroupOrder)
{
    std::array<float, 16> dips {};
    dips[14] = 0.5f;   // SPACE
    dips[0] = 0.5f;    // FOCUS (vimo)
    dips[7] = 0.5f;    // COLOR A, but COLOR already sounds
    dips[15] = 0.5f;   // MIX, no group

    auto before = test::defaultValues();
    before[12] = 3.0f;

    std::vector<int> calls;
    // Only COLOR (already sounding) and MIX (no group) are skipped; the calls arrive in group
    // order, 0 then 5, not in the order the DIPs were set.
    apply (before, 1, 6, dips, [&calls] (Group g) { calls.push_back ((int) g); return WakePairs {}; });
    EXPECT_EQ (calls, (std::vector<int> { 0, 5 }));
}
