/*
 * Exercises the pad engine through a PadRig. Each test writes the axis parameters padX to padW and
 * then calls timerCallback by hand, because the rig stops the timer. It then checks the target
 * parameter values, the open gesture counts in the GestureLog and the undo history. The tests
 * cover axes mode, where each axis drives one target, and corners mode, where the X and Y position
 * weights four corner pulls. They also cover touches opening and closing, DRIVE figures moving the
 * axes from the host beat or a free-running clock, value text, undo and state reloading. The last
 * two tests build a full VimoZembProcessor instead, whose timer keeps running.
 */
#include <gtest/gtest.h>

#include "processor/PadEngine.h"
#include "processor/VimoZembProcessor.h"
#include "tests/processor/PadFixture.h"
#include "tests/support/AllocationCounter.h"

#include <thread>

using vimo::test::PadRig;
using vimo::test::cornersOn;

TEST (PadEngine, ANewPadMovesTheVimoOnItsAxesWithoutAnUndoStep)
{
    // A fresh rig already has a "PAD" child in the state: t0 to t3 name the four axis targets, c0
    // to c3 are empty corner targets, and d0 to d3 are false pull-down flags. Building it must
    // leave no undo step.
    PadRig rig;
    auto pad = rig.pad();
    ASSERT_TRUE (pad.isValid());
    EXPECT_FALSE ((bool) pad["corners"]);
    const char* axes[] = { "vimo_focus", "vimo_blur", "vimo_regen", "vimo_mix" };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (pad["t" + juce::String (i)].toString(), axes[i]);
        EXPECT_EQ (pad["c" + juce::String (i)].toString(), "");
        EXPECT_FALSE ((bool) pad["d" + juce::String (i)]);
        // axisTarget answers with a position in setup.targetParams, which is the same list
        // rig.position searches, so both sides agree only when the template's ID resolves.
        EXPECT_EQ (rig.engine->axisTarget (i), rig.position (axes[i]));
    }
    EXPECT_EQ (rig.engine->templateName(), "THE VIMO");
    EXPECT_FALSE (rig.processor.undoManager.canUndo());

    EXPECT_TRUE (rig.engine->isOn());
    EXPECT_FALSE (rig.engine->isHold());
    EXPECT_FALSE (rig.engine->isDriveOn());
    EXPECT_EQ (rig.engine->driveShape(), 0);
    EXPECT_EQ (rig.engine->driveRate(), 2);
    EXPECT_FLOAT_EQ (rig.engine->driveSize(), 0.7f);
    // -1 is the answer for a slot with no parameter assigned.
    EXPECT_EQ (rig.engine->cornerTarget (0), -1);
    EXPECT_EQ (rig.engine->target (7), -1);
}

TEST (PadEngine, AnAxisSetsItsTargetToTheSameNormalisedValueOnTheNextTick)
{
    PadRig rig;
    // The axis write only raises a move flag, and nothing reaches vimo_focus until the tick. In
    // axes mode the tick copies the normalised 0.25 straight to the target.
    rig.axis (0).setValueNotifyingHost (0.25f);
    EXPECT_NE (rig.value ("vimo_focus"), 0.25f);
    rig.engine->timerCallback();
    EXPECT_EQ (rig.value ("vimo_focus"), 0.25f);
    // A move opens a touch that begins a gesture on every target of the template, not just the
    // moved one. That is why vimo_regen, whose axis did not move, also has one gesture open.
    EXPECT_TRUE (rig.engine->touching);
    EXPECT_EQ (rig.gestures.open ("vimo_focus"), 1);
    EXPECT_EQ (rig.gestures.open ("vimo_regen"), 1);

    // W moves vimo_mix alone; X's target keeps its value.
    rig.axis (3).setValueNotifyingHost (0.8f);
    rig.engine->timerCallback();
    EXPECT_FLOAT_EQ (rig.value ("vimo_mix"), 0.8f);
    EXPECT_EQ (rig.value ("vimo_focus"), 0.25f);
}

