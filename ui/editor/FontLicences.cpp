/*
 * Joins the three embedded licence texts, each under a heading and split by a dashed rule. It
 * shows them in a read-only, scrolling text editor inside a dialog that opens without blocking.
 */
#include "ui/editor/FontLicences.h"

#include "BinaryData.h"

namespace vimo::zemb::ui
{
namespace
{
juce::String embedded (const char* data, int size)
{
    // Null data or a size of zero or less gives empty text, so that section shows only its
    // heading.
    return data == nullptr || size <= 0 ? juce::String() : juce::String::fromUTF8 (data, size);
}
} // namespace

juce::String fontLicenceText()
{
    // A rule of 40 dashes, with a blank line above and below.
    const juce::String separator = "\n\n" + juce::String::repeatedString ("-", 40) + "\n\n";
    return "SAIRA CONDENSED (the lettering): SIL Open Font License 1.1\n\n"
           + embedded (BinaryData::SairaCondensedOFL_txt, BinaryData::SairaCondensedOFL_txtSize) + separator
           + "SYNCOPATE (the name, SPACE skin): Apache License 2.0\n\n"
           + embedded (BinaryData::SyncopateApache2_0_txt, BinaryData::SyncopateApache2_0_txtSize) + separator
           + "DESCIFRE KANA (a Noto Sans JP subset, the deciphering names): SIL Open Font License 1.1\n\n"
           + embedded (BinaryData::VimoDescifreKanaOFL_txt, BinaryData::VimoDescifreKanaOFL_txtSize);
}

juce::DialogWindow* showFontLicences (juce::Component& around)
{
    auto text = std::make_unique<juce::TextEditor>();
    text->setMultiLine (true, true);
    text->setReadOnly (true);
    text->setScrollbarsShown (true);
    text->setText (fontLicenceText(), false);
    text->setSize (560, 420);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "VIMO TAMBRELO  |  FONT LICENCES";
    options.dialogBackgroundColour = juce::Colour (0xffd3d3d3);
    // The dialog takes ownership of the text editor, hence the release from the unique_ptr.
    options.content.setOwned (text.release());
    options.componentToCentreAround = &around;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    // Returns as soon as the window is up; closing it needs no further call here.
    return options.launchAsync();
}
} // namespace vimo::zemb::ui
