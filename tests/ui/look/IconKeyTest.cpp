/*
 * Renders IconKey and ZembSkinButton through the keys rig in both skins, either placed on the
 * desktop to be clicked or drawn into snapshots. The click test counts onClick calls for each
 * mouse modifier. The drawing tests locate the icon's ink with inkBounds, sample fixed pixels for
 * each button state, and compare UNDO with REDO mirrored.
 */
#include "KeysRig.h"

#include "ui/look/IconKey.h"
#include "ui/look/ZembSkinButton.h"

#include <memory>

using namespace vimo::test;
using namespace vimo::test::keys;
using vimo::zemb::Skin;
using vimo::zemb::ui::IconKey;

namespace
{
using IconKeys = LookFixture;

// Where the icon's ink lies in a rendered key: the bounds of every pixel with some opacity.
juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    // The bounds start empty, and every pixel with alpha over 0x20 grows the union, so faint
    // antialiased fringes are left out.
    juce::Rectangle<int> bounds;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0x20)
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });
    return bounds;
}
} // namespace

TEST_F (IconKeys, IconAndSkinKeysAnswerAPlainClickOnlyAndTheSkinKeyIsAPlainButton)
{
    IconKey icon ("UNDO", IconKey::undo);
    ZembSkinButton skinKey;

    const struct
    {
        juce::Button* key;
        juce::ModifierKeys mods;
        int clicks;
    } cases[] = {
        { &icon, leftClick(), 1 },    { &icon, rightClick(), 0 },    { &icon, ctrlClick(), 0 },
        { &skinKey, leftClick(), 1 },
    };

    for (const auto& c : cases)
    {
        int clicks = 0;
        c.key->onClick = [&clicks] { ++clicks; };
        c.key->setSize (30, 26);
        // The key goes on the desktop so that clickCentre can deliver real mouse events to it.
        putOnDesktop (*c.key);
        clickCentre (*c.key, c.mods);
        EXPECT_EQ (clicks, c.clicks) << c.key->getName() << " mods " << c.mods.getRawFlags();
    }
    EXPECT_EQ (icon.getTooltip(), "UNDO");
}

TEST_F (IconKeys, EveryIconSitsInTheCentredFourteenPixelBox)
{
    for (auto skin : { Skin::vimo, Skin::space })
    {
        useSkin (skin);
        // A 14-pixel key draws its icon from its own corner; a larger one centres it.
        for (auto [w, h] : { std::pair { 14, 14 }, { 40, 26 } })
        {
            // The box is centred in the key. For 40 × 26 it starts at ((40 − 14) / 2, (26 − 14) /
            // 2) = (13, 6), and for 14 × 14 at (0, 0).
            const juce::Rectangle<int> box ((w - 14) / 2, (h - 14) / 2, 14, 14);
            for (int kind = 0; kind <= 6; ++kind)
            {
                IconKey key ("KEY", kind);
                key.setSize (w, h);
                const auto ink = inkBounds (snapshot (key));
                // Kinds 0 to 6 must each draw ink at least 9 px wide and high. Kind 7 below must
                // draw none.
                EXPECT_GE (ink.getWidth(), 9) << kind;
                EXPECT_GE (ink.getHeight(), 9) << kind;
                // Strokes reach under a pixel past the box, the arrowheads of UNDO and REDO 1.6 pixels.
                EXPECT_TRUE (box.expanded (2).contains (ink)) << "kind " << kind << " in " << w << "x" << h
                                                               << ": " << ink.toString();
            }
        }
    }

    IconKey unknown ("KEY", 7);
    unknown.setSize (40, 26);
    EXPECT_TRUE (inkBounds (snapshot (unknown)).isEmpty());
}

TEST_F (IconKeys, IconInkAndGroundFollowTheKeysStateAndADisabledParentDimsThem)
{
    // In a 41 x 27 key the die's left side (x 12.85 to 14.15) covers column 13 whole, and (4, 13) lies
    // on the ground beside it.
    const juce::Point<int> side { 13, 13 }, ground { 4, 13 };

    for (auto skin : { Skin::vimo, Skin::space })
    {
        useSkin (skin);
        const auto& p = palette();
        // The toggled or pressed ground is the accent at alpha 0x24 in skins with a heading face,
        // and 0x33 otherwise. Ink on that ground is the ink colour laid over the tint.
        const auto tint = p.accent.withAlpha ((juce::uint8) (p.headingFace ? 0x24 : 0x33));
        // Disabled ink is the dim colour at alpha 0x59.
        const auto disabledInk = p.dim.withAlpha ((juce::uint8) 0x59);
        const auto none = juce::Colours::transparentBlack;

        const struct
        {
            const char* what;
            bool toggled;
            juce::Button::ButtonState state;
            bool enabled;
            juce::Colour ink, floor;
        } cases[] = {
            { "idle", false, juce::Button::buttonNormal, true, p.dim, none },
            { "hovered", false, juce::Button::buttonOver, true, p.text, none },
            { "pressed", false, juce::Button::buttonDown, true, tint.overlaidWith (p.text), tint },
            { "toggled", true, juce::Button::buttonNormal, true, tint.overlaidWith (p.accent), tint },
            { "toggled and hovered", true, juce::Button::buttonOver, true, tint.overlaidWith (p.accent), tint },
            { "disabled", false, juce::Button::buttonNormal, false, disabledInk, none },
            { "disabled, toggled", true, juce::Button::buttonNormal, false, tint.overlaidWith (disabledInk), tint },
        };

        for (const auto& c : cases)
        {
            juce::Component parent;
            parent.setSize (41, 27);
            IconKey key ("RANDOM", IconKey::random);
            parent.addAndMakeVisible (key);
            key.setBounds (0, 0, 41, 27);
            key.setToggleState (c.toggled, juce::dontSendNotification);
            key.setState (c.state);
            parent.setEnabled (c.enabled);   // the key itself stays enabled: its parent decides

            const auto image = snapshot (key);
            EXPECT_TRUE (colourNear (image.getPixelAt (side.x, side.y), c.ink, 4))
                << c.what << ": " << image.getPixelAt (side.x, side.y).toString() << " wanted " << c.ink.toString();
            EXPECT_TRUE (colourNear (image.getPixelAt (ground.x, ground.y), c.floor, 4))
                << c.what << ": " << image.getPixelAt (ground.x, ground.y).toString();
        }
    }
}

TEST_F (IconKeys, UndoAndRedoAreMirrorImages)
{
    for (auto skin : { Skin::vimo, Skin::space })
    {
        useSkin (skin);
        IconKey undo ("UNDO", IconKey::undo), redo ("REDO", IconKey::redo);
        undo.setSize (40, 26);
        redo.setSize (40, 26);
        const auto left = snapshot (undo), right = snapshot (redo);

        int differing = 0, inked = 0;
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 40; ++x)
            {
                // Each pixel of UNDO is compared with REDO's pixel at the mirrored column 39 − x.
                // An alpha difference over 0x40 counts as differing.
                const int a = left.getPixelAt (x, y).getAlpha(), b = right.getPixelAt (39 - x, y).getAlpha();
                inked += a > 0x40 ? 1 : 0;
                differing += std::abs (a - b) > 0x40 ? 1 : 0;
            }
        // More than 20 inked pixels rules out comparing two blank images, and at most 2 pixels may
        // differ.
        EXPECT_GT (inked, 20);
        EXPECT_LE (differing, 2);
    }
}
