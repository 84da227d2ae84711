/*
 * Draws a latching round footswitch bound to one on/off parameter and turns each mouse press into
 * one undoable flip of that parameter. A parameter attachment keeps the cached `on` in step with
 * the parameter and repaints, whether the change comes from a click, undo or automation. `pressed`
 * is set on press and cleared on release, and `switchArea` reads it so the body sinks while held.
 * `paint` lays out lamp, body, face, label and caption from the component's size alone, so there
 * is no `resized`.
 */
#include "ui/look/Footswitch.h"

#include "engine/ZembParams.h"
#include "processor/VimoZembProcessor.h"
#include "ui/look/HelpTexts.h"
#include "ui/look/LearnClick.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/SwitchCaption.h"
#include "ui/look/TextColours.h"

#include <algorithm>

namespace vimo::zemb::ui
{
namespace
{
constexpr float lampY = 12.0f, lampDiameter = 9.0f, glowDiameter = 21.0f;
constexpr int maxSwitch = 64;
constexpr float switchTop = 32.0f;
// How far the pressed switch moves down and right; it also shrinks by twice this, keeping its
// centre.
constexpr float pressShift = 1.5f;

// The side of the unpressed switch: at most 64, leaving room for the lamp above and the texts below.
float switchSide (int w, int h)
{
    // Width 80 and height 120 give min(64, 58, 64) = 58; a component too small for the texts gives
    // 0 rather than a negative side.
    return (float) std::max (0, std::min ({ maxSwitch, h - 62, w - 16 }));
}
} // namespace

Footswitch::Footswitch (VimoZembProcessor& processor, int index, const juce::String& labelToUse,
                        const juce::String& captionToUse, bool acidToUse)
    : attachment (*processor.params[(size_t) std::clamp (index, 0, numParams - 1)],
                  [this] (float value)
                  {
                      on = value >= 0.5f;
                      repaint();
                  },
                  &processor.undoManager),
      label (labelToUse),
      caption (captionToUse),
      acid (acidToUse)
{
    // Fills `on` from the parameter before the first paint.
    attachment.sendInitialUpdate();
    // The index, unclamped, is exposed under `midiTarget` for code that reads the component's
    // properties.
    getProperties().set ("midiTarget", index);
    setTooltip (getHelp (index));
}

void Footswitch::mouseDown (const juce::MouseEvent& e)
{
    // A learn click leaves the value and the pressed look untouched.
    if (isLearnClick (e))
        return;
    // Latching: the value flips on the press, the release changes nothing.
    pressed = true;
    attachment.setValueAsCompleteGesture (on ? 0.0f : 1.0f);
    repaint();
}

void Footswitch::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
    repaint();
}

juce::Rectangle<float> Footswitch::switchArea() const
{
    const float d = switchSide (getWidth(), getHeight());
    const float cx = (float) getWidth() / 2.0f;
    const juce::Rectangle<float> square (cx - d / 2.0f, switchTop, d, d);
    // Pressed, the 58 square moves by 1.5 and becomes 55, so it keeps its centre.
    if (! pressed)
        return square;
    return { square.getX() + pressShift, square.getY() + pressShift, std::max (d - 3.0f, 0.0f),
             std::max (d - 3.0f, 0.0f) };
}

void Footswitch::paint (juce::Graphics& g)
{
    const auto& palette = getPalette (currentSkin());
    const int w = getWidth();
    const float cx = (float) w / 2.0f;
    const auto lampColour = acid ? palette.acid : palette.accent;

    // Lamp, with a glow while on.
    if (on)
    {
        // The glow is a larger translucent disc under the lamp, centred on the same point.
        g.setColour (lampColour.withAlpha ((juce::uint8) 0x40));
        g.fillEllipse (cx - glowDiameter / 2.0f, lampY - glowDiameter / 2.0f, glowDiameter, glowDiameter);
    }
    g.setColour (on ? lampColour : palette.track.brighter (0.2f));
    g.fillEllipse (cx - lampDiameter / 2.0f, lampY - lampDiameter / 2.0f, lampDiameter, lampDiameter);

    // Body: light at the top, dark at the bottom.
    const auto body = switchArea();
    g.setGradientFill (juce::ColourGradient (palette.bevel.withAlpha ((juce::uint8) 0xe6), body.getX(), body.getY(),
                                             palette.deep, body.getX(), body.getBottom(), false));
    g.fillEllipse (body);

    // Rim: lit while the mouse is over the switch.
    g.setColour (isMouseOver() ? lampColour.withAlpha ((juce::uint8) 0xcc) : palette.line.brighter (0.3f));
    // The rim is inset half a pixel so the 1.2-pixel stroke stays inside the body.
    const float rimSide = std::max (body.getWidth() - 1.0f, 0.0f);
    g.drawEllipse (body.getX() + 0.5f, body.getY() + 0.5f, rimSide, rimSide, 1.2f);

    // Face: the inner disc, inset by a fifth of the unpressed side, lit from the top left.
    const float inset = 0.2f * switchSide (getWidth(), getHeight());
    const float faceSide = std::max (body.getWidth() - 2.0f * inset, 0.0f);
    const juce::Rectangle<float> face (body.getX() + inset, body.getY() + inset, faceSide, faceSide);
    g.setGradientFill (juce::ColourGradient (palette.raised.brighter (0.25f), face.getX(), face.getY(),
                                             palette.deep.brighter (0.1f), face.getRight(), face.getBottom(), false));
    g.fillEllipse (face);
    g.setColour (palette.line);
    g.drawEllipse (face, 1.0f);

    // The label and caption follow the body's bottom, so they move down by 1.5 with a press.
    const float bottom = body.getBottom();
    g.setColour (on ? palette.text : labelText (palette));
    // Under 80 pixels wide the label takes the smaller heading size.
    g.setFont (LookAndFeel::heading (w < 80 ? 10.5f : 12.5f));
    g.drawFittedText (label, 4, juce::roundToInt (bottom + 8.0f), std::max (w - 8, 0), 16,
                      juce::Justification::centred, 1, 0.6f);

    g.setColour (mutedText (palette));
    const float captionTop = (float) juce::roundToInt (bottom + 25.0f);
    // The caption gets the full width and whatever height remains below it, never negative.
    drawSwitchCaption (g, caption, LookAndFeel::font (11.5f),
                       { 0.0f, captionTop, (float) w, std::max ((float) getHeight() - captionTop, 0.0f) });
}

} // namespace vimo::zemb::ui
