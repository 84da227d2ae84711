/*
 * Drives a RandomDock built from nine chips, two quick groups and the initial ticks VIMO and DIPS.
 * It checks the state string, the roll and close callbacks, keyboard handling, the quick buttons
 * and the layout. The Dock fixture records each onRoll and onClose call in counters and keeps the
 * last reported keys and amount, so each test reads its results from those fields. The state
 * string has the form amount|keys, with the ticked keys separated by spaces and listed in chip
 * order.
 */
#include <gtest/gtest.h>

#include "tests/support/UiMouse.h"
#include "ui/editor/RandomDock.h"
#include "ui/look/LookAndFeel.h"

namespace
{
using vimo::zemb::ui::RandomDock;

// The order here is the order the dock lists ticked keys in getState and places chips in the
// layout, so reordering it would break the expected strings and bounds below.
std::vector<RandomDock::Chip> nineChips()
{
    std::vector<RandomDock::Chip> chips;
    for (auto* key : { "VIMO", "COLOR", "MOTION", "AGE", "ECHO", "SPACE", "FILTER", "DIPS", "LOOP" })
        chips.push_back ({ key, juce::String (key) + " changes" });
    return chips;
}

struct Dock : ::testing::Test
{
    Dock()
    {
        // Members look and dock are already constructed when this runs; the destructor resets the
        // default to nullptr before look is destroyed, so no component keeps pointing at a dead
        // look.
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        // At 452 by 176 the dock is not wide, and the chip, button and quick bounds in the layout
        // test are taken at this size.
        dock.setSize (452, 176);
        // Only the last roll's keys and amount are kept; rolls counts every call, so a test can
        // tell whether Return or a disabled ROLL fired anything.
        dock.onRoll = [this] (const juce::StringArray& keys, float amount)
        {
            rolledKeys = keys;
            rolledAmount = amount;
            ++rolls;
        };
        dock.onClose = [this] { ++closes; };
    }
    ~Dock() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    // Matches the key exactly and throws when no chip has it, so a mistyped key fails the test
    // instead of yielding a bad reference.
    RandomDock::ChipButton& chip (const juce::String& key)
    {
        for (auto& c : dock.chips)
            if (c->key == key)
                return *c;
        throw std::runtime_error ("no chip");
    }

    vimo::zemb::LookAndFeel look;
    // The arguments are the nine chips, the groups SOUND (three keys) and ALL (every key), the
    // initial ticks VIMO and DIPS, and an empty last argument; getState then starts at 60|VIMO
    // DIPS.
    RandomDock dock { nineChips(),
                      { { "SOUND", { "VIMO", "COLOR", "MOTION" } },
                        { "ALL", { "VIMO", "COLOR", "MOTION", "AGE", "ECHO", "SPACE", "FILTER", "DIPS", "LOOP" } } },
                      { "VIMO", "DIPS" },
                      {} };
    juce::StringArray rolledKeys;
    // -1 shows that no roll has reported an amount yet.
    float rolledAmount = -1;
    int rolls = 0, closes = 0;
};
} // namespace

TEST_F (Dock, StateStringRoundTripsAndIsClamped)
{
    EXPECT_EQ (dock.getState(), "60|VIMO DIPS");

    struct Case { const char* in; const char* out; };
    // setState clamps the amount to 0..100, reads a non-number as 0, drops unknown keys and puts
    // the keys back into chip order.
    const Case cases[] = {
        { "60|VIMO COLOR DIPS", "60|VIMO COLOR DIPS" },
        { "150|ECHO", "100|ECHO" },
        { "-20|SPACE LOOP", "0|SPACE LOOP" },
        { "loud|AGE", "0|AGE" },
        { "35|", "35|" },
        { "42|DIPS  VIMO", "42|VIMO DIPS" },           // chip order, double blank
        { "70|vimo NOPE ECHO", "70|ECHO" },            // keys are exact and case-sensitive
        { "12|ECHO|SPACE", "12|" },                    // only the first bar splits
    };
    for (const auto& c : cases)
    {
        dock.setState (c.in);
        EXPECT_EQ (dock.getState(), c.out) << c.in;
        // A fresh dock with no groups and no ticks must reproduce the same string from the output,
        // so getState's text is a fixed point of setState.
        RandomDock copy (nineChips(), {}, {}, {});
        copy.setState (dock.getState());
        EXPECT_EQ (copy.getState(), dock.getState()) << c.in;
    }

    dock.setState ("99 ECHO SPACE");   // no bar: nothing changes
    // 12| is left from the last case, so a string without a bar leaves both the amount and the
    // ticks as they were.
    EXPECT_EQ (dock.getState(), "12|");
}