TEST (PadEngine, APadSwitchedOffWritesNothingButStillReportsTheMove)
{
    PadRig rig;
    // With "on" false, the tick still takes the move and raises changeCount. It neither writes a
    // target nor opens a touch.
    rig.engine->set ("on", false);
    const float before = rig.value ("vimo_focus");
    const int count = rig.engine->changeCount;
    rig.axis (0).setValueNotifyingHost (0.25f);
    rig.engine->timerCallback();
    EXPECT_EQ (rig.value ("vimo_focus"), before);
    EXPECT_FALSE (rig.engine->touching);
    EXPECT_GT (rig.engine->changeCount, count);
}

TEST (PadEngine, AChangeOfAMillionthOrLessIsNotAMove)
{
    PadRig rig;
    const float before = rig.value ("vimo_focus");
    // The step here is half a millionth, which is at or under the threshold the tick uses to tell
    // a move from noise, so no touch opens.
    rig.axis (0).setValueNotifyingHost (0.5f + 0.0000005f);
    rig.engine->timerCallback();
    EXPECT_EQ (rig.value ("vimo_focus"), before);
    EXPECT_FALSE (rig.engine->touching);
}

TEST (PadEngine, SilentWritesOfTheAxesAreNotActedOn)
{
    PadRig rig;
    const float before = rig.value ("vimo_focus");
    // quiet keeps the write from raising the move flag, so the tick never sees the 0.9. The rig
    // relies on this to set axes without the targets following.
    rig.engine->quiet = true;
    rig.axis (0).setValueNotifyingHost (0.9f);
    rig.engine->quiet = false;
    rig.engine->timerCallback();
    EXPECT_EQ (rig.value ("vimo_focus"), before);
}

TEST (PadEngine, CornersBlendTheirPullsByTheBilinearWeightsFromTheTouchStart)
{
    // W pulls vimo_focus up, Z pulls it down; the target starts at 0.4.
    struct Case { float x, y, expected; };
    // Corner W sits top-left at (0, 1), X top-right at (1, 1), Y bottom-left at (0, 0) and Z
    // bottom-right at (1, 0). Each corner's weight is the bilinear product of the point's distance
    // from the opposite edges.
    const Case cases[] = {
        { 0.0f, 1.0f, 1.0f },   // only W, full weight
        { 1.0f, 0.0f, 0.0f },   // only Z, full weight
        { 0.5f, 0.5f, 0.45f },  // 0.4 + 0.25 * 0.6 + 0.25 * -0.4
        { 1.0f, 1.0f, 0.4f },   // corner X has no target
    };

    for (const auto& c : cases)
    {
        PadRig rig;
        rig.engine->applyTemplate (cornersOn ("vimo_focus", false, "", false, "", false, "vimo_focus", true), false);
        rig.param ("vimo_focus").setValueNotifyingHost (0.4f);
        // placeQuietly moves the axes without a flagged move, so it is the flagged writes below
        // that open the touch. The start value of 0.4 for vimo_focus is taken at that point.
        rig.placeQuietly (0.3f, 0.3f);
        rig.axis (0).setValueNotifyingHost (c.x);
        rig.axis (1).setValueNotifyingHost (c.y);
        rig.engine->timerCallback();
        EXPECT_NEAR (rig.value ("vimo_focus"), c.expected, 1.0e-6f) << "x " << c.x << " y " << c.y;

        // One target, one gesture, however many corners pull it.
        EXPECT_EQ (rig.engine->touched.size(), 1u);
        EXPECT_EQ (rig.gestures.begun["vimo_focus"], 1);
    }
}

TEST (PadEngine, TwoCornersOnOneTargetAddTheirPullsInOneWrite)
{
    for (float x : { 0.0f, 0.3f, 0.77f, 1.0f })
    {
        PadRig rig;
        // W and X both pull space_size up. At y = 1 their weights are 1 - x and x, which sum to 1
        // for every x, so the result is 0.2 + 1 × 0.8 = 1.0.
        rig.engine->applyTemplate (cornersOn ("space_size", false, "space_size", false, "", false, "", false), false);
        rig.param ("space_size").setValueNotifyingHost (0.2f);
        rig.placeQuietly (0.5f, 0.5f);
        rig.axis (0).setValueNotifyingHost (x);
        rig.axis (1).setValueNotifyingHost (1.0f);
        const int writes = rig.gestures.changes["space_size"];
        rig.engine->timerCallback();
        EXPECT_NEAR (rig.value ("space_size"), 1.0f, 1.0e-6f) << "x " << x;
        // The pulls are summed before writing, so the parameter sees exactly one change per tick,
        // not one per corner.
        EXPECT_EQ (rig.gestures.changes["space_size"], writes + 1) << "x " << x;
    }
}

