// A one-line text that deciphers itself when it changes: each character starts as a random symbol,
// runs through symbols, digits and, for a letter, a katakana sign, and lands on itself, the
// characters landing one after another from left to right within about half a second. The object
// only says what the text reads at a given time; its owner repaints on its own timer and draws the
// katakana signs with kanaTypeface(). Message thread only.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace vimo::descifre
{

/** Whether texts animate at all (the view menu's switch). When false, set() shows the new text at once. */
bool& enabled();

/** The 13 symbols a character starts with: "Ø·:/+×=#%°*<>". */
const juce::String& marks();

/** The digits a character passes through: "0123456789". */
const juce::String& digits();

/** The katakana sign a letter runs through (the letter taken upper case), or 0 when it has none:
    digits, blanks and every other character get none. */
juce::juce_wchar kanaSign (juce::juce_wchar character);

/** The face the katakana signs are drawn with, made once from the embedded kana::data; null when it
    cannot be made (then no text shows a sign). */
juce::Typeface::Ptr kanaTypeface();

/** Whether c is a katakana sign, one the kana face draws. */
bool isKana (juce::juce_wchar c) noexcept;

/** The text set in one line from x = 0 on the baseline at y = 0: its katakana signs in the kana face
    at the font's height (this platform has no glyph fallback), everything else in the font. */
juce::GlyphArrangement setLine (const juce::String& text, const juce::Font& font);

/** Draws the text in one line in the area, in the context's current font and colour. A text without
    katakana is drawn as juce::Graphics::drawText draws it (an ellipsis when it is too wide); one with
    katakana, as setLine sets it, squeezed to fit. */
void drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification justification);

namespace kana
{
    /** The embedded TrueType face holding the katakana signs, under the SIL Open Font License whose text
        is embedded beside it. */
    extern const char* const data;
    extern const int size;
}

class Text
{
public:
    struct Cell
    {
        juce::juce_wchar character = 0;      // what the cell lands on
        double start = 0.0;                  // ms: when it starts stepping through its glyphs
        juce::Array<juce::juce_wchar> glyphs; // shown 95 ms each; the last one is the character
    };

    /** Stores a new text and starts its animation at now (ms on the getMillisecondCounterHiRes clock).
        Call it only when the text really changes. Letters run through a katakana sign when the kana
        face could be made. */
    void set (const juce::String& text, double now);

    /** The same, with the katakana signs left out or put in as the caller says. */
    void set (const juce::String& text, double now, bool withKana);

    /** What the text reads at time t (ms). */
    juce::String shown (double t) const;

    const juce::String& getTarget() const noexcept      { return target; }
    const std::vector<Cell>& getCells() const noexcept  { return cells; }
    /** When every cell has landed; 0 when no animation is set up. */
    double getEnd() const noexcept                      { return end; }

    static constexpr double glyphMs = 95.0;

private:
    juce::String target;
    std::vector<Cell> cells;
    double end = 0.0;
};

} // namespace vimo::descifre
