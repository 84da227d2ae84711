// One DIP of the DIPS page: the user flips its switch to let a modulation source move one fixed
// control of the sound, sets how deep with the slider, and picks the source (RAMP, STEPS or ENV)
// with the three-way selector. The strip names the control the DIP moves.
#pragma once

#include "ui/look/LearnableSlider.h"
#include "ui/look/MidiTargetAt.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class VimoZembProcessor;

namespace vimo::zemb::ui
{

class Dip : public juce::Component, public MidiTargetAt, public juce::TooltipClient
{
public:
    // k: the DIP's position 0..15.
    Dip (VimoZembProcessor& processor, int k);
    ~Dip() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    juce::String getTooltip() override;

    // The source selector (94 + k) under p, else -1: then the slider's or the strip's own
    // "midiTarget" applies.
    int midiTargetAt (juce::Point<int> p) const override;

    // The depth as the line under the label reads it: "+35%", "-20%", "0%".
    static juce::String depthText (double depth);

    VimoZembProcessor& processor;
    juce::ParameterAttachment onAttachment;
    juce::ParameterAttachment sourceAttachment;
    LearnableSlider depthSlider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> depthAttachment;
    const int index;
    bool on = false;
    int source = 0;   // 0 RAMP, 1 STEPS, 2 ENV
    juce::Rectangle<int> switchArea, sourceArea;

private:
    // The selector answers 2 pixels beyond its edges, so a near miss still picks a source.
    bool onSelector (juce::Point<int> p) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Dip)
};

} // namespace vimo::zemb::ui