TEST (PadEngine, InCornersModeMovingOnlyZOrWWritesNothing)
{
    PadRig rig;
    // In corners mode only X and Y place the point, so moving Z and W alone leaves every target
    // where it was.
    rig.engine->applyTemplate (rig.engine->setup.templates[8], false);  // FOUR WORLDS
    const float before = rig.value ("space_level");
    rig.axis (2).setValueNotifyingHost (0.9f);
    rig.axis (3).setValueNotifyingHost (0.9f);
    rig.engine->timerCallback();
    EXPECT_EQ (rig.value ("space_level"), before);
}

TEST (PadEngine, ATouchClosesFourHundredAndOneMillisecondsAfterTheLastMove)
{
    PadRig rig;
    rig.axis (0).setValueNotifyingHost (0.7f);
    rig.engine->timerCallback();
    ASSERT_TRUE (rig.engine->touching);

    const auto now = juce::Time::getMillisecondCounter();
    // 300 ms since the last move is still inside the hold time, so the touch stays open.
    rig.engine->lastMoveMs = now - 300;
    rig.engine->timerCallback();
    EXPECT_TRUE (rig.engine->touching);

    const int count = rig.engine->changeCount;
    // At 401 ms the touch closes: touched is cleared, every gesture begun at the touch start is
    // ended once, and changeCount rises.
    rig.engine->lastMoveMs = juce::Time::getMillisecondCounter() - 401;
    rig.engine->timerCallback();
    EXPECT_FALSE (rig.engine->touching);
    EXPECT_TRUE (rig.engine->touched.empty());
    EXPECT_GT (rig.engine->changeCount, count);
    for (auto id : { "vimo_focus", "vimo_blur", "vimo_regen", "vimo_mix" })
    {
        EXPECT_EQ (rig.gestures.begun[id], 1) << id;
        EXPECT_EQ (rig.gestures.open (id), 0) << id;
    }
}

TEST (PadEngine, AHeldPointerOrARunningDriveKeepsTheTouchOpen)
{
    PadRig rig;
    rig.axis (0).setValueNotifyingHost (0.7f);
    rig.engine->timerCallback();

    // handOnPad keeps the touch open however long ago the last move was, here 5 seconds.
    rig.engine->handOnPad = true;
    rig.engine->lastMoveMs = juce::Time::getMillisecondCounter() - 5000;
    rig.engine->timerCallback();
    EXPECT_TRUE (rig.engine->touching);

    rig.engine->handOnPad = false;
    // With DRIVE on, the touch stays open after the hand lifts. setDrive (false) then closes it at
    // once rather than on a later tick.
    rig.engine->setDrive (true);
    rig.engine->timerCallback();
    EXPECT_TRUE (rig.engine->touching);

    // Switching DRIVE off ends the touch at once.
    rig.engine->setDrive (false);
    EXPECT_FALSE (rig.engine->touching);
    EXPECT_EQ (rig.gestures.open ("vimo_focus"), 0);
}

TEST (PadEngine, ApplyingATemplateEndsTheOpenTouchBeforeTheTargetsChange)
{
    PadRig rig;
    rig.axis (0).setValueNotifyingHost (0.7f);
    rig.engine->timerCallback();
    ASSERT_EQ (rig.gestures.open ("vimo_focus"), 1);

    // applyTemplate closes the touch first, so the gestures begun on the old targets are ended
    // before those targets are replaced.
    rig.engine->applyTemplate (rig.engine->setup.templates[2], true);  // THE CLOUD
    EXPECT_FALSE (rig.engine->touching);
    for (auto id : { "vimo_focus", "vimo_blur", "vimo_regen", "vimo_mix" })
        EXPECT_EQ (rig.gestures.open (id), 0) << id;

    // The next move touches the new targets only.
    rig.axis (1).setValueNotifyingHost (0.1f);
    rig.engine->timerCallback();
    EXPECT_FLOAT_EQ (rig.value ("space_decay"), 0.1f);
    EXPECT_EQ (rig.gestures.open ("space_decay"), 1);
    // vimo_blur still shows one begin because the new touch begins gestures only on the new
    // template's targets.
    EXPECT_EQ (rig.gestures.begun["vimo_blur"], 1);
}

