/*
 * Draws and drives one DIP strip: a toggle switch, a depth slider and a three-way source selector,
 * each bound to its own parameter through the processor. The on and source values arrive through
 * parameter attachments whose callbacks update the cached `on` and `source` fields and repaint,
 * while the slider goes through an APVTS slider attachment. `resized` computes `switchArea` and
 * `sourceArea`, which `paint`, `mouseDown`, `onSelector` and `getTooltip` all read, so layout must
 * run before hit tests mean anything. Clicks on the selector pick a source, clicks above the
 * slider flip the switch, and each change is one undoable gesture.
 */
#include "ui/look/Dip.h"

#include "content/DipLabel.h"
#include "engine/ZembParams.h"
#include "processor/VimoZembProcessor.h"
#include "ui/look/HelpTexts.h"
#include "ui/look/LearnClick.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/TextColours.h"

#include <algorithm>
#include <cmath>

namespace vimo::zemb::ui
{
namespace
{
// Design numbers, in strip coordinates.
constexpr int switchTop = 16, switchWidth = 22, switchHeight = 40;
constexpr int selectorGap = 37;                 // from the switch's bottom to the selector
constexpr int selectorMaxWidth = 108, selectorHeight = 15;
constexpr int sliderMaxHeight = 22;
// Used by `onSelector` so the hit area is the selector grown by this many pixels on every side.
constexpr int grace = 2;                        // the selector answers this far beyond its edges
constexpr float cardCorner = 8.0f, slotCorner = 3.0f, leverCorner = 2.0f;

// The on switches and depths interleave from 42, and sources follow from 94: k = 3 gives switch
// 48, depth 49, source 97.
int onIndex (int k)     { return 42 + 2 * k; }
int depthIndex (int k)  { return 43 + 2 * k; }
int sourceIndex (int k) { return 94 + k; }

// Clamping keeps a bad index from reading outside `params`; any out-of-range index lands on the
// first or last parameter.
juce::RangedAudioParameter& paramAt (VimoZembProcessor& processor, int index)
{
    return *processor.params[(size_t) std::clamp (index, 0, numParams - 1)];
}
} // namespace

Dip::Dip (VimoZembProcessor& processorToUse, int k)
    : processor (processorToUse),
      onAttachment (paramAt (processorToUse, onIndex (k)),
                    [this] (float value)
                    {
                        // Any value from 0.5 up counts as on; the slider is greyed while the DIP
                        // is off.
                        on = value >= 0.5f;
                        depthSlider.setEnabled (on);
                        repaint();
                    },
                    &processorToUse.undoManager),
      sourceAttachment (paramAt (processorToUse, sourceIndex (k)),
                        [this] (float value)
                        {
                            // Rounding turns the stored float into 0, 1 or 2, the index `paint`
                            // uses to tint a third of the selector.
                            source = (int) std::lround (value);
                            repaint();
                        },
                        &processorToUse.undoManager),
      index (std::clamp (k, 0, numDips - 1))
{
    depthSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    depthSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    depthSlider.onValueChange = [this] { repaint(); };
    addAndMakeVisible (depthSlider);

    // The attachment is made after the slider's style is set, and it takes the depth parameter's
    // id from the clamped `index`.
    depthAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processor.apvts, getParamSpec (depthIndex (index)).id, depthSlider);
    // A double-click, or an alt-click, takes the depth back to 0.
    depthSlider.setDoubleClickReturnValue (true, 0.0);

    // These run in the body, after every member exists, because the on callback touches
    // `depthSlider`, which is built after `onAttachment`; they fill `on` and `source` before the
    // first paint.
    onAttachment.sendInitialUpdate();
    sourceAttachment.sendInitialUpdate();

    // The strip itself answers for the on switch and the slider for the depth; `midiTargetAt` adds
    // the selector on top.
    getProperties().set ("midiTarget", onIndex (index));
    depthSlider.getProperties().set ("midiTarget", depthIndex (index));
}

