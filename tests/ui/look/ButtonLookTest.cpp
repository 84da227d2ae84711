/*
 * Tests how the look paints buttons in each skin the suite is instantiated with: grounds, outlines
 * and text colours for the pill, acid, tab, preset and icon styles, the disabled dimming, the
 * popup menu frame, and the drawing of non-Latin text. One TextButton member is reused throughout;
 * each helper restyles it through button() before painting it with the fixture's look, then reads
 * pixels from the resulting 80 x 24 image. Expected colours come from the palette p, and many of
 * them branch on p.headingFace.
 */
#include "tests/ui/look/LookFixture.h"
#include "tests/support/UiPixels.h"
#include "ui/look/TextColours.h"

using namespace vimo;
using vimo::test::colourNear;

namespace
{
class ButtonLook : public test::LookInEachSkin
{
protected:
    // An 80 x 24 button with the given style ("" leaves the property unset).
    juce::TextButton& button (const juce::String& style, bool on, const juce::String& text = {})
    {
        // Every field the tests read is reset on each call, because the same member button is
        // reused across calls and cases within a test.
        b.setBounds (0, 0, 80, 24);
        b.setButtonText (text);
        // The old style is removed first so that an empty style really leaves the property unset,
        // rather than keeping whatever the previous call set; AMissingOrUnknownStyleLooksLikeAPill
        // depends on this.
        b.getProperties().remove ("style");
        if (style.isNotEmpty())
            b.getProperties().set ("style", style);
        b.setToggleState (on, juce::dontSendNotification);
        return b;
    }

    // down defaults to false, so most callers paint the resting or hovered state; only the preset,
    // tab and icon cases press it.
    juce::Image background (const juce::String& style, bool on, bool hover, bool down = false)
    {
        auto& target = button (style, on);
        return test::paintImage (80, 24, [&] (juce::Graphics& g) { look.drawButtonBackground (g, target, {}, hover, down); },
                                 p.background);
    }

    // Background and text; returns the strongest ink of the text against the ground beside it.
    juce::Colour textInk (const juce::String& style, bool on, bool hover)
    {
        auto& target = button (style, on, "SAVE");
        const auto image = test::paintImage (80, 24, [&] (juce::Graphics& g) {
            look.drawButtonBackground (g, target, {}, hover, false);
            look.drawButtonText (g, target, hover, false);
        }, p.background);
        // The probe box {24, 4, 32, 16} spans the middle of the 80-wide button where the text is
        // drawn, and pixel (8, 12) gives the ground colour left of the text to compare against.
        return test::strongestInk (image, { 24, 4, 32, 16 }, test::pixelAt (image, 8, 12));
    }

    static bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        // Only a's size is walked; every caller passes two 80 x 24 images from background().
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    juce::TextButton b;
};
} // namespace

TEST_P (ButtonLook, ToggledPillsFillWithTheAccentOrTintIt)
{
    // Each pill style is paired with its own palette colour: the accent for "pill" and the acid
    // colour for "acid".
    for (const auto& [style, c] : { std::pair { "pill", p.accent }, std::pair { "acid", p.acid } })
    {
        const auto image = background (style, true, false);
        if (p.headingFace)
        {
            // With a heading face the toggled fill is a tint over the background, checked at the
            // centre, and row 0 carries the full colour as an outline.
            EXPECT_TRUE (colourNear (test::pixelAt (image, 40, 12), p.background.overlaidWith (at (c, 0x2e)))) << style;
            EXPECT_TRUE (colourNear (test::pixelAt (image, 40, 0), c)) << style << " outline";
        }
        else
        {
            EXPECT_TRUE (colourNear (test::pixelAt (image, 40, 12), c)) << style;
        }
    }
}