TEST (PadEngine, DriveWithThePlayingHostFollowsTheBeat)
{
    PadRig rig;
    // The default DRIVE is the circle at rate 2 with size 0.7, so the half size is 0.35. A phase
    // fraction of 0.5 puts x at 0.5 - 0.35 = 0.15 and y at 0.5.
    rig.engine->setDrive (true);
    rig.engine->hostPlaying = true;
    rig.engine->hostBeat = 6.0;  // 1 BAR = 4 beats: phase 1.5, the circle's far left
    rig.engine->timerCallback();
    EXPECT_NEAR (rig.axis (0).getValue(), 0.15f, 1.0e-6f);
    EXPECT_NEAR (rig.axis (1).getValue(), 0.5f, 1.0e-6f);
    // While the host plays, the phase comes from hostBeat, so the free-running drivePhase stays at
    // 0.
    EXPECT_EQ (rig.engine->drivePhase, 0.0);

    // The moved axes reach the targets on the following tick.
    rig.engine->timerCallback();
    EXPECT_NEAR (rig.value ("vimo_focus"), 0.15f, 1.0e-6f);

    // A rate beyond the table is used as 8 BARS (32 beats): beat 16 is half a cycle.
    rig.engine->set ("rate", 9);
    rig.engine->hostBeat = 16.0;
    rig.engine->timerCallback();
    EXPECT_NEAR (rig.axis (0).getValue(), 0.15f, 1.0e-6f);
}

// DRIVE plays its figure as a host's automation would: neither the axes it moves nor their targets
// reach the undo history, in either mode, and the engine says what it played. A hand on the pad,
// DRIVE or not, still edits.
TEST (PadEngine, DrivesWritesArePlayedNotRecorded)
{
    for (bool corners : { false, true })
    {
        PadRig rig;
        // In corners mode W pulls vimo_focus up, X pulls vimo_blur down and Y pulls vimo_regen up.
        // vimo_mix is a target in neither mode's checks.
        if (corners)
            rig.engine->applyTemplate (cornersOn ("vimo_focus", false, "vimo_blur", true, "vimo_regen", false, "", false), false);
        rig.engine->setDrive (true);
        auto& undo = rig.processor.undoManager;
        undo.clearUndoHistory();
        const auto focusBefore = rig.value ("vimo_focus");
        // plays is a running mark, and playedSince tells whether DRIVE wrote a parameter after a
        // given mark.
        const auto mark = rig.engine->plays;

        rig.engine->hostPlaying = true;
        for (double beat : { 1.0, 2.0, 3.0 })
        {
            rig.engine->hostBeat = beat;
            rig.engine->timerCallback();
        }
        // copyState flushes parameter values into the state tree, so any undo step those writes
        // would cause exists before canUndo is asked.
        juce::ignoreUnused (rig.processor.apvts.copyState());

        EXPECT_NE (rig.value ("vimo_focus"), focusBefore) << corners;
        EXPECT_FALSE (undo.canUndo()) << corners << ": " << undo.getUndoDescriptions().size();
        for (const char* id : { "padX", "padY", "vimo_focus", "vimo_blur" })
            EXPECT_TRUE (rig.engine->playedSince (rig.param (id), mark)) << id << " " << corners;
        EXPECT_FALSE (rig.engine->playedSince (rig.param ("vimo_mix"), mark));
        // A mark taken now has nothing played after it.
        EXPECT_FALSE (rig.engine->playedSince (rig.param ("vimo_focus"), rig.engine->plays));

        // The hand takes X elsewhere: the target follows it as an edit, which undo takes back.
        const auto played = rig.value ("vimo_focus");
        // handOnPad makes this write count as the user's edit, so it becomes an undoable step even
        // while DRIVE runs.
        rig.engine->handOnPad = true;
        rig.axis (0).setValueNotifyingHost (0.95f);
        rig.engine->timerCallback();
        juce::ignoreUnused (rig.processor.apvts.copyState());
        EXPECT_TRUE (undo.canUndo()) << corners;
        ASSERT_NE (rig.value ("vimo_focus"), played) << corners;
        undo.undo();
        EXPECT_NEAR (rig.value ("vimo_focus"), played, 1.0e-5f) << corners;
    }
}

