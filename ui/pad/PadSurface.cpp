// The pad square of the pad panel: the user drags the dot (X and Y) or, with a modifier, Z or W;
// the panel paints the dot, its fading trail, the drive's path, the corners or the axes with their
// gauges and readout. A hand on the pad is a touch of the engine's targets: it springs back on
// release unless HOLD is on, and a running DRIVE carries on from where the hand let go.
#include "ui/pad/PadPanel.h"

#include "ui/look/LearnClick.h"

#include <cmath>

namespace vimo::pad
{
namespace
{
constexpr float inset = 8.0f;          // the dot keeps this far from the square's edge
constexpr float trailFade = 0.04f;     // per tick: a trail point fades over 25 ticks
constexpr int pathPoints = 96;         // segments of the drawn drive path
// The radius of the Z and W arcs drawn around the dot. The letter boxes in paintPad sit at 20 px
// and 30 px from the dot, just outside it.
constexpr float gaugeRadius = 16.0f;

// Shrinks a rectangle by half a pixel on every side, so a 1-pixel outline stroked along it stays
// inside the original rectangle. Sizes clamp at 0.
juce::Rectangle<float> lessHalf (juce::Rectangle<float> r)
{
    return { r.getX() + 0.5f, r.getY() + 0.5f, std::max (r.getWidth() - 1.0f, 0.0f), std::max (r.getHeight() - 1.0f, 0.0f) };
}

// Rounds to the nearest whole pixel.
int rounded (float v) { return (int) std::round (v); }
} // namespace

//==============================================================================
juce::Rectangle<float> Panel::innerSquare() const
{
    // The pad minus the inset on every side. A pad 200 px wide gives 184 px; one under 16 px wide
    // gives width 0, so the square is empty, which mouseDown and mouseDrag check for.
    const auto p = padBounds.toFloat();
    return { p.getX() + inset, p.getY() + inset, std::max (p.getWidth() - 2.0f * inset, 0.0f),
             std::max (p.getHeight() - 2.0f * inset, 0.0f) };
}

// Maps normalised (u, v) to pixels with v flipped, so v = 1 is the top. For example, with the
// inner square at y 10 and 100 px tall, v 0.25 lands at y 85.
juce::Point<float> Panel::onScreen (float u, float v) const
{
    const auto i = innerSquare();
    return { i.getX() + u * i.getWidth(), i.getY() + (1.0f - v) * i.getHeight() };
}

// Example: x 0.25, y 0.5 gives W 0.375, X 0.125, Y 0.375 and Z 0.125. The order matches the corner
// points and labels in paintPad.
std::array<float, 4> Panel::cornerWeights (float x, float y)
{
    // Bilinear: W top-left, X top-right, Y bottom-left, Z bottom-right; they always sum to 1.
    return { (1.0f - x) * y, x * y, (1.0f - x) * (1.0f - y), x * (1.0f - y) };
}

juce::Path Panel::drivePath() const
{
    // DRIFT wanders at random; its path is drawn as the circle it wanders within.
    const int shape = juce::jlimit (0, 5, engine.driveShape());
    const float size = engine.driveSize();
    const auto centre = engine.driveCentre;

    juce::Path path;
    // The phase runs from 0 to 1 inclusive: 97 points that give 96 segments.
    for (int i = 0; i <= pathPoints; ++i)
    {
        const auto point = drivePoint (shape == shapeDrift ? shapeCircle : shape, (double) i / pathPoints, size,
                                       centre.x, centre.y);
        const auto at = onScreen (point.x, point.y);
        if (i == 0)
            path.startNewSubPath (at);
        else
            path.lineTo (at);
    }
    return path;
}

float Panel::axis (int a) const
{
    return engine.axisValue (a);
}

void Panel::setAxis (int a, float value)
{
    // An axis with no parameter is skipped without a word. The value is normalised to 0..1.
    if (auto* param = engine.axisParams[(size_t) a])
        param->setValueNotifyingHost (value);
}

//==============================================================================
void Panel::timerCallback()
{
    const juce::Point<float> dot { axis (0), axis (1) };
    // A trail point is added only when the dot has moved. The ring overwrites its oldest entry
    // once trailHead wraps at trailLength.
    if (dot != lastDot)
    {
        lastDot = dot;
        trail[(size_t) trailHead] = { dot.x, dot.y, 0.0f };
        trailHead = (trailHead + 1) % trailLength;
    }
    for (auto& point : trail)
        point.age = std::min (point.age + trailFade, 1.0f);

    // A new changeCount (liftHand bumps it) calls for a full refresh. shownPad is updated here so
    // the next tick compares against the current state.
    if (engine.changeCount != lastChange)
    {
        lastChange = engine.changeCount;
        shownPad = padPicture();
        refresh();
        return;
    }

    // The square follows the parameters, whoever moves them; it repaints only when they moved.
    const auto now = padPicture();
    // The pad keeps repainting while any trail point is still fading, so the trail dies out even
    // when the dot stays still.
    if (now == shownPad && ! now.fading)
        return;
    shownPad = now;
    // The repaint covers a 4-pixel margin around the pad, clipped to the panel.
    const auto area = padBounds.expanded (4).getIntersection (getLocalBounds());
    if (! area.isEmpty())
        repaint (area);
}

Panel::PadPicture Panel::padPicture() const
{
    PadPicture picture;
    for (int a = 0; a < 4; ++a)
        picture.axes[(size_t) a] = axis (a);
    for (int a = 0; a < 2; ++a)
        if (const int t = engine.axisTarget (a); t >= 0)
            picture.readout[(size_t) a] = engine.targetParams[(size_t) t]->getValue();
    picture.held = engine.handOnPad;
    picture.driving = engine.isDriveOn();
    for (const auto& point : trail)
        picture.fading = picture.fading || point.age < 1.0f;
    return picture;
}

//==============================================================================
void Panel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float w = bounds.getWidth();

