// How the scene animates on the desktop: its timer runs while it shows, and each draw rate decides
// which ticks animate and repaint; sudden input tears the picture, sudden output sends rings.
#include <gtest/gtest.h>

#include "engine/ParamIndex.h"
#include "processor/UndoStepNames.h"
#include "processor/VimoZembProcessor.h"
#include "tests/support/UiDesktop.h"
#include "tests/support/UiMessages.h"
#include "tests/support/UiMouse.h"
#include "ui/pages/MirageView.h"

#include <algorithm>

using vimo::zemb::ui::MirageView;
namespace param = vimo::zemb::param;

namespace
{
void setPlain (VimoZembProcessor& proc, int index, float value)
{
    proc.params[(size_t) index]->setValueNotifyingHost (proc.params[(size_t) index]->convertTo0to1 (value));
}

struct ScopedRate
{
    explicit ScopedRate (int r) : saved (MirageView::viewRate()) { MirageView::viewRate() = r; }
    ~ScopedRate() { MirageView::viewRate() = saved; }
    int saved;
};
// The scene alone in a window on the desktop, its paints counted; the tests drive its ticks by hand.
struct CountingScene : MirageView
{
    using MirageView::MirageView;
    void paint (juce::Graphics& g) override
    {
        ++paints;
        MirageView::paint (g);
    }
    int paints = 0;
};

// An opaque pixel in the scene's corner that paints only for itself: a window paints everything asked
// of it in one pass, so once a repaint of this marker has landed, every repaint the scene asked for
// before it has landed too, and none is left to count for a later tick.
struct Marker : juce::Component
{
    Marker()
    {
        setOpaque (true);
        setInterceptsMouseClicks (false, false);
    }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
        ++paints;
    }
    int paints = 0;
};

struct ShownScene : ::testing::Test
{
    ShownScene()
    {
        scene.setBounds (40, 40, 576, 358);
        scene.addAndMakeVisible (marker);
        marker.setBounds (0, 0, 1, 1);
        scene.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        scene.setVisible (true);
        // The tests tick by hand from a fresh start; the window gets its first paints meanwhile, its
        // exposure's among them.
        scene.stopTimer();
        vimo::test::handleWindowEventsSentSoFar();
        EXPECT_TRUE (vimo::test::pumpMessagesUntil ([this] { return scene.paints > 0; }, 10000));
        awaitPaints();
        scene.paints = 0;
    }
    ~ShownScene() override { scene.removeFromDesktop(); }

    // These tests count ticks and paints against the clock; the sanitizer build paints several
    // times slower, so there they would measure the sanitizer, not the scene.
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "timing of ticks and paints is not meaningful under AddressSanitizer";
#endif
    }

    // One tick as if ms had passed since the last one and, when sincePaint is given, that many ms since
    // the last paint ended (otherwise as if none had yet: a busy machine's slow paints must not hold
    // back the frames these tests count); returns whether it painted (when asked to wait for the paint).
    bool tickAfter (double ms, bool waitForPaint = true, double sincePaint = -1.0)
    {
        const double start = juce::Time::getMillisecondCounterHiRes();
        scene.lastTick = start - ms;
        scene.paintEnd = sincePaint < 0.0 ? 0.0 : start - sincePaint;
        const int before = scene.paints;
        scene.timerCallback();
        // The tick read the clock somewhere in this span after start; a busy machine stretches it.
        tickSpan = juce::Time::getMillisecondCounterHiRes() - start;
        if (waitForPaint)
            awaitPaints();
        return scene.paints > before;
    }

    // A repaint arrives through the message loop; on a busy machine it can take many frames, and a
    // late one must not be counted for the next tick.
    void awaitPaints()
    {
        const int marks = marker.paints;
        marker.repaint();
        EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&] { return marker.paints > marks; }, 10000));
    }

    // How far a tick taken ms after the last moves the clock, counting the time the tick itself took
    // to read it.
    void expectClockMoved (float moved, double ms, float ticksTime)
    {
        const double late = ticksTime * tickSpan * 0.001;
        EXPECT_GE (moved, ticksTime * ms * 0.001 - 1e-4);
        EXPECT_LE (moved, ticksTime * ms * 0.001 + late + 1e-4);
    }

    VimoZembProcessor proc;
    CountingScene scene { proc };
    Marker marker;
    double tickSpan = 0.0;
};
} // namespace

