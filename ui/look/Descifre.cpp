/*
 * Produces a deciphering animation for a line of text and draws lines that mix katakana with other
 * text. Text::set turns each character into a cell: a short list of glyphs chosen by a generator
 * seeded from the time and the text, plus a start time staggered from left to right. Text::shown
 * then picks each cell's glyph from the time elapsed since its start. setLine and drawLine split a
 * line into katakana and other runs, so the signs come from the embedded face and the rest from
 * the caller's font. The enabled switch and an empty text both leave set with no cells, so the
 * target shows at once.
 */
#include "ui/look/Descifre.h"

#include "BinaryData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vimo::descifre
{

namespace kana
{
    const char* const data = BinaryData::VimoDescifreKana_ttf;
    const int size = BinaryData::VimoDescifreKana_ttfSize;
}

bool& enabled()
{
    // A function-local static that callers switch through the returned reference.
    static bool on = true;
    return on;
}

const juce::String& marks()
{
    // Built once on first use from UTF-8 bytes and shared by every call.
    static const juce::String symbols (juce::CharPointer_UTF8 ("\xc3\x98\xc2\xb7:/+\xc3\x97=#%\xc2\xb0*<>"));
    return symbols;
}

const juce::String& digits()
{
    static const juce::String numbers ("0123456789");
    return numbers;
}

juce::Typeface::Ptr kanaTypeface()
{
    // Made once; if creation fails it stays null for the rest of the run, and every kana path
    // falls back to plain text.
    static const juce::Typeface::Ptr face = juce::Typeface::createSystemTypefaceFor (kana::data, (size_t) kana::size);
    return face;
}

bool isKana (juce::juce_wchar c) noexcept
{
    // The Unicode katakana block, U+30A0 to U+30FF.
    return c >= 0x30a0 && c <= 0x30ff;
}

juce::GlyphArrangement setLine (const juce::String& text, const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    const auto kana = kanaTypeface();
    const juce::Font kanaFont = kana != nullptr ? juce::Font (kana).withHeight (font.getHeight()) : font;

    float x = 0.0f;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        // Consecutive characters on the same side of isKana form one run, laid down at x and
        // advanced by its width. Letters, then signs, then a letter give three runs. Without the
        // kana face nothing counts as kana, so the whole text is one run.
        const bool inKana = kana != nullptr && isKana (*p);
        auto end = p;
        while (! end.isEmpty() && (kana != nullptr && isKana (*end)) == inKana)
            ++end;
        const juce::String run (p, end);
        const auto& runFont = inKana ? kanaFont : font;
        glyphs.addLineOfText (runFont, run, x, 0.0f);
        x += runFont.getStringWidthFloat (run);
        p = end;
    }
    return glyphs;
}

void drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification justification)
{
    const auto font = g.getCurrentFont();
    bool hasKana = false;
    // The scan stops at the first sign found.
    for (auto p = text.getCharPointer(); ! p.isEmpty() && ! hasKana;)
        hasKana = isKana (p.getAndAdvance());
    if (kanaTypeface() == nullptr || ! hasKana)
    {
        g.drawText (text, area, justification, true);
        return;
    }

    auto glyphs = setLine (text, font);
    const float width = glyphs.getBoundingBox (0, -1, true).getWidth();
    // Only ever shrinks: the scale is below 1 only when the line is wider than the area. The width
    // > 0 test avoids dividing by zero.
    if (width > area.getWidth() && width > 0.0f)
        glyphs.stretchRangeOfGlyphs (0, -1, area.getWidth() / width);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(), justification);
    glyphs.draw (g);
}

namespace
{
    // Blanks and letter case are judged for ASCII alone, as the C library does in its default locale;
    // any other code point is neither blank nor changed by upper-casing. (The C calls themselves are
    // not defined above 255, and elsewhere would depend on the locale.)
    bool isBlank (juce::juce_wchar c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }

    juce::juce_wchar upper (juce::juce_wchar c)
    {
        return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
    }

    // JUCE's 48-bit linear congruential rule, the one juce::Random uses, seeded from the start time and
    // the text, so an animation differs on every change but repeats for the same text and time.
    class Generator
    {
    public:
        explicit Generator (std::uint64_t seed) noexcept : state (seed) {}

        std::uint32_t next() noexcept
        {
            // Keeps the state to 48 bits and returns its top 32 bits.
            state = (state * 0x5DEECE66Dull + 11u) & ((std::uint64_t (1) << 48) - 1);
            return (std::uint32_t) (state >> 16);
        }

        // Always in [0, 1), since next() is below 2^32.
        double fraction() noexcept              { return next() / 4294967296.0; }
        // Takes the high 32 bits of next() × count, giving 0 to count - 1 without a modulo. With
        // next() = 2^31 and count 10, the result is 5.
        int choice (int count) noexcept         { return (int) (((std::uint64_t) next() * (std::uint64_t) count) >> 32); }