    g.setColour (style.panelColour.withAlpha ((juce::uint8) 0xf5));
    g.fillRoundedRectangle (bounds, 3.0f);

    // paintPanel draws the frame and the title. Without it, a plain outline and the title are
    // drawn here instead.
    if (style.paintPanel)
    {
        style.paintPanel (g, bounds, style.title);
    }
    else
    {
        g.setColour (style.lineColour);
        g.drawRoundedRectangle (lessHalf (bounds), 3.0f, 1.0f);
        g.setColour (style.textColour);
        g.setFont (style.makeFont (14.0f));
        g.drawText (style.title, juce::Rectangle<float> (14.0f, 12.0f, 200.0f, 24.0f), juce::Justification::centredLeft, true);
    }

    g.setColour (style.dimColour);
    g.setFont (style.makeFont (11.0f));
    const auto name = engine.templateName();
    g.drawText ((name.isNotEmpty() ? name + "   " : juce::String())
                    + "DRAG X / Y   ALT-DRAG Z   SHIFT-DRAG W   RIGHT-CLICK: MIDI LEARN",
                juce::Rectangle<float> (64.0f, 12.0f, std::max (w - 150.0f, 0.0f), 24.0f), juce::Justification::centredLeft,
                true);

    const auto slider = sizeSlider.getBounds().toFloat();
    // For example, a drive size of 0.35 reads "SIZE  35%". The label sits 16 px above the slider.
    g.drawText ("SIZE  " + juce::String (rounded (100.0f * engine.driveSize())) + "%",
                slider.withY (slider.getY() - 16.0f).withHeight (14.0f), juce::Justification::centredLeft, true);

    paintPad (g);
}