TEST_F (ShownScene, RunsItsTimerOnlyWhileShowing)
{
    // The constructor's state: a window on the desktop started the timer; hiding stops it.
    scene.setVisible (false);
    EXPECT_FALSE (scene.isTimerRunning());
    scene.setVisible (true);
    EXPECT_TRUE (scene.isTimerRunning());

    const int ticksBefore = scene.ticks;
    EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&] { return scene.ticks - ticksBefore > 4 && scene.paints > 4; }, 10000));
    EXPECT_GT (scene.ticks - ticksBefore, 4);
    EXPECT_GT (scene.paints, 4);

    // Inside a parent: shown and hidden with the parent, which a scene's own visibility never hears.
    juce::Component parent;
    parent.setBounds (0, 0, 600, 400);
    CountingScene inner (proc);
    inner.setBounds (12, 40, 576, 358);
    inner.setVisible (true);
    parent.addAndMakeVisible (inner);
    EXPECT_FALSE (inner.isTimerRunning());
    parent.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    parent.setVisible (true);
    EXPECT_TRUE (inner.isTimerRunning());
    parent.setVisible (false);
    EXPECT_FALSE (inner.isTimerRunning());
    parent.removeFromDesktop();
}

TEST_F (ShownScene, StillRepaintsOnlyWhenSomethingChanged)
{
    ScopedRate still (2);
    EXPECT_TRUE (tickAfter (33));   // the first tick always counts as a change
    EXPECT_FALSE (tickAfter (33));
    EXPECT_FALSE (tickAfter (33));

    setPlain (proc, param::vimoMix, 0.4f);
    EXPECT_TRUE (tickAfter (33));
    EXPECT_FALSE (tickAfter (33));

    // Levels move without changing what is shown.
    proc.engine.readouts.outLevel.store (0.5f);
    EXPECT_FALSE (tickAfter (33));

    scene.pressed = true;   // held in a drag: every tick shows
    EXPECT_TRUE (tickAfter (33));
    EXPECT_TRUE (tickAfter (33));
    scene.pressed = false;
    EXPECT_FALSE (tickAfter (33));
}

TEST_F (ShownScene, AFrameWaitsTwiceTheLastPaintsTimeAfterIt)
{
    // A machine too busy to paint at the rate: the message thread keeps time for the window's input.
    for (const int rate : { 0, 2 })
    {
        ScopedRate scoped (rate);
        SCOPED_TRACE ("rate " + std::to_string (rate));
        tickAfter (33);
        const int ticks = scene.ticks;
        const float clock = scene.clock;
        const float mix = rate == 0 ? 0.3f : 0.6f;
        setPlain (proc, param::vimoMix, mix);

        // 150 ms after a paint of a second: no tick, no frame, the change waits.
        scene.paintMs = 1000.0;
        EXPECT_FALSE (tickAfter (33, true, 150.0));
        EXPECT_EQ (scene.ticks, ticks);
        EXPECT_EQ (scene.clock, clock);

        // 250 ms after a paint of 100 ms: the tick is taken, and the change shows (at 30 FPS a slow
        // paint may halve the frames, so only STILL, which shows every change, must paint it).
        scene.paintMs = 100.0;
        const bool painted = tickAfter (33, true, 250.0);
        EXPECT_EQ (scene.ticks, ticks + 1);
        EXPECT_NEAR (scene.reading.mix, mix, 1e-4f);
        if (rate == 2)
        {
            EXPECT_TRUE (painted);
        }
    }
}

TEST_F (ShownScene, FifteenFramesASecondAnimateEverySecondTickOverBothTicksTime)
{
    ScopedRate fifteen (1);
    tickAfter (33);   // the first tick: a change
    ASSERT_EQ (scene.ticks, 1);

    for (int tick = 2; tick <= 7; ++tick)
    {
        const float clock = scene.clock;
        const bool painted = tickAfter (50);
        if (tick % 2 == 0)
        {
            EXPECT_TRUE (painted) << "tick " << tick;
            SCOPED_TRACE ("tick " + std::to_string (tick));
            expectClockMoved (scene.clock - clock, 50, 2.0f);   // twice the 50 ms
        }
        else
        {
            EXPECT_FALSE (painted) << "tick " << tick;
            EXPECT_EQ (scene.clock, clock) << "tick " << tick;
        }
    }

    // A change on an odd tick shows at once, with that tick's own time.
    tickAfter (50);
    ASSERT_EQ (scene.ticks % 2, 0);
    setPlain (proc, param::vimoBlur, 0.7f);
    const float clock = scene.clock;
    EXPECT_TRUE (tickAfter (50));
    expectClockMoved (scene.clock - clock, 50, 1.0f);
}

TEST_F (ShownScene, ThirtyFramesASecondHalveWhenAPaintIsSlow)
{
    ScopedRate thirty (0);
    scene.paintMs = 0.0;
    EXPECT_TRUE (tickAfter (33));
    scene.paintMs = 0.0;
    EXPECT_TRUE (tickAfter (33));

    // A long pause counts as 0.2 s.
    tickAfter (500);
    EXPECT_FLOAT_EQ (scene.dt, 0.2f);

    int painted = 0;
    for (int i = 0; i < 6; ++i)
    {
        scene.paintMs = 3.5;   // slower than 3 ms at pixel scale 1
        painted += tickAfter (33) ? 1 : 0;
    }
    EXPECT_EQ (painted, 3);
}

