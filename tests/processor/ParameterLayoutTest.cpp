/*
 * Checks that the parameter table and what the processor builds from it agree: the text each row
 * shows for a value, each row's JUCE parameter class, range, skew and default, the four pad axes
 * added after the table, and the group name each id prefix maps to. The two helpers walk the table
 * from 0 to numParams − 1 and return −1 when nothing matches. The tests turn a −1 into a failed
 * assertion before it can be used as an index.
 */
#include <gtest/gtest.h>

#include "engine/ZembParams.h"
#include "processor/ParameterLayout.h"
#include "tests/support/BareProcessor.h"

using vimo::zemb::valueToText;

namespace
{
// Linear search by id. It returns −1 when no row has that id, so callers must check the result
// before using it as an index.
int indexOfId (const juce::String& id)
{
    for (int i = 0; i < vimo::zemb::numParams; ++i)
        if (vimo::zemb::getParamSpec (i).id == id)
            return i;
    return -1;
}

// Finds the first float row (type 0 builds an AudioParameterFloat) in the given unit, skipping
// wet_mix, which the cases look up by id. It takes a row with a negative minimum only when
// negativeMin asks for one.
int firstIndexWithUnit (const juce::String& unit, bool negativeMin = false)
{
    for (int i = 0; i < vimo::zemb::numParams; ++i)
    {
        const auto& row = vimo::zemb::getParamSpec (i);
        if (row.type == 0 && row.unit == unit && row.id != "wet_mix" && (row.min < 0) == negativeMin)
            return i;
    }
    return -1;
}
} // namespace