void Panel::paintPad (juce::Graphics& g)
{
    const auto p = padBounds.toFloat();
    const auto inner = innerSquare();
    const float ix = inner.getX(), iy = inner.getY(), iw = inner.getWidth(), ih = inner.getHeight();
    const auto dot = onScreen (axis (0), axis (1));
    const bool corners = engine.isCorners();

    g.setColour (style.padColour);
    g.fillRoundedRectangle (p, 3.0f);
    g.setColour (style.lineColour);
    g.drawRoundedRectangle (lessHalf (p), 3.0f, 1.0f);

    g.setColour (style.lineColour.withAlpha ((juce::uint8) 0x80));
    // Grid lines at the quarters are truncated to whole pixels, so each 1-pixel line stays sharp.
    // They are skipped when the inner square has no height or width.
    for (int k = 1; k <= 3; ++k)
    {
        const int x = (int) (ix + iw * (float) k / 4.0f);
        const int y = (int) (iy + ih * (float) k / 4.0f);
        if (ih > 0.0f)
            g.fillRect ((float) x, iy, 1.0f, ih);
        if (iw > 0.0f)
            g.fillRect (ix, (float) y, iw, 1.0f);
    }

    for (const auto& point : trail)
    {
        if (point.age >= 1.0f)
            continue;
        // A point's alpha falls from 0.35 when new to 0 at age 1; fully aged points were skipped
        // above.
        g.setColour (style.accentColour.withAlpha ((1.0f - point.age) * 0.35f));
        const auto at = onScreen (point.x, point.y);
        g.fillEllipse (at.x - 2.5f, at.y - 2.5f, 5.0f, 5.0f);
    }

    if (engine.isDriveOn())
    {
        g.setColour (style.accentColour.withAlpha ((juce::uint8) 0x40));
        g.strokePath (drivePath(), juce::PathStrokeType (1.0f));
    }

    const auto small = style.makeFont (10.5f);
    g.setFont (small);
    // The label box sits 4 px inside the pad, and its size clamps at 0.
    const juce::Rectangle<int> labels (rounded (p.getX() + 4.0f), rounded (p.getY() + 4.0f),
                                       std::max (0, rounded (p.getWidth() - 8.0f)), std::max (0, rounded (p.getHeight() - 8.0f)));

    if (corners)
    {
        const auto weights = cornerWeights (axis (0), axis (1));
        const juce::Point<float> points[] = { { ix, iy }, { ix + iw, iy }, { ix, iy + ih }, { ix + iw, iy + ih } };
        const juce::Justification places[] = { juce::Justification::topLeft, juce::Justification::topRight,
                                               juce::Justification::bottomLeft, juce::Justification::bottomRight };
        for (int i = 0; i < 4; ++i)
        {
            const float weight = weights[(size_t) i];
            // Each corner line follows its weight: at weight 0 it is 1 px wide at alpha 0.08, and
            // at weight 1 it is 3 px wide at alpha 0.68. The label shows "-" for a corner set down
            // and "+" otherwise.
            g.setColour (style.accentColour.withAlpha (0.6f * weight + 0.08f));
            g.drawLine ({ dot, points[i] }, 2.0f * weight + 1.0f);

            g.setColour (style.textColour.withAlpha (0.6f * weight + 0.4f));
            g.drawText (cornerLetter (i) + (engine.cornerDown (i) ? " - " : " + ") + targetName (engine.cornerTarget (i)),
                        labels, places[i], true);
        }
    }
    else
    {
        // In axis mode a faint crosshair runs through the dot, truncated to whole pixels.
        g.setColour (style.textColour.withAlpha ((juce::uint8) 0x2e));
        if (ih > 0.0f)
            g.fillRect ((float) (int) dot.x, iy, 1.0f, ih);
        if (iw > 0.0f)
            g.fillRect (ix, (float) (int) dot.y, iw, 1.0f);

        g.setColour (style.dimColour);
        g.drawText ("X  " + targetName (engine.axisTarget (0)), labels, juce::Justification::bottomRight, true);
        g.drawText ("Y  " + targetName (engine.axisTarget (1)), labels, juce::Justification::topLeft, true);

        // Z on the right of the dot, W on the left; both fill from the bottom up as they grow.
        const auto gauge = [&] (const juce::String& letter, float value, float start, float span)
        {
            juce::Path track;
            // JUCE measures arc angles clockwise from 12 o'clock. Z runs from 0.85π to 0.15π on
            // the right side, and W from 1.15π to 1.85π on the left. A Z value of 0.5 fills to
            // 0.5π, the 3 o'clock point.
            track.addCentredArc (dot.x, dot.y, gaugeRadius, gaugeRadius, 0.0f, start, start + span, true);
            g.setColour (style.textColour.withAlpha ((juce::uint8) 0x4c));
            g.strokePath (track, juce::PathStrokeType (2.5f));

            const float filled = juce::jlimit (0.0f, 1.0f, value) * span;
            // A value of 0 draws only the track.
            if (filled != 0.0f)
            {
                juce::Path arc;
                arc.addCentredArc (dot.x, dot.y, gaugeRadius, gaugeRadius, 0.0f, start, start + filled, true);
                g.setColour (style.textColour);
                g.strokePath (arc, juce::PathStrokeType (3.5f));
            }

            g.setColour (style.textColour);
            // A negative span means the right-side Z gauge, whose letter goes 20 px to the right.
            // W's 10-pixel box starts 30 px to the left, so its right edge sits 20 px from the
            // dot.
            const float left = span < 0.0f ? dot.x + 20.0f : dot.x - 30.0f;
            g.drawText (letter, juce::Rectangle<float> (left, dot.y - 6.0f, 10.0f, 12.0f), juce::Justification::centred, false);
        };
        const float pi = juce::MathConstants<float>::pi;
        gauge ("Z", axis (2), 0.85f * pi, -0.7f * pi);
        gauge ("W", axis (3), 1.15f * pi, 0.7f * pi);

        juce::StringArray parts;
        for (int a = 0; a < 2; ++a)
            if (const int t = engine.axisTarget (a); t >= 0)
                parts.add (targetName (t) + " " + engine.valueText (t, engine.targetParams[(size_t) t]->getValue()));
        // When the dot is in the right half, the readout flips to its left: a 236-pixel box placed
        // 262 px left ends 26 px from the dot, mirroring the +26 offset on the right.
        const bool rightHalf = dot.x > ix + iw / 2.0f;
        // The box sits 34 px above the dot, but never above iy + 14 and never below iy + ih - 30.
        const int boxY = dot.y - 34.0f < iy + 14.0f ? rounded (iy + 14.0f) : rounded (std::min (dot.y - 34.0f, iy + ih - 30.0f));
        const juce::Rectangle<int> readout (rightHalf ? rounded (dot.x - 262.0f) : rounded (dot.x + 26.0f), boxY, 236, 12);
        g.setColour (style.textColour);
        g.drawText (parts.joinIntoString ("   "), readout,
                    rightHalf ? juce::Justification::centredRight : juce::Justification::centredLeft, true);
    }

    g.setColour (engine.handOnPad ? style.accentColour : style.textColour);
    g.fillEllipse (dot.x - 6.0f, dot.y - 6.0f, 12.0f, 12.0f);

    // When the pad is off, a translucent cover and a message sit over everything drawn above.
    if (! engine.isOn())
    {
        g.setColour (style.panelColour.withAlpha ((juce::uint8) 0xb2));
        g.fillRoundedRectangle (p, 3.0f);
        g.setColour (style.dimColour);
        g.setFont (style.makeFont (14.0f));
        g.drawText ("PAD OFF  |  press ON", padBounds, juce::Justification::centred, true);
    }
}