TEST_F (ShownScene, SuddenLoudInputTearsThePictureOnAFixedShareOfJumps)
{
    ScopedRate thirty (0);
    auto& level = proc.engine.readouts.inLevel;
    juce::Random expected (11);   // the scene's own sequence, the same in every run

    int tears = 0;
    for (int jump = 0; jump < 30; ++jump)
    {
        level.store (0.02f);
        tickAfter (33, false);
        level.store (0.2f);
        const float before = scene.flash;
        tickAfter (33, false);

        if (expected.nextFloat() < 0.35f)
        {
            ++tears;
            const float strength = 0.5f + 0.5f * expected.nextFloat();
            EXPECT_FLOAT_EQ (scene.flash, strength);
            EXPECT_FLOAT_EQ (scene.flashX, 0.15f + 0.7f * expected.nextFloat());
            EXPECT_FLOAT_EQ (scene.flashHeight, 0.05f + 0.07f * expected.nextFloat());
            EXPECT_EQ (scene.flashSign, expected.nextBool() ? 1.0f : -1.0f);
        }
        else
        {
            EXPECT_LE (scene.flash, before);
        }
    }
    EXPECT_GT (tears, 3);
    EXPECT_LT (tears, 20);

    // While CAPTURE holds the memory no tear starts.
    proc.engine.readouts.captureHeld.store (true);
    for (int i = 0; i < 10; ++i)
        tickAfter (100, false);
    ASSERT_GE (scene.fade, 0.5f);
    for (int jump = 0; jump < 10; ++jump)
    {
        level.store (0.02f);
        tickAfter (33, false);
        level.store (0.2f);
        tickAfter (33, false);
        EXPECT_EQ (scene.flash, 0.0f);
    }
}

TEST_F (ShownScene, LoudOutputSendsAtMostFourRingsAndNoTwoWithinAQuarterSecond)
{
    ScopedRate thirty (0);
    auto& level = proc.engine.readouts.outLevel;
    const auto rings = [this] { return (int) std::count_if (scene.ripples.begin(), scene.ripples.end(), [] (float a) { return a >= 0.0f; }); };

    // Two bursts 0.15 s apart: one ring.
    level.store (0.0f);
    tickAfter (100, false);
    level.store (0.5f);
    tickAfter (100, false);
    level.store (0.0f);
    tickAfter (75, false);
    level.store (0.5f);
    tickAfter (75, false);
    EXPECT_EQ (rings(), 1);

    // Let it die out (a ring lives 1.25 s), then five bursts 0.25 s apart: four rings, no fifth.
    level.store (0.0f);
    for (int i = 0; i < 8; ++i)
        tickAfter (200, false);
    ASSERT_EQ (rings(), 0);
    for (int burst = 1; burst <= 5; ++burst)
    {
        level.store (0.0f);
        tickAfter (125, false);
        level.store (0.5f);
        tickAfter (125, false);
        EXPECT_EQ (rings(), std::min (burst, 4)) << "burst " << burst;
    }
}

TEST_F (ShownScene, PlaysThroughItsWindowAndPaintsAtTheWindowsPixelScale)
{
    // Through the window, as the pointer would: a hover, a double-click, a drag on the mirage.
    vimo::test::WindowMouse mouse (scene);
    mouse.move ({ 288.0f, 40.0f });
    EXPECT_EQ (scene.hover, MirageView::sun);

    mouse.doubleClick ({ 288.0f, 40.0f });
    EXPECT_EQ (proc.params[(size_t) param::vimoCapture]->getValue(), 1.0f);
    EXPECT_EQ (vimo::zemb::undostep::labelOf (proc.undoManager.getUndoDescription()), "CAPTURE");

    const float mix = proc.params[(size_t) param::vimoMix]->getValue();
    mouse.dragBetween ({ 288.0f, 160.0f }, { 288.0f, 210.0f });
    EXPECT_NEAR (proc.params[(size_t) param::vimoMix]->getValue(), std::max (0.0f, mix - 50.0f / (0.5f * 358.0f)), 1e-4f);
    EXPECT_FALSE (scene.pressed);

    // The animation runs in the window at pixel scale 1, then 2.
    scene.startTimer (33);
    for (const float scale : { 1.0f, 2.0f })
    {
        juce::Desktop::getInstance().setGlobalScaleFactor (scale);
        scene.setBounds (40, 40, 576, 358);
        const float clock = scene.clock;
        const int paints = scene.paints;
        // A few frames; on a loaded machine paints at scale 2 run slow.
        EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&] { return scene.clock > clock && scene.paints > paints + 3; }, 10000));
        EXPECT_GT (scene.clock, clock) << "scale " << scale;
        EXPECT_GT (scene.paints, paints + 3) << "scale " << scale;
        EXPECT_EQ (scene.pixelScale, scale);
        EXPECT_EQ (scene.sceneImage.getWidth(), juce::roundToInt (576 * scale));
    }
    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
}
