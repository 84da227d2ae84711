// The scene as a control surface: its perspective, its four zones and what each mouse gesture moves.
#include "ui/pages/MirageView.h"

#include "engine/ParamIndex.h"
#include "processor/UndoStepNames.h"
#include "processor/VimoZembProcessor.h"
#include "ui/look/LearnClick.h"

#include <cmath>

namespace vimo::zemb::ui
{
namespace
{
constexpr int reachIndex = 167, barsAgoIndex = 168, songBarIndex = 169;

// The road in the scene's height: the horizon at 0.42, distance 0 at 1.04 (just below the bottom edge).
constexpr float horizon = 0.42f, depth = 0.62f, perspective = 0.32f;
// Every y above the horizon band maps to the distance the law gives at u = 0.01.
constexpr float farthest = 309.375f;

double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }
} // namespace

MirageView::MirageView (VimoZembProcessor& p) : processor (p)
{
    setOpaque (false);
    setComponentID ("mirage");
    read();
}

MirageView::~MirageView()
{
    stopTimer();
    // A scene taken away in the middle of a drag still closes what the drag opened.
    endGestures();
}

//==============================================================================
float MirageView::distanceAt (float y) const
{
    const float h = (float) getHeight();
    const float u = (y - horizon * h) / (depth * h);
    if (u > 1.0f)
        return 0.0f;
    if (u < 0.01f)
        return farthest;
    return (1.0f / u - 1.0f) / perspective;
}

float MirageView::halfWidthAt (float d) const
{
    return depth * (float) getWidth() / (1.0f + perspective * std::max (d, 0.0f));
}

MirageView::Zone MirageView::zoneAt (float x, float y) const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    if (x < 0.0f || y < 0.0f || x >= w || y >= h)
        return none;
    if (y < 0.30f * h)
        return sun;
    if (y < 0.492f * h)
        return mirage;

    // The window answers 0.8 bars beyond either end and 10 % beyond the road's edges.
    const float d = distanceAt (y);
    const float farEnd = reading.windowFar, nearEnd = reading.windowFar - reading.windowLength;
    if (d >= nearEnd - 0.8f && d <= farEnd + 0.8f && std::abs (x - 0.5f * w) < 1.1f * halfWidthAt (d))
        return window;
    return haze;
}

int MirageView::midiTargetAt (juce::Point<int> p) const
{
    switch (zoneAt ((float) p.x, (float) p.y))
    {
        case sun:    return param::filterCutoff;
        case window: return placeParameter();
        case haze:   return param::vimoBlur;
        case mirage:
        case none:   break;
    }
    return param::vimoMix;
}

int MirageView::parameterOf (Zone zone) const
{
    switch (zone)
    {
        case sun:    return param::filterCutoff;
        case mirage: return param::vimoMix;
        case haze:   return param::vimoBlur;
        case window:
        case none:   break;
    }
    return param::vimoLength;
}

int MirageView::placeParameter() const
{
    return reading.reach == 0 ? param::vimoFocus : reading.reach == 2 ? songBarIndex : barsAgoIndex;
}

float MirageView::plainValue (int index) const
{
    auto* parameter = processor.params[(size_t) index];
    return parameter->convertFrom0to1 (parameter->getValue());
}

