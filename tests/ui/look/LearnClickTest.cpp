/*
 * Checks isLearnClick over a table of modifier flags: a right button, with or without shift, or
 * ctrl with or without the left button counts as a learn click; left clicks with shift or alt, the
 * middle button and no buttons do not.
 */
#include "ui/look/LearnClick.h"

#include <gtest/gtest.h>

using juce::ModifierKeys;

TEST (LearnClick, RightButtonOrCtrlAsksForTheMenuAndNothingElseDoes)
{
    const struct
    {
        int flags;
        bool learn;
    } cases[] = {
        { ModifierKeys::leftButtonModifier, false },
        { ModifierKeys::leftButtonModifier | ModifierKeys::shiftModifier, false },
        { ModifierKeys::leftButtonModifier | ModifierKeys::altModifier, false },
        { ModifierKeys::middleButtonModifier, false },
        { ModifierKeys::noModifiers, false },
        { ModifierKeys::rightButtonModifier, true },
        { ModifierKeys::rightButtonModifier | ModifierKeys::shiftModifier, true },
        { ModifierKeys::leftButtonModifier | ModifierKeys::ctrlModifier, true },
        { ModifierKeys::ctrlModifier, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (vimo::zemb::ui::isLearnClick (ModifierKeys (c.flags)), c.learn) << "flags " << c.flags;
}
