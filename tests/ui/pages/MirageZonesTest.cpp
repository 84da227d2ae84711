// The scene as a control surface: which zone a point falls in, and what each drag, wheel turn and
// double-click moves, by how much, and as how many undo steps.
#include <gtest/gtest.h>

#include "engine/ParamIndex.h"
#include "processor/UndoStepNames.h"
#include "processor/VimoZembProcessor.h"
#include "tests/support/OfflineRenderer.h"
#include "ui/pages/MirageView.h"

#include <cmath>
#include <vector>

namespace undostep = vimo::zemb::undostep;
using vimo::zemb::ui::MirageView;
namespace param = vimo::zemb::param;

namespace
{
constexpr int reachIndex = 167, barsAgoIndex = 168, songBarIndex = 169;
// Every pixel expectation below is derived from these sizes, so the fixture gives the view exactly
// these bounds.
constexpr float W = 576.0f, H = 358.0f;   // the scene as the PLAY page lays it out

// The road as the listener sees it: distance d bars back lies at roadY (d), the road is halfWidth (d)
// wide either side of the centre there.
float roadY (float d) { return 0.42f * H + 0.62f * H / (1.0f + 0.32f * d); }
// Width shrinks with distance by the same 1 + 0.32 d factor as the road's depth below the 0.42 H
// line. At d = 3.75 the factor is 2.2, so the half width is 357.12 / 2.2 ≈ 162.3 px and roadY is
// 150.36 + 221.96 / 2.2 ≈ 251.25 px. Note that roadY (0) = 1.04 H, below the scene.
float halfWidth (float d) { return 0.62f * W / (1.0f + 0.32f * d); }
// Inverse of roadY: u is the row's depth below 0.42 H as a fraction of 0.62 H, and d = (1 / u − 1)
// / 0.32.
float roadDistance (float y)
{
    const float u = (y - 0.42f * H) / (0.62f * H);
    // Rows below roadY (0) give distance 0. Rows with u under 0.01 are held at 309.375, the
    // distance that u = 0.01 itself gives, so the result stays finite near 0.42 H.
    return u > 1.0f ? 0.0f : u < 0.01f ? 309.375f : (1.0f / u - 1.0f) / 0.32f;
}
// Nearest integer, exact halves to the even neighbour.
int nearestEven (float x) { return (int) std::nearbyint (x); }

// Records the change gestures the processor's parameters announce.
struct GestureLog : juce::AudioProcessorListener
{
    // Value changes are ignored. Only gesture begins and ends are logged, so setPlain's
    // setValueNotifyingHost calls leave the log empty.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // The processor reports its own parameter indices; tableIndices turns them back into
    // proc.params positions before they are compared.
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begun.push_back (index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ended.push_back (index); }
    // Entries are kept in arrival order, so tests can require ended to equal begun exactly: the
    // same controls in the same order.
    std::vector<int> begun, ended;
};

// Each test gets a fresh processor and view. The helpers call the view's mouse handlers directly
// with hand-built events, with no window or real pointer.
struct MirageControls : ::testing::Test
{
    MirageControls()
    {
        view.setBounds (0, 0, (int) W, (int) H);
        proc.addListener (&log);
        // Every reach puts the silent window in the same place, 3.5 to 4 bars back: BARS AGO 4; FOCUS
        // 7 s (the near end, 3.5 bars at 120 bpm); SONG BAR 16 while bar 20 plays.
        proc.engine.readouts.sourceSongBar.store (20);
        // These are set after the song-bar readout, so each setPlain's view.read sees bar 20
        // playing. With LENGTH 1/2, a 7 s near end gives a far end of 4 bars.
        setPlain (param::vimoFocus, 7.0f);
        setPlain (songBarIndex, 16.0f);
        // Reach is set last and starts at BARS AGO. The three places agree, so a later reach
        // switch does not move the window.
        setPlain (reachIndex, 1.0f);
    }
    // log is destroyed before proc, since members go in reverse declaration order, so it has to be
    // unhooked here while both still exist.
    ~MirageControls() override { proc.removeListener (&log); }

