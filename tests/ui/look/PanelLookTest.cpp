/*
 * Renders panels and power keys in each skin and samples single pixels to check their drawing. The
 * panels are drawn with their ground, frame, corner radius, power key, title dimming, number badge
 * and title square. The tests branch on whether the skin has a heading face. Where that holds,
 * expected colours are built by layering translucent accents over a shaded ground. Otherwise they
 * are flat palette colours.
 */
#include "tests/support/UiPixels.h"
#include "tests/ui/look/LookFixture.h"
#include "ui/look/TextColours.h"

using namespace vimo;
using vimo::test::colourNear;
using vimo::test::pixelAt;

namespace
{
// Panels are drawn at (10, 10, 300, 120) on the window background.
class PanelLook : public test::LookInEachSkin
{
protected:
    // Paints a 320 × 140 image filled with the window background, with one panel at (10, 10, 300,
    // 120) given a title, power and corner radius.
    juce::Image panel (const juce::String& title, int power, float corner = 8.0f)
    {
        return test::paintImage (320, 140, [&] (juce::Graphics& g) {
            zemb::LookAndFeel::drawPanel (g, { 10.0f, 10.0f, 300.0f, 120.0f }, corner, title, power);
        }, p.background);
    }

    // SPACE's shaded ground at a height inside the panel, over the window background.
    juce::Colour shade (float y) const
    {
        // The ground fades from top to bottom over the panel's 120-pixel height, starting at its
        // top edge y = 10; for y = 100.5 the mix is 90.5 / 120 ≈ 0.75 of the way to the bottom
        // colour.
        const auto top = at (p.panel.brighter (0.06f), 0xeb), bottom = at (p.deep, 0xeb);
        return p.background.overlaidWith (top.interpolatedWith (bottom, (y - 10.0f) / 120.0f));
    }

    // Where the badge sits when there is no power key; its bottom row lies below the digits.
    juce::Point<int> badgeProbe() const { return { p.headingFace ? 47 : 36, 38 }; }
};
} // namespace

// Sampling at y + 0.5 gives the shade at the centre of a pixel row.
TEST_P (PanelLook, GroundAndFrame)
{
    const auto image = panel ({}, -1);
    if (p.headingFace)
    {
        // Shaded top to bottom, a faint accent frame, strong accent corner marks.
        EXPECT_TRUE (colourNear (pixelAt (image, 160, 100), shade (100.5f), 4));
        EXPECT_TRUE (colourNear (pixelAt (image, 10, 70), shade (70.5f).overlaidWith (at (p.accent, 0x24)), 4));
        EXPECT_TRUE (colourNear (pixelAt (image, 10, 15), shade (15.5f).overlaidWith (at (p.accent, 0x24)).overlaidWith (at (p.accent, 0xa6)), 4));
        EXPECT_TRUE (colourNear (pixelAt (image, 305, 129), shade (129.5f).overlaidWith (at (p.accent, 0x24)).overlaidWith (at (p.accent, 0xa6)), 4));
    }
    else
    {
        EXPECT_TRUE (colourNear (pixelAt (image, 160, 100), p.panel));
        EXPECT_TRUE (colourNear (pixelAt (image, 10, 70), p.line));
    }
}

TEST_P (PanelLook, TheCornerRadiusCountsOnlyInVimo)
{
    // Only the VIMO skin rounds the corner, so at the panel's top-left corner the square panel
    // shows the frame line and the rounded one shows the background.
    const auto square = panel ({}, -1, 0.0f), round = panel ({}, -1, 8.0f);
    if (p.headingFace)
    {
        EXPECT_EQ (pixelAt (square, 10, 10), pixelAt (round, 10, 10));
        EXPECT_EQ (pixelAt (square, 11, 11), pixelAt (round, 11, 11));
    }
    else
    {
        EXPECT_TRUE (colourNear (pixelAt (square, 10, 10), p.line));
        EXPECT_TRUE (colourNear (pixelAt (round, 10, 10), p.background));
    }
}

TEST_P (PanelLook, AnEmptyTitleDrawsNoKeyWhateverThePower)
{
    for (int power : { -1, 0, 1 })
    {
        const auto image = panel ({}, power);
        // A pixel equal to one far right on the same row means nothing was drawn where a key would
        // be.
        EXPECT_EQ (pixelAt (image, 29, 31), pixelAt (image, 160, 31)) << power;
        EXPECT_EQ (pixelAt (image, 80, 25), pixelAt (image, 160, 25)) << power;
    }
}

TEST_P (PanelLook, APowerKeyShowsWhetherTheModuleIsOn)
{
    const auto on = panel ("DRIVE", 1), off = panel ("DRIVE", 0);
    // The key is (26, 22, 34, 18). SPACE's wide label reaches its left end, so look below the label there.
    const int probeY = p.headingFace ? 37 : 31;
    EXPECT_TRUE (colourNear (pixelAt (on, 29, probeY), p.accent));
    EXPECT_TRUE (colourNear (pixelAt (off, 29, probeY), p.deep));
    EXPECT_TRUE (colourNear (pixelAt (off, 26, 31), zemb::labelText (p)));
}

