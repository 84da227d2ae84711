#include "KeysRig.h"

#include "engine/ParamIndex.h"
#include "processor/MidiMap.h"
#include "ui/look/LoopSwitch.h"

using namespace vimo::test;
using namespace vimo::test::keys;
using vimo::zemb::Looper;
using vimo::zemb::Skin;
using vimo::zemb::ZembEngine;
using vimo::zemb::ui::LoopSwitch;

namespace
{
class LoopSwitchTest : public LookFixture
{
protected:
    void setState (int state) { processor.engine.readouts.looperState.store (state); }
    int requests() const { return processor.engine.loopRequests.load(); }

    VimoZembProcessor processor;
};

// Pixel centres of the lamp and of the top of the switch's rim, by size (switch 100 x 130 or 200 x 220).
struct Spots
{
    juce::Point<int> lamp, rim;
};
Spots spotsOf (bool big) { return big ? Spots { { 100, 16 }, { 100, 42 } } : Spots { { 50, 12 }, { 50, 32 } }; }
} // namespace

TEST_F (LoopSwitchTest, APressPostsExactlyItsBitAndTheLearnClickNothing)
{
    LoopSwitch loop (processor, false);
    loop.setSize (100, 130);
    putOnDesktop (loop);

    const struct
    {
        juce::ModifierKeys mods;
        int before, after;
    } cases[] = {
        { leftClick(), 0, ZembEngine::press },
        // the other bits stay as they were: a fetch-or, not a store
        { leftClick(), ZembEngine::stop | ZembEngine::undo, ZembEngine::stop | ZembEngine::undo | ZembEngine::press },
        // a press already waiting for the next chunk merges
        { leftClick(), ZembEngine::press, ZembEngine::press },
        { rightClick(), 0, 0 },
        { ctrlClick(), 0, 0 },
        { rightClick(), ZembEngine::clear, ZembEngine::clear },
    };

    for (const auto& c : cases)
    {
        processor.engine.loopRequests.store (c.before);
        clickCentre (loop, c.mods);
        EXPECT_EQ (requests(), c.after) << "mods " << c.mods.getRawFlags() << " before " << c.before;
        EXPECT_FALSE (loop.isPressed());
    }
}

TEST_F (LoopSwitchTest, ThePressActsOnMouseDownAndTheSwitchLooksPushedUntilRelease)
{
    LoopSwitch loop (processor, true);
    loop.setSize (200, 220);
    putOnDesktop (loop);
    WindowMouse mouse (loop);
    const juce::Point<float> centre { 100.0f, 100.0f };
    const auto rimTop = [&loop] { return pixelAt (snapshot (loop), 100, 42); };

    // (Hovering is not probed: JUCE asks the display where the real pointer is, which tests running
    // side by side on one display share.)
    mouse.move (centre);
    const auto resting = rimTop();

    mouse.down (centre, rightClick());
    EXPECT_FALSE (loop.isPressed());
    EXPECT_EQ (rimTop(), resting);
    mouse.up (centre);

    mouse.down (centre);
    EXPECT_EQ (requests(), ZembEngine::press);
    EXPECT_TRUE (loop.isPressed());
    // The square moved by 1.5 and shrank by 3: the rim's top left that row.
    EXPECT_NE (rimTop(), resting);

    mouse.up (centre);
    EXPECT_FALSE (loop.isPressed());
    EXPECT_EQ (requests(), ZembEngine::press);
    EXPECT_EQ (rimTop(), resting);
}

TEST_F (LoopSwitchTest, APressRecordsAndTheNextPlays)
{
    processor.setParameterPlain (vimo::zemb::param::loopSync, 0.0f);   // no waiting for a bar
    processor.prepareToPlay (8000.0, 64);
    juce::AudioBuffer<float> audio (2, 64);
    juce::MidiBuffer midi;
    const auto run = [&] (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            audio.clear();
            processor.processBlock (audio, midi);
        }
    };

    LoopSwitch loop (processor, false);
    loop.setSize (100, 130);
    putOnDesktop (loop);

    clickCentre (loop, leftClick());
    run (4);
    EXPECT_EQ (processor.engine.readouts.looperState.load(), Looper::recording);

    run (300);   // a few seconds of loop
    clickCentre (loop, leftClick());
    run (4);
    EXPECT_EQ (processor.engine.readouts.looperState.load(), Looper::playing);
    processor.releaseResources();
}

