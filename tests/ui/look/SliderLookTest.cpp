#include "tests/support/UiPixels.h"
#include "tests/ui/look/LookFixture.h"

#include <array>
#include <cmath>

using namespace vimo;
using vimo::test::colourNear;
using vimo::test::pixelAt;

namespace
{
constexpr float start = 1.2f * juce::MathConstants<float>::pi, end = 2.8f * juce::MathConstants<float>::pi;

class SliderLook : public test::LookInEachSkin
{
protected:
    // A knob face of size x size at (0, 0); 81 puts the centre at 40.5, on a pixel's middle.
    juce::Image knob (float value, int size = 81)
    {
        return test::paintImage (size, size, [&] (juce::Graphics& g) {
            look.drawRotarySlider (g, 0, 0, size, size, value, start, end, slider);
        }, p.background);
    }

    juce::Image linear (double minimum, float sliderPos)
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setRange (minimum, 1.0);
        return test::paintImage (200, 20, [&] (juce::Graphics& g) {
            look.drawLinearSlider (g, 0, 0, 200, 20, sliderPos, 0.0f, 200.0f, juce::Slider::LinearHorizontal, slider);
        }, p.background);
    }

    // The strongest ink within two pixels of a point on the value arc's radius at an angle.
    juce::Colour arcInk (const juce::Image& image, float angle) const
    {
        const float radius = p.headingFace ? 27.5f : 37.0f;
        const int x = (int) std::floor (40.5f + radius * std::sin (angle));
        const int y = (int) std::floor (40.5f - radius * std::cos (angle));
        return test::strongestInk (image, { x - 2, y - 2, 5, 5 }, p.background);
    }

    // The top of the value arc's radius (VIMO's arc and SPACE's inner arc both run through it).
    juce::Point<int> arcTop() const { return { 40, p.headingFace ? 13 : 3 }; }

    juce::Slider slider { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
};
} // namespace

TEST_P (SliderLook, TheValueArcIsTheAccentOrDimWhenDisabled)
{
    const auto top = arcTop();
    EXPECT_TRUE (colourNear (pixelAt (knob (1.0f), top.x, top.y), p.accent));
    EXPECT_TRUE (colourNear (pixelAt (knob (0.6f), top.x, top.y), p.accent));
    slider.setEnabled (false);
    EXPECT_TRUE (colourNear (pixelAt (knob (1.0f), top.x, top.y), p.dim));
}

TEST_P (SliderLook, AnEmptyValueLeavesOnlyTheTrack)
{
    const auto top = arcTop();
    const auto image = knob (0.0f);
    if (p.headingFace)
    {
        EXPECT_GT (test::channelDistance (pixelAt (image, top.x, top.y), p.accent), 100);
    }
    else
    {
        EXPECT_TRUE (colourNear (pixelAt (image, top.x, top.y), p.track));
    }
}

TEST_P (SliderLook, BipolarKnobsDrawTheirArcFromTheMiddle)
{
    slider.getProperties().set ("bipolar", true);
    const float quarter = 0.4f * juce::MathConstants<float>::pi; // 72 degrees either side of the top

    // At the middle value there is no value arc at all.
    const auto middle = knob (0.5f);
    EXPECT_GT (test::channelDistance (arcInk (middle, -quarter), p.accent), 100);
    EXPECT_GT (test::channelDistance (arcInk (middle, quarter), p.accent), 100);

    const auto high = knob (1.0f);
    EXPECT_TRUE (colourNear (arcInk (high, quarter), p.accent, 6));
    EXPECT_GT (test::channelDistance (arcInk (high, -quarter), p.accent), 100);

    const auto low = knob (0.0f);
    EXPECT_TRUE (colourNear (arcInk (low, -quarter), p.accent, 6));
    EXPECT_GT (test::channelDistance (arcInk (low, quarter), p.accent), 100);
}

TEST_P (SliderLook, ThePointerFadesOnADisabledKnob)
{
    // Value 0.5 points straight up.
    if (p.headingFace)
    {
        // The dot sits at 0.8 of the centre disc's radius 19.5.
        const auto disc = p.background.overlaidWith (at (p.deep, 0xe6));
        EXPECT_TRUE (colourNear (pixelAt (knob (0.5f), 40, 25), p.text));
        slider.setEnabled (false);
        EXPECT_TRUE (colourNear (pixelAt (knob (0.5f), 40, 25), disc.overlaidWith (at (p.text, 0x66)), 4));
    }
    else
    {
        // The body (radius 31.5) shades from raised brightened at its top to deep at its bottom.
        const float rb = 31.5f, y = 20.5f;
        const auto body = p.raised.brighter (0.1f).interpolatedWith (p.deep, (y - (40.5f - rb)) / (2.0f * rb));
        EXPECT_TRUE (colourNear (pixelAt (knob (0.5f), 40, 20), body.overlaidWith (at (p.text, 0xf2)), 4));
        slider.setEnabled (false);
        EXPECT_TRUE (colourNear (pixelAt (knob (0.5f), 40, 20), body.overlaidWith (at (p.text, 0x66)), 4));
    }
}

