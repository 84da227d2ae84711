// Slider faces: the horizontal slider of the overlays and the knob face every knob shows. Angles
// are in radians from twelve o'clock, clockwise.
#include "ui/look/LookAndFeel.h"

#include "ui/look/DimWhenDisabled.h"

#include <algorithm>
#include <cmath>

namespace vimo::zemb
{
namespace
{
// Sets the colour's alpha as a byte from 0 to 255, so 0x33 gives about one fifth opacity and 0xe6
// about nine tenths.
juce::Colour alpha (juce::Colour c, int a) { return c.withAlpha ((juce::uint8) a); }

// Returns the point at this radius along an angle taken clockwise from twelve o'clock; y is
// subtracted because screen y grows downward, so angle 0 gives (cx, cy - radius) and pi/2 gives
// (cx + radius, cy).
juce::Point<float> onAngle (float cx, float cy, float radius, float angle)
{
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

// Builds an arc between two angles that use the same clockwise-from-twelve convention, starting a
// new subpath so it never joins a segment drawn before it.
juce::Path arc (float cx, float cy, float radius, float from, float to)
{
    juce::Path path;
    path.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    return path;
}

// Rounded caps and joins make tracks and value arcs end in half circles instead of square cuts.
const juce::PathStrokeType roundStroke (float thickness)
{
    return juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}
} // namespace

// sliderPos is the thumb's x in pixels. The method paints the track, then a fill from the origin
// to sliderPos, then the thumb. The heading face uses a 2-pixel track with a faint glow and a bar
// thumb, and the other face a 3-pixel track with a round thumb. The range and style arguments are
// not used.
void LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const DimWhenDisabled dim (g, slider);
    const auto& p = getPalette (currentSkin());
    const float t = p.headingFace ? 2.0f : 3.0f;
    const float cy = (float) y + (float) height / 2.0f;

    g.setColour (p.track);
    g.fillRoundedRectangle ((float) x, cy - t / 2.0f, (float) width, t, t / 2.0f);

    // A range that goes below 0 fills from its middle, so both signs read from the centre.
    const bool fromMiddle = slider.getMinimum() < 0.0;
    // Worked example with x 0, width 200 and a minimum below zero: x0 is 100, sliderPos 60 gives
    // left 60 and span 40, filling leftward from the centre, while sliderPos 150 gives left 100
    // and span 50.
    const float x0 = fromMiddle ? (float) x + (float) width / 2.0f : (float) x;
    const float left = std::min (sliderPos, x0), span = std::abs (sliderPos - x0);

    if (p.headingFace)
    {
        g.setColour (alpha (p.accent, 0x33));
        // The glow reaches 3 pixels above and below the track and uses the same span as the accent
        // fill.
        g.fillRoundedRectangle (left, cy - t / 2.0f - 3.0f, span, t + 6.0f, 3.0f);
        if (fromMiddle)
        {
            g.setColour (p.dim);
            // A 1-pixel-wide, 10-pixel-tall mark shows where zero sits on a range that fills from
            // the middle.
            g.fillRect (x0 - 0.5f, cy - 5.0f, 1.0f, 10.0f);
        }
    }

    g.setColour (p.accent);
    // When the thumb sits exactly on the origin the span is zero and no fill shows.
    g.fillRoundedRectangle (left, cy - t / 2.0f, span, t, t / 2.0f);

    g.setColour (p.text);
    if (p.headingFace)
        g.fillRect (sliderPos - 1.5f, cy - 6.0f, 3.0f, 12.0f);
    else
        g.fillEllipse (sliderPos - 4.5f, cy - 4.5f, 9.0f, 9.0f);
}

// sliderPos is the value's proportion from 0 to 1 between the two rotary angles. A "bipolar"
// component property makes the value arc grow from the middle of the sweep instead of from its
// start.
void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto& p = getPalette (currentSkin());
    const bool bipolar = slider.getProperties()["bipolar"];

    // A 2-pixel inset on every side; the size is clamped at zero so a tiny slider never gets a
    // negative width or height.
    const juce::Rectangle<float> b ((float) x + 2.0f, (float) y + 2.0f, (float) std::max (width - 4, 0),
                                    (float) std::max (height - 4, 0));
    const float s = std::min (b.getWidth(), b.getHeight());
    const float cx = b.getCentreX(), cy = b.getCentreY(), r = s / 2.0f;
    // Knobs wider than 56 pixels get more ticks, larger radii and thicker strokes.
    const bool big = s > 56.0f;

    const bool hover = slider.isMouseOverOrDragging();
    const bool enabled = slider.isEnabled();

