/*
 * Tests ZembPowerKey, a button bound to the processor's bypass parameter, together with the click
 * judging shared by the header keys. The fixture owns a VimoZembProcessor, and its helpers read
 * bypass as a normalised value and set it as a plain value. A bypass of 1 shows the key OFF on the
 * palette's deep colour, and 0 shows it ON on the accent. The last test runs the power key, an
 * IconKey and a LearnableButton through WindowMouse presses whose modifiers change before the
 * release. It counts onClick calls through a wrapper that still runs any handler already set.
 */
#include "KeysRig.h"

#include "engine/ParamIndex.h"
#include "ui/look/IconKey.h"
#include "ui/look/LearnableButton.h"
#include "ui/look/ZembPowerKey.h"

using namespace vimo::test;
using namespace vimo::test::keys;
using vimo::zemb::Skin;

namespace
{
class PowerKey : public LookFixture
{
protected:
    // Returns the normalised value; the tests compare it only with 0 and 1.
    float bypass() const { return processor.params[vimo::zemb::param::bypass]->getValue(); }
    void setBypass (float v) { processor.setParameterPlain (vimo::zemb::param::bypass, v); }

    VimoZembProcessor processor;
};

// The colour of the power key's body, left of its label (the SPACE label starts near x 8).
juce::Colour powerKeyBody (ZembPowerKey& key) { return snapshot (key).getPixelAt (5, key.getHeight() / 2); }
} // namespace

TEST_F (PowerKey, AClickSwitchesTheEffectAndTheLearnClickDoesNothing)
{
    for (auto skin : { Skin::vimo, Skin::space })
    {
        useSkin (skin);
        setBypass (1.0f);
        // The key is built after bypass is set to 1, so it starts in the OFF state that the next
        // checks expect.
        ZembPowerKey key (*processor.params[vimo::zemb::param::bypass]);
        key.setSize (44, 26);
        putOnDesktop (key);

        // OFF: a dark key; the effect is bypassed.
        EXPECT_TRUE (key.isBypassed());
        EXPECT_TRUE (colourNear (powerKeyBody (key), palette().deep)) << powerKeyBody (key).toString();

        // Right and ctrl clicks are learn clicks: bypass stays at 1 and the key stays OFF.
        for (auto mods : { rightClick(), ctrlClick() })
        {
            clickCentre (key, mods);
            EXPECT_EQ (bypass(), 1.0f);
            EXPECT_TRUE (key.isBypassed());
        }

        // A plain left click clears bypass, so the effect runs and the key turns to the accent.
        clickCentre (key, leftClick());
        EXPECT_EQ (bypass(), 0.0f);
        EXPECT_FALSE (key.isBypassed());
        EXPECT_TRUE (colourNear (powerKeyBody (key), palette().accent));   // ON on the accent

        clickCentre (key, leftClick());
        EXPECT_EQ (bypass(), 1.0f);
    }
}

TEST_F (PowerKey, FollowsTheParameterWhateverMovesIt)
{
    ZembPowerKey key (*processor.params[vimo::zemb::param::bypass]);
    setBypass (1.0f);
    EXPECT_TRUE (key.isBypassed());
    setBypass (0.0f);
    EXPECT_FALSE (key.isBypassed());

    // The comma operator sets bypass to 1 before the parameter reference is passed. This checks
    // that the key reads the parameter's state when it is built, not only later changes.
    const ZembPowerKey startsBypassed ((setBypass (1.0f), *processor.params[vimo::zemb::param::bypass]));
    EXPECT_TRUE (startsBypassed.isBypassed());
}


// The press decides: ctrl pressed or let go while the button is held changes nothing, and the key is
// never left drawn down after the release.
TEST_F (PowerKey, TheHeaderKeysJudgeAClickByItsPressWhateverCtrlDoesBeforeTheRelease)
{
    ZembPowerKey power (*processor.params[vimo::zemb::param::bypass]);
    vimo::zemb::ui::IconKey icon ("UNDO", vimo::zemb::ui::IconKey::undo);
    vimo::zemb::ui::LearnableButton text (">");
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);

    // The modifiers at the press decide the outcome. A ctrl that appears only by the release still
    // clicks, and a ctrl press never does.
    const struct
    {
        juce::ModifierKeys press, release;
        int clicks;
    } cases[] = {
        { leftClick(), leftClick(), 1 },
        { leftClick(), ctrlClick(), 1 },
        { ctrlClick(), leftClick(), 0 },
        { ctrlClick(), ctrlClick(), 0 },
    };
    for (auto* key : std::initializer_list<juce::Button*> { &power, &icon, &text })
    {
        int clicks = 0;
        // The wrapper keeps any handler the button already had and calls it after counting. For
        // the power key, that keeps its own reaction to a click running.
        const auto wasClicked = key->onClick;
        key->onClick = [&clicks, wasClicked]
        {
            ++clicks;
            if (wasClicked)
                wasClicked();
        };
        key->setSize (44, 26);
        putOnDesktop (*key);
        const auto centre = key->getLocalBounds().toFloat().getCentre();
        for (const auto& c : cases)
        {
            clicks = 0;
            // A fresh WindowMouse for each case, so no held key or button carries over from the
            // previous case.
            WindowMouse mouse (*key);
            mouse.down (centre, c.press);
            // The modifiers change while the button is held. The drag at the same point delivers
            // them before the release.
            mouse.holdKeys (c.release);
            mouse.drag (centre);
            mouse.up (centre);
            EXPECT_EQ (clicks, c.clicks) << key->getName() << " press " << c.press.getRawFlags() << " release " << c.release.getRawFlags();
            // Whatever the case, the button must not be left drawn in the down state after the
            // release.
            EXPECT_NE (key->getState(), juce::Button::buttonDown) << key->getName();
        }
        // Takes the button off the desktop before the next one in the list is put there.
        key->removeFromDesktop();
    }
}
