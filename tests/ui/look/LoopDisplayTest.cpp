#include "tests/support/LoopRecording.h"
#include "tests/support/OfflineRenderer.h"
#include "tests/support/UiDesktop.h"
#include "tests/support/UiMessages.h"
#include "tests/support/UiMouse.h"
#include "tests/ui/look/ControlFixture.h"

#include "ui/look/LoopDisplay.h"
#include "ui/look/LoopFile.h"

using vimo::zemb::Looper;
using vimo::zemb::ui::LoopDisplay;

namespace
{
constexpr int loopStart = 170, loopEnd = 171;

// The display with the external drag replaced by a list of what it would have offered.
class CountingDisplay : public LoopDisplay
{
public:
    explicit CountingDisplay (VimoZembProcessor& p) : LoopDisplay (p), owner (p) {}
    juce::Array<juce::File> offered;
    int paints = 0;
    std::vector<float> paintedPeaks;   // the overview as the last paint read it

    void paint (juce::Graphics& g) override
    {
        ++paints;
        paintedPeaks = overview (owner);
        LoopDisplay::paint (g);
    }

    static std::vector<float> overview (VimoZembProcessor& p)
    {
        std::vector<float> peaks ((size_t) p.engine.readouts.loopPoints.load());
        for (size_t i = 0; i < peaks.size(); ++i)
            peaks[i] = p.engine.looper.getOverview ((int) i);
        return peaks;
    }

    VimoZembProcessor& owner;

protected:
    void offerFile (const juce::File& file) override { offered.add (file); }
};

// A 400 x 150 display lays its strip out at (16, 36, 368, 78).
constexpr float stripX = 16.0f, stripWidth = 368.0f, stripMiddle = 75.0f;

class LoopDisplayTest : public vimo::test::ControlFixture
{
protected:
    LoopDisplayTest()
    {
        vimo::zemb::ui::loopsFolder().deleteRecursively();   // tests of one run share a HOME
        display.setSize (400, 150);
        layOut();
    }

    // The readouts of a playing loop, without audio behind them.
    void showLoop (double beats)
    {
        auto& r = processor.engine.readouts;
        r.looperState.store (Looper::playing);
        r.loopPoints.store (80);
        r.loopSeconds.store (4.0);
        r.loopBeats.store (beats);
        layOut();
    }

    void setSection (float start, float end)
    {
        setPlain (loopStart, start);
        setPlain (loopEnd, end);
        layOut();
    }

    void layOut() { juce::ignoreUnused (display.createComponentSnapshot (display.getLocalBounds())); }

    juce::Point<float> atFraction (float f) const { return { display.xOf (f), stripMiddle }; }

    juce::Array<juce::File> loopFiles() const
    {
        return vimo::zemb::ui::loopsFolder().findChildFiles (juce::File::findFiles, false, "*.wav");
    }

    CountingDisplay display { processor };
};
} // namespace

TEST_F (LoopDisplayTest, FractionsAndStripPixelsMapBothWaysInBothViews)
{
    EXPECT_EQ (display.getStrip(), juce::Rectangle<float> (16.0f, 36.0f, 368.0f, 78.0f));

    const struct
    {
        bool zoomed;
        float start, end;   // the section, in either order
        float fraction, x;
    } cases[] = {
        { false, 0.25f, 0.75f, 0.0f, stripX },
        { false, 0.25f, 0.75f, 1.0f, stripX + stripWidth },
        { false, 0.25f, 0.75f, 0.25f, stripX + 0.25f * stripWidth },
        { true, 0.25f, 0.75f, 0.25f, stripX },
        { true, 0.25f, 0.75f, 0.75f, stripX + stripWidth },
        { true, 0.25f, 0.75f, 0.375f, stripX + 0.25f * stripWidth },
        { true, 0.75f, 0.25f, 0.5f, stripX + 0.5f * stripWidth },   // a reversed section zooms the same
        { true, 0.5f, 0.5f, 0.5005f, stripX + 0.5f * stripWidth },  // an empty section still spans 0.001
    };

    for (const auto& c : cases)
    {
        setSection (c.start, c.end);
        display.zoomed = c.zoomed;
        EXPECT_NEAR (display.xOf (c.fraction), c.x, 0.01) << c.zoomed << " " << c.fraction;
        EXPECT_NEAR (display.fractionAt (c.x), c.fraction, 1e-5) << c.zoomed << " " << c.x;
    }

    // Outside the strip the fraction stops at the loop's ends, also when the view is zoomed.
    for (bool zoomed : { false, true })
    {
        setSection (0.25f, 0.75f);
        display.zoomed = zoomed;
        EXPECT_EQ (display.fractionAt (-1000.0f), 0.0f);
        EXPECT_EQ (display.fractionAt (5000.0f), 1.0f);
    }
    // The zoomed view puts the loop's start left of the strip.
    EXPECT_NEAR (display.xOf (0.0f), stripX - 0.5f * stripWidth, 1e-3);
}

