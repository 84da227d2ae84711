/*
 * Tests getDipLabel, which names a DIP after the knob it moves in the effect currently set in its
 * slot, writes the slot's section through an optional pointer, and maps out-of-range DIP numbers
 * onto the first or last label.
 */
#include "content/DipApply.h"
#include "content/DipLabel.h"
#include "tests/content/ContentTestSupport.h"

#include "engine/InsertFx.h"

#include <gtest/gtest.h>

using namespace vimo::zemb;

TEST (DipLabels, DipEightMovesTheKnobOfTheEffectAFilterSweepKeeps)
{
    auto before = test::defaultValues();
    before[12] = 1.0f;    // DRIVE, sounding
    before[15] = 0.8f;
    const auto& sweep = getFactoryDipTemplates().front();
    ASSERT_EQ (sweep.name, "FILTER SWEEP");

    const auto v = applyDipTemplate (before, sweep);
    EXPECT_EQ (getDipLabel (v, 7, nullptr), "DRIVE");
}

TEST (DipLabels, SlotDipsReadTheKnobOfTheEffectInTheSlot)
{
    struct Case { int index; float kind; int dip; const char* label; const char* section; };
    const Case cases[] = {
        { 12, 14, 8, "RESO", "COLOR" },
        { 12, 0, 8, "COLOR B", "COLOR" },
        { 16, 15, 9, "LP <> HP", "MOTION" },
        { 16, 0, 10, "MOTION B", "MOTION" },
        { 12, 14, 0, "FOCUS", "" },
        { 12, 14, 15, "MIX", "" },
    };

    for (auto& c : cases)
    {
        auto v = test::defaultValues();
        v[(size_t) c.index] = c.kind;
        // Starting from a non-empty value shows that the section is overwritten on every call,
        // including being emptied for DIPs 0 and 15.
        juce::String section = "stale";
        EXPECT_EQ (getDipLabel (v, c.dip, &section), c.label) << c.dip;
        EXPECT_EQ (section, c.section) << c.dip;
        EXPECT_EQ (getDipLabel (v, c.dip, nullptr), c.label);
    }

    // Out-of-range DIPs are expected to clamp, not fail.
    EXPECT_EQ (getDipLabel (test::defaultValues(), -4, nullptr), "FOCUS");
    EXPECT_EQ (getDipLabel (test::defaultValues(), 40, nullptr), "MIX");
}