TEST_P (ButtonLook, UntoggledPillsAreFieldsThatLightUpUnderTheMouse)
{
    for (bool hover : { false, true })
    {
        // The expected untoggled fill depends on hover in both branches; both pill styles must
        // paint the same fill.
        const auto fill = p.headingFace ? p.background.overlaidWith (at (p.deep, hover ? 0xf2 : 0xb2))
                                        : (hover ? p.raised.brighter (0.08f) : p.raised);
        for (const char* style : { "pill", "acid" })
            EXPECT_TRUE (colourNear (test::pixelAt (background (style, false, hover), 40, 12), fill)) << style << hover;
    }
    if (! p.headingFace)
    {
        // Only the branch without a heading face checks a top-edge outline, here the line colour
        // brightened by 0.1.
        EXPECT_TRUE (colourNear (test::pixelAt (background ("pill", false, false), 40, 0), p.line.brighter (0.1f)));
    }
}

TEST_P (ButtonLook, AMissingOrUnknownStyleLooksLikeAPill)
{
    for (bool on : { false, true })
        for (bool hover : { false, true })
        {
            const auto pill = background ("pill", on, hover);
            // The same painting is required pixel for pixel, for an unset style and for a name the
            // look does not use, across all four toggle and hover combinations.
            EXPECT_TRUE (sameImage (background ("", on, hover), pill)) << on << hover;
            EXPECT_TRUE (sameImage (background ("round", on, hover), pill)) << on << hover;
        }
}

TEST_P (ButtonLook, PresetsNeverDrawAGroundAndTabsOnlyTheirSelectionBar)
{
    const juce::Rectangle<int> all (0, 0, 80, 24);
    for (bool on : { false, true })
        for (bool hover : { false, true })
            EXPECT_TRUE (test::isPlain (background ("preset", on, hover, hover), all, p.background)) << on << hover;

    // An unselected tab stays plain even while hovered and pressed.
    EXPECT_TRUE (test::isPlain (background ("tab", false, true, true), all, p.background));
    const auto tab = background ("tab", true, false);
    // Pixel (40, 21) lies inside the selection bar near the bottom edge; rows 0 to 15 must be
    // plain background.
    EXPECT_TRUE (colourNear (test::pixelAt (tab, 40, 21), p.accent));
    EXPECT_TRUE (test::isPlain (tab, { 0, 0, 80, 16 }, p.background)); // nothing above the bar
    // SPACE glows around its bar; VIMO's bar stands alone.
    const auto besideBar = test::pixelAt (tab, 26, 20);
    // Pixel (26, 20) sits next to the bar: in the heading-face branch it carries a glow, otherwise
    // it is plain background.
    EXPECT_TRUE (colourNear (besideBar, p.headingFace ? p.background.overlaidWith (at (p.accent, 0x40)) : p.background));
}

TEST_P (ButtonLook, IconsShowAGroundOnlyWhileHoveredOrPressed)
{
    EXPECT_TRUE (test::isPlain (background ("icon", false, false), { 0, 0, 80, 24 }, p.background));
    const auto ground = p.headingFace ? p.background.overlaidWith (at (p.accent, 0x1f)) : p.raised;
    EXPECT_TRUE (colourNear (test::pixelAt (background ("icon", false, true), 40, 12), ground));
    // Pressed without hover gives the same ground as hovered.
    EXPECT_TRUE (colourNear (test::pixelAt (background ("icon", false, false, true), 40, 12), ground));
}