TEST (PadEngine, FreeRunningDriveAdvancesByTheClampedTickTime)
{
    PadRig rig;
    rig.engine->set ("rate", 0);  // one beat per cycle
    rig.engine->setDrive (true);
    rig.engine->timerCallback();
    EXPECT_EQ (rig.engine->drivePhase, 0.0);  // the first tick has no time step

    // Two seconds late counts as 0.25 s: half a beat at 120 bpm.
    rig.engine->lastTickMs = juce::Time::getMillisecondCounterHiRes() - 2000.0;
    rig.engine->timerCallback();
    EXPECT_DOUBLE_EQ (rig.engine->drivePhase, 0.5);
    // Phase 0.5 on the circle is the far left, 0.5 - 0.35 = 0.15.
    EXPECT_NEAR (rig.axis (0).getValue(), 0.15f, 1.0e-6f);

    // A host that plays and stops again leaves the free phase where it was.
    rig.engine->hostPlaying = true;
    rig.engine->hostBeat = 100.25;
    rig.engine->timerCallback();
    EXPECT_DOUBLE_EQ (rig.engine->drivePhase, 0.5);
}

TEST (PadEngine, DriveNeverWritesANonFiniteAxisValue)
{
    PadRig rig;
    // The tick must keep a NaN size, an infinite tempo and later a NaN host beat out of both
    // drivePhase and the axis values.
    rig.engine->set ("size", std::numeric_limits<double>::quiet_NaN());
    rig.engine->setDrive (true);
    rig.engine->hostTempo = std::numeric_limits<double>::infinity();
    rig.engine->lastTickMs = juce::Time::getMillisecondCounterHiRes() - 100.0;
    rig.engine->timerCallback();
    EXPECT_TRUE (std::isfinite (rig.axis (0).getValue()));
    EXPECT_TRUE (std::isfinite (rig.engine->drivePhase));

    rig.engine->hostPlaying = true;
    rig.engine->hostBeat = std::numeric_limits<double>::quiet_NaN();
    rig.engine->set ("shape", vimo::pad::shapeDrift);
    rig.engine->timerCallback();
    EXPECT_TRUE (std::isfinite (rig.axis (0).getValue()));
    EXPECT_TRUE (std::isfinite (rig.axis (1).getValue()));
}

TEST (PadEngine, DriftGlidesFromTheCentreToARandomAimEachQuarter)
{
    PadRig rig;
    // Drift starts from the placed point: the first tick leaves the axes at (0.9, 0.2) and picks
    // driftTo within half the size, 0.35, of it, clamped to the pad.
    rig.placeQuietly (0.9f, 0.2f);
    rig.engine->set ("shape", vimo::pad::shapeDrift);
    rig.engine->set ("rate", 0);
    rig.engine->setDrive (true);
    rig.engine->hostPlaying = true;

    rig.engine->hostBeat = 0.0;
    rig.engine->timerCallback();
    EXPECT_NEAR (rig.axis (0).getValue(), 0.9f, 1.0e-6f);
    EXPECT_NEAR (rig.axis (1).getValue(), 0.2f, 1.0e-6f);

    const auto aim = rig.engine->driftTo;
    EXPECT_LE (std::abs (aim.x - 0.9f), 0.35f + 1.0e-6f);
    EXPECT_LE (std::abs (aim.y - 0.2f), 0.35f + 1.0e-6f);
    EXPECT_TRUE (aim.x >= 0.0f && aim.x <= 1.0f && aim.y >= 0.0f && aim.y <= 1.0f);

    rig.engine->hostBeat = 0.125;  // half way through the first quarter
    // At rate 0 a cycle is one beat, so a quarter is 0.25 beat. Beat 0.125 is halfway through it,
    // and the glide is linear, so the point is the midpoint of start and aim.
    rig.engine->timerCallback();
    EXPECT_NEAR (rig.axis (0).getValue(), 0.5f * (0.9f + aim.x), 1.0e-5f);
    EXPECT_NEAR (rig.axis (1).getValue(), 0.5f * (0.2f + aim.y), 1.0e-5f);

    // The next quarter starts where the first one arrived.
    rig.engine->hostBeat = 0.25;
    rig.engine->timerCallback();
    EXPECT_EQ (rig.engine->driftFrom, aim);
    EXPECT_NEAR (rig.axis (0).getValue(), aim.x, 1.0e-5f);
}

