// A toggle text button for an on/off parameter: lit while the parameter is on; each click turns it
// over as one undo step.
#pragma once

#include "ui/look/LearnableButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VimoZembProcessor;

namespace vimo::zemb::ui
{

class Pill : public LearnableButton
{
public:
    // acid: lit in the second accent instead of the first.
    Pill (VimoZembProcessor& processor, int index, const juce::String& buttonText, bool acid);
    ~Pill() override;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pill)
};

} // namespace vimo::zemb::ui