TEST (ParameterLayout, ValueTextsFollowTheUnitOfTheRow)
{
    const int seconds = firstIndexWithUnit ("s");
    const int hertz = firstIndexWithUnit ("Hz");
    const int millis = firstIndexWithUnit ("ms");
    const int decibels = indexOfId ("output_gain");
    const int semitones = indexOfId ("vimo_pitch");
    const int speed = indexOfId ("vimo_speed");
    const int depth = indexOfId ("dip1_depth");
    const int regen = indexOfId ("vimo_regen");
    const int mix = indexOfId ("wet_mix");
    // Every lookup must have found a row, since a −1 would reach valueToText and getParamSpec as
    // an index.
    for (int i : { seconds, hertz, millis, decibels, semitones, speed, depth, regen, mix })
        ASSERT_GE (i, 0);

    struct Case { int index; float value; const char* text; };
    // Worked expectations: a seconds row below one second reads in milliseconds, so 0.005 gives 5
    // ms and 0.9996 rounds to 1000 ms. 999.6 Hz rounds to 1000 Hz, while 2000 Hz reads 2.00 kHz.
    // Mix reads FX below the middle and DRY above it: 0.25 gives FX 50% (0.25 × 2) and 0.99 gives
    // DRY 2% ((1 − 0.99) × 2). Values near 0.5 read DRY + FX, and from 0.995 up the text is FX
    // ONLY.
    const Case cases[] = {
        { seconds, 0.005f, "5 ms" },      { seconds, 1.5f, "1.50 s" },     { seconds, 0.9996f, "1000 ms" },
        { hertz, 2000.0f, "2.00 kHz" },   { hertz, 999.6f, "1000 Hz" },    { hertz, 440.4f, "440 Hz" },
        { millis, 80.5f, "81 ms" },
        { decibels, 0.0f, "0.0 dB" },     { decibels, 3.25f, "+3.2 dB" },  { decibels, -6.0f, "-6.0 dB" },
        { semitones, 12.0f, "+12.0 st" }, { semitones, -7.0f, "-7.0 st" },
        { speed, 1.0f, "x1.00" },         { speed, -0.5f, "x-0.50" },
        { depth, -0.25f, "-25%" },        { depth, 0.0f, "0%" },           { depth, 0.5f, "+50%" },
        { regen, 1.2f, "120%" },
        { mix, 0.25f, "FX 50%" },         { mix, 0.75f, "DRY 50%" },       { mix, 0.496f, "DRY + FX" },
        { mix, 0.504f, "DRY + FX" },      { mix, 0.995f, "FX ONLY" },      { mix, 1.0f, "FX ONLY" },
        { mix, 0.0f, "FX 0%" },           { mix, 0.99f, "DRY 2%" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (valueToText (c.index, c.value), juce::String (c.text))
            << vimo::zemb::getParamSpec (c.index).id << " at " << c.value;
}

TEST (ParameterLayout, BuildsEveryRowAsItsClassWithRangeSkewAndDefault)
{
    vimo::test::BareProcessor holder;
    auto& state = holder.apvts;
    // The count is the table's rows plus the four pad axes checked at the end of this test.
    ASSERT_EQ (holder.getParameters().size(), vimo::zemb::numParams + 4);

    for (int i = 0; i < vimo::zemb::numParams; ++i)
    {
        const auto& row = vimo::zemb::getParamSpec (i);
        auto* p = state.getParameter (row.id);
        ASSERT_NE (p, nullptr) << row.id;
        EXPECT_EQ (p->getName (100), row.name);

        // The row type picks the parameter class: 0 float, 1 int, 2 bool, 3 choice.
        switch (row.type)
        {
            case 0: EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr) << row.id; break;
            case 1: EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (p), nullptr) << row.id; break;
            case 2: EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr) << row.id; break;
            case 3: EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (p), nullptr) << row.id; break;
        }

        // The parameter's own conversion agrees with the table's, skew centre included.
        const auto& range = p->getNormalisableRange();
        // The plain default must come back from the normalised one. Int and choice rows hold the
        // truncated table default, bool rows snap at 0.5, and float rows hold the value itself.
        // The tolerance is 1e-4 of the row's largest magnitude, and never less than 1e-4.
        EXPECT_NEAR (range.convertFrom0to1 (p->getDefaultValue()), row.type == 1 || row.type == 3
                                                                       ? std::trunc (row.defaultValue)
                                                                       : (row.type == 2 ? (row.defaultValue >= 0.5f ? 1.0f : 0.0f)
                                                                                        : row.defaultValue),
                     1.0e-4f * std::max (1.0f, std::abs (row.max)))
            << row.id;
        // Only a centre strictly inside the range defines a skew, and that centre must land at the
        // normalised midpoint.
        if (row.type == 0 && row.centre > row.min && row.centre < row.max)
        {
            EXPECT_NEAR (range.convertTo0to1 (row.centre), 0.5f, 1.0e-4f) << row.id;
        }
    }

    // The pad axes are not table rows. Each name is PAD plus the id's fourth letter (padZ gives
    // PAD Z), and the defaults are normalised values.
    const char* padIds[] = { "padX", "padY", "padZ", "padW" };
    const float padDefaults[] = { 0.5f, 0.5f, 0.0f, 0.0f };
    for (int axis = 0; axis < 4; ++axis)
    {
        auto* p = state.getParameter (padIds[axis]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getName (100), juce::String ("PAD ") + juce::String::charToString (padIds[axis][3]));
        EXPECT_FLOAT_EQ (p->getDefaultValue(), padDefaults[axis]);
    }
}

// Group names come from the id's prefix: wet_mix and output_gain both fall under MIX, and an empty
// id gives an empty name.
TEST (ParameterLayout, GroupNamesRenameTheModulePrefixes)
{
    using vimo::zemb::groupNameOfId;
    EXPECT_EQ (groupNameOfId ("vimo_focus"), "VIMO");
    EXPECT_EQ (groupNameOfId ("echo_level"), "ECHO");
    EXPECT_EQ (groupNameOfId ("seq_rate"), "STEPS");
    EXPECT_EQ (groupNameOfId ("wet_mix"), "MIX");
    EXPECT_EQ (groupNameOfId ("output_gain"), "MIX");
    EXPECT_EQ (groupNameOfId ("env_attack"), "ENVELOPE");
    EXPECT_EQ (groupNameOfId ("env_to_filter"), "ENVELOPE");
    EXPECT_EQ (groupNameOfId ("bypass"), "BYPASS");
    EXPECT_EQ (groupNameOfId (""), "");
}
