// A slider the user turns with a plain click and drag; a right-click or ctrl-click leaves it alone
// (no move, no reset, no menu of its own), so the editor can offer MIDI learn over it instead.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vimo::zemb::ui
{

class LearnableSlider : public juce::Slider
{
public:
    using juce::Slider::Slider;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    // A plain press is being played: its release always ends the drag, even when ctrl went down
    // meanwhile, so no change gesture is left open.
    bool playing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LearnableSlider)
};

} // namespace vimo::zemb::ui
