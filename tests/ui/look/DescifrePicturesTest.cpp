// The deciphering text caught at moments of its animation, in both skins, for people to look at
// (build folder, "pictures"): a row per moment, the katakana signs drawn in the kana face. The
// probes check that a sign really draws and that the landed text reads in the text colour.
#include "tests/support/UiPictures.h"
#include "tests/support/UiPixels.h"
#include "tests/ui/look/LookFixture.h"
#include "ui/look/Descifre.h"

using namespace vimo;

namespace
{
constexpr float rowHeight = 40.0f;
constexpr float textHeight = 26.0f;

bool isKana (juce::juce_wchar c) { return c >= 0x30A0 && c <= 0x30FF; }

// One line, character by character: katakana in the kana face, the rest in the look's font.
// Returns the left and right edge of each character.
juce::Array<juce::Range<float>> drawLine (juce::Graphics& g, const juce::String& text, juce::Point<float> origin,
                                          const juce::Font& font)
{
    const juce::Font kanaFont = juce::Font (descifre::kanaTypeface()).withHeight (font.getHeight());
    juce::Array<juce::Range<float>> edges;
    float x = origin.x;
    for (auto c : text)
    {
        const auto& f = isKana (c) ? kanaFont : font;
        const auto glyph = juce::String::charToString (c);
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (f, glyph, x, origin.y);
        glyphs.draw (g);
        const float width = f.getStringWidthFloat (glyph);
        edges.add ({ x, x + width });
        x += width;
    }
    return edges;
}

class DescifrePictures : public test::LookInEachSkin
{
protected:
    juce::Font font() const
    {
        return p.headingFace ? zemb::LookAndFeel::heading (textHeight) : zemb::LookAndFeel::font (textHeight);
    }
};
} // namespace

TEST_P (DescifrePictures, TitleDeciphersInTheTextColour)
{
    ASSERT_NE (descifre::kanaTypeface(), nullptr);

    descifre::Text title;
    title.set ("VIMO TAMBRELO  DUSTY 07", 0.0, true);
    const double signTime = title.getCells()[0].start + 500.0; // the V shows its sign
    const double moments[] = { 0.0, 300.0, signTime, 700.0, 850.0, title.getEnd() };

    juce::Array<juce::Range<float>> signRow;
    const auto paint = [&] (juce::Graphics& g)
    {
        g.setColour (p.text);
        for (int row = 0; row < 6; ++row)
        {
            auto edges = drawLine (g, title.shown (moments[row]), { 16.0f, 30.0f + row * rowHeight }, font());
            if (row == 2)
                signRow = edges;
        }
    };

    const auto image = test::paintImage (560, 250, paint, p.background);
    ASSERT_TRUE (isKana (title.shown (signTime)[0]));
    ASSERT_FALSE (signRow.isEmpty());

    // The sign's box holds ink of the text colour; the landed line too; the ground past it stays plain.
    const auto signBox = juce::Rectangle<float> (signRow[0].getStart(), 30.0f + 2 * rowHeight - textHeight,
                                                 signRow[0].getLength(), textHeight + 6.0f).toNearestInt();
    EXPECT_TRUE (test::colourNear (test::strongestInk (image, signBox, p.background), p.text, 24));
    const auto landed = juce::Rectangle<int> (16, (int) (30.0f + 5 * rowHeight - textHeight), 300, (int) textHeight + 6);
    EXPECT_TRUE (test::colourNear (test::strongestInk (image, landed, p.background), p.text, 24));
    EXPECT_TRUE (test::isPlain (image, { 540, 0, 20, 250 }, p.background));

    for (float scale : { 1.0f, 1.75f })
    {
        const auto file = test::writePicture (test::paintImage (560, 250, paint, p.background, scale),
                                              "descifre-" + juce::String (p.headingFace ? "space" : "vimo")
                                                  + (scale > 1.0f ? "-175" : "-100"));
        EXPECT_TRUE (file.existsAsFile());
    }
}

INSTANTIATE_TEST_SUITE_P (Skins, DescifrePictures, ::testing::Values (zemb::Skin::vimo, zemb::Skin::space),
                          test::skinName);