TEST_F (LoopDisplayTest, FractionsSnapToTheSixteenthsOfALoopWithBeats)
{
    const struct
    {
        double beats;
        float in, out;
    } cases[] = {
        { 8.0, 0.1f, 3.0f / 32.0f },   // eight beats: 32 sixteenths
        { 8.0, 0.11f, 4.0f / 32.0f },
        { 8.0, 1.0f / 64.0f, 1.0f / 32.0f },   // a half step rounds away from zero
        { 8.0, 0.999f, 1.0f },
        { 3.0, 0.2f, 2.0f / 12.0f },   // three beats: 12 sixteenths
        { 0.0, 0.123f, 0.123f },   // a loop without beats is not snapped
    };
    for (const auto& c : cases)
    {
        showLoop (c.beats);
        EXPECT_NEAR (display.snapped (c.in), c.out, 1e-6) << c.beats << " " << c.in;
    }

    // A new section drawn on an eight-beat loop lands on sixteenths at both ends.
    showLoop (8.0);
    vimo::test::Mouse mouse (display);
    mouse.dragBetween (atFraction (0.1f), atFraction (0.4f));
    EXPECT_NEAR (plainValue (loopStart), 3.0f / 32.0f, 1e-6);
    EXPECT_NEAR (plainValue (loopEnd), 13.0f / 32.0f, 1e-6);
}

TEST_F (LoopDisplayTest, DraggingAnEndMovesOnlyThatEndAndKeepsItClearOfTheOther)
{
    showLoop (0.0);
    const struct
    {
        float start, end;     // the section before the press
        float press;          // the fraction pressed
        float to[2];          // two drag positions in the same press
        float after[2][2];    // start and end after each
    } cases[] = {
        // the start end stops 0.01 before the end, and comes back
        { 0.2f, 0.6f, 0.2f, { 0.9f, 0.1f }, { { 0.59f, 0.6f }, { 0.1f, 0.6f } } },
        // the end stops 0.01 after the start, and comes back
        { 0.2f, 0.6f, 0.6f, { 0.05f, 0.8f }, { { 0.2f, 0.21f }, { 0.2f, 0.8f } } },
        // both ends within reach: the start wins
        { 0.30f, 0.31f, 0.305f, { 0.0f, 0.15f }, { { 0.0f, 0.31f }, { 0.15f, 0.31f } } },
    };

    for (const auto& c : cases)
    {
        setSection (c.start, c.end);
        vimo::test::Mouse mouse (display);
        mouse.down (atFraction (c.press));
        for (int i = 0; i < 2; ++i)
        {
            mouse.drag ({ stripX + c.to[i] * stripWidth, stripMiddle });
            EXPECT_NEAR (plainValue (loopStart), c.after[i][0], 1e-5) << c.press << " step " << i;
            EXPECT_NEAR (plainValue (loopEnd), c.after[i][1], 1e-5) << c.press << " step " << i;
        }
        mouse.up();
        EXPECT_EQ (undoSteps(), 1) << "one undo step for the whole press at " << c.press;

        processor.undoManager.undo();
        EXPECT_NEAR (plainValue (loopStart), c.start, 1e-6);
        EXPECT_NEAR (plainValue (loopEnd), c.end, 1e-6);
    }
}