    // Reads the parameter's normalised value and maps it back to its own range, e.g. seconds for
    // FOCUS or a step number for LENGTH.
    float plain (int index) const { return proc.params[(size_t) index]->convertFrom0to1 (proc.params[(size_t) index]->getValue()); }
    // A change of its own, recorded at once so it never joins the gesture under test.
    void setPlain (int index, float value)
    {
        // A fresh transaction first, so this change is not merged into whatever the previous
        // gesture recorded.
        proc.undoManager.beginNewTransaction();
        proc.params[(size_t) index]->setValueNotifyingHost (proc.params[(size_t) index]->convertTo0to1 (value));
        // copyState flushes parameter values into the state tree, where the undo manager records
        // them. view.read then refreshes view.reading so zone geometry follows the new value.
        proc.apvts.copyState();
        view.read();
    }
    // A point on the window as the scene reads it now: its middle, or a bar in from its near end when
    // it is longer than two bars (a long window reaches up into the horizon band).
    juce::Point<float> onWindow() const
    {
        // Example: far end 4 and length 0.5 give 3.5 + 0.25 = 3.75 bars, the middle. A 3-bar
        // window ending at 8 gives 5 + 1 = 6, a bar in from its near end.
        const auto& r = view.reading;
        return { 0.5f * W, roadY (r.windowFar - r.windowLength + std::min (0.5f * r.windowLength, 1.0f)) };
    }
    // Snapshot in table order, so two snapshots compare element by element and one entry can be
    // excluded by its table index.
    std::vector<float> values() const
    {
        std::vector<float> all;
        for (int i = 0; i < vimo::zemb::numParams; ++i)
            all.push_back (plain (i));
        return all;
    }
    // Returns -1 when no entry carries that processor index, which then fails any comparison with
    // a real index.
    int tableIndexOf (int processorIndex) const
    {
        for (int i = 0; i < vimo::zemb::numParams; ++i)
            if (proc.params[(size_t) i]->getParameterIndex() == processorIndex)
                return i;
        return -1;
    }
    std::vector<int> tableIndices (const std::vector<int>& processorIndices) const
    {
        std::vector<int> result;
        for (const int i : processorIndices)
            result.push_back (tableIndexOf (i));
        return result;
    }

    // The event's own component and its originating component are both the target, and its press
    // position is downAt. It counts as dragged whenever it lies away from the press.
    juce::MouseEvent event (juce::Point<float> at, juce::Point<float> downAt, juce::ModifierKeys mods, int clicks = 1,
                            juce::Component* on = nullptr)
    {
        // One timestamp serves as both event time and press time.
        const auto now = juce::Time::getCurrentTime();
        auto* target = on != nullptr ? on : &view;
        return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, juce::MouseInputSource::defaultPressure,
                 0.0f, 0.0f, 0.0f, 0.0f, target, target, now, downAt, now, clicks, at != downAt };
    }

    // Press, move in the given steps (offsets from the press), release: one mouse gesture.
    void drag (juce::Point<float> from, std::vector<juce::Point<float>> moves, bool shift = false)
    {
        // The left button is always held; shift is added for the fine variants.
        const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | (shift ? juce::ModifierKeys::shiftModifier : 0));
        view.mouseDown (event (from, from, held));
        auto at = from;
        for (const auto move : moves)
        {
            at = from + move;
            view.mouseDrag (event (at, from, held));
        }
        // The release carries no button flag. Shift is kept, so a fine gesture stays fine to its
        // end.
        view.mouseUp (event (at, from, shift ? juce::ModifierKeys::shiftModifier : 0));
    }

    void doubleClick (juce::Point<float> at)
    {
        // A click count of 2 is what makes this a double-click event.
        view.mouseDoubleClick (event (at, at, juce::ModifierKeys::leftButtonModifier, 2));
    }

    void wheel (juce::Point<float> at, float deltaY)
    {
        // Vertical delta only; not reversed, not smooth, not inertial.
        juce::MouseWheelDetails details { 0.0f, deltaY, false, false, false };
        view.mouseWheelMove (event (at, at, {}), details);
    }

    // Declared before view, which is built from it; members are initialised in declaration order.
    VimoZembProcessor proc;
    MirageView view { proc };
    GestureLog log;
};

// The silent window, LENGTH (1/2, index 10) long: 3.5 to 4 bars back in every reach.
const float windowMiddle = 3.75f;
} // namespace