//==============================================================================
void MirageView::mouseMove (const juce::MouseEvent& e)
{
    const auto zone = zoneAt (e.position);
    if (zone != hover)
    {
        hover = zone;
        repaint();
    }

    if (zone == window)
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    else if (zone == none)
        setMouseCursor (juce::MouseCursor());
    else
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

void MirageView::mouseExit (const juce::MouseEvent&)
{
    if (! pressed && hover != none)
    {
        hover = none;
        repaint();
    }
}

void MirageView::mouseDown (const juce::MouseEvent& e)
{
    // A learn click belongs to the editor's MIDI menu.
    if (isLearnClick (e))
        return;

    hover = zoneAt (e.position);
    pressed = hover != none;
    dragMode = 0;
    startDistance = distanceAt (e.position.y);
    startValue = plainValue (parameterOf (hover));
    startPlace = plainValue (placeParameter());
}

void MirageView::mouseDrag (const juce::MouseEvent& e)
{
    if (! pressed || isLearnClick (e))
        return;

    // Shift is the fine mode: every distance, the dead zone included, four times as long.
    const float fine = e.mods.isShiftDown() ? 0.25f : 1.0f;
    const auto moved = e.getOffsetFromDragStart();
    const float dx = (float) moved.x * fine, dy = (float) moved.y * fine;

    if (dragMode == 0)
    {
        if (std::hypot (dx, dy) < 4.0f)
            return;
        dragMode = hover == window && std::abs (dx) > 1.4f * std::abs (dy) ? 2 : 1;
    }

    turn (hover, dx, dy, (float) juce::roundToInt (e.mouseDownPosition.y) + dy);
}

void MirageView::turn (Zone zone, float dx, float dy, float y)
{
    if (zone < window || zone > sun)
    {
        repaint();
        return;
    }

    const float h = (float) getHeight();
    int index = param::vimoMix;
    juce::String label;

    if (zone == window && dragMode == 2)
    {
        const int last = syncNames.size() - 1;
        index = param::vimoLength;
        label = "LENGTH";
        set (index, (float) juce::jlimit (0, last, juce::roundToInt (startValue + dx / 36.0f)));
    }
    else if (zone == window)
    {
        // How many bars further back the window goes: while dragging, the road distance the pointer
        // covered since the press; for the wheel, one bar per unit of wheel. The reach control moves
        // from its own value at the press, so the first movement never jumps, whatever part of the
        // road the window covers.
        const float bars = pressed ? distanceAt (y) - startDistance : dy / -60.0f;
        // Whole-bar controls: the nearest whole bar; a wheel step moves at least one bar its way.
        int wholeBars = (int) std::nearbyint (bars);
        if (! pressed && wholeBars == 0 && bars != 0.0f)
            wholeBars = bars > 0.0f ? 1 : -1;

        index = placeParameter();
        if (reading.reach == 0)
        {
            label = "FOCUS";
            set (index, juce::jlimit (0.0f, 60.0f, (float) (startPlace + bars * reading.secondsPerBar)));
        }
        else if (reading.reach == 2)
        {
            // A later bar is nearer now; never past the bar playing now when it is known.
            const int latest = reading.songBar > 0 ? std::max (reading.songBar, juce::roundToInt (startPlace)) : 999;
            label = "BAR";
            set (index, (float) juce::jlimit (1, std::min (latest, 999), juce::roundToInt (startPlace) - wholeBars));
        }
        else
        {
            label = "BARS AGO";
            set (index, (float) juce::jlimit (1, 64, juce::roundToInt (startPlace) + wholeBars));
        }
    }
    else if (zone == haze)
    {
        index = param::vimoBlur;
        label = "BLUR";
        set (index, juce::jlimit (0.0f, 1.0f, startValue + dy / (-0.6f * h)));
    }
    else if (zone == mirage)
    {
        index = param::vimoMix;
        label = "VIMO MIX";
        set (index, juce::jlimit (0.0f, 1.0f, startValue + dy / (-0.5f * h)));
    }
    else
    {
        // The sun rises along the cutoff's logarithmic scale, 20 Hz to 20 kHz over 0.22 of the height.
        const float n = std::log (juce::jlimit (20.0f, 20000.0f, startValue) / 20.0f) / std::log (1000.0f);
        const float raised = juce::jlimit (0.0f, 1.0f, n + dy / (-0.22f * h));
        index = param::filterCutoff;
        label = "CUTOFF";
        set (index, 20.0f * std::pow (1000.0f, raised));
    }

    hudValue = processor.params[(size_t) index]->getCurrentValueAsText();
    if (zone == sun && ! reading.filterActive)
        hudValue << "  (FILTER OFF)";

    // The title deciphers once when the control changes, not on every movement.
    if (hudTitle.getTarget() != label)
        hudTitle.set (label, nowMs());
    hudLabel = label;
    repaint();
}

void MirageView::set (int index, float value)
{
    auto* parameter = processor.params[(size_t) index];
    if (! begun.contains (index))
    {
        begun.add (index);
        parameter->beginChangeGesture();
    }
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void MirageView::endGestures()
{
    for (const int index : begun)
        processor.params[(size_t) index]->endChangeGesture();
    begun.clear();
}

void MirageView::clearHud()
{
    hudLabel = {};
    hudTitle.set ({}, nowMs());
}

void MirageView::mouseUp (const juce::MouseEvent& e)
{
    endGestures();
    pressed = false;
    clearHud();
    hover = zoneAt (e.position);
    repaint();
}

void MirageView::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (zoneAt (e.position) == none)
        return;

    auto* capture = processor.params[(size_t) param::vimoCapture];
    const bool held = capture->getValue() >= 0.5f;

    // The parameter state records undo actions lazily: copying the state records what is pending now,
    // before the step is opened and again after the change, so the named step holds this change alone.
    processor.apvts.copyState();
    processor.undoManager.beginNewTransaction (undostep::name (held ? "LET GO OF CAPTURE" : "CAPTURE"));
    capture->beginChangeGesture();
    capture->setValueNotifyingHost (held ? 0.0f : 1.0f);
    capture->endChangeGesture();
    processor.apvts.copyState();
}

void MirageView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A drag in progress keeps its start values and its open gestures: the wheel waits for the release.
    const auto zone = zoneAt (e.position);
    if (zone == none || pressed)
        return;

    dragMode = 1;
    startValue = plainValue (parameterOf (zone));
    startPlace = plainValue (placeParameter());

    const char* label = zone == sun ? "CUTOFF" : zone == mirage ? "VIMO MIX" : zone == window ? "BARS AGO" : "BLUR";
    processor.apvts.copyState();   // pending changes stay out of this step, as for the double-click
    processor.undoManager.beginNewTransaction (undostep::name (label));

    turn (zone, 0.0f, -60.0f * wheel.deltaY, e.position.y);

    endGestures();
    clearHud();
    processor.apvts.copyState();
}
} // namespace vimo::zemb::ui
