/*
 * Lays out a switch's caption as glyphs inside the switch's own width and hands them to the caller
 * or draws them. Three layouts are tried in order: one line squeezed to at most 0.85 of its width;
 * two lines split at the blank nearest the middle, when the area is at least two lines high; or
 * one line at a smaller height and a 0.75 squeeze. The glyph arrangement's fitting does the
 * squeezing and any ellipsis, always on one line per call.
 */
#include "ui/look/SwitchCaption.h"

#include <algorithm>
#include <cmath>

namespace vimo::zemb::ui
{
namespace
{
constexpr float sideMargin = 3.0f;
constexpr float lineHeight = 14.0f;
// Least horizontal scale allowed: the first try may squeeze to 0.85 of natural width, the later
// ones to 0.75.
constexpr float squeeze = 0.85f, lastSqueeze = 0.75f;
constexpr float smallest = 0.8f;   // of the font's height, before an ellipsis

// The blank nearest the middle of the text, or -1.
int middleBlank (const juce::String& text)
{
    int best = -1;
    // Each search starts one past the last blank found. Twice the index against the length
    // measures distance from the middle without halving. A strict < keeps the earlier blank on a
    // tie: in an 11-character text with blanks at 4 and 7, both score 3 and 4 wins.
    for (int i = text.indexOfChar (' '); i >= 0; i = text.indexOfChar (i + 1, ' '))
        if (best < 0 || std::abs (2 * i - text.length()) < std::abs (2 * best - text.length()))
            best = i;
    return best;
}

// The font, set smaller (down to `smallest` of its height) where a line `needed` wide would not fit
// `width` even squeezed.
juce::Font fitted (const juce::Font& font, float needed, float width)
{
    if (needed * lastSqueeze <= width)
        return font;
    // Example: needed 100, width 60 gives 75 > 60, so the height scales by 60 / 75 = 0.8. With
    // width 30 the ratio 0.4 is raised to 0.8, and the fitting then ellipsizes.
    return font.withHeight (std::max (smallest, width / (needed * lastSqueeze)) * font.getHeight());
}
} // namespace

juce::GlyphArrangement switchCaption (const juce::String& caption, const juce::Font& font, juce::Rectangle<float> area)
{
    juce::GlyphArrangement glyphs;
    const auto inner = area.reduced (sideMargin, 0.0f);
    const float width = std::max (inner.getWidth(), 0.0f);
    const float needed = font.getStringWidthFloat (caption);
    const auto centred = juce::Justification::centred;

    // Fits squeezed, so one line.
    if (needed * squeeze <= width)
    {
        glyphs.addFittedText (font, caption, inner.getX(), inner.getY(), width, lineHeight, centred, 1, squeeze);
        return glyphs;
    }

    // Split on the trimmed text, so outer blanks never become the split point.
    const int blank = middleBlank (caption.trim());
    // Two lines need at least 28 units of height.
    if (blank > 0 && area.getHeight() >= 2.0f * lineHeight)
    {
        const auto text = caption.trim();
        const auto first = text.substring (0, blank), second = text.substring (blank + 1);
        // Both halves share one font, sized for the wider half, so the two lines match in height.
        const float longest = std::max (font.getStringWidthFloat (first), font.getStringWidthFloat (second));
        const auto lineFont = fitted (font, longest, width);
        glyphs.addFittedText (lineFont, first, inner.getX(), inner.getY(), width, lineHeight, centred, 1, lastSqueeze);
        glyphs.addFittedText (lineFont, second, inner.getX(), inner.getY() + lineHeight, width, lineHeight, centred, 1, lastSqueeze);
        return glyphs;
    }

    // Last resort: no blank, or too little height.
    glyphs.addFittedText (fitted (font, needed, width), caption, inner.getX(), inner.getY(), width, lineHeight, centred, 1,
                          lastSqueeze);
    return glyphs;
}

void drawSwitchCaption (juce::Graphics& g, const juce::String& caption, const juce::Font& font, juce::Rectangle<float> area)
{
    switchCaption (caption, font, area).draw (g);
}
} // namespace vimo::zemb::ui
