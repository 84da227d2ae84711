/*
 * Checks the contrast helpers in legible and the text colours built on them: WCAG luminance and
 * contrast ratio, and reach, which returns a colour meeting a contrast ratio against a ground. The
 * tests show reach keeping a readable colour but making it opaque, walking an unreadable one
 * lighter or darker in its own hue in one-per-cent steps of lightness until the ratio is met, and
 * giving white or black when no colour can reach it. labelText and mutedText are then checked
 * against each skin's palette.
 */
#include "ui/look/Legible.h"
#include "ui/look/Palette.h"
#include "ui/look/TextColours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace vimo;

namespace
{
const juce::Colour white (0xffffffff), black (0xff000000);
const juce::Colour vimoDim (0xff77756b), vimoPanel (0xff201f1c), vimoText (0xffefeee9);

// HSL lightness in 0..1, the midpoint of the largest and smallest channel: vimoDim gives (119 +
// 107) / 510 = 0.443.
float lightness (juce::Colour c)
{
    const int hi = std::max ({ (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue() });
    const int lo = std::min ({ (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue() });
    return (float) (hi + lo) / 510.0f;
}
} // namespace

TEST (Legible, LuminanceAndContrastFollowWcag)
{
    EXPECT_FLOAT_EQ (legible::luminance (white), 1.0f);
    EXPECT_FLOAT_EQ (legible::luminance (black), 0.0f);
    // Contrast is (lighter + 0.05) / (darker + 0.05) in either order: 1.05 / 0.05 = 21 for white
    // and black.
    EXPECT_FLOAT_EQ (legible::contrast (white, black), 21.0f);
    EXPECT_FLOAT_EQ (legible::contrast (black, white), 21.0f);
    EXPECT_FLOAT_EQ (legible::contrast (vimoPanel, vimoPanel), 1.0f);
    // Pure green weighs 0.7152; a mid grey 0x80 is (0.502+0.055)/1.055 ^ 2.4 = 0.2158.
    EXPECT_NEAR (legible::luminance (juce::Colour (0xff00ff00)), 0.7152f, 1e-6f);
    EXPECT_NEAR (legible::luminance (juce::Colour (0xff808080)), 0.2158f, 1e-4f);
    // Alpha plays no part.
    EXPECT_FLOAT_EQ (legible::luminance (vimoDim.withAlpha ((juce::uint8) 0x10)), legible::luminance (vimoDim));
}

TEST (Legible, GroundsAreDarkAndAccentsLightInBothSkins)
{
    // A lift against colours 0..6 goes toward white, against 9 and 10 toward black.
    for (auto skin : { zemb::Skin::vimo, zemb::Skin::space })
    {
        const auto& p = zemb::getPalette (skin);
        // 0.18 lies near 0.179, the luminance at which white and black give equal contrast, so
        // grounds fall on the dark side and accents on the light side.
        for (int n = 0; n <= 6; ++n)
            EXPECT_LT (legible::luminance (p.colour (n)), 0.18f) << "colour " << n;
        EXPECT_GT (legible::luminance (p.accent), 0.18f);
        EXPECT_GT (legible::luminance (p.acid), 0.18f);
    }
}

TEST (Legible, AReadableColourComesBackUnchangedButOpaque)
{
    const auto half = vimoText.withAlpha ((juce::uint8) 0x80);
    // Half-transparent text that already reads at 5 comes back with the same RGB and alpha 0xff.
    EXPECT_EQ (legible::reach (half, vimoPanel, 5.0f).getARGB(), 0xffefeee9u);
    // The ground's alpha is ignored too.
    EXPECT_EQ (legible::reach (vimoText, vimoPanel.withAlpha ((juce::uint8) 0), 5.0f).getARGB(), 0xffefeee9u);
}

TEST (Legible, AnUnreachableRatioGivesWhiteOnDarkAndBlackOnLight)
{
    // 22 is above 21, the largest possible ratio, so no colour reaches it; the fallback depends on
    // whether the ground is dark or light, and comes back opaque even from alpha 0x20.
    EXPECT_EQ (legible::reach (vimoDim, vimoPanel, 22.0f), white);
    EXPECT_EQ (legible::reach (vimoDim, vimoText, 22.0f), black);
    EXPECT_EQ (legible::reach (vimoDim.withAlpha ((juce::uint8) 0x20), vimoPanel, 22.0f).getAlpha(), 0xff);
}

TEST (Legible, DimTextOnAPanelIsLiftedJustEnoughInItsOwnHue)
{
    ASSERT_LT (legible::contrast (vimoDim, vimoPanel), 5.0f);
    const auto lifted = legible::reach (vimoDim, vimoPanel, 5.0f);

    EXPECT_GE (legible::contrast (lifted, vimoPanel), 5.0f);
    // One per cent of lightness at a time: the first colour that reads, not a much lighter one.
    EXPECT_LT (legible::contrast (lifted, vimoPanel), 5.3f);
    EXPECT_GT (lightness (lifted), lightness (vimoDim));
    // Hue stays within 0.01 of the original: only lightness moves.
    EXPECT_NEAR (lifted.getHue(), vimoDim.getHue(), 0.01f);
    EXPECT_EQ (lifted.getAlpha(), 0xff);
}

TEST (Legible, OnALightGroundTextIsDarkenedInItsOwnHue)
{
    ASSERT_LT (legible::contrast (vimoDim, vimoText), 7.0f);
    const auto darkened = legible::reach (vimoDim, vimoText, 7.0f);

    EXPECT_GE (legible::contrast (darkened, vimoText), 7.0f);
    // Darkening stops just past 7, below 7.5, keeping hue within 0.02.
    EXPECT_LT (legible::contrast (darkened, vimoText), 7.5f);
    EXPECT_LT (lightness (darkened), lightness (vimoDim));
    EXPECT_NEAR (darkened.getHue(), vimoDim.getHue(), 0.02f);
}

TEST (Legible, BlackOnADarkGroundBecomesTheFirstGreyThatReads)
{
    // From black the walk raises lightness with no saturation, so the result is a grey with equal
    // channels.
    const auto grey = legible::reach (black, vimoPanel, 4.5f);
    EXPECT_EQ (grey.getRed(), grey.getGreen());
    EXPECT_EQ (grey.getGreen(), grey.getBlue());
    EXPECT_GE (legible::contrast (grey, vimoPanel), 4.5f);
    // A step of the walk: lightness i / 100, and the step before it (2 or 3 bytes darker) fell short.
    EXPECT_NEAR (lightness (grey) * 100.0f, std::round (lightness (grey) * 100.0f), 0.25f);
    const auto darker = juce::Colour ((juce::uint8) (grey.getRed() - 3), (juce::uint8) (grey.getGreen() - 3),
                                      (juce::uint8) (grey.getBlue() - 3));
    EXPECT_LT (legible::contrast (darker, vimoPanel), 4.5f);
}

TEST (TextColours, LabelsReadAtFiveAndMutedLabelsAtThreeBelowThem)
{
    for (auto skin : { zemb::Skin::vimo, zemb::Skin::space })
    {
        const auto& p = zemb::getPalette (skin);
        const auto label = zemb::labelText (p);
        const auto muted = zemb::mutedText (p);
        // labelText is exactly reach of the palette's dim at 5 against the panel.
        EXPECT_EQ (label, legible::reach (p.dim, p.panel, 5.0f));
        EXPECT_GE (legible::contrast (label, p.panel), 5.0f);
        EXPECT_GE (legible::contrast (muted, p.panel), 3.0f);
        EXPECT_LT (legible::luminance (muted), legible::luminance (label));
        // Faded toward the panel, so never brighter than dim itself.
        EXPECT_LE (legible::luminance (muted), legible::luminance (p.dim));
        EXPECT_EQ (muted.getAlpha(), 0xff);
    }
}

TEST (TextColours, AMutedColourThatStillReadsIsThePlainFade)
{
    // A bright dim colour faded 0.35 toward the panel keeps a contrast above 3: no lift.
    auto p = zemb::getPalette (zemb::Skin::vimo);
    p.dim = juce::Colour (0xffd0d0d0);
    // The expected muted colour: dim faded 0.35 toward the panel, returned untouched because it
    // already reaches 3.
    const auto faded = p.dim.interpolatedWith (p.panel, 0.35f);
    ASSERT_GE (legible::contrast (faded, p.panel), 3.0f);
    EXPECT_EQ (zemb::mutedText (p), faded);
}