TEST_F (Dock, RollReportsTheTickedKeysInChipOrderAndTheAmount)
{
    // The keys are ticked in reverse chip order, yet the roll reports COLOR before DIPS, and 35
    // arrives as 0.35.
    dock.setState ("35|DIPS COLOR");
    dock.roll();
    EXPECT_EQ (rolls, 1);
    EXPECT_EQ (rolledKeys, juce::StringArray ({ "COLOR", "DIPS" }));
    EXPECT_FLOAT_EQ (rolledAmount, 0.35f);

    // Return rolls too; unticking the last chip disables ROLL and Return then does nothing.
    EXPECT_TRUE (dock.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (rolls, 2);
    // A click at (5, 5) inside a ticked chip unticks it; ROLL stays enabled while DIPS is still
    // ticked.
    vimo::test::Mouse (chip ("COLOR")).click ({ 5, 5 });
    EXPECT_TRUE (dock.rollButton.isEnabled());
    // Unticking DIPS leaves nothing ticked, which disables ROLL; Return is still reported as
    // handled but fires no roll.
    vimo::test::Mouse (chip ("DIPS")).click ({ 5, 5 });
    EXPECT_FALSE (dock.rollButton.isEnabled());
    EXPECT_TRUE (dock.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (rolls, 2);
    EXPECT_EQ (dock.getState(), "35|");
}

TEST_F (Dock, KeysWithModifiersAreLeftToTheParent)
{
    // Only plain Escape is consumed and closes; Shift+Escape, Ctrl+Return and a letter return
    // false.
    EXPECT_TRUE (dock.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);
    EXPECT_FALSE (dock.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (dock.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (dock.keyPressed (juce::KeyPress ('r')));
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (rolls, 0);
}

TEST_F (Dock, QuickButtonsTickExactlyTheirChips)
{
    // Each quicks entry pairs a button (first) with its keys, in the order the groups were passed
    // to the constructor.
    auto& sound = *dock.quicks[0].first;
    auto& all = *dock.quicks[1].first;
    EXPECT_EQ (sound.getTooltip(), "Tick VIMO, COLOR, MOTION");
    EXPECT_EQ (all.getTooltip(), "Tick everything");

    // A quick button replaces the current ticks rather than adding to them.
    vimo::test::Mouse (sound).click ({ 5, 5 });
    EXPECT_EQ (dock.getState(), "60|VIMO COLOR MOTION");   // DIPS went off
    vimo::test::Mouse (all).click ({ 5, 5 });
    EXPECT_EQ (dock.getState(), "60|VIMO COLOR MOTION AGE ECHO SPACE FILTER DIPS LOOP");
}

TEST_F (Dock, LayoutAtTheEditorsDockSize)
{
    // Chips sit in rows of five, 79 wide on an 85 step; chip i is at xs[i % 5], at y 38 when i < 5
    // and at y 68 otherwise, so chip 7 (DIPS) is at (186, 68).
    const int xs[] = { 16, 101, 186, 271, 356 };
    for (size_t i = 0; i < dock.chips.size(); ++i)
        EXPECT_EQ (dock.chips[i]->getBounds(), juce::Rectangle<int> (xs[i % 5], i < 5 ? 38 : 68, 79, 24)) << i;
    EXPECT_EQ (dock.quicks[0].first->getY(), 102);
    EXPECT_EQ (dock.rollButton.getBounds(), juce::Rectangle<int> (348, 140, 88, 24));
    EXPECT_EQ (dock.closeButton.getBounds(), juce::Rectangle<int> (266, 140, 76, 24));
    EXPECT_FALSE (dock.wide);

    EXPECT_FALSE (dock.originalButton.isVisible());
    // The first flag shows the button and the second switches its text and toggle; the longer text
    // widens it from 92 to 128 while its right edge stays at 260, 6 left of the close button.
    dock.setOriginal (true, false);
    EXPECT_TRUE (dock.originalButton.isVisible());
    EXPECT_EQ (dock.originalButton.getButtonText(), "ORIGINAL");
    EXPECT_EQ (dock.originalButton.getBounds(), juce::Rectangle<int> (168, 140, 92, 24));
    dock.setOriginal (true, true);
    EXPECT_EQ (dock.originalButton.getButtonText(), "BACK TO RANDOM");
    EXPECT_TRUE (dock.originalButton.getToggleState());
    EXPECT_EQ (dock.originalButton.getBounds(), juce::Rectangle<int> (132, 140, 128, 24));

    // Wide: quick buttons at least 66, the slider 70 after them.
    dock.setSize (600, 176);
    EXPECT_TRUE (dock.wide);
    EXPECT_GE (dock.quicks[1].first->getWidth(), 66);
    EXPECT_EQ (dock.amount.getX(), dock.quicks[1].first->getRight() + 6 + 70);
}
