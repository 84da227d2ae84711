#include "tests/support/UiPixels.h"
#include "tests/ui/look/LookFixture.h"

using namespace vimo;
using vimo::test::colourNear;
using vimo::test::pixelAt;

namespace
{
const juce::String shortTip ("Echo time");
const juce::String longTip ("TIME sets how far apart the echoes fall, from a slapback to a long trail; the "
                            "knob's ring shows where it stands and a double-click puts it back to its default.");

class TooltipLook : public test::LookInEachSkin
{
protected:
    // The box size the layout asks for: the text's size rounded up, plus 11 + 11 and 8 + 8.
    juce::Point<int> sizeOf (const juce::String& tip) const
    {
        const auto layout = look.tooltipLayout (tip, 300.0f);
        return { (int) std::ceil (layout.getWidth()) + 22, (int) std::ceil (layout.getHeight()) + 16 };
    }
};
} // namespace

TEST_P (TooltipLook, TheLayoutWrapsLongTextWithinItsWidth)
{
    const auto one = look.tooltipLayout (shortTip, 300.0f), many = look.tooltipLayout (longTip, 300.0f);
    EXPECT_EQ (one.getNumLines(), 1);
    EXPECT_GT (many.getNumLines(), 1);
    EXPECT_LE (many.getWidth(), 300.0f);
    EXPECT_GT (many.getHeight(), one.getHeight());
}

TEST_P (TooltipLook, OpensAwayFromTheNearerEdges)
{
    const juce::Rectangle<int> area (0, 0, 1000, 640);
    const auto s = sizeOf (shortTip);
    struct Case
    {
        juce::Point<int> mouse, expected;
    };
    const Case cases[] = {
        { { 100, 100 }, { 116, 120 } },                        // top left: right of and below the mouse
        { { 900, 600 }, { 900 - s.x - 12, 600 - s.y - 8 } },   // bottom right: left of and above
        { { 900, 100 }, { 900 - s.x - 12, 120 } },             // top right
        { { 100, 600 }, { 116, 600 - s.y - 8 } },              // bottom left
        { { 500, 320 }, { 516, 340 } },                        // the exact middle counts as the first half
        { { 501, 321 }, { 501 - s.x - 12, 321 - s.y - 8 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (look.getTooltipBounds (shortTip, c.mouse, area), juce::Rectangle<int> (c.expected.x, c.expected.y, s.x, s.y))
            << c.mouse.toString();

    // An area that does not start at the origin halves around its own middle.
    const juce::Rectangle<int> right (1000, 0, 1000, 640);
    EXPECT_EQ (look.getTooltipBounds (shortTip, { 1400, 100 }, right).getX(), 1416);
    EXPECT_EQ (look.getTooltipBounds (shortTip, { 1600, 100 }, right).getX(), 1600 - s.x - 12);
}

TEST_P (TooltipLook, StaysInsideTheAreaAndShrinksToIt)
{
    const juce::Rectangle<int> area (0, 0, 1000, 640);
    const auto s = sizeOf (longTip);
    // Just past the middle near the top: opens left of the mouse, but would start left of the area.
    const auto pushed = look.getTooltipBounds (longTip, { 510, 10 }, { 0, 0, s.x + 100, 640 });
    EXPECT_GE (pushed.getX(), 0);
    EXPECT_EQ (pushed.getWidth(), s.x);
    EXPECT_TRUE (area.contains (look.getTooltipBounds (longTip, { 999, 639 }, area)));

    const juce::Rectangle<int> tiny (20, 30, 60, 20);
    EXPECT_EQ (look.getTooltipBounds (longTip, { 40, 40 }, tiny), tiny);
}

TEST_P (TooltipLook, PaintsADeepBoxWithAnOutlineAndTheText)
{
    const auto s = sizeOf (shortTip);
    const auto image = test::paintImage (s.x, s.y, [&] (juce::Graphics& g) { look.drawTooltip (g, shortTip, s.x, s.y); },
                                         p.background);
    const auto fill = p.background.overlaidWith (at (p.deep, 0xf7));
    const auto outline = p.headingFace ? at (p.accent, 0x80) : p.line.brighter (0.2f);
    EXPECT_TRUE (colourNear (pixelAt (image, s.x / 2, s.y - 4), fill));
    EXPECT_TRUE (colourNear (pixelAt (image, s.x / 2, 0), fill.overlaidWith (outline)));
    EXPECT_TRUE (colourNear (test::strongestInk (image, { 11, 8, s.x - 22, s.y - 16 }, fill), p.text, 8));
    // Nothing is written in the margins.
    EXPECT_TRUE (test::isPlain (image, { 3, 7, 7, s.y - 14 }, fill, 3));
}

INSTANTIATE_TEST_SUITE_P (Skins, TooltipLook, ::testing::Values (zemb::Skin::vimo, zemb::Skin::space), test::skinName);