TEST (PadDrive, FiguresPutThePointWhereTheirFormulasSay)
{
    using namespace vimo::pad;
    // drivePoint takes shape, phase, size, centre x and centre y. With size 0.6 the half size is
    // 0.3, so each offset below is scaled by 0.3 around (0.5, 0.5).
    struct Case { int shape; double p; float dx, dy; };  // offsets as fractions of the half size
    const float r = std::sqrt (0.5f);
    const Case cases[] = {
        { shapeCircle, 0.0, 1.0f, 0.0f },
        { shapeCircle, 0.25, 0.0f, 1.0f },
        { 7, 0.5, -1.0f, 0.0f },             // unknown shapes draw a circle
        { shapeFigure8, 0.125, r, 0.5f },
        { shapeFigure8, 0.375, r, -0.5f },
        { shapeSweep, 0.25, 1.0f, 0.0f },
        { shapeSweep, 0.75, -1.0f, 0.0f },
        { shapeBounce, 0.0, -1.0f, 0.0f },
        { shapeBounce, 0.5, 1.0f, -1.0f },
        { shapeBounce, 1.25, 0.0f, -0.5f },  // tri(0.25) and tri(frac(2.125)) = tri(0.125)
        { shapeSquare, 0.0, -1.0f, -1.0f },  // a quarter starts on the previous corner (bottom-left)
        { shapeSquare, 0.275, 0.0f, 1.0f },  // half way from top-left to top-right
        { shapeSquare, 0.3, 1.0f, 1.0f },    // from a fifth of the quarter on it rests
        { shapeSquare, 0.49, 1.0f, 1.0f },
        { shapeSquare, 0.525, 1.0f, 0.0f },  // half way from top-right to bottom-right
        { shapeSquare, -0.25, 1.0f, -1.0f }, // a negative phase is the same as 0.75
    };

    for (const auto& c : cases)
    {
        const auto pt = drivePoint (c.shape, c.p, 0.6f, 0.5f, 0.5f);
        EXPECT_NEAR (pt.x, 0.5f + 0.3f * c.dx, 1.0e-5f) << "shape " << c.shape << " p " << c.p;
        EXPECT_NEAR (pt.y, 0.5f + 0.3f * c.dy, 1.0e-5f) << "shape " << c.shape << " p " << c.p;
    }

    // The figure is clamped to the pad.
    const auto edge = drivePoint (shapeCircle, 0.0, 1.0f, 0.9f, 0.1f);
    EXPECT_EQ (edge.x, 1.0f);
    EXPECT_NEAR (edge.y, 0.1f, 1.0e-6f);
}

TEST (PadDrive, NameTablesClampTheirIndex)
{
    using namespace vimo::pad;
    // Indices out of range clamp to the nearest end of each table. 9 gives the last axis letter
    // and 32 beats, -2 gives the first corner letter, and -1 gives the first rate name.
    EXPECT_EQ (axisLetter (0), "X");
    EXPECT_EQ (axisLetter (3), "W");
    EXPECT_EQ (axisLetter (9), "W");
    EXPECT_EQ (cornerLetter (0), "W");
    EXPECT_EQ (cornerLetter (-2), "W");
    EXPECT_EQ (cornerLetter (3), "Z");
    EXPECT_EQ (driveShapeName (1), "FIGURE 8");
    EXPECT_EQ (driveShapeName (6), "DRIFT");
    EXPECT_EQ (driveRateName (2), "1 BAR");
    EXPECT_EQ (driveRateName (-1), "1/4");
    EXPECT_EQ (driveBeats (2), 4.0);
    EXPECT_EQ (driveBeats (9), 32.0);
}

TEST (PadEngine, ValueTextsCarryTheUnitOnceAndNothingOutsideTheList)
{
    PadRig rig;
    auto text = [&] (const juce::String& id, float plain)
    {
        const int p = rig.position (id);
        return rig.engine->valueText (p, rig.param (id).convertTo0to1 (plain));
    };
    EXPECT_EQ (text ("filter_cutoff", 2000.0f), "2.00 kHz");
    EXPECT_EQ (text ("vimo_bars_ago", 4.0f), "4 bars");
    EXPECT_EQ (text ("vimo_speed", 1.0f), "x1.00 x");
    EXPECT_EQ (text ("vimo_mode", 2.0f), "GRAIN");
    // 84 is one past the last of the 84 target positions, and -1 is the no-target answer; both
    // give an empty string.
    EXPECT_EQ (rig.engine->valueText (84, 0.5f), "");
    EXPECT_EQ (rig.engine->valueText (-1, 0.5f), "");
}