TEST_F (MirageControls, ZonesMeetWhereTheHorizonBandAndTheWindowEnd)
{
    // All boundary rows below are computed for this 3.5 to 4 bar window, so they depend on the
    // constructor's setup.
    ASSERT_FLOAT_EQ (view.reading.windowFar, 4.0f);
    ASSERT_FLOAT_EQ (view.reading.windowLength, 0.5f);

    const float cx = 0.5f * W;
    // side is 10 % wider than the road at the window's middle row: 1.1 × 162.3 ≈ 178.6 px either
    // side of the centre.
    const float sideAt = roadY (windowMiddle), side = 1.1f * halfWidth (windowMiddle);
    struct Case { const char* where; float x, y; MirageView::Zone zone; };
    const Case cases[] = {
        { "top edge", cx, 0.0f, MirageView::sun },
        { "just above the horizon band", cx, 0.30f * H - 0.1f, MirageView::sun },
        { "top of the horizon band", cx, 0.30f * H + 0.1f, MirageView::mirage },
        { "bottom of the horizon band", cx, 0.492f * H - 0.1f, MirageView::mirage },
        { "road just below the band", cx, 0.492f * H + 0.1f, MirageView::haze },
        { "0.8 bars beyond the far end, outside", cx, roadY (4.8f) - 0.3f, MirageView::haze },
        { "0.8 bars beyond the far end, inside", cx, roadY (4.8f) + 0.3f, MirageView::window },
        { "0.8 bars before the near end, inside", cx, roadY (2.7f) - 0.3f, MirageView::window },
        { "0.8 bars before the near end, outside", cx, roadY (2.7f) + 0.3f, MirageView::haze },
        { "right of the road, within 10 %", cx + side - 0.5f, sideAt, MirageView::window },
        { "right of the road, beyond 10 %", cx + side + 0.5f, sideAt, MirageView::haze },
        { "left of the road, within 10 %", cx - side + 0.5f, sideAt, MirageView::window },
        { "left of the road, beyond 10 %", cx - side - 0.5f, sideAt, MirageView::haze },
        { "bottom edge inside", cx, H - 0.5f, MirageView::haze },
        { "left of the scene", -0.5f, 200.0f, MirageView::none },
        { "right edge", W, 200.0f, MirageView::none },
        { "below the scene", cx, H, MirageView::none },
        { "above the scene", cx, -0.5f, MirageView::none },
    };
    // The horizon band runs from 0.30 H ≈ 107.4 px to 0.492 H ≈ 176.1 px. The x = W and y = H
    // cases show that the right and bottom edges lie outside the scene.
    for (const auto& c : cases)
        EXPECT_EQ (view.zoneAt (c.x, c.y), c.zone) << c.where;
}

TEST_F (MirageControls, RightClickLearnsTheZonesOwnControl)
{
    // Fixed points: sun near the top, mirage inside the band, haze at the bottom left, and one
    // just off the left edge.
    const juce::Point<int> sunPoint (288, 40), miragePoint (288, 160), hazePoint (40, 330), outside (-3, 100);
    // Sentinel only: the loop replaces it with the window's current point, because the window's
    // row depends on the reach.
    const juce::Point<int> windowPoint (-1, -1);   // wherever the window lies in the reach

    struct Case { int reach; juce::Point<int> at; int target; };
    const Case cases[] = {
        { 0, sunPoint, param::filterCutoff }, { 0, miragePoint, param::vimoMix }, { 0, hazePoint, param::vimoBlur },
        { 0, outside, param::vimoMix },       { 0, windowPoint, param::vimoFocus }, { 1, windowPoint, barsAgoIndex },
        { 2, windowPoint, songBarIndex },     { 2, sunPoint, param::filterCutoff },
    };
    for (const auto& c : cases)
    {
        setPlain (reachIndex, (float) c.reach);
        // onWindow is rounded because midiTargetAt takes whole pixels.
        const auto at = c.at == windowPoint ? onWindow().roundToInt() : c.at;
        EXPECT_EQ (view.midiTargetAt (at), c.target) << "reach " << c.reach << " at " << at.toString();
    }
}

