// Tooltips: a dark rounded box with wrapped text, opened beside the mouse on the side that leaves
// the most room.
#include "ui/look/LookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace vimo::zemb
{
namespace
{
// Room between the text and the box's edges: 11 left and right, 8 top and bottom.
constexpr int padX = 11, padY = 8;
constexpr float widest = 300.0f;
} // namespace

juce::TextLayout LookAndFeel::tooltipLayout (const juce::String& text, float maxWidth) const
{
    juce::AttributedString string;
    string.append (text, font (13.5f), getPalette (currentSkin()).text);
    string.setJustification (juce::Justification::topLeft);
    string.setWordWrap (juce::AttributedString::byWord);
    string.setLineSpacing (0.0f);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (string, maxWidth);
    return layout;
}

juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> mousePos,
                                                    juce::Rectangle<int> parentArea)
{
    const auto layout = tooltipLayout (tipText, widest);
    const int w = (int) std::ceil (layout.getWidth()) + 2 * padX;
    const int h = (int) std::ceil (layout.getHeight()) + 2 * padY;

    // Left of the mouse in the right half, above it in the bottom half.
    const int x = mousePos.x > parentArea.getX() + parentArea.getWidth() / 2 ? mousePos.x - w - 12 : mousePos.x + 16;
    const int y = mousePos.y > parentArea.getY() + parentArea.getHeight() / 2 ? mousePos.y - h - 8 : mousePos.y + 20;
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto& p = getPalette (currentSkin());
    const float radius = p.headingFace ? 3.0f : 6.0f;
    const float w = (float) width, h = (float) height;

    g.setColour (p.deep.withAlpha ((juce::uint8) 0xf7));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, radius);
    g.setColour (p.headingFace ? p.accent.withAlpha ((juce::uint8) 0x80) : p.line.brighter (0.2f));
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), radius, 1.0f);

    tooltipLayout (text, w - 2.0f * padX)
        .draw (g, { (float) padX, (float) padY, std::max (w - 2.0f * padX, 0.0f), std::max (h - 2.0f * padY, 0.0f) });
}
} // namespace vimo::zemb
