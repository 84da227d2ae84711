// The knob the user turns to set a continuous parameter: a face bound to one parameter, with a line
// under it that names the knob, shows the value while the knob is touched and asks the user to
// "MOVE A CONTROL" while MIDI learn waits for it, and a small "CC" badge when a controller is linked.
#pragma once

#include "ui/look/LearnableSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VimoZembProcessor;

namespace vimo::zemb::ui
{

class Knob : public juce::Component
{
public:
    Knob (VimoZembProcessor& processor, int index, const juce::String& label);
    ~Knob() override;

    void resized() override;
    void paint (juce::Graphics& g) override;

    // The name under the face; repaints only when it changes.
    void setLabel (const juce::String& text);
    const juce::String& getLabel() const noexcept { return label; }

    // The first MIDI link slot (channel and controller) that drives this knob's parameter, -1 when none.
    int firstLinkSlot() const;

    VimoZembProcessor& processor;
    LearnableSlider slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    juce::RangedAudioParameter* const param;
    const int index;

private:
    // The slider's hover and release change what the line under the face says.
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseUp (const juce::MouseEvent&) override { repaint(); }

    juce::String label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

} // namespace vimo::zemb::ui