TEST_F (LoopDisplayTest, ANewSectionCountsFromFivePixelsAndSwapsAcrossItsAnchor)
{
    showLoop (0.0);
    const auto from = atFraction (0.3f);

    for (float pixels : { 2.0f, 4.0f })
    {
        vimo::test::Mouse mouse (display);
        mouse.dragBetween (from, from + juce::Point<float> (pixels, 0.0f), 2);
        EXPECT_EQ (plainValue (loopStart), 0.0f) << pixels;
        EXPECT_EQ (plainValue (loopEnd), 1.0f) << pixels;
        EXPECT_EQ (undoSteps(), 0) << pixels;
    }

    vimo::test::Mouse mouse (display);
    mouse.down (from);
    mouse.drag (from + juce::Point<float> (5.0f, 0.0f));
    EXPECT_NEAR (plainValue (loopStart), 0.3f, 1e-5);
    EXPECT_NEAR (plainValue (loopEnd), 0.3f + 5.0f / stripWidth, 1e-5);

    // Back across the anchor: the pointer becomes the start, the anchor the end.
    mouse.drag (atFraction (0.1f));
    EXPECT_NEAR (plainValue (loopStart), 0.1f, 1e-5);
    EXPECT_NEAR (plainValue (loopEnd), 0.3f, 1e-5);

    // A section never shrinks below 0.01, even with the pointer back on the anchor.
    mouse.drag (from + juce::Point<float> (0.0f, 20.0f));
    EXPECT_NEAR (plainValue (loopStart), 0.3f, 1e-5);
    EXPECT_NEAR (plainValue (loopEnd), 0.31f, 1e-5);
    mouse.up();
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (LoopDisplayTest, LearnClicksAndAnEmptyOrRecordingLooperLeaveTheSectionAlone)
{
    showLoop (0.0);
    setSection (0.2f, 0.6f);

    for (auto mods : { vimo::test::rightClick, vimo::test::ctrlClick })
    {
        vimo::test::Mouse mouse (display);
        mouse.dragBetween (atFraction (0.2f), atFraction (0.5f), 4, mods);   // on the start end
        mouse.dragBetween (atFraction (0.4f), atFraction (0.9f), 4, mods);   // a new section
        mouse.click (atFraction (0.4f), mods);
        EXPECT_NEAR (plainValue (loopStart), 0.2f, 1e-6);
        EXPECT_NEAR (plainValue (loopEnd), 0.6f, 1e-6);
    }

    for (int state : { (int) Looper::empty, (int) Looper::recording })
    {
        processor.engine.readouts.looperState.store (state);
        if (state == Looper::empty)
            processor.engine.readouts.loopPoints.store (0);
        vimo::test::Mouse mouse (display);
        mouse.dragBetween (atFraction (0.4f), atFraction (0.9f));
        EXPECT_NEAR (plainValue (loopStart), 0.2f, 1e-6) << state;
        EXPECT_NEAR (plainValue (loopEnd), 0.6f, 1e-6) << state;
    }
    EXPECT_EQ (undoSteps(), 0);
}

TEST_F (LoopDisplayTest, ADoubleClickGivesTheWholeLoopBackExceptOnTheDragKey)
{
    showLoop (0.0);
    setSection (0.2f, 0.6f);
    const auto key = display.getDragArea().getCentre();
    ASSERT_FALSE (display.getDragArea().isEmpty());

    display.zoomed = true;
    vimo::test::Mouse mouse (display);
    mouse.doubleClick (key);
    EXPECT_NEAR (plainValue (loopStart), 0.2f, 1e-6);
    EXPECT_TRUE (display.zoomed);

    mouse.doubleClick (atFraction (0.4f));
    EXPECT_EQ (plainValue (loopStart), 0.0f);
    EXPECT_EQ (plainValue (loopEnd), 1.0f);
    EXPECT_FALSE (display.zoomed);
    EXPECT_EQ (undoSteps(), 1);
    processor.undoManager.undo();
    EXPECT_NEAR (plainValue (loopStart), 0.2f, 1e-6);
    EXPECT_NEAR (plainValue (loopEnd), 0.6f, 1e-6);
}

TEST_F (LoopDisplayTest, ADragOutWritesOneFileAfterSixPixelsAndOnlyOnePerPress)
{
    ASSERT_TRUE (vimo::test::recordLoop (processor, 1.0));
    settle();
    layOut();
    ASSERT_FALSE (display.getDragArea().isEmpty());
    const auto key = display.getDragArea().getCentre();

    vimo::test::Mouse mouse (display);
    mouse.down (key);
    EXPECT_EQ (display.getDragMode(), LoopDisplay::dragOut);
    mouse.drag (key + juce::Point<float> (-5.0f, 0.0f));
    EXPECT_EQ (loopFiles().size(), 0);
    EXPECT_TRUE (display.offered.isEmpty());

    mouse.drag (key + juce::Point<float> (-6.0f, 0.0f));
    EXPECT_EQ (loopFiles().size(), 1);
    ASSERT_EQ (display.offered.size(), 1);
    EXPECT_TRUE (display.offered[0].existsAsFile());
    EXPECT_EQ (display.offered[0].getParentDirectory(), vimo::zemb::ui::loopsFolder());

    for (float x : { -20.0f, -60.0f, 10.0f })
        mouse.drag (key + juce::Point<float> (x, -30.0f));
    mouse.up();
    EXPECT_EQ (loopFiles().size(), 1);
    EXPECT_EQ (display.offered.size(), 1);

    // The next press makes the next file, within the same second or not.
    mouse.dragBetween (key, key + juce::Point<float> (-40.0f, 0.0f));
    EXPECT_EQ (loopFiles().size(), 2);
    ASSERT_EQ (display.offered.size(), 2);
    EXPECT_NE (display.offered[0], display.offered[1]);
    // The section did not move and no undo step was made.
    EXPECT_EQ (plainValue (loopStart), 0.0f);
    EXPECT_EQ (undoSteps(), 0);
    processor.releaseResources();
}

TEST_F (LoopDisplayTest, NoDragOutWhileRecordingOrWithoutALoop)
{
    // An empty looper shows no key at all.
    EXPECT_TRUE (display.getDragArea().isEmpty());

    processor.engine.readouts.looperState.store (Looper::recording);
    processor.engine.readouts.loopPoints.store (40);
    layOut();
    EXPECT_TRUE (display.getDragArea().isEmpty());
    vimo::test::Mouse mouse (display);
    mouse.dragBetween ({ 350.0f, 130.0f }, { 300.0f, 130.0f });
    EXPECT_TRUE (display.offered.isEmpty());
    EXPECT_EQ (loopFiles().size(), 0);
}

TEST_F (LoopDisplayTest, TheTimerRepaintsOnlyWhenWhatItShowsChanged)
{
    showLoop (8.0);
    processor.engine.readouts.looperState.store (Looper::stopped);
    vimo::test::putOnDesktop (display);
    // the first picture, however late a loaded machine delivers it, then until the first ticks have
    // had their say: a fifth of a second without a paint
    EXPECT_TRUE (vimo::test::pumpMessagesUntil ([this] { return display.paints > 0; }, 10000));
    EXPECT_TRUE (vimo::test::pumpMessagesUntilQuiet (display.paints, 200, 10000));

    display.paints = 0;
    vimo::test::pumpMessages (200);   // proves six ticks of a loop standing still paint nothing: a fixed time
    EXPECT_EQ (display.paints, 0);

    for (const auto& change : std::vector<std::function<void()>> {
             [this] { processor.engine.readouts.loopPosition.store (0.5f); },
             [this] { processor.engine.readouts.loopGain.store (0.5f); },
             [this] { processor.engine.readouts.loopLayers.store (3); },
             [this] { processor.setParameterPlain (loopEnd, 0.5f); } })
    {
        display.paints = 0;
        change();
        EXPECT_TRUE (vimo::test::pumpMessagesUntil ([this] { return display.paints > 0; }, 10000));
    }
    display.removeFromDesktop();
}

// The section is drawn on the view the press saw: a zoomed view holds still under the hand and
// follows the new section once the button is up.
TEST_F (LoopDisplayTest, AZoomedViewHoldsStillWhileTheSectionIsDraggedAndFollowsAtTheRelease)
{
    ASSERT_TRUE (vimo::test::recordLoop (processor, 3.0));   // free: nothing snaps
    const struct
    {
        float start, end;   // the section, which the zoomed view spans at the press
        float from, to;     // loop fractions, placed on the strip as the press sees it
        float after[2];
    } cases[] = {
        { 0.0f, 1.0f, 0.28f, 0.62f, { 0.28f, 0.62f } },   // a new section
        { 0.2f, 0.6f, 0.6f, 0.4f, { 0.2f, 0.4f } },       // its end
        { 0.2f, 0.6f, 0.2f, 0.5f, { 0.5f, 0.6f } },       // its start
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.start << "-" << c.end << " from " << c.from << " to " << c.to);
        setSection (c.start, c.end);
        display.zoomed = true;
        layOut();
        vimo::test::Mouse mouse (display);
        mouse.dragBetween (atFraction (c.from), atFraction (c.to));
        EXPECT_NEAR (plainValue (loopStart), c.after[0], 1e-3);
        EXPECT_NEAR (plainValue (loopEnd), c.after[1], 1e-3);

        EXPECT_NEAR (display.xOf (c.after[0]), stripX, 0.01);
        EXPECT_NEAR (display.xOf (c.after[1]), stripX + stripWidth, 0.01);
    }
    processor.releaseResources();
}