TEST_F (LoopSwitchTest, LampAndRimShowTheColourOfEachState)
{
    for (auto skin : { Skin::vimo, Skin::space })
    {
        useSkin (skin);
        const auto& p = palette();
        const auto unlit = p.track.brighter (0.2f);

        const struct
        {
            int state;
            juce::Colour colour;
        } states[] = {
            { Looper::recording, juce::Colour (0xffff4d4d) }, { Looper::playing, p.accent },
            { Looper::overdubbing, juce::Colour (0xffffa53e) }, { Looper::stopped, p.dim },
            { 9, unlit },   // a state it does not know: lit, in the empty state's colour
        };

        for (bool big : { false, true })
        {
            LoopSwitch loop (processor, big);
            loop.setSize (big ? 200 : 100, big ? 220 : 130);
            const auto spots = spotsOf (big);

            for (const auto& s : states)
            {
                setState (s.state);
                EXPECT_EQ (LoopSwitch::stateColour ((Looper::State) s.state), s.colour) << s.state;
                const auto image = snapshot (loop);
                EXPECT_TRUE (colourNear (image.getPixelAt (spots.lamp.x, spots.lamp.y), s.colour))
                    << "state " << s.state << " big " << big << ": " << image.getPixelAt (spots.lamp.x, spots.lamp.y).toString();
                // The lit rim is the state colour at 0xd9 over the switch body.
                const auto rim = image.getPixelAt (spots.rim.x, spots.rim.y);
                EXPECT_GT (rim.getRed() + rim.getGreen() + rim.getBlue(), 0);
                EXPECT_TRUE (colourNear (rim, p.bevel.withAlpha ((juce::uint8) 0xe6).overlaidWith (s.colour.withAlpha ((juce::uint8) 0xd9)), 24))
                    << "state " << s.state << " big " << big << ": rim " << rim.toString();
            }

            // Empty: the lamp is off, in the dimmed lamp colour, with no glow around it.
            setState (Looper::empty);
            const auto image = snapshot (loop);
            EXPECT_TRUE (colourNear (image.getPixelAt (spots.lamp.x, spots.lamp.y), unlit)) << big;
            const int lampRadius = big ? 7 : 5;
            EXPECT_EQ (image.getPixelAt (spots.lamp.x + lampRadius + 3, spots.lamp.y).getAlpha(), 0) << big;
            const auto rim = image.getPixelAt (spots.rim.x, spots.rim.y);
            EXPECT_TRUE (colourNear (rim, p.line.brighter (0.3f))) << big << ": rim " << rim.toString();
        }
    }
}

TEST_F (LoopSwitchTest, TheArmedLampBlinksEveryQuarterSecond)
{
    EXPECT_FALSE (LoopSwitch::lampOn (Looper::empty, 0));
    for (juce::uint32 t : { 0u, 249u, 500u, 4294967000u })
        EXPECT_TRUE (LoopSwitch::lampOn (Looper::armed, t)) << t;
    for (juce::uint32 t : { 250u, 499u, 750u })
        EXPECT_FALSE (LoopSwitch::lampOn (Looper::armed, t)) << t;
    for (int s : { 2, 3, 4, 5, 9, -1 })
        EXPECT_TRUE (LoopSwitch::lampOn ((Looper::State) s, 250u)) << s;

    // As drawn: each picture taken wholly inside one 250 ms phase shows that phase's lamp.
    LoopSwitch loop (processor, false);
    loop.setSize (100, 130);
    setState (Looper::armed);
    const auto red = juce::Colour (0xffff4d4d), unlit = palette().track.brighter (0.2f);

    // Pictures for 1.2 s at least, and until both phases have been seen whole (a busy machine can
    // stretch a picture over a phase's edge, which does not count).
    bool sawLit = false, sawDark = false;
    const auto start = juce::Time::getMillisecondCounter();
    while (juce::Time::getMillisecondCounter() < start + 1200
           || (! (sawLit && sawDark) && juce::Time::getMillisecondCounter() < start + 20000))
    {
        const auto before = juce::Time::getMillisecondCounter();
        const auto image = snapshot (loop);
        const auto after = juce::Time::getMillisecondCounter();
        if (before / 250 != after / 250)
            continue;

        const bool lit = (before / 250) % 2 == 0;
        EXPECT_TRUE (colourNear (image.getPixelAt (50, 12), lit ? red : unlit)) << before;
        (lit ? sawLit : sawDark) = true;
        juce::Thread::sleep (20);
    }
    EXPECT_TRUE (sawLit && sawDark);
}

TEST_F (LoopSwitchTest, WordAndCaptionFollowStateAndSync)
{
    const struct
    {
        int state;
        const char *word, *synced, *free;
    } table[] = {
        { Looper::empty, "LOOP", "rec on the bar", "rec" },
        { Looper::armed, "ARMED", "waits for the bar", "waits for the bar" },
        { Looper::recording, "REC", "play on the bar", "play" },
        { Looper::playing, "PLAY", "dub", "dub" },
        { Looper::overdubbing, "DUB", "play", "play" },
        { Looper::stopped, "STOPPED", "play", "play" },
        { 6, "", "", "" },
        { -1, "", "", "" },
    };
    for (const auto& row : table)
    {
        const auto s = (Looper::State) row.state;
        EXPECT_EQ (LoopSwitch::stateWord (s), row.word) << row.state;
        EXPECT_EQ (LoopSwitch::caption (s, true), row.synced) << row.state;
        EXPECT_EQ (LoopSwitch::caption (s, false), row.free) << row.state;
    }
}

TEST_F (LoopSwitchTest, OffersTheLoopActionToMidiLearn)
{
    LoopSwitch loop (processor, true);
    EXPECT_EQ ((int) loop.getProperties()["midiTarget"], vimo::MidiMap::actionBase + 5);
    EXPECT_EQ (processor.describeMidiTarget ((int) loop.getProperties()["midiTarget"]), "LOOP  (REC / PLAY / DUB)");
}

TEST_F (LoopSwitchTest, TicksEvery83MsOnlyWhileShowing)
{
    LoopSwitch loop (processor, true);
    EXPECT_FALSE (loop.isTimerRunning());
    putOnDesktop (loop);
    EXPECT_TRUE (loop.isTimerRunning());
    EXPECT_EQ (loop.getTimerInterval(), 83);
    loop.setVisible (false);
    EXPECT_FALSE (loop.isTimerRunning());
    loop.setVisible (true);
    EXPECT_TRUE (loop.isTimerRunning());
    loop.removeFromDesktop();
}
