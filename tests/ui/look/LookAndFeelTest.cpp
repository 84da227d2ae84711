/*
 * Checks the look and feel: the shared current skin, the text and heading fonts it hands out, the
 * palette colours it writes into JUCE colour ids, and where an alert box puts its icon. The
 * fixture installs the look as JUCE's default for each test and restores the default and the SPACE
 * skin afterwards, because currentSkin returns one shared object that later tests read. Font tests
 * compare heights, kerning and typeface names; the colour test switches skins and calls
 * applyColours before checking; the alert test compares snapshots with and without an icon.
 */
#include "ui/look/LookAndFeel.h"
#include "ui/look/Skin.h"

#include <gtest/gtest.h>

using vimo::zemb::currentSkin;
using vimo::zemb::getPalette;
using vimo::zemb::LookAndFeel;
using vimo::zemb::Skin;

namespace
{
// Installs a look and feel as JUCE's default, as the editor does, and puts the skin back after.
class LookAndFeelTest : public ::testing::Test
{
protected:
    LookAndFeelTest() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    // Clears the default before the member look goes away and puts the shared skin back to SPACE
    // for the next test.
    ~LookAndFeelTest() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        currentSkin() = Skin::space;
    }

    // The name of the typeface the font resolves to, showing whether the embedded face was picked
    // up.
    static juce::String faceOf (const juce::Font& f) { return f.getTypefacePtr()->getName(); }

    LookAndFeel look;
};
} // namespace

// Runs without the fixture, so it relies on earlier tests having restored the skin; one address
// from both calls shows the skin is a single shared object.
TEST (Skin, StartsAsSpace)
{
    EXPECT_EQ (currentSkin(), Skin::space);
    EXPECT_EQ (&currentSkin(), &currentSkin());
}

TEST_F (LookAndFeelTest, FontNeverGoesBelowFourteenAndUsesTheEmbeddedFace)
{
    // Sizes under 14 are raised to 14; 14 and above come back as asked.
    const std::pair<float, float> heights[] = { { 10.0f, 14.0f }, { 11.0f, 14.0f }, { 12.5f, 14.0f },
                                                { 13.5f, 14.0f }, { 14.0f, 14.0f }, { 16.5f, 16.5f } };
    for (const auto& [asked, given] : heights)
    {
        const auto f = LookAndFeel::font (asked);
        EXPECT_FLOAT_EQ (f.getHeight(), given) << asked;
        EXPECT_FLOAT_EQ (f.getExtraKerningFactor(), 0.06f) << asked;
        EXPECT_FALSE (f.isBold() || f.isItalic() || f.isUnderlined()) << asked;
    }
    EXPECT_EQ (faceOf (LookAndFeel::font (14.0f)), "Saira Condensed");
    // JUCE's own components, which name no typeface, get the same face.
    EXPECT_EQ (faceOf (juce::Font (15.0f)), "Saira Condensed");
}

TEST_F (LookAndFeelTest, SpaceHeadingsUseTheDisplayFaceSmallerAndWider)
{
    currentSkin() = Skin::space;
    // Headings scale to 0.72 of the asked size, 15 giving 10.8 and 20 giving 14.4, while 11 and 8
    // both come out at the floor of 8.658009.
    const std::pair<float, float> heights[] = { { 15.0f, 10.8f }, { 12.5f, 9.0f }, { 11.0f, 8.658009f },
                                                { 8.0f, 8.658009f }, { 20.0f, 14.4f } };
    for (const auto& [asked, given] : heights)
    {
        const auto f = LookAndFeel::heading (asked);
        EXPECT_FLOAT_EQ (f.getHeight(), given) << asked;
        EXPECT_FLOAT_EQ (f.getExtraKerningFactor(), 0.18f) << asked;
        EXPECT_EQ (faceOf (f), "Syncopate") << asked;
    }
}

TEST_F (LookAndFeelTest, VimoHeadingsAreOrdinaryFonts)
{
    currentSkin() = Skin::vimo;
    for (float asked : { 8.0f, 12.5f, 15.0f, 20.0f })
    {
        const auto f = LookAndFeel::heading (asked);
        // In VIMO a heading equals the body font, so the 14 floor applies to it too.
        EXPECT_EQ (f, LookAndFeel::font (asked)) << asked;
        EXPECT_EQ (faceOf (f), "Saira Condensed") << asked;
    }
}