TEST (PadEngine, SettingsAreUndoableAsPartOfTheCurrentTransaction)
{
    PadRig rig;
    auto& undo = rig.processor.undoManager;

    // All three settings join this one transaction, so a single undo takes all three back and a
    // single redo restores them.
    undo.beginNewTransaction();
    rig.engine->set ("hold", true);
    rig.engine->set ("shape", 3);
    rig.engine->setDrive (true);
    EXPECT_TRUE (rig.engine->isHold());
    EXPECT_TRUE (rig.engine->isDriveOn());
    EXPECT_EQ (rig.engine->driveShape(), 3);

    ASSERT_TRUE (undo.undo());
    EXPECT_FALSE (rig.engine->isHold());
    EXPECT_FALSE (rig.engine->isDriveOn());
    EXPECT_EQ (rig.engine->driveShape(), 0);

    ASSERT_TRUE (undo.redo());
    EXPECT_TRUE (rig.engine->isHold());
    EXPECT_TRUE (rig.engine->isDriveOn());
}

TEST (PadEngine, ALoadedStateDropsTheTouchReReadsTheAxesAndRestoresTargets)
{
    PadRig rig;
    rig.axis (0).setValueNotifyingHost (0.7f);
    rig.engine->timerCallback();
    ASSERT_TRUE (rig.engine->touching);

    // A state from before the pad existed: no "PAD" child, the axes elsewhere.
    juce::ValueTree loaded ("VIMO_ZEMB");
    rig.processor.apvts.replaceState (loaded);
    rig.engine->quiet = true;
    rig.axis (0).setValueNotifyingHost (0.2f);
    rig.axis (1).setValueNotifyingHost (0.6f);
    rig.engine->quiet = false;

    // The tick notices the replaced state. It drops the touch without ending its gesture, which is
    // why vimo_focus stays open in the log. It re-reads the quiet axis values into lastAxis and
    // driveCentre and restores the targets of THE VIMO.
    rig.engine->timerCallback();
    EXPECT_FALSE (rig.engine->touching);
    EXPECT_TRUE (rig.engine->touched.empty());
    EXPECT_EQ (rig.gestures.open ("vimo_focus"), 1);  // dropped, not closed
    EXPECT_FLOAT_EQ (rig.engine->lastAxis[0], 0.2f);
    EXPECT_FLOAT_EQ (rig.engine->driveCentre.x, 0.2f);
    EXPECT_FLOAT_EQ (rig.engine->driveCentre.y, 0.6f);
    EXPECT_EQ (rig.engine->templateName(), "THE VIMO");
    EXPECT_EQ (rig.engine->axisTarget (0), rig.position ("vimo_focus"));
}

TEST (PadEngine, AnAxisMovedFromTheAudioThreadIsTakenByTheNextTickWithoutAllocating)
{
    PadRig rig;
    auto& x = rig.axis (0);
    // The first move of a parameter may set up JUCE's own bookkeeping; measure a later one.
    rig.engine->quiet = true;
    x.setValueNotifyingHost (0.1f);
    rig.engine->quiet = false;

    std::int64_t allocations = -1;
    // The axis write and the host atomics run on another thread under an AllocationCounter, and
    // the zero count checks that nothing on that path allocates.
    std::thread audio ([&]
    {
        vimo::test::AllocationCounter counter;
        x.setValueNotifyingHost (0.3f);
        rig.engine->hostTempo.store (90.0, std::memory_order_relaxed);
        rig.engine->hostBeat.store (12.0, std::memory_order_relaxed);
        rig.engine->hostPlaying.store (true, std::memory_order_relaxed);
        allocations = counter.allocations();
    });
    audio.join();

    EXPECT_EQ (allocations, 0);
    // moved[0] is the hand-off between threads: it is raised by the write and lowered by the tick
    // that applies 0.3 to vimo_focus.
    EXPECT_TRUE (rig.engine->moved[0].load());
    rig.engine->timerCallback();
    EXPECT_FALSE (rig.engine->moved[0].load());
    EXPECT_FLOAT_EQ (rig.value ("vimo_focus"), 0.3f);
}

