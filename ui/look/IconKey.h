// A small header key that shows a line icon (the die, undo and redo arrows, clock, MIDI socket, reset
// knob, pad) and opens or does what its icon says.
#pragma once

#include "ui/look/LearnClick.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vimo::zemb::ui
{
class IconKey : public juce::Button
{
public:
    enum Kind : int { random = 0, undo = 1, redo = 2, history = 3, midi = 4, reset = 5, pad = 6 };

    // text names the key and is its tooltip; a kind outside 0..6 draws the ground only.
    IconKey (const juce::String& text, int kind);

    // The learn click (right or ctrl) does not press the key.
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    int getKind() const noexcept { return kind; }

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    const int kind;
    PlainPress press;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconKey)
};
} // namespace vimo::zemb::ui