TEST_P (PanelLook, TitleTextIsDimmedWhenTheModuleIsOff)
{
    // With a key the title starts at x + 58 in both skins.
    const juce::Rectangle<int> titleArea (68, 20, 120, 22);
    const auto ground = [&] (const juce::Image& image) { return pixelAt (image, 200, 31); };
    const auto on = panel ("DRIVE", 1), off = panel ("DRIVE", 0);
    // A strip from x = 63 to 66 must show only the ground, so the key's glow ends before the title
    // begins.
    EXPECT_TRUE (test::isPlain (on, { 63, 20, 4, 22 }, ground (on), 2)); // nothing between the key's glow and the title
    if (p.headingFace)
    {
        EXPECT_TRUE (colourNear (test::strongestInk (on, titleArea, ground (on)), ground (on).overlaidWith (at (p.text, 0xbf)), 8));
        EXPECT_TRUE (colourNear (test::strongestInk (off, titleArea, ground (off)), ground (off).overlaidWith (at (p.text, 0x66)), 8));
    }
    else
    {
        EXPECT_TRUE (colourNear (test::strongestInk (on, titleArea, p.panel), zemb::labelText (p), 6));
        EXPECT_TRUE (colourNear (test::strongestInk (off, titleArea, p.panel), zemb::mutedText (p), 6));
    }
}

TEST_P (PanelLook, OnlyTwoDigitsAndASpaceMakeANumberBadge)
{
    // Only the first two titles expect a badge; one digit, three digits, nothing after the space
    // and letters all do not.
    const std::pair<const char*, bool> titles[] = {
        { "01 THE MIRAGE", true }, { "99 X", true }, { "1 THE MIRAGE", false },
        { "012 MIRAGE", false },   { "01 ", false }, { "AB CD", false },
    };
    for (const auto& [title, badge] : titles)
    {
        const auto image = panel (title, -1);
        const auto probe = badgeProbe();
        const auto ground = pixelAt (image, 200, probe.y);
        // With a badge the probe shows text ink over the ground; without one it shows the same
        // ground as x = 200 on that row.
        const auto expected = badge ? ground.overlaidWith (at (p.text, 0xd9)) : ground;
        EXPECT_TRUE (colourNear (pixelAt (image, probe.x, probe.y), expected)) << title;
    }
    // A module that is off shows its badge faded.
    const auto off = panel ("01 THE MIRAGE", 0);
    // A module that is off has a power key, so the badge sits further right, by 31 pixels in the
    // SPACE skin and 42 in VIMO.
    const juce::Point<int> offProbe (p.headingFace ? 47 + 31 : 36 + 42, 38);
    EXPECT_TRUE (colourNear (pixelAt (off, offProbe.x, offProbe.y),
                             pixelAt (off, 200, 38).overlaidWith (at (p.text, 0x59))));
}

TEST_P (PanelLook, WithoutAKeyOrBadgeSpaceMarksTheTitleWithASquare)
{
    const auto image = panel ("THE MIRAGE", -1);
    // The square sits left of the title at (27, 30); in VIMO the pixel must differ from the accent
    // by more than 60.
    const auto square = pixelAt (image, 27, 30);
    if (p.headingFace)
        EXPECT_TRUE (colourNear (square, p.accent));
    else
        EXPECT_GT (test::channelDistance (square, p.accent), 60);

    // With a badge there is no square.
    EXPECT_GT (test::channelDistance (pixelAt (panel ("01 THE MIRAGE", -1), 27, 30), p.accent), 60);
}

TEST_P (PanelLook, PowerKeysOnOffAndHovered)
{
    const auto key = [&] (bool on, bool hover) {
        return test::paintImage (60, 40, [&] (juce::Graphics& g) {
            zemb::LookAndFeel::drawPowerKey (g, { 10.0f, 10.0f, 34.0f, 18.0f }, on, hover);
        }, p.panel);
    };
    const auto on = key (true, false);
    EXPECT_TRUE (colourNear (pixelAt (on, 13, p.headingFace ? 25 : 19), p.accent));
    // The glow of a key that is on reaches one pixel left of its edge at x = 10; a key that is off
    // leaves x = 8 plain.
    EXPECT_TRUE (colourNear (pixelAt (on, 9, 19), p.panel.overlaidWith (at (p.accent, 0x40)))); // the glow
    EXPECT_TRUE (colourNear (test::strongestInk (on, { 16, 12, 22, 14 }, p.accent), p.deep, 8));

    for (bool hover : { false, true })
    {
        const auto off = key (false, hover);
        const auto rim = hover ? p.text : zemb::labelText (p);
        EXPECT_TRUE (colourNear (pixelAt (off, 13, p.headingFace ? 25 : 19), p.deep)) << hover;
        EXPECT_TRUE (colourNear (pixelAt (off, 10, 19), rim)) << hover;
        EXPECT_TRUE (colourNear (test::strongestInk (off, { 14, 12, 26, 14 }, p.deep), rim, 8)) << hover;
        EXPECT_TRUE (colourNear (pixelAt (off, 8, 19), p.panel)) << hover; // no glow
    }

    // VIMO's key is a pill (radius 9), SPACE's a box with corners of 3.
    const auto corner = pixelAt (key (false, false), 11, 11);
    // The probe at (11, 11) lies on the SPACE box's rim but outside the VIMO pill, whose radius of
    // 9 cuts that corner away.
    EXPECT_TRUE (colourNear (corner, p.headingFace ? zemb::labelText (p) : p.panel, 40));
}

// Runs every PanelLook test once for each of the two skins, with the test names taken from the
// skin.
INSTANTIATE_TEST_SUITE_P (Skins, PanelLook, ::testing::Values (zemb::Skin::vimo, zemb::Skin::space), test::skinName);
