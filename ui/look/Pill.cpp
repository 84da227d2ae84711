#include "ui/look/Pill.h"

#include "engine/ZembParams.h"
#include "processor/VimoZembProcessor.h"
#include "ui/look/HelpTexts.h"

namespace vimo::zemb::ui
{

Pill::Pill (VimoZembProcessor& processor, int index, const juce::String& buttonText, bool acid)
    : LearnableButton (buttonText)
{
    getProperties().set ("midiTarget", index);
    setTooltip (getHelp (index));
    setClickingTogglesState (true);
    getProperties().set ("style", acid ? "acid" : "pill");

    // The toggle state follows the parameter; each click sets it to 1 or 0 as one complete gesture.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        processor.apvts, getParamSpec (index).id, *this);
}

Pill::~Pill() = default;

} // namespace vimo::zemb::ui
