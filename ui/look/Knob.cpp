#include "ui/look/Knob.h"

#include "engine/ZembParams.h"
#include "processor/VimoZembProcessor.h"
#include "ui/look/HelpTexts.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/TextColours.h"

#include <algorithm>

namespace vimo::zemb::ui
{
namespace
{
constexpr int outputGainIndex = 38; // its range dips below zero, but it reads as a level, not a swing
constexpr int maxFace = 58;
constexpr int labelHeight = 16;
constexpr int fullDragPixels = 220;
constexpr int badgeWidth = 34, badgeHeight = 12;
} // namespace

Knob::Knob (VimoZembProcessor& processorToUse, int indexToUse, const juce::String& labelToUse)
    : processor (processorToUse),
      param (processorToUse.params[(size_t) std::clamp (indexToUse, 0, numParams - 1)]),
      index (indexToUse),
      label (labelToUse)
{
    const auto& row = getParamSpec (index);

    // 270 degrees with the gap at the bottom.
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setRotaryParameters (1.25f * juce::MathConstants<float>::pi,
                                2.75f * juce::MathConstants<float>::pi, true);
    slider.setMouseDragSensitivity (fullDragPixels);

    // A range that crosses zero grows its value arc from the top centre.
    slider.getProperties().set ("bipolar", row.min < 0.0f && index != outputGainIndex);
    slider.onValueChange = [this] { repaint(); };
    addAndMakeVisible (slider);
    slider.addMouseListener (this, false);

    // Every drag is one change gesture, so one undo step.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processor.apvts, row.id, slider);

    // Double-click or alt-click returns to the parameter's default.
    slider.setDoubleClickReturnValue (true, row.defaultValue, juce::ModifierKeys::altModifier);
    slider.setTooltip (getHelp (index));

    getProperties().set ("midiTarget", index);
}

Knob::~Knob()
{
    // Stop listening to the slider while it still exists.
    attachment.reset();
    slider.removeMouseListener (this);
}

void Knob::resized()
{
    const int w = getWidth(), h = getHeight();
    const int d = std::max (0, std::min ({ maxFace, h - 24, w - 10 }));
    slider.setBounds (w / 2 - d / 2, (h - 18 - d) / 2, d, d);
}

void Knob::setLabel (const juce::String& text)
{
    if (text == label)
        return;
    label = text;
    repaint();
}

int Knob::firstLinkSlot() const
{
    // Links and the learn target are atomics the audio thread writes too: plain loads, no lock; a
    // link that changes during a paint shows at the next one.
    const auto& links = processor.midiMap->links;
    for (int slot = 0; slot < (int) links.size(); ++slot)
        if (links[(size_t) slot].load() == index + 1)
            return slot;
    return -1;
}

void Knob::paint (juce::Graphics& g)
{
    const auto& palette = getPalette (currentSkin());

    juce::String text;
    juce::Colour colour;
    if (processor.midiMap->learnTarget.load() == index)
    {
        text = "MOVE A CONTROL";
        colour = palette.accent;
    }
    else if (slider.isMouseOverOrDragging())
    {
        text = param->getCurrentValueAsText();
        colour = palette.text;
    }
    else
    {
        text = label;
        colour = labelText (palette);
    }

    g.setColour (colour);
    g.setFont (LookAndFeel::font (13.0f));
    g.drawFittedText (text.trim(), 0, slider.getBottom() + 1, getWidth(), labelHeight,
                      juce::Justification::centredTop, 1, 0.8f);

    const int slot = firstLinkSlot();
    if (slot < 0)
        return;

    // Only the controller number of the first link, not its channel.
    const int width = std::min (getWidth(), badgeWidth);
    g.setColour (palette.accent.withAlpha ((juce::uint8) 0xcc));
    g.setFont (LookAndFeel::font (10.0f));
    g.drawText ("CC" + juce::String (slot % 128), getWidth() - width, 0, width,
                std::min (getHeight(), badgeHeight), juce::Justification::centredRight, true);
}

} // namespace vimo::zemb::ui
