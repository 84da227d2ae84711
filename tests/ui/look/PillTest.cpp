/*
 * Tests for the Pill toggle button, run on ControlFixture's processor. Each test builds a 90 x 22
 * pill bound to one parameter index, then drives it with fixture clicks or raw mouse events. It
 * then checks the parameter's plain value, the toggle state, the undo step count, the component's
 * properties and tooltip, and painted pixels against the skin palette. Plain clicks flip the
 * parameter as one undo step each. Right and ctrl clicks, including a ctrl press released without
 * ctrl, change nothing.
 */
#include "ControlFixture.h"

#include "ui/look/HelpTexts.h"
#include "ui/look/Pill.h"

using namespace vimo::test;
using vimo::zemb::ui::Pill;

namespace
{
// Parameter indices passed both to the Pill and to setPlain and plainValue; the tests only set
// them to 0 or 1.
constexpr int pingPong = 30, loopReverse = 161;

class PillTest : public ControlFixture
{
protected:
    // The label is always "PING PONG", which the property test checks. The acid flag decides
    // whether the "style" property reads "acid" or "pill".
    std::unique_ptr<Pill> makePill (int index, bool acid = false)
    {
        auto pill = std::make_unique<Pill> (processor, index, "PING PONG", acid);
        pill->setBounds (0, 0, 90, 22);
        pill->setVisible (true);
        return pill;
    }

    // The centre of the 90 x 22 bounds that makePill sets.
    static constexpr juce::Point<float> middle { 45.0f, 11.0f };
};
} // namespace

TEST_F (PillTest, EachClickTurnsItsParameterOverAsOneUndoStep)
{
    setPlain (pingPong, 0.0f);
    auto pill = makePill (pingPong);
    EXPECT_FALSE (pill->getToggleState());

    // Starting from 0, each click flips the value, so the expected values run 1, 0, 1.
    for (const float expected : { 1.0f, 0.0f, 1.0f })
    {
        // Each pass expects undoSteps() to be 1 rather than a running total, so every click must
        // make exactly one step.
        settle();
        click (*pill, middle, plain);
        EXPECT_EQ (plainValue (pingPong), expected);
        EXPECT_EQ (pill->getToggleState(), expected > 0.5f);
        EXPECT_EQ (undoSteps(), 1);
    }

    // One undo takes back only the third click (0 to 1), leaving 0, and the pill's toggle state
    // follows the parameter.
    processor.undoManager.undo();
    EXPECT_EQ (plainValue (pingPong), 0.0f);
    EXPECT_FALSE (pill->getToggleState());
}

TEST_F (PillTest, LearnClicksLeaveItAlone)
{
    setPlain (loopReverse, 1.0f);
    auto pill = makePill (loopReverse);
    for (const auto& mods : { rightClick, ctrlClick })
        click (*pill, middle, mods);

    // A learn press whose ctrl is let go before the release is still no click.
    pill->mouseDown (mouseAt (*pill, middle, ctrlClick, middle));
    // The release carries plain modifiers, yet the press's ctrl decides that this is a learn
    // press.
    pill->mouseUp (mouseAt (*pill, middle, plain, middle));

    // The parameter started at 1, so any click that got through would have turned it to 0 and left
    // an undo step.
    EXPECT_TRUE (pill->getToggleState());
    EXPECT_EQ (plainValue (loopReverse), 1.0f);
    EXPECT_EQ (undoSteps(), 0);
}

TEST_F (PillTest, CarriesItsTargetHelpAndStyle)
{
    for (const bool acid : { false, true })
    {
        auto pill = makePill (loopReverse, acid);
        // The MIDI target is stored as an int property holding the parameter index.
        EXPECT_TRUE (pill->getProperties()["midiTarget"].isInt());
        EXPECT_EQ ((int) pill->getProperties()["midiTarget"], loopReverse);
        EXPECT_EQ (pill->getTooltip(), vimo::zemb::getHelp (loopReverse));
        EXPECT_EQ (pill->getProperties()["style"].toString(), acid ? "acid" : "pill");
        EXPECT_EQ (pill->getButtonText(), "PING PONG");
    }
}

TEST_F (PillTest, LitInTheAccentOrTheAcidWhileOnInBothSkins)
{
    for (const auto skin : { vimo::zemb::Skin::vimo, vimo::zemb::Skin::space })
    {
        const auto& palette = vimo::zemb::getPalette (skin);
        for (const bool acid : { false, true })
        {
            SCOPED_TRACE ((skin == vimo::zemb::Skin::vimo ? "VIMO" : "SPACE") + juce::String (acid ? " acid" : ""));
            // Acid pills light in the palette's acid colour, the others in the accent.
            const auto lamp = acid ? palette.acid : palette.accent;
            auto pill = makePill (pingPong, acid);
            const juce::Point<int> ground (14, 11); // inside the pill, clear of its text

            setPlain (pingPong, 1.0f);
            const auto lit = paintOnPanel (*pill, skin).getPixelAt (ground.x, ground.y);
            setPlain (pingPong, 0.0f);
            const auto unlit = paintOnPanel (*pill, skin).getPixelAt (ground.x, ground.y);

            // VIMO fills a lit pill solidly with the lamp colour, while SPACE only tints the panel
            // with it.
            if (skin == vimo::zemb::Skin::vimo)
            {
                EXPECT_LE (colourDistance (lit, lamp), 2);     // filled with the lamp colour
                EXPECT_LE (colourDistance (unlit, palette.raised), 2); // a plain field
            }
            else
            {
                // A translucent tint of the lamp colour over the panel.
                EXPECT_LE (colourDistance (lit, palette.panel.overlaidWith (lamp.withAlpha ((juce::uint8) 0x2e))), 3);
                // SPACE's tint is faint, so the check only needs the unlit pixel to sit at least
                // 10 further from the lamp than the lit one.
                EXPECT_GT (colourDistance (unlit, lamp), colourDistance (lit, lamp) + 10);
            }
        }
    }
}