//==============================================================================
void Panel::mouseDown (const juce::MouseEvent& e)
{
    if (! padBounds.contains (e.getPosition()))
        return;

    // The learn click is tested before the ON check, so all four axes can be learned while the pad
    // is off.
    if (zemb::ui::isLearnClick (e))
    {
        if (onMidiLearn)
            onMidiLearn ({ 0, 1, 2, 3 }, "THE PAD", this);
        return;
    }

    if (! engine.isOn())
    {
        if (onSay)
            onSay ("PAD IS OFF  |  PRESS ON");
        return;
    }

    const bool axes = ! engine.isCorners();
    // Alt gives Z and Shift gives W, and only in axis mode, with Alt winning if both are held. -1
    // means the press moves the dot.
    const int pressAxis = axes && e.mods.isAltDown() ? 2 : axes && e.mods.isShiftDown() ? 3 : -1;

    // A square with no room inside has no place for the dot: the press starts nothing, rather than
    // dividing by its zero width or height.
    if (pressAxis < 0 && innerSquare().isEmpty())
        return;

    engine.handOnPad = true;
    // Gestures begin on all four axis parameters whichever one moves; liftHand ends them on the
    // same non-null set.
    engine.beginTouch();
    for (auto* param : engine.axisParams)
        if (param != nullptr)
            param->beginChangeGesture();

    dragAxis = pressAxis;
    if (dragAxis >= 0)
    {
        // A Z or W drag is relative, so it keeps the starting value and y position and does not
        // jump.
        dragStartValue = axis (dragAxis);
        dragStartY = e.getPosition().y;
        return;
    }

    mouseDrag (e);   // the dot jumps to the press
}