TEST_F (LookAndFeelTest, ApplyColoursPutsTheCurrentPaletteIntoJucesColourIds)
{
    // Each JUCE colour id paired with the palette colour number it must take.
    const std::pair<int, int> idToColour[] = {
        { juce::ResizableWindow::backgroundColourId, 0 },
        { juce::PopupMenu::backgroundColourId, 3 },
        { juce::PopupMenu::textColourId, 8 },
        { juce::PopupMenu::headerTextColourId, 7 },
        { juce::PopupMenu::highlightedBackgroundColourId, 9 },
        { juce::PopupMenu::highlightedTextColourId, 3 },
        { juce::TooltipWindow::backgroundColourId, 3 },
        { juce::TooltipWindow::textColourId, 8 },
        { juce::AlertWindow::backgroundColourId, 1 },
        { juce::AlertWindow::textColourId, 8 },
        { juce::TextEditor::backgroundColourId, 3 },
        { juce::TextEditor::textColourId, 8 },
        { juce::TextEditor::outlineColourId, 6 },
        { juce::TextEditor::focusedOutlineColourId, 9 },
        { juce::TextButton::buttonColourId, 4 },
        { juce::TextButton::textColourOffId, 8 },
        { juce::BubbleComponent::backgroundColourId, 3 },
        { juce::BubbleComponent::outlineColourId, 2 },
    };
    // The constructor applied SPACE; then the editor switches to VIMO and back.
    for (auto skin : { Skin::space, Skin::vimo, Skin::space })
    {
        // applyColours runs only on a switch, so the first SPACE pass checks what the constructor
        // applied.
        if (skin != currentSkin())
        {
            currentSkin() = skin;
            look.applyColours();
        }
        const auto& p = getPalette (skin);
        for (const auto& [id, n] : idToColour)
            EXPECT_EQ (look.findColour (id), p.colour (n)) << "skin " << (int) skin << " id 0x" << std::hex << id;
    }

    // Every other id keeps the V4 dark scheme.
    juce::LookAndFeel_V4 plain;
    // A sample of ids outside the table, compared with a fresh LookAndFeel_V4.
    for (int id : { (int) juce::Slider::thumbColourId, (int) juce::Label::textColourId,
                    (int) juce::ComboBox::backgroundColourId, (int) juce::ScrollBar::thumbColourId })
        EXPECT_EQ (look.findColour (id), plain.findColour (id)) << std::hex << id;
}

// The overwrite question: its icon sits inside the box, beside the text, at the size of a few lines.
TEST_F (LookAndFeelTest, AnAlertBoxDrawsItsIconInProportionInsideTheBox)
{
    for (auto skin : { Skin::vimo, Skin::space })
    {
        currentSkin() = skin;
        look.applyColours();
        // Snapshots an alert with the same text and buttons, differing only in icon type.
        const auto render = [] (juce::MessageBoxIconType type)
        {
            juce::AlertWindow alert ("Save preset", "Kite Line 7.tambrelo exists already. Replace it?", type);
            alert.addButton ("Replace", 1);
            alert.addButton ("Cancel", 0);
            return alert.createComponentSnapshot (alert.getLocalBounds());
        };
        for (auto type : { juce::MessageBoxIconType::WarningIcon, juce::MessageBoxIconType::QuestionIcon })
        {
            const auto withIcon = render (type), plain = render (juce::MessageBoxIconType::NoIcon);
            // Equal bounds let the pixel comparison line up; an icon that changed the box size
            // fails here.
            ASSERT_EQ (withIcon.getBounds(), plain.getBounds());

            // The icon is what the two pictures differ by in the column left of the text.
            juce::Rectangle<int> ink;
            // Unions every differing pixel in the 80 leftmost columns into the icon's ink box,
            // starting from the first such pixel.
            for (int y = 0; y < withIcon.getHeight(); ++y)
                for (int x = 0; x < 80; ++x)
                    if (withIcon.getPixelAt (x, y) != plain.getPixelAt (x, y))
                        ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

            SCOPED_TRACE (ink.toString().toStdString() + " in " + withIcon.getBounds().toString().toStdString());
            // The icon keeps 10 pixels from the top and left, ends by column 72, stays 40 pixels
            // clear of the bottom and is 30 to 50 pixels tall.
            EXPECT_GE (ink.getY(), 10);
            EXPECT_GE (ink.getX(), 10);
            EXPECT_LE (ink.getRight(), 72);
            EXPECT_LE (ink.getBottom(), withIcon.getHeight() - 40);
            EXPECT_GE (ink.getHeight(), 30);
            EXPECT_LE (ink.getHeight(), 50);
        }
    }
}