// The looper rebuilds its overview a few pieces per chunk after CLEAR and UNDO, or after UNDO and REDO
// of a dub; with the loop stopped nothing else moves, and the strip must still end up drawing it whole.
TEST_F (LoopDisplayTest, AStoppedStripRepaintsUntilTheRebuiltOverviewIsWhole)
{
    using Engine = vimo::zemb::ZembEngine;
    constexpr double rate = 44100.0;
    ASSERT_TRUE (vimo::test::recordLoop (processor, 3.0, rate));
    processor.engine.loopRequests.fetch_or (Engine::press);   // a second layer over the first pass
    vimo::test::renderNoise (processor, 3 * 44100, rate, 5);
    processor.engine.loopRequests.fetch_or (Engine::stop);
    vimo::test::renderNoise (processor, 512, rate);
    ASSERT_EQ (processor.engine.readouts.looperState.load(), Looper::stopped);

    vimo::test::putOnDesktop (display);
    ASSERT_TRUE (vimo::test::pumpMessagesUntil ([this] { return display.paints > 0; }, 5000));

    const struct
    {
        const char* name;
        int requests[2];
    } cases[] = {
        { "UNDO of the dub", { Engine::undo, 0 } },
        { "REDO of the dub", { Engine::redo, 0 } },
        { "CLEAR, UNDO", { Engine::clear, Engine::undo } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (const int request : c.requests)
        {
            if (request == 0)
                continue;
            processor.engine.loopRequests.fetch_or (request);
            vimo::test::renderNoise (processor, 32, rate);
        }
        // A first picture while the rebuild is under way, then the rebuild runs to its end.
        vimo::test::renderNoise (processor, 480, rate);
        const int paintsBefore = display.paints;
        ASSERT_TRUE (vimo::test::pumpMessagesUntil ([&] { return display.paints > paintsBefore; }, 5000));
        vimo::test::renderNoise (processor, (int) rate, rate);
        const auto whole = CountingDisplay::overview (processor);
        ASSERT_FALSE (whole.empty());
        EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&] { return display.paintedPeaks == whole; }, 5000));
    }
    display.removeFromDesktop();
    processor.releaseResources();
}

