/*
 * Drives a Footswitch bound to one processor parameter. mouseDown flips the parameter as one undo
 * step, mouseUp only clears the pressed state, and the switch follows the parameter whatever moves
 * it. The tests also check the midiTarget property, the tooltip, the geometry of the square and
 * the lamp colour in both skins.
 */
#include "ControlFixture.h"

#include "ui/look/Footswitch.h"
#include "ui/look/HelpTexts.h"

using namespace vimo::test;
using vimo::zemb::Skin;
using vimo::zemb::ui::Footswitch;

namespace
{
constexpr int capture = 10, reverse = 11, freeze = 36;

class FootswitchTest : public ControlFixture
{
protected:
    // Builds a switch with fixed captions. acid picks the lamp's other on colour, and the default
    // size is 100 × 140.
    std::unique_ptr<Footswitch> makeSwitch (int index, bool acid = false, int w = 100, int h = 140)
    {
        auto fs = std::make_unique<Footswitch> (processor, index, "CAPTURE", "HOLD THE NOW", acid);
        fs->setBounds (0, 0, w, h);
        fs->setVisible (true);
        return fs;
    }
};
} // namespace

TEST_F (FootswitchTest, EachPressFlipsTheParameterAsOneUndoStepAndTheReleaseChangesNothing)
{
    for (const float start : { 0.0f, 1.0f })
    {
        setPlain (freeze, start);
        auto fs = makeSwitch (freeze);
        EXPECT_EQ (fs->isOn(), start > 0.5f);

        const juce::Point<float> centre (50.0f, 60.0f), outside (300.0f, -40.0f);
        // The press lands at the centre, and that point is also given as the press origin of the
        // event.
        fs->mouseDown (mouseAt (*fs, centre, plain, centre));
        EXPECT_EQ (plainValue (freeze), 1.0f - start);
        EXPECT_EQ (fs->isOn(), start < 0.5f);
        EXPECT_TRUE (fs->isPressed());

        // Let go somewhere else: still latched, no longer pressed.
        fs->mouseUp (mouseAt (*fs, outside, plain, centre));
        EXPECT_EQ (plainValue (freeze), 1.0f - start);
        EXPECT_FALSE (fs->isPressed());
        EXPECT_EQ (undoSteps(), 1);

        // Undo moves the parameter back, and the switch follows it.
        processor.undoManager.undo();
        EXPECT_EQ (plainValue (freeze), start);
        EXPECT_EQ (fs->isOn(), start > 0.5f);
    }
}

TEST_F (FootswitchTest, LearnClicksNeitherFlipNorPressIt)
{
    setPlain (capture, 0.0f);
    auto fs = makeSwitch (capture);
    const juce::Point<float> centre (50.0f, 60.0f);
    for (const auto& mods : { rightClick, ctrlClick })
    {
        // A learn click must not even show the switch as pressed.
        fs->mouseDown (mouseAt (*fs, centre, mods, centre));
        EXPECT_FALSE (fs->isPressed());
        fs->mouseUp (mouseAt (*fs, centre, mods, centre));
    }
    EXPECT_EQ (plainValue (capture), 0.0f);
    EXPECT_EQ (undoSteps(), 0);
}

TEST_F (FootswitchTest, FollowsItsParameterWhateverMovesIt)
{
    setPlain (reverse, 0.0f);
    auto fs = makeSwitch (reverse);
    // The value is set on the processor directly, not through the switch, and the switch still
    // reflects it.
    processor.setParameterPlain (reverse, 1.0f);
    EXPECT_TRUE (fs->isOn());
    processor.setParameterPlain (reverse, 0.0f);
    EXPECT_FALSE (fs->isOn());
}

TEST_F (FootswitchTest, NamesItsParameterAsMidiTargetAndCarriesItsHelp)
{
    for (const int index : { capture, reverse, freeze })
    {
        auto fs = makeSwitch (index);
        // The property has to be stored as an int, not only converted to one on reading.
        EXPECT_TRUE (fs->getProperties()["midiTarget"].isInt());
        EXPECT_EQ ((int) fs->getProperties()["midiTarget"], index);
        EXPECT_EQ (fs->getTooltip(), vimo::zemb::getHelp (index));
    }
}

TEST_F (FootswitchTest, SwitchIsAtMostSixtyFourLeavingRoomForLampAndTextsAndSinksWhilePressed)
{
    const struct
    {
        int w, h;
        float side;
    } cases[] = { { 100, 120, 58.0f }, { 60, 200, 44.0f }, { 200, 300, 64.0f } };

    for (const auto& c : cases)
    {
        auto fs = makeSwitch (capture, false, c.w, c.h);
        EXPECT_EQ (fs->switchArea(), juce::Rectangle<float> ((float) c.w / 2.0f - c.side / 2.0f, 32.0f, c.side, c.side));

        const juce::Point<float> centre ((float) c.w / 2.0f, 60.0f);
        fs->mouseDown (mouseAt (*fs, centre, plain, centre));
        // While pressed, the square sinks 1.5 px on each side. For 100 × 120, (21, 32, 58, 58)
        // becomes (22.5, 33.5, 55, 55).
        EXPECT_EQ (fs->switchArea(), juce::Rectangle<float> ((float) c.w / 2.0f - c.side / 2.0f + 1.5f, 33.5f,
                                                             c.side - 3.0f, c.side - 3.0f));
        fs->mouseUp (mouseAt (*fs, centre, plain, centre));
    }
}

TEST_F (FootswitchTest, LampLightsInTheAccentOrTheAcidWhileOn)
{
    for (const auto skin : { Skin::vimo, Skin::space })
    {
        const auto& palette = vimo::zemb::getPalette (skin);
        for (const bool acid : { false, true })
        {
            SCOPED_TRACE ((skin == Skin::vimo ? "VIMO" : "SPACE") + juce::String (acid ? " acid" : ""));
            auto fs = makeSwitch (capture, acid);
            // The lamp is sampled at (50, 12), across the centre of a 100-wide switch and above
            // the square's top at y 32.
            const juce::Point<int> lamp (50, 12);

            setPlain (capture, 1.0f);
            EXPECT_LE (colourDistance (paintOnPanel (*fs, skin).getPixelAt (lamp.x, lamp.y),
                                       acid ? palette.acid : palette.accent), 2);

            setPlain (capture, 0.0f);
            // When off, the lamp shows the track colour brightened by 0.2, whether or not the
            // switch is acid.
            EXPECT_LE (colourDistance (paintOnPanel (*fs, skin).getPixelAt (lamp.x, lamp.y),
                                       palette.track.brighter (0.2f)), 2);
        }
    }
}