TEST_P (SliderLook, KnobsAbove56PixelsUseTheBigFace)
{
    // A face 60 wide (56 inside its margins) is still small, 61 wide (57) is big. Each row below is where
    // the value arc crosses the top in one size and where it would cross in the other.
    struct Case
    {
        int size, x, arcRow, notArcRow;
    };
    // SPACE: the arc's radius is r - 9 when small (rows 10..11 of 60), r - 11 when big (rows 12..13 of 61).
    // VIMO: the arc is 2 thick when small (row 4 of 60 only half covered), 3 when big (rows 2..4 of 61).
    const std::array<Case, 2> cases = p.headingFace ? std::array<Case, 2> { { { 60, 30, 10, 13 }, { 61, 30, 12, 10 } } }
                                                    : std::array<Case, 2> { { { 60, 30, 3, 4 }, { 61, 30, 4, 6 } } };
    for (const auto& c : cases)
    {
        const auto image = knob (1.0f, c.size);
        EXPECT_TRUE (colourNear (pixelAt (image, c.x, c.arcRow), p.accent)) << c.size;
        EXPECT_GT (test::channelDistance (pixelAt (image, c.x, c.notArcRow), p.accent), 60) << c.size;
    }
}

// Only SPACE's face has ticks.
class SpaceKnob : public SliderLook
{
};

TEST_P (SpaceKnob, TicksLightAlongTheValueOnly)
{
    // The long tick at the top (index 18 of 36) runs from radius 32.5 to 37.5.
    const auto lit = p.background.overlaidWith (at (p.accent, 0xe6)), idle = p.track.brighter (0.25f);
    EXPECT_TRUE (colourNear (pixelAt (knob (1.0f), 40, 5), lit));
    EXPECT_TRUE (colourNear (pixelAt (knob (0.5f), 40, 5), lit)); // the end of the arc, within tolerance
    EXPECT_TRUE (colourNear (pixelAt (knob (0.45f), 40, 5), idle));
    slider.setEnabled (false);
    EXPECT_TRUE (colourNear (pixelAt (knob (1.0f), 40, 5), idle));
}

TEST_P (SliderLook, LinearSlidersFillFromTheirOriginToTheThumb)
{
    const float rowY = 10; // the track's middle row
    const auto fromLeft = linear (0.0, 150.0f);
    EXPECT_TRUE (colourNear (pixelAt (fromLeft, 60, (int) rowY), p.accent));
    EXPECT_TRUE (colourNear (pixelAt (fromLeft, 180, (int) rowY), p.track));

    const auto fromMiddle = linear (-1.0, 150.0f);
    EXPECT_TRUE (colourNear (pixelAt (fromMiddle, 125, (int) rowY), p.accent));
    EXPECT_TRUE (colourNear (pixelAt (fromMiddle, 60, (int) rowY), p.track));
    const auto belowMiddle = linear (-1.0, 40.0f);
    EXPECT_TRUE (colourNear (pixelAt (belowMiddle, 70, (int) rowY), p.accent));
    EXPECT_TRUE (colourNear (pixelAt (belowMiddle, 150, (int) rowY), p.track));

    // The thumb: SPACE's bar stands 6 above the middle, VIMO's dot 4.5.
    EXPECT_TRUE (colourNear (pixelAt (fromLeft, 150, p.headingFace ? 5 : 7), p.text));
    if (p.headingFace)
    {
        EXPECT_TRUE (colourNear (pixelAt (fromLeft, 100, 7), p.background.overlaidWith (at (p.accent, 0x33)))); // glow
        // The centre mark shows only on a range that goes below 0.
        EXPECT_NE (pixelAt (fromMiddle, 100, 6), p.background);
        EXPECT_EQ (pixelAt (fromLeft, 100, 5), p.background);
    }
}

// A DIP's depth slider while the DIP is off: every part of it at half strength.
TEST_P (SliderLook, DisabledLinearSlidersDrawAtHalfStrength)
{
    for (double minimum : { 0.0, -1.0 })
    {
        const auto live = linear (minimum, 150.0f);
        slider.setEnabled (false);
        const auto dimmed = linear (minimum, 150.0f);
        slider.setEnabled (true);
        EXPECT_TRUE (test::drawnAtHalfStrength (dimmed, live, p.background)) << "from " << minimum;
    }
}

INSTANTIATE_TEST_SUITE_P (Skins, SliderLook, ::testing::Values (zemb::Skin::vimo, zemb::Skin::space), test::skinName);
INSTANTIATE_TEST_SUITE_P (Skins, SpaceKnob, ::testing::Values (zemb::Skin::space), test::skinName);