TEST_F (LoopDisplayTest, ADisplayGoneInTheMiddleOfASectionDragEndsTheGesturesItBegan)
{
    struct Gestures : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begun.add (index); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ended.add (index); }
        juce::Array<int> begun, ended;
    } gestures;

    ASSERT_TRUE (vimo::test::recordLoop (processor, 1.0));
    processor.addListener (&gestures);
    {
        auto gone = std::make_unique<LoopDisplay> (processor);
        gone->setSize (400, 150);
        juce::ignoreUnused (gone->createComponentSnapshot (gone->getLocalBounds()));
        vimo::test::Mouse mouse (*gone);
        mouse.down ({ gone->xOf (0.3f), stripMiddle });
        mouse.drag ({ gone->xOf (0.7f), stripMiddle });
        EXPECT_EQ (gestures.begun, juce::Array<int> ({ loopStart, loopEnd }));
        EXPECT_TRUE (gestures.ended.isEmpty());
    }
    EXPECT_EQ (gestures.ended, juce::Array<int> ({ loopStart, loopEnd }));
    processor.removeListener (&gestures);
    processor.releaseResources();
}

// A loop recorded on the bar lines is whole bars, and the file dragged out holds exactly that loop.
TEST_F (LoopDisplayTest, TheLoopDraggedOutOfFourBarsIsFourBarsLong)
{
    ASSERT_TRUE (vimo::test::recordBars (processor, 4, 120.0, 48000.0));
    layOut();
    const auto key = display.getDragArea().getCentre();
    vimo::test::Mouse mouse (display);
    mouse.dragBetween (key, key + juce::Point<float> (-40.0f, 0.0f));
    ASSERT_EQ (display.offered.size(), 1);

    double fileRate = 0.0;
    const auto file = vimo::test::readWav (display.offered[0], &fileRate);
    ASSERT_TRUE (file.has_value());
    EXPECT_EQ (fileRate, 48000.0);
    EXPECT_EQ (file->getNumSamples(), 4 * 4 * 24000);
    processor.releaseResources();
}
