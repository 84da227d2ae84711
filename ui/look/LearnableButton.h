// A text button that a plain click presses; a right-click or ctrl-click leaves it alone, so the
// editor can offer MIDI learn over it instead.
#pragma once

#include "ui/look/LearnClick.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vimo::zemb::ui
{

class LearnableButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    PlainPress press;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LearnableButton)
};

} // namespace vimo::zemb::ui