TEST (PadEngine, BeginTouchGathersEachTargetOnceWithItsStartValue)
{
    PadRig rig;
    // W and Y share echo_level and X uses vimo_focus, so touched lists two targets, in order of
    // first appearance among the corners.
    rig.engine->applyTemplate (cornersOn ("echo_level", false, "vimo_focus", false, "echo_level", true, "", false), true);
    rig.param ("echo_level").setValueNotifyingHost (0.33f);
    rig.placeQuietly (0.4f, 0.6f);

    // beginTouch reads each start value from the current parameter and takes the touch start from
    // the placed point.
    rig.engine->beginTouch();
    ASSERT_EQ (rig.engine->touched.size(), 2u);
    EXPECT_EQ (rig.engine->touched[0].target, rig.position ("echo_level"));
    EXPECT_FLOAT_EQ (rig.engine->touched[0].start, 0.33f);
    EXPECT_EQ (rig.engine->touched[1].target, rig.position ("vimo_focus"));
    EXPECT_FLOAT_EQ (rig.engine->touchStartX, 0.4f);
    EXPECT_FLOAT_EQ (rig.engine->touchStartY, 0.6f);
    EXPECT_EQ (rig.gestures.begun["echo_level"], 1);

    // A second call while open changes nothing.
    rig.engine->beginTouch();
    EXPECT_EQ (rig.gestures.begun["echo_level"], 1);
}
TEST (PadEngine, TheProcessorBuildsItsPadWithTheVimoAndAnEmptyHistory)
{
    // A real processor, unlike the rig, builds the engine itself and leaves its timer running.
    VimoZembProcessor processor;
    ASSERT_NE (processor.padEngine, nullptr);
    EXPECT_EQ (processor.padEngine->templateName(), "THE VIMO");
    EXPECT_EQ (processor.padEngine->numTargets(), 84);
    EXPECT_EQ (processor.padEngine->setup.templates.size(), 12u);
    EXPECT_EQ (processor.padEngine->setup.userFile.getFileName(), "Pad Templates.xml");
    // groupName at the last position answers for the last target, "ENVELOPE" here.
    EXPECT_EQ (processor.padEngine->setup.groupName (processor.padEngine->numTargets() - 1), "ENVELOPE");
    EXPECT_TRUE (processor.padEngine->isTimerRunning());
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST (PadEngine, ThePanelFindsTheAxesTheirMoveFlagsAndTheSetUpByName)
{
    VimoZembProcessor processor;
    auto& pad = *processor.padEngine;
    // The checks below also reach templates and groupName directly on the engine; groupName must
    // answer as the set-up does.
    EXPECT_TRUE (pad.allowRandom);
    EXPECT_EQ (pad.targetParams.size(), 84u);
    EXPECT_EQ (pad.templates.front().name, "THE VIMO");
    EXPECT_EQ (pad.groupName (0), pad.setup.groupName (0));

    juce::RangedAudioParameter* const axes[] = { pad.padX, pad.padY, pad.padZ, pad.padW };
    for (int a = 0; a < 4; ++a)
    {
        ASSERT_NE (axes[a], nullptr);
        EXPECT_EQ (axes[a]->paramID, "pad" + vimo::pad::axisLetter (a));
    }

    // Each flag answers to its own axis; while quiet neither is raised.
    pad.movedX.exchange (false);
    pad.movedY.exchange (false);
    pad.padY->setValueNotifyingHost (0.8f);
    EXPECT_FALSE (pad.movedX.load());
    EXPECT_TRUE (pad.movedY.exchange (false));

    pad.quiet = true;
    pad.padX->setValueNotifyingHost (0.1f);
    pad.quiet = false;
    EXPECT_FALSE (pad.movedX.load());

    // The timer takes the Y move and keeps what it saw.
    pad.padY->setValueNotifyingHost (0.3f);
    // The tick lowers movedY and keeps 0.3 in lastY.
    pad.timerCallback();
    EXPECT_FLOAT_EQ (pad.lastY, 0.3f);
    EXPECT_FALSE (pad.movedY.load());
}
