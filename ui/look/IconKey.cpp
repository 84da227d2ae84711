/*
 * Paints small square toolbar keys whose icon is chosen by an integer kind: dice, undo and redo
 * arrows, a clock, a socket, a knob and a pad. Each icon is drawn with plain vector calls inside a
 * 14 x 14 box centred in the key, in one ink colour picked from the enabled, toggle and hover
 * states. A tinted pill behind the icon marks a key that is toggled on or held down. Mouse presses
 * reach the `Button` base only when the `press` member's `begin` and `end` return true.
 */
#include "ui/look/IconKey.h"

#include "ui/look/LearnClick.h"
#include "ui/look/LookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace vimo::zemb::ui
{
namespace
{
constexpr float box = 14.0f;   // every icon is drawn in a 14 x 14 box centred in the key

// The point at angle theta (radians, 0 straight up, clockwise) and radius r from a centre.
juce::Point<float> polar (juce::Point<float> centre, float theta, float r)
{
    // Theta pi/2 with r 4 gives a point 4 to the right of the centre; theta pi gives one 4 below
    // it.
    return { centre.x + r * std::sin (theta), centre.y - r * std::cos (theta) };
}

void dot (juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    g.fillEllipse (centre.x - diameter / 2.0f, centre.y - diameter / 2.0f, diameter, diameter);
}

void drawDie (juce::Graphics& g, float x0, float y0)
{
    g.drawRoundedRectangle (x0, y0, box, box, 2.5f, 1.3f);
    // The pips sit 3.08 from the centre at 7, at the four corners and the middle, like the five
    // face of a die.
    for (auto [dx, dy] : { std::pair { 3.92f, 3.92f }, { 10.08f, 3.92f }, { 7.0f, 7.0f }, { 3.92f, 10.08f }, { 10.08f, 10.08f } })
        dot (g, { x0 + dx, y0 + dy }, 2.4f);
}

// UNDO turns left over the top, REDO is its mirror image.
void drawArcArrow (juce::Graphics& g, float x0, float y0, bool redo)
{
    // REDO negates the arc's angles and the arrowhead's x offsets, mirroring UNDO about the
    // vertical line through the centre.
    const float a = redo ? -1.2f : 1.2f, b = redo ? 1.9f : -1.9f, s = redo ? -1.0f : 1.0f;
    const juce::Point<float> centre { x0 + 7.0f, y0 + 8.5f };
    constexpr float rx = 5.5f, ry = 5.0f;

    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, rx, ry, 0.0f, a, b, true);
    g.strokePath (arc, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The end uses the same sine and cosine form as the arc at angle b, so the head lands on the
    // arc's last point.
    const juce::Point<float> end { centre.x + rx * std::sin (b), centre.y - ry * std::cos (b) };
    juce::Path head;
    head.addTriangle (end.x - 3.2f * s, end.y - 2.6f, end.x + 1.2f * s, end.y + 1.4f, end.x - 3.4f * s, end.y + 2.4f);
    g.fillPath (head);
}

void drawClock (juce::Graphics& g, float x0, float y0, juce::Point<float> c)
{
    g.drawEllipse (x0, y0, box, box, 1.3f);
    g.drawLine (c.x, c.y, x0 + 7.0f, y0 + 3.0f, 1.3f);
    g.drawLine (c.x, c.y, x0 + 10.5f, y0 + 8.5f, 1.3f);
}

void drawSocket (juce::Graphics& g, float x0, float y0, juce::Point<float> c)
{
    g.drawEllipse (x0, y0, box, box, 1.3f);
    // k - 2 runs from -2 to 2, fanning the five pins 1.1 radians apart around straight down.
    for (int k = 0; k < 5; ++k)
        dot (g, polar (c, juce::MathConstants<float>::pi + (float) (k - 2) * 1.1f, 4.0f), 2.2f);
    g.fillRect (x0 + 5.7f, y0 + 0.6f, 2.6f, 2.0f);   // the connector's key
}

void drawResetKnob (juce::Graphics& g, float x0, float y0, juce::Point<float> c)
{
    constexpr float start = -2.4f;   // the knob's start position
    g.drawEllipse (x0 + 2.0f, y0 + 2.0f, 10.0f, 10.0f, 1.3f);
    // Angle -2.4 points down and to the left; the pointer stays inside the radius-5 ring, and the
    // dot at 7.4 sits just outside it.
    const auto tip = polar (c, start, 4.0f);
    g.drawLine (c.x, c.y, tip.x, tip.y, 1.4f);
    dot (g, polar (c, start, 7.4f), 2.2f);
}

void drawPad (juce::Graphics& g, float x0, float y0)
{
    constexpr float puckX = 9.24f, puckY = 5.04f;
    g.drawRoundedRectangle (x0 + 0.5f, y0 + 0.5f, 13.0f, 13.0f, 2.0f, 1.3f);
    // The two thin lines cross at the puck, so the dot marks their meeting point.
    g.drawLine (x0 + 2.0f, y0 + puckY, x0 + 12.0f, y0 + puckY, 0.7f);
    g.drawLine (x0 + puckX, y0 + 2.0f, x0 + puckX, y0 + 12.0f, 0.7f);
    dot (g, { x0 + puckX, y0 + puckY }, 4.0f);
}
} // namespace

IconKey::IconKey (const juce::String& name, int iconKind) : juce::Button (name), kind (iconKind)
{
    setTooltip (name);
}

void IconKey::mouseDown (const juce::MouseEvent& e)
{
    // The base only sees the press when `press.begin` accepts it; otherwise the key neither arms
    // nor clicks.
    if (press.begin (e))
        juce::Button::mouseDown (e);
}

void IconKey::mouseUp (const juce::MouseEvent& e)
{
    // The release is forwarded only when `press.end` returns true.
    if (press.end())
        juce::Button::mouseUp (e);
}

void IconKey::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& palette = getPalette (currentSkin());
    const auto w = (float) getWidth(), h = (float) getHeight();
    const bool on = getToggleState();

    // isEnabled() is false when any parent is disabled too.
    const auto ink = ! isEnabled() ? palette.dim.withAlpha ((juce::uint8) 0x59)
                   : on        ? palette.accent
                   : highlighted ? palette.text
                                 : palette.dim;

    if (on || down)
    {
        // The tint is drawn before the icon so the ink lands on top of it.
        g.setColour (palette.accent.withAlpha ((juce::uint8) (palette.headingFace ? 0x24 : 0x33)));
        // A corner of half the height turns the tint into a pill; with `headingFace` it stays a
        // rounded rectangle.
        g.fillRoundedRectangle (1.0f, 1.0f, std::max (w - 2.0f, 0.0f), std::max (h - 2.0f, 0.0f),
                                palette.headingFace ? 3.0f : h / 2.0f);
    }

    // The box is centred in the key, and `c` is the box's centre, shared by the round icons.
    const float x0 = (w - box) / 2.0f, y0 = (h - box) / 2.0f;
    const juce::Point<float> c { x0 + 7.0f, y0 + 7.0f };
    g.setColour (ink);

    switch (kind)
    {
        case random:  drawDie (g, x0, y0); break;
        case undo:    drawArcArrow (g, x0, y0, false); break;
        case redo:    drawArcArrow (g, x0, y0, true); break;
        case history: drawClock (g, x0, y0, c); break;
        case midi:    drawSocket (g, x0, y0, c); break;
        case reset:   drawResetKnob (g, x0, y0, c); break;
        case pad:     drawPad (g, x0, y0); break;
        // An unknown kind paints only the background tint.
        default:      break;
    }
}
} // namespace vimo::zemb::ui