TEST_P (ButtonLook, TextColoursFollowStyleStateAndSkin)
{
    const auto label = zemb::labelText (p);
    struct Case
    {
        const char* style;
        bool on, hover;
        juce::Colour ink;
    };
    // Each case paints the background and then the text, so the expected ink is read against the
    // ground of that same style and state.
    const Case cases[] = {
        { "pill", false, false, label },
        { "pill", false, true, p.text },
        // VIMO writes dark on the accent fill; SPACE writes in the accent on its tint.
        { "pill", true, false, p.headingFace ? p.accent : p.deep },
        { "acid", true, false, p.headingFace ? p.acid : p.deep },
        { "tab", false, false, label },
        { "tab", true, false, p.text },
        { "tab", false, true, p.background.overlaidWith (at (p.text, 0xcc)) },
        { "preset", false, false, p.text },
        { "preset", false, true, p.accent },
        { "icon", false, false, label },
        { "icon", false, true, p.text },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (colourNear (textInk (c.style, c.on, c.hover), c.ink, 6)) << c.style << " on " << c.on << " hover "
                                                                               << c.hover;
}

// STOP and CLEAR with no loop: a button that ignores the mouse says so, in every style and state.
TEST_P (ButtonLook, DisabledButtonsDrawAtHalfStrength)
{
    // The ground and the text are two paintings, each dimmed on its own.
    auto face = [this] (const char* style, bool on, bool text, bool enabled)
    {
        auto& target = button (style, on, "STOP");
        target.setEnabled (enabled);
        return test::paintImage (80, 24, [&] (juce::Graphics& g) {
            if (text)
                look.drawButtonText (g, target, false, false);
            else
                look.drawButtonBackground (g, target, {}, false, false);
        }, p.background);
    };
    for (const char* style : { "pill", "acid", "tab" })
        for (bool on : { false, true })
            for (bool text : { false, true })
            {
                // This is the only combination skipped, since the ground image of an unselected,
                // unhovered tab has nothing to compare.
                if (! text && juce::String (style) == "tab" && ! on)
                    continue;   // an unselected tab has no ground to dim
                // The disabled painting is compared with the enabled one of the same style, state
                // and layer, over the same background.
                EXPECT_TRUE (test::drawnAtHalfStrength (face (style, on, text, false), face (style, on, text, true), p.background))
                    << style << " on " << on << (text ? " text" : " ground");
            }
}

TEST_P (ButtonLook, MenusHaveADeepGroundAFrameAndTheirOwnType)
{
    const auto image = test::paintImage (100, 60, [&] (juce::Graphics& g) { look.drawPopupMenuBackground (g, 100, 60); });
    EXPECT_TRUE (colourNear (test::pixelAt (image, 50, 30), p.deep));
    EXPECT_TRUE (colourNear (test::pixelAt (image, 0, 30), p.headingFace ? p.deep.overlaidWith (at (p.accent, 0x4c)) : p.line));
    // The far corner (99, 59) must match the left-edge pixel, so the frame runs around the whole
    // menu and not just one side.
    EXPECT_TRUE (colourNear (test::pixelAt (image, 99, 59), test::pixelAt (image, 0, 30)));
    EXPECT_EQ (look.getPopupMenuFont(), zemb::LookAndFeel::font (15.0f));
    EXPECT_EQ (look.getPopupMenuBorderSize(), 4);
}

// The instantiation covers every TEST_P of the suite, including the one defined after it.
INSTANTIATE_TEST_SUITE_P (Skins, ButtonLook, ::testing::Values (zemb::Skin::vimo, zemb::Skin::space), test::skinName);

TEST_P (ButtonLook, ADecipheringNameDrawsItsKatakanaSigns)
{
    // A face without a sign draws the same empty box for every one: two different signs must differ,
    // and a sign must differ from a blank.
    const auto drawn = [&] (const char* utf8)
    {
        // The preset style is used, and only the text is painted, so any pixel difference comes
        // from the glyphs alone.
        auto& target = button ("preset", false, juce::String (juce::CharPointer_UTF8 (utf8)));
        return test::paintImage (80, 24, [&] (juce::Graphics& g) { look.drawButtonText (g, target, false, false); }, p.background);
    };
    // The three strings share the leading "R"; two end in different multi-byte UTF-8 sequences and
    // one ends in a space, so a face drawing one fallback box for both sequences would fail the
    // first check.
    const auto a = drawn ("R\xe3\x82\xa2"), bi = drawn ("R\xe3\x83\x93"), blank = drawn ("R ");
    const auto differs = [] (const juce::Image& x, const juce::Image& y)
    {
        for (int py = 0; py < x.getHeight(); ++py)
            for (int px = 0; px < x.getWidth(); ++px)
                if (x.getPixelAt (px, py) != y.getPixelAt (px, py))
                    return true;
        return false;
    };
    EXPECT_TRUE (differs (a, bi));
    EXPECT_TRUE (differs (a, blank));
}
