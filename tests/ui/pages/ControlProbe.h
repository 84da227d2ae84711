// Which parameters a page's control really moves: the control is worked once as the user would
// (a knob turned to its other end, a chip's other choice picked, a segment or switch pressed, a pill
// clicked), the moved parameters are read off, and everything is put back.
#pragma once

#include "processor/VimoZembProcessor.h"
#include "tests/support/UiMessages.h"
#include "tests/support/UiMouse.h"
#include "ui/look/Chip.h"
#include "ui/look/Footswitch.h"
#include "ui/look/Knob.h"
#include "ui/look/Segmented.h"

#include <cmath>
#include <vector>

namespace vimo::test
{
inline std::vector<int> parametersMovedBy (VimoZembProcessor& processor, juce::Component& control)
{
    const auto before = processor.currentValues();
    if (auto* knob = dynamic_cast<zemb::ui::Knob*> (&control))
    {
        auto& s = knob->slider;
        s.setValue (s.getValue() == s.getMaximum() ? s.getMinimum() : s.getMaximum(), juce::sendNotificationSync);
    }
    else if (auto* chip = dynamic_cast<zemb::ui::Chip*> (&control))
    {
        chip->handleMenuResult (chip->getChoice() == 0 ? 2 : 1);
    }
    else if (auto* row = dynamic_cast<zemb::ui::Segmented*> (&control))
    {
        const float x = row->getChoice() == 0 ? (float) row->getWidth() - 1.0f : 1.0f;
        Mouse (*row).click ({ x, (float) row->getHeight() / 2.0f });
    }
    else if (dynamic_cast<zemb::ui::Footswitch*> (&control) != nullptr)
    {
        Mouse (control).click (control.getLocalBounds().getCentre().toFloat());
    }
    else if (auto* button = dynamic_cast<juce::Button*> (&control))
    {
        button->triggerClick();
        pumpPostedMessages();   // a button's click arrives as a message
    }

    std::vector<int> moved;
    const auto now = processor.currentValues();
    for (int i = 0; i < zemb::numParams; ++i)
        if (std::abs (now[(size_t) i] - before[(size_t) i]) > 1.0e-6f)
            moved.push_back (i);
    processor.setValues (before, "BACK");
    return moved;
}
} // namespace vimo::test