    private:
        std::uint64_t state;
    };

    std::uint64_t hashOf (const juce::String& text)
    {
        std::uint64_t h = 0;
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            auto u = p.getAndAdvance();
            // Values past U+10FFFF and surrogate halves hash as U+FFFD.
            if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF))
                u = 0xFFFD;
            // A base-101 polynomial that wraps modulo 2^64.
            h = h * 101u + (std::uint64_t) u;
        }
        return h;
    }
}

juce::juce_wchar kanaSign (juce::juce_wchar character)
{
    // upper() changes ASCII letters only, so the accented capitals match here but their lower-case
    // forms reach default and get 0.
    switch (upper (character))
    {
        case 'A': case 0xC1: return 0x30A2; // Á
        case 'B':            return 0x30D3;
        case 'C':            return 0x30B7;
        case 'D':            return 0x30C7;
        case 'E': case 0xC9: return 0x30A8; // É
        case 'F':            return 0x30D5;
        case 'G':            return 0x30B8;
        case 'H':            return 0x30CF;
        case 'I': case 0xCD: return 0x30A4; // Í
        case 'J':            return 0x30B8;
        case 'K':            return 0x30B1;
        case 'L':            return 0x30EB;
        case 'M':            return 0x30E0;
        case 'N':            return 0x30F3;
        case 0xD1:           return 0x30CB; // Ñ
        case 'O': case 0xD3: case 0xD8: return 0x30AA; // Ó, Ø
        case 'P':            return 0x30D4;
        case 'Q':            return 0x30AD;
        case 'R':            return 0x30E9;
        case 'S':            return 0x30B9;
        case 'T':            return 0x30C8;
        case 'U': case 0xDA: return 0x30A6; // Ú
        case 'V':            return 0x30F4;
        case 'W':            return 0x30EF;
        case 'X':            return 0x30AF;
        case 'Y':            return 0x30E4;
        case 'Z':            return 0x30BC;
        default:             return 0;
    }
}

void Text::set (const juce::String& text, double now)
{
    set (text, now, kanaTypeface() != nullptr);
}

void Text::set (const juce::String& text, double now, bool withKana)
{
    target = text;
    // Cleared before the early return, so a disabled or empty text leaves no cells and shown()
    // returns the target at once.
    cells.clear();
    end = 0.0;

    if (! enabled() || text.isEmpty())
        return;

    const int n = text.length();
    end = now;
    // The last character starts at most 550 ms after the first.
    const double step = n == 1 ? 55.0 : std::min (550.0 / (n - 1), 55.0);

    // 7 × now is truncated to a signed integer before it is mixed with the text's hash.
    Generator random ((std::uint64_t) (std::int64_t) (7.0 * now) ^ hashOf (text));
    const auto& symbols = marks();
    const auto& numbers = digits();

    cells.reserve ((size_t) n);
    int j = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++j)
    {
        const auto c = p.getAndAdvance();
        // Drawn for every cell, blanks included, so the generator advances the same way for the
        // same text.
        const double f = random.fraction();

        Cell cell;
        cell.character = c;

        // A blank cell holds only itself and lands as soon as it starts. Any other cell holds 3
        // marks, 2 digits, 2 copies of the sign when there is one and kana is wanted, then itself:
        // 6 or 8 glyphs.
        if (! isBlank (c))
        {
            for (int i = 0; i < 3; ++i)
                cell.glyphs.add (symbols[random.choice (symbols.length())]);
            for (int i = 0; i < 2; ++i)
                cell.glyphs.add (numbers[random.choice (numbers.length())]);

            if (const auto sign = kanaSign (c); sign != 0 && withKana)
            {
                cell.glyphs.add (sign);
                cell.glyphs.add (sign);
            }
        }
        cell.glyphs.add (c);

        // 120 ms before the first, the left-to-right stagger, and a random delay below 160 ms.
        cell.start = now + 120.0 + j * step + f * 160.0;
        // The last glyph appears glyphMs × (size - 1) after the start; for 8 glyphs, that is 665
        // ms.
        end = std::max (end, cell.start + glyphMs * (cell.glyphs.size() - 1));
        cells.push_back (std::move (cell));
    }
}

juce::String Text::shown (double t) const
{
    // Before any cell starts, each shows its first glyph. After end, or with no cells, the target
    // is returned unchanged.
    if (cells.empty() || t >= end)
        return target;

    juce::String text;
    // Reserves 4 bytes per cell, the most one code point takes in UTF-8.
    text.preallocateBytes (cells.size() * 4);
    for (const auto& cell : cells)
    {
        int k = 0;
        if (t >= cell.start)
            k = juce::jlimit (0, cell.glyphs.size() - 1, (int) std::floor ((t - cell.start) / glyphMs));
        text += cell.glyphs.getUnchecked (k);
    }
    return text;
}

} // namespace vimo::descifre