Dip::~Dip()
{
    // Stop listening to the slider while it still exists.
    depthAttachment.reset();
}

void Dip::resized()
{
    // The strip keeps an 8-pixel margin on each side and 6 at top and bottom. Width 140 and height
    // 140 give iw 124, ih 128: switch at x 59, y 16 to 56; slider at y 112, 22 high; selector 108
    // wide at x 16, y 93.
    const int iw = std::max (getWidth() - 16, 0);
    const int ih = std::max (getHeight() - 12, 0);

    switchArea = { iw / 2 - 3, switchTop, switchWidth, switchHeight };

    // A short strip shrinks the slider rather than letting it overlap the margins.
    const int sliderHeight = std::min (ih, sliderMaxHeight);
    depthSlider.setBounds (8, ih - sliderHeight + 6, iw, sliderHeight);

    const int selectorWidth = std::min (iw, selectorMaxWidth);
    // The selector is centred on the inner width and shifted by the 8-pixel margin.
    sourceArea = { iw / 2 - selectorWidth / 2 + 8, switchArea.getBottom() + selectorGap, selectorWidth, selectorHeight };
}

bool Dip::onSelector (juce::Point<int> p) const
{
    const auto a = sourceArea;
    return p.x >= a.getX() - grace && p.y >= a.getY() - grace
        && p.x < a.getX() + std::max (a.getWidth(), -4) + grace
        && p.y < a.getY() + std::max (a.getHeight(), -4) + grace;
}

int Dip::midiTargetAt (juce::Point<int> p) const
{
    // Outside the selector -1 tells the caller to fall back to the component's own `midiTarget`
    // property.
    return onSelector (p) ? sourceIndex (index) : -1;
}

void Dip::mouseDown (const juce::MouseEvent& e)
{
    // A learn click is left to the learning code and changes no value.
    if (isLearnClick (e))
        return;

    const auto p = e.position.roundToInt();
    if (onSelector (p))
    {
        // Thirds from left to right: RAMP, STEPS, ENV.
        const int picked = std::clamp (3 * (p.x - sourceArea.getX()) / std::max (sourceArea.getWidth(), 1), 0, 2);
        sourceAttachment.setValueAsCompleteGesture ((float) picked);
    }
    else if (p.y < depthSlider.getY() - 2)
    {
        // The card, its number, the switch and the labels all flip the switch.
        onAttachment.setValueAsCompleteGesture (on ? 0.0f : 1.0f);
    }
}

juce::String Dip::getTooltip()
{
    // Over the selector the tooltip is the source help, elsewhere the switch help.
    return getHelp (onSelector (getMouseXYRelative()) ? sourceIndex (index) : onIndex (index));
}

juce::String Dip::depthText (double depth)
{
    // 0.354 gives 35 and "+35%", -0.2 gives "-20%" (the minus comes from the number), 0 gives
    // "0%".
    const auto percent = (int) std::round (100.0 * depth);
    return (percent > 0 ? "+" : "") + juce::String (percent) + "%";
}

