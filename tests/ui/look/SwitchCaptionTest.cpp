// A switch's caption stays inside its own width: squeezed a little, on two lines, or set smaller.
#include "ui/look/LookAndFeel.h"
#include "ui/look/SwitchCaption.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// The caption's characters as set, blanks left out, and how many lines they take.
struct Set
{
    juce::String characters;
    size_t lines = 0;
};

Set readBack (juce::GlyphArrangement glyphs)
{
    Set set;
    std::set<int> baselines;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto& glyph = glyphs.getGlyph (i);
        if (glyph.isWhitespace())
            continue;
        set.characters += juce::String::charToString (glyph.getCharacter());
        baselines.insert (juce::roundToInt (glyph.getBaselineY()));
    }
    set.lines = baselines.size();
    return set;
}
} // namespace

TEST (SwitchCaption, StaysInsideItsOwnWidthWholeOnOneOrTwoLines)
{
    // The captions' face is the look's default face.
    vimo::zemb::LookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    const auto font = vimo::zemb::LookAndFeel::font (11.5f);

    struct Case { const char* caption; float width, height; size_t lines; };
    const Case cases[] = {
        { "with trails", 120, 30, 1 },
        { "vimo backwards", 65, 30, 1 },          // squeezed a little
        { "freeze the memory", 65, 30, 2 },
        { "rec on the bar", 40, 30, 2 },
        { "freeze the memory", 65, 14, 1 },       // no room for a second line: squeezed further
        { "waits for the bar", 50, 20, 1 },       // ... and set smaller
        { "backwards", 34, 30, 1 },               // one word: set smaller
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.caption) + " in " + juce::String (c.width) + " x " + juce::String (c.height));
        const juce::Rectangle<float> area (200.0f, 50.0f, c.width, c.height);
        auto glyphs = vimo::zemb::ui::switchCaption (c.caption, font, area);

        const auto box = glyphs.getBoundingBox (0, -1, false);
        EXPECT_GE (box.getX(), area.getX() + 2.9f);
        EXPECT_LE (box.getRight(), area.getRight() - 2.9f);
        EXPECT_GE (box.getY(), area.getY());
        EXPECT_LE (box.getBottom(), area.getY() + std::max (c.height, 14.0f));

        const auto set = readBack (glyphs);
        EXPECT_EQ (set.characters, juce::String (c.caption).removeCharacters (" "));
        EXPECT_EQ (set.lines, c.lines);
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
