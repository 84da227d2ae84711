// A round switch the user stamps on to turn an on/off parameter over, with a lamp above that shows
// it is on, and a label and a caption below. It latches: each press flips it, as one undo step.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VimoZembProcessor;

namespace vimo::zemb::ui
{

class Footswitch : public juce::Component, public juce::SettableTooltipClient
{
public:
    // acid: the lamp and rim take the second accent instead of the first.
    Footswitch (VimoZembProcessor& processor, int index, const juce::String& label,
                const juce::String& caption, bool acid);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }

    bool isOn() const noexcept { return on; }
    bool isPressed() const noexcept { return pressed; }

    // The switch's square as painted now (it sinks a little while pressed).
    juce::Rectangle<float> switchArea() const;

private:
    juce::ParameterAttachment attachment;
    const juce::String label, caption;
    bool on = false, pressed = false;
    const bool acid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Footswitch)
};

} // namespace vimo::zemb::ui