TEST_F (MirageControls, EachDragMovesItsZonesControlByTheMappedAmountAsOneUndoStep)
{
    // MIX starts at 0.5, so upward and downward drags both have room before the 0 to 1 limits.
    setPlain (param::vimoMix, 0.5f);

    const juce::Point<float> onWindow (288.0f, roadY (windowMiddle));
    // farEndAfter measures the pointer's end from this whole-pixel row moved by dy, less the
    // distance at the unrounded press row, plus the starting far end of 4.
    const float pressY = (float) juce::roundToInt (onWindow.y);
    // The window follows the pointer along the road: its ends move by the road distance covered, the
    // whole-bar controls by it rounded.
    const auto farEndAfter = [&] (float dy) { return 4.0f + roadDistance (pressY + dy) - roadDistance (onWindow.y); };
    // n = log 100 / log 1000 = 2/3: the normalised place of 2000 Hz on a log scale from 20 Hz
    // spanning a factor of 1000. Sun drags move from there.
    const float n = std::log (2000.0f / 20.0f) / std::log (1000.0f);

    struct Case
    {
        const char* what;
        int reach;
        juce::Point<float> press, move;
        bool shift;
        int index;
        float expected;
    };
    // Full ranges span 0.5 H ≈ 179 px for MIX (50 px up gives ≈ 0.779) and 0.6 H ≈ 214.8 px for
    // BLUR from 0.2. CUTOFF's span is 0.22 H ≈ 78.8 px. Shift quarters a move (60 px counts as
    // 15). LENGTH steps every 19 px (76 with shift). FOCUS is (far − 0.5) × 2 s, and song bar is
    // 20 − far; at far 4 these give the setup's 7 s and 16. Drags past the horizon stop at 64, 60
    // and 1.
    const Case cases[] = {
        { "mirage up", 0, { 288, 164 }, { 0, -50 }, false, param::vimoMix, 0.5f + 50.0f / (0.5f * H) },
        { "mirage far down", 0, { 288, 164 }, { 0, 300 }, false, param::vimoMix, 0.0f },
        { "haze up", 0, { 40, 330 }, { 0, -60 }, false, param::vimoBlur, 0.2f + 60.0f / (0.6f * H) },
        { "haze up, fine", 0, { 40, 330 }, { 0, -60 }, true, param::vimoBlur, 0.2f + 15.0f / (0.6f * H) },
        { "sun up", 0, { 288, 50 }, { 0, -20 }, false, param::filterCutoff, 20.0f * std::pow (1000.0f, n + 20.0f / (0.22f * H)) },
        { "sun down", 0, { 288, 50 }, { 3, 30 }, false, param::filterCutoff, 20.0f * std::pow (1000.0f, n - 30.0f / (0.22f * H)) },
        { "window sideways, half a step short", 1, onWindow, { 18, 0 }, false, param::vimoLength, 10.0f },
        { "window sideways, one step", 1, onWindow, { 19, 0 }, false, param::vimoLength, 11.0f },
        { "window sideways, fine", 1, onWindow, { 76, 0 }, true, param::vimoLength, 11.0f },
        { "window sideways, far left", 1, onWindow, { -500, 10 }, false, param::vimoLength, 0.0f },
        { "window up the road, bars ago", 1, onWindow, { 0, -15 }, false, barsAgoIndex, (float) nearestEven (farEndAfter (-15)) },
        { "window up the road, focus", 0, onWindow, { 0, -15 }, false, param::vimoFocus, (farEndAfter (-15) - 0.5f) * 2.0f },
        { "window down the road, song bar", 2, onWindow, { 0, 30 }, false, songBarIndex, 20.0f - (float) nearestEven (farEndAfter (30)) },
        { "window above the horizon, bars ago", 1, onWindow, { 0, -200 }, false, barsAgoIndex, 64.0f },
        { "window above the horizon, focus", 0, onWindow, { 0, -200 }, false, param::vimoFocus, 60.0f },
        { "window above the horizon, song bar", 2, onWindow, { 0, -200 }, false, songBarIndex, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setPlain (reachIndex, (float) c.reach);
        // Taken after the reach change, so that change is part of the baseline and is not mistaken
        // for the drag's effect.
        const auto before = values();
        log.begun.clear();
        log.ended.clear();

        // As the editor does at every press: a fresh transaction for whatever the gesture changes.
        const auto steps = proc.undoManager.getUndoDescriptions().size();
        proc.undoManager.beginNewTransaction();
        // The move arrives in two events, halfway then in full, so the value is tracked across
        // drags and not only taken from the last one.
        drag (c.press, { c.move * 0.5f, c.move }, c.shift);
        // Flushes the values so the gesture's transaction holds them before the step count is
        // read.
        proc.apvts.copyState();

        // Exactly one gesture on the expected control, and each begun gesture is ended by the
        // release.
        EXPECT_EQ (tableIndices (log.begun), std::vector<int> { c.index });
        EXPECT_EQ (log.ended, log.begun);
        EXPECT_TRUE (view.begun.isEmpty());
        // The HUD label is cleared once the button is released.
        EXPECT_TRUE (view.hudLabel.isEmpty());

        const auto after = values();
        // Relative tolerance, plus a small absolute floor for targets of 0.
        EXPECT_NEAR (after[(size_t) c.index], c.expected, std::abs (c.expected) * 1e-4f + 1e-5f);
        for (int i = 0; i < vimo::zemb::numParams; ++i)
        {
            if (i != c.index)
            {
                EXPECT_EQ (after[(size_t) i], before[(size_t) i]) << "parameter " << i;
            }
        }

        // One step takes the whole gesture back.
        EXPECT_EQ (proc.undoManager.getUndoDescriptions().size(), steps + (after != before ? 1 : 0));
        // A move that changes nothing, such as 18 px sideways, must add no step, and then there is
        // nothing to undo.
        if (after != before)
        {
            proc.undoManager.undo();
            EXPECT_EQ (values(), before);
        }
        // Restored as a separate transaction, so the next case starts from the same window.
        setPlain (c.index, before[(size_t) c.index]);
    }
}

TEST_F (MirageControls, SmallMovesChangeNothingAndTheFirstMoveDecidesTheDirection)
{
    setPlain (reachIndex, 1.0f);
    const juce::Point<float> onWindow (288.0f, roadY (windowMiddle));

    struct Case { const char* what; juce::Point<float> move; bool shift; std::vector<int> begun; };
    // A 3 px move stays inside the dead zone. With shift, 15 px still does and 17 px does not.
    // Between (10, 7) and (10, 8) the first move's direction switches from sideways to along the
    // road.
    const Case cases[] = {
        { "3 pixels: inside the dead zone", { 3, 0 }, false, {} },
        { "15 pixels with shift: inside the dead zone", { 15, 0 }, true, {} },
        { "17 pixels with shift: a step along", { 0, 17 }, true, { barsAgoIndex } },
        { "(10, 7): sideways", { 10, 7 }, false, { param::vimoLength } },
        { "(10, 8): along", { 10, 8 }, false, { barsAgoIndex } },
        { "(-10, -7): sideways", { -10, -7 }, false, { param::vimoLength } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto before = values();
        log.begun.clear();
        drag (onWindow, { c.move }, c.shift);
        EXPECT_EQ (tableIndices (log.begun), c.begun);
        if (c.begun.empty())
        {
            EXPECT_EQ (values(), before);
        }
        // Along-the-road cases change BARS AGO, so it is put back to 4 to keep the window, and
        // onWindow, where they expect.
        setPlain (barsAgoIndex, 4.0f);
    }

    // Once sideways, the gesture stays sideways however the pointer moves on.
    log.begun.clear();
    // The first move is mostly sideways. The second is far larger along the road, yet only LENGTH
    // may take a gesture.
    drag (onWindow, { { 10, 2 }, { 10, 80 } });
    EXPECT_EQ (tableIndices (log.begun), std::vector<int> { param::vimoLength });
}

TEST_F (MirageControls, ALearnClickNeitherPressesNorDrags)
{
    const juce::Point<float> onMirage (288.0f, 160.0f);
    const auto before = values();
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    // A right-button press is a learn click: it must not mark the view pressed or move MIX.
    view.mouseDown (event (onMirage, onMirage, right));
    view.mouseDrag (event (onMirage + juce::Point<float> (0, -80), onMirage, right));
    EXPECT_FALSE (view.pressed);
    EXPECT_EQ (values(), before);

    // Ctrl with the left button is treated the same way: no value change and no gesture.
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    view.mouseDown (event (onMirage, onMirage, ctrl));
    view.mouseDrag (event (onMirage + juce::Point<float> (0, -80), onMirage, ctrl));
    EXPECT_EQ (values(), before);
    EXPECT_TRUE (log.begun.empty());
}

TEST_F (MirageControls, DoubleClickHoldsAndLetsGoOfTheMemoryAsNamedSteps)
{
    struct Case { juce::Point<float> at; float capture; const char* label; };
    const Case cases[] = {
        { { 288, 40 }, 1.0f, "CAPTURE" },                   // on the sun
        { { 288, roadY (windowMiddle) }, 0.0f, "LET GO OF CAPTURE" },
        { { 40, 330 }, 1.0f, "CAPTURE" },                   // on the haze
    };
    // Each double-click inside the scene flips CAPTURE and leaves a named step whose recorded time
    // is positive.
    for (const auto& c : cases)
    {
        doubleClick (c.at);
        EXPECT_EQ (plain (param::vimoCapture), c.capture);
        EXPECT_EQ (undostep::labelOf (proc.undoManager.getUndoDescription()), c.label);
        EXPECT_GT (undostep::timeOf (proc.undoManager.getUndoDescription()), 0);
    }

    const auto steps = proc.undoManager.getUndoDescriptions().size();
    // A double-click outside the scene neither flips CAPTURE nor adds a step.
    doubleClick ({ -4.0f, 100.0f });
    EXPECT_EQ (plain (param::vimoCapture), 1.0f);
    EXPECT_EQ (proc.undoManager.getUndoDescriptions().size(), steps);

    // Undoes the last step, the haze capture, so CAPTURE returns to 0.
    proc.undoManager.undo();
    EXPECT_EQ (plain (param::vimoCapture), 0.0f);
}

TEST_F (MirageControls, EveryWheelTurnIsOneNamedStepOfTheZonesControl)
{
    setPlain (param::vimoMix, 0.5f);
    const float n = std::log (2000.0f / 20.0f) / std::log (1000.0f);

    struct Case { const char* what; juce::Point<float> at; float deltaY; int reach; int index; float expected; const char* label; };
    // One unit of deltaY counts as 60 px of drag: 0.25 gives 15 px, so MIX becomes 0.5 + 15 / 179
    // ≈ 0.584. On the window it is bars: NOW gains 0.5 × 2 s, BARS AGO goes from 4 to 6, and a −1
    // turn brings the far end to 3, so the song bar is 20 − 3 = 17.
    const Case cases[] = {
        { "mirage up", { 288, 160 }, 0.25f, 0, param::vimoMix, 0.5f + 60.0f * 0.25f / (0.5f * H), "VIMO MIX" },
        { "haze down", { 40, 330 }, -0.5f, 0, param::vimoBlur, 0.2f - 60.0f * 0.5f / (0.6f * H), "BLUR" },
        { "sun up", { 288, 40 }, 0.25f, 0, param::filterCutoff, 20.0f * std::pow (1000.0f, n + 60.0f * 0.25f / (0.22f * H)), "CUTOFF" },
        // The window moves deltaY bars further back; in NOW that is deltaY bars' worth of seconds.
        { "window, now", { 288, roadY (windowMiddle) }, 0.5f, 0, param::vimoFocus, 7.0f + 0.5f * 2.0f, "BARS AGO" },
        { "window, bars ago", { 288, roadY (windowMiddle) }, 2.0f, 1, barsAgoIndex, 6.0f, "BARS AGO" },
        { "window, song bar", { 288, roadY (windowMiddle) }, -1.0f, 2, songBarIndex, 20.0f - 3.0f, "BARS AGO" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setPlain (reachIndex, (float) c.reach);
        const auto steps = proc.undoManager.getUndoDescriptions().size();
        const auto before = values();
        log.begun.clear();
        log.ended.clear();

        wheel (c.at, c.deltaY);

        EXPECT_NEAR (plain (c.index), c.expected, c.expected * 1e-4f);
        // Each turn is exactly one undo step with its own gesture, so undo restores every value.
        EXPECT_EQ (proc.undoManager.getUndoDescriptions().size(), steps + 1);
        EXPECT_EQ (undostep::labelOf (proc.undoManager.getUndoDescription()), c.label);
        EXPECT_EQ (tableIndices (log.begun), std::vector<int> { c.index });
        EXPECT_EQ (log.ended, log.begun);
        EXPECT_TRUE (view.hudLabel.isEmpty());

        proc.undoManager.undo();
        EXPECT_EQ (values(), before);
    }
}

TEST_F (MirageControls, TurningShowsTheControlAndItsValueUntilRelease)
{
    const juce::Point<float> onSun (288.0f, 50.0f);
    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    // A drag on the sun shows CUTOFF in the HUD while the button is held.
    view.mouseDown (event (onSun, onSun, held));
    view.mouseDrag (event (onSun + juce::Point<float> (0, -20), onSun, held));

    EXPECT_EQ (view.hudLabel, "CUTOFF");
    EXPECT_EQ (view.hudTitle.getTarget(), "CUTOFF");
    // The filter is off by default: the value carries the warning.
    EXPECT_EQ (view.hudValue, proc.params[(size_t) param::filterCutoff]->getCurrentValueAsText() + "  (FILTER OFF)");

    // Moving on within the same control does not restart the title's deciphering.
    const auto cells = view.hudTitle.getEnd();
    view.mouseDrag (event (onSun + juce::Point<float> (0, -30), onSun, held));
    EXPECT_EQ (view.hudTitle.getEnd(), cells);

    view.mouseUp (event (onSun + juce::Point<float> (0, -30), onSun, {}));
    EXPECT_TRUE (view.hudLabel.isEmpty());
    EXPECT_TRUE (view.hudTitle.getTarget().isEmpty());
    // After release, the hover zone is the one still under the pointer.
    EXPECT_EQ (view.hover, MirageView::sun);
}

TEST_F (MirageControls, AWheelTurnDuringADragNeitherRestartsNorEndsIt)
{
    setPlain (param::vimoMix, 0.5f);
    const juce::Point<float> onMirage (288.0f, 164.0f);
    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto before = values();

    view.mouseDown (event (onMirage, onMirage, held));
    view.mouseDrag (event (onMirage + juce::Point<float> (0, -20), onMirage, held));
    // The turn lands over the window with the button held, yet it must not start a second gesture
    // or end the first.
    wheel ({ 288.0f, roadY (windowMiddle) }, 1.0f);   // over the window, with the button still held
    EXPECT_EQ (tableIndices (log.begun), std::vector<int> { param::vimoMix });
    EXPECT_TRUE (log.ended.empty());
    EXPECT_EQ (plain (barsAgoIndex), before[(size_t) barsAgoIndex]);

    // The drag goes on from its own press.
    view.mouseDrag (event (onMirage + juce::Point<float> (0, -40), onMirage, held));
    // 40 px measured from the original press gives 0.5 + 40 / 179 ≈ 0.723, unaffected by the
    // wheel.
    EXPECT_NEAR (plain (param::vimoMix), 0.5f + 40.0f / (0.5f * H), 1e-4f);
    view.mouseUp (event (onMirage + juce::Point<float> (0, -40), onMirage, {}));
    EXPECT_EQ (log.ended, log.begun);
}

TEST_F (MirageControls, ASceneTakenAwayInTheMiddleOfADragEndsTheGesturesItBegan)
{
    // A separate scene, so it can be destroyed mid-drag while the fixture's view stays alive.
    auto scene = std::make_unique<MirageView> (proc);
    scene->setBounds (0, 0, (int) W, (int) H);
    const juce::Point<float> onSun (288.0f, 50.0f);
    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    // Events name this scene as their component, with the press fixed at onSun.
    const auto at = [&] (juce::Point<float> p) { return event (p, onSun, held, 1, scene.get()); };
    scene->mouseDown (at (onSun));
    scene->mouseDrag (at (onSun + juce::Point<float> (0, -30)));
    ASSERT_EQ (tableIndices (log.begun), std::vector<int> { param::filterCutoff });
    ASSERT_TRUE (log.ended.empty());

    // Destroying the scene has to end the CUTOFF gesture it had begun.
    scene.reset();
    EXPECT_EQ (log.ended, log.begun);
}

TEST_F (MirageControls, WhileTheVimoSoundsTheWindowMovesTheWayTheHandWentAndIsDrawnThere)
{
    // A playing 120 bpm host (2 s a bar) and noise in. Readings come after whole bars, so a REPEAT
    // window, taken anew every slice, is read at the same point of its slice every time.
    const juce::AudioBuffer<float> noise = vimo::test::makeNoise (96000);
    // Beat position of the next render. At 0 the renderer is also prepared, which happens once per
    // test.
    double beat = 0.0;
    const auto playBars = [&] (int bars)
    {
        vimo::test::RenderOptions options;
        options.blockSize = 480;
        options.prepare = beat == 0.0;
        options.transport.playing = true;
        options.transport.startBeat = beat;
        for (int bar = 0; bar < bars; ++bar)
        {
            vimo::test::renderOffline (proc, noise, options);
            options.prepare = false;
            // Each render call is counted as one 4-beat bar, so the transport advances a bar per
            // call.
            beat += 4.0;
            options.transport.startBeat = beat;
        }
        view.read();
    };
    playBars (10);
    // Ten bars played means the reading's song bar is 10.
    ASSERT_EQ (view.reading.songBar, 10);

    // A wheel notch as Linux sends it (50/256), and short drags, each from where the window is.
    const float notch = 50.0f / 256.0f;
    struct Move { const char* what; bool wheel; float amount; bool towardNow; };
    const Move moves[] = {
        { "one wheel notch up", true, notch, false },
        { "one wheel notch down", true, -notch, true },
        { "a drag up the road", false, -10.0f, false },
        { "a drag down the road", false, 10.0f, true },
    };
    const char* const modes[] = { "VIMO OFF", "REPEAT", "GRAIN", "PULSE" };
    const char* const reaches[] = { "NOW", "BARS AGO", "SONG BAR" };
    // Indexed by reach: the control each reach moves.
    const int places[] = { param::vimoFocus, barsAgoIndex, songBarIndex };

    for (int mode = 0; mode < 4; ++mode)
        for (int reach = 0; reach < 3; ++reach)
        {
            // setParameterPlain opens no transaction and does no view.read; playBars reads once
            // the engine has taken the values.
            proc.setParameterPlain (param::vimoMode, (float) mode);
            proc.setParameterPlain (reachIndex, (float) reach);
            proc.setParameterPlain (param::vimoLength, 11.0f);   // 1 BAR
            proc.setParameterPlain (param::vimoFocus, 8.0f);
            proc.setParameterPlain (barsAgoIndex, 4.0f);
            // Four bars behind the current one, matching BARS AGO 4.
            proc.setParameterPlain (songBarIndex, (float) (view.reading.songBar - 4));
            playBars (2);
            ASSERT_EQ (view.reading.mode, mode);
            ASSERT_EQ (view.reading.reach, reach);
            // A window exists, in both the reading and the engine, only when the mode is not VIMO
            // OFF.
            ASSERT_EQ (view.reading.windowLength > 0.0f && proc.engine.readouts.windowSize.load() > 0.0f, mode != 0);

            for (const auto& move : moves)
            {
                SCOPED_TRACE (juce::String (modes[mode]) + ", " + reaches[reach] + ", " + move.what);
                const int place = places[reach];
                // farBefore is the drawn far end, so later movement is checked against what the
                // view shows.
                const float before = plain (place), farBefore = view.reading.windowFar;
                const auto at = onWindow();
                ASSERT_EQ (view.zoneAt (at.x, at.y), MirageView::window);

                // The bars further back the window should go: the wheel's delta, or the road distance
                // the pointer covered; whole-bar controls take it rounded, a wheel notch at least one bar.
                float bars = move.amount;
                if (move.wheel)
                    wheel (at, move.amount);
                else
                {
                    drag (at, { { 0.0f, 0.5f * move.amount }, { 0.0f, move.amount } });
                    // The drag's bars are measured with the view's own road mapping, from the
                    // rounded press row moved by the drag to the unrounded press row.
                    bars = view.distanceAt ((float) juce::roundToInt (at.y) + move.amount) - view.distanceAt (at.y);
                }
                // A wheel notch moves a whole-bar place by one bar in its sign's direction. A
                // drag's distance is rounded with exact halves going to the even neighbour.
                const int wholeBars = move.wheel ? (move.amount > 0.0f ? 1 : -1) : nearestEven (bars);
                // NOW gains 2 s per bar. BARS AGO adds the bars. SONG BAR subtracts them, since a
                // place further back is an earlier bar.
                const float expected = reach == 0 ? before + 2.0f * bars : reach == 1 ? before + (float) wholeBars : before - (float) wholeBars;
                EXPECT_NEAR (plain (place), expected, 1e-3f);

                // Once the engine has taken the new place, the window drawn lies that far further back
                // (plus the bars played since, where it holds on to a bar of the song).
                const float moved = reach == 0 ? bars : (float) wholeBars;
                // The sign of the movement must follow the hand: toward now exactly when the move
                // is down the road or the wheel turns down.
                EXPECT_EQ (moved < 0.0f, move.towardNow);
                playBars (2);
                // A fixed song bar falls 2 more bars behind while 2 bars play, so the SONG BAR
                // reach expects 2 bars beyond the move.
                EXPECT_NEAR (view.reading.windowFar - farBefore, moved + (reach == 2 ? 2.0f : 0.0f), 0.02f);
            }
        }
}