void Dip::paint (juce::Graphics& g)
{
    const auto& palette = getPalette (currentSkin());
    const auto dimText = labelText (palette);
    const int w = getWidth(), h = getHeight();
    const float innerWidth = (float) std::max (w - 4, 0);

    // Card: the whole strip, lit while the mouse is over it (not over the slider).
    const juce::Rectangle<float> card (2.0f, 2.0f, innerWidth, (float) std::max (h - 4, 0));
    // Passing false ignores children, so hovering the slider does not light the card.
    const bool hover = isMouseOver (false);
    if (palette.headingFace)
    {
        LookAndFeel::drawField (g, card, hover);
    }
    else
    {
        g.setColour (hover ? palette.raised.brighter (0.08f) : palette.deep);
        g.fillRoundedRectangle (card, cardCorner);
        g.setColour (palette.line.brighter (0.1f));
        g.drawRoundedRectangle (2.5f, 2.5f, std::max (card.getWidth() - 1.0f, 0.0f),
                                std::max (card.getHeight() - 1.0f, 0.0f), cardCorner, 1.0f);
    }

    g.setColour (dimText);
    g.setFont (LookAndFeel::font (11.5f));
    g.drawText (juce::String (index + 1), juce::Rectangle<float> (2.0f, 4.0f, innerWidth, 14.0f),
                juce::Justification::centred, true);

    // Switch slot and lever: up and glowing when on, down and dim when off.
    const auto slot = switchArea.toFloat();
    g.setColour (palette.deep);
    g.fillRoundedRectangle (slot, slotCorner);
    g.setColour (on ? palette.accent.withAlpha ((juce::uint8) 0xcc) : palette.line.brighter (0.2f));
    g.drawRoundedRectangle (slot, slotCorner, 1.0f);

    const float leverWidth = slot.getWidth() - 6.0f, leverHeight = 0.45f * slot.getHeight();
    // The lever's centre sits 27% of the slot's height from the top when on and from the bottom
    // when off.
    const float leverCentreY = on ? slot.getY() + 0.27f * slot.getHeight() : slot.getBottom() - 0.27f * slot.getHeight();
    const auto lever = juce::Rectangle<float> (leverWidth, leverHeight).withCentre ({ slot.getCentreX(), leverCentreY });
    if (on)
    {
        g.setColour (palette.accent.withAlpha ((juce::uint8) 0x4c));
        g.fillRoundedRectangle (lever.expanded (3.0f), slotCorner);
        g.setColour (palette.accent);
    }
    else
    {
        g.setColour (palette.dim);
    }
    g.fillRoundedRectangle (lever, leverCorner);

    // What the DIP moves; the slot DIPs name the knob of the effect their slot holds.
    juce::String section;
    // `section` comes back filled only for some DIPs; the depth line puts it before the percentage
    // when it is not empty.
    const auto label = getDipLabel (processor.currentValues(), index, &section);
    g.setColour (on ? palette.text : dimText);
    g.setFont (LookAndFeel::heading (11.0f));
    g.drawFittedText (label, 2, switchArea.getBottom() + 6, juce::roundToInt (innerWidth), 16,
                      juce::Justification::centred, 1, 0.7f);

    g.setColour (on ? dimText : palette.track.brighter (0.3f));
    g.setFont (LookAndFeel::font (12.0f));
    const auto depthLine = (section.isNotEmpty() ? section + "  " : juce::String()) + depthText (depthSlider.getValue());
    g.drawText (depthLine, juce::Rectangle<float> (2.0f, (float) switchArea.getBottom() + 22.0f, innerWidth, 14.0f),
                juce::Justification::centred, true);

    // Source selector: the chosen third is tinted in its colour, strongly while the DIP is on.
    const auto selector = sourceArea.toFloat();
    g.setColour (palette.deep);
    g.fillRoundedRectangle (selector, slotCorner);
    g.setFont (LookAndFeel::font (10.0f));
    const char* names[] = { "RAMP", "STEPS", "ENV" };
    const juce::Colour colours[] = { palette.accent, palette.acid, palette.text };
    // A zero-width selector gives zero-width thirds rather than negative ones.
    const float third = std::max (selector.getWidth() / 3.0f, 0.0f);
    for (int i = 0; i < 3; ++i)
    {
        const juce::Rectangle<float> part (selector.getX() + (float) i * third, selector.getY(), third, selector.getHeight());
        // Only the third matching `source` is tinted; the others keep the plain track colour.
        if (i == source)
        {
            g.setColour (colours[i].withAlpha ((juce::uint8) (on ? 0x40 : 0x1a)));
            g.fillRoundedRectangle (part, slotCorner);
            g.setColour (on ? colours[i] : dimText);
        }
        else
        {
            g.setColour (palette.track.brighter (0.4f));
        }
        g.drawText (names[i], part, juce::Justification::centred, true);
    }
}

} // namespace vimo::zemb::ui