void Panel::mouseDrag (const juce::MouseEvent& e)
{
    // A press that was refused set no hand, so the drag that follows does nothing.
    if (! engine.handOnPad)
        return;

    if (dragAxis >= 0)
    {
        if (engine.axisParams[(size_t) dragAxis] == nullptr)
            return;
        // A drag up the full pad height adds 1. For example, with a height of 200 and a start of
        // 0.3, moving 50 px up gives 0.55; the result is clamped to 0..1.
        const float height = std::max ((float) padBounds.getHeight(), 1.0f);
        setAxis (dragAxis, juce::jlimit (0.0f, 1.0f, dragStartValue + (float) (dragStartY - e.getPosition().y) / height));
        return;
    }

    const auto inner = innerSquare();
    if (inner.isEmpty())
        return;   // the panel shrank under the hand: the dot stays where it is
    // X is measured from the left and Y from the bottom. Clamping keeps the dot on the edge when
    // the pointer goes outside the square.
    setAxis (0, juce::jlimit (0.0f, 1.0f, (e.position.x - inner.getX()) / inner.getWidth()));
    setAxis (1, juce::jlimit (0.0f, 1.0f, (inner.getBottom() - e.position.y) / inner.getHeight()));
}

void Panel::mouseUp (const juce::MouseEvent&)
{
    liftHand();
}

void Panel::liftHand()
{
    // dragAxis is reset even when no hand was down.
    dragAxis = -1;
    if (! engine.handOnPad)
        return;
    engine.handOnPad = false;
    for (auto* param : engine.axisParams)
        if (param != nullptr)
            param->endChangeGesture();

    // With the drive on, nothing springs back: the drive recentres on the release point, and its
    // phase and drift step restart.
    if (engine.isDriveOn())
    {
        // The drive takes over again around the place where the hand left the dot.
        engine.driveCentre = { axis (0), axis (1) };
        engine.drivePhase = 0.0;
        engine.driftStep = -1;
        engine.endTouch();
        return;
    }

    // Without a touch there are no start values to restore.
    if (! engine.touching)
        return;
    engine.touching = false;

    const bool hold = engine.isHold();
    // Each touched entry holds a target and its start value. Without HOLD the value is restored
    // before that target's gesture ends.
    for (const auto& t : engine.touched)
    {
        auto* param = engine.targetParams[(size_t) t.target];
        if (! hold)
            param->setValueNotifyingHost (t.start);
        param->endChangeGesture();
    }

    if (! hold)
    {
        // The dot springs back too, quietly, so the engine does not take it for a move of the pad.
        const float starts[] = { engine.touchStartX, engine.touchStartY };
        for (int a = 0; a < 2; ++a)
        {
            auto* param = engine.axisParams[(size_t) a];
            if (param == nullptr)
                continue;
            engine.quiet = true;
            param->setValueNotifyingHost (starts[a]);
            engine.quiet = false;
            // The atomic moved flag is cleared and lastAxis is set to the value read back, so the
            // next check sees no change on this axis.
            engine.moved[(size_t) a].exchange (false);
            engine.lastAxis[(size_t) a] = param->getValue();
        }
    }

    engine.touched.clear();
    // The bumped changeCount makes the next timerCallback do a full refresh.
    ++engine.changeCount;
}

void Panel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The wheel moves Z or W only in axis mode, and only over the pad.
    if (! padBounds.contains (e.getPosition()) || engine.isCorners())
        return;

    const int a = e.mods.isShiftDown() ? 3 : 2;
    if (engine.axisParams[(size_t) a] == nullptr)
        return;
    // The delta with the larger magnitude is used, so a horizontal wheel works too, and a tie goes
    // to deltaX. A delta of 0.1 moves the axis by 0.05.
    const float delta = std::abs (wheel.deltaX) < std::abs (wheel.deltaY) ? wheel.deltaY : wheel.deltaX;
    setAxis (a, juce::jlimit (0.0f, 1.0f, axis (a) + 0.5f * delta));
}
} // namespace vimo::pad