    // Worked example with start -2.4, end 2.4 and sliderPos 0.25: a is -1.2. For a bipolar knob a0
    // is 0, which gives lo -1.2 and hi 0.
    const float a = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const float a0 = bipolar ? (rotaryStartAngle + rotaryEndAngle) / 2.0f : rotaryStartAngle;
    const float lo = std::min (a, a0), hi = std::max (a, a0);
    // A value within 0.01 radians of its origin draws no value arc, so a near-zero arc does not
    // show up as a dot made by the rounded caps.
    const bool hasValueArc = std::abs (a - a0) > 0.01f;
    const auto vc = enabled ? p.accent : p.dim;

    if (p.headingFace)
    {
        // A ring of ticks, lit along the value.
        const int n = big ? 36 : 24;
        // Draws n + 1 ticks so that both ends of the sweep get one; every sixth tick is longer, so
        // with n = 24 ticks 0, 6, 12, 18 and 24 are long.
        for (int i = 0; i <= n; ++i)
        {
            const float theta = rotaryStartAngle + (float) i * (rotaryEndAngle - rotaryStartAngle) / (float) n;
            const float length = i % 6 == 0 ? 6.0f : 4.0f;
            // The 0.001 tolerance lets a tick that falls exactly on lo or hi count as lit despite
            // float rounding.
            const bool lit = enabled && lo - 0.001f <= theta && theta <= hi + 0.001f;
            g.setColour (lit ? alpha (p.accent, 0xe6) : p.track.brighter (0.25f));
            g.drawLine ({ onAngle (cx, cy, r - length, theta), onAngle (cx, cy, r - 1.0f, theta) }, 1.2f);
        }

        // The track sits inside the tick ring, which runs from r - 6 to r - 1.
        const float trackRadius = big ? r - 11.0f : r - 9.0f;
        g.setColour (p.track);
        g.strokePath (arc (cx, cy, trackRadius, rotaryStartAngle, rotaryEndAngle),
                      juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

        if (hasValueArc)
        {
            const auto value = arc (cx, cy, trackRadius, lo, hi);
            g.setColour (alpha (vc, 0x2e));
            // A wide, faint stroke under a narrow, solid one gives the value arc its glow.
            g.strokePath (value, roundStroke (big ? 9.0f : 7.0f));
            g.setColour (vc);
            g.strokePath (value, roundStroke (big ? 2.5f : 2.0f));
        }

        const float rc = big ? trackRadius - 8.0f : trackRadius - 6.0f;
        const juce::Rectangle<float> disc (cx - rc, cy - rc, 2.0f * rc, 2.0f * rc);
        g.setColour (alpha (p.deep, 0xe6));
        g.fillEllipse (disc);
        g.setColour (alpha (p.accent, hover ? 0x99 : 0x40));
        g.drawEllipse (disc, 1.0f);

        const float dot = big ? 5.0f : 4.0f;
        // The position dot sits at 0.8 of the disc's radius along the value angle.
        const auto centre = onAngle (cx, cy, 0.8f * rc, a);
        g.setColour (enabled ? p.text : alpha (p.text, 0x66));
        g.fillEllipse (centre.x - dot / 2.0f, centre.y - dot / 2.0f, dot, dot);
    }
    else
    {
        // A knob body inside a coloured arc.
        const float t = big ? 3.0f : 2.0f;
        const float arcRadius = r - 1.5f;
        g.setColour (p.track);
        g.strokePath (arc (cx, cy, arcRadius, rotaryStartAngle, rotaryEndAngle), roundStroke (t));
        if (hasValueArc)
        {
            g.setColour (vc);
            g.strokePath (arc (cx, cy, arcRadius, lo, hi), roundStroke (t));
        }

        // The body leaves a gap of the arc's thickness plus 4 pixels; with s = 60, r is 30, the
        // knob is big, t is 3 and rb comes to 23.
        const float rb = r - t - 4.0f;
        g.setGradientFill (juce::ColourGradient::vertical (p.raised.brighter (hover ? 0.18f : 0.1f), cy - rb, p.deep,
                                                           cy + rb));
        g.fillEllipse (cx - rb, cy - rb, 2.0f * rb, 2.0f * rb);
        // The rim is inset by half a pixel so the 1-pixel stroke stays on the body's edge.
        const float rimSide = std::max (2.0f * rb - 1.0f, 0.0f);
        g.setColour (p.line.brighter (0.15f));
        g.drawEllipse (cx - rb + 0.5f, cy - rb + 0.5f, rimSide, rimSide, 1.0f);

        g.setColour (alpha (p.text, enabled ? 0xf2 : 0x66));
        // The pointer runs from 35% to 85% of the body radius along the value angle.
        g.drawLine ({ onAngle (cx, cy, 0.35f * rb, a), onAngle (cx, cy, 0.85f * rb, a) }, big ? 2.5f : 1.8f);
    }
}
} // namespace vimo::zemb
