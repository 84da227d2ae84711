/*
 * Tests for the editor's View menu. Each test first opens an editor through the rig. The menu is
 * then rebuilt from that editor and flattened into entries, and choices are fed to the menu's
 * handler by item id. The tests check the editor's status text, its size, the shared view settings
 * and the settings file read back from disk.
 */
#include "tests/ui/editor/EditorRig.h"

#include "tests/support/UiDesktop.h"
#include "tests/support/UiMenus.h"
#include "ui/editor/FontLicences.h"
#include "ui/editor/ViewMenu.h"

#include "BinaryData.h"

namespace
{
namespace view = vimo::zemb::ui::viewMenu;
using vimo::test::MenuEntry;

struct ViewMenu : vimo::test::EditorRig
{
    // Builds a fresh menu from the live editor on every call, so ticks follow the latest choice;
    // it dereferences the editor, so open() must come first.
    std::vector<MenuEntry> entries() { return vimo::test::menuEntries (view::build (*editor)); }

    // The selectable items' ids and whether each is ticked and enabled, in menu order.
    juce::String ticks()
    {
        // Keeps only ticked items, marking disabled ones: with STILL chosen, DESCIFRE stays ticked
        // but greyed, giving "1, 12, 42, 43 (greyed)".
        juce::StringArray ticked;
        for (const auto& entry : entries())
            if (entry.ticked)
                ticked.add (juce::String (entry.id) + (entry.enabled ? "" : " (greyed)"));
        return ticked.joinIntoString (", ");
    }

    // The file as stored on disk, not the editor's copy in memory.
    static juce::String onDisk (const char* key)
    {
        // A new PropertiesFile reads the stored file at that moment, and "(missing)" shows that a
        // key was never written.
        juce::PropertiesFile file (vimo::zemb::ui::editorSettings::options());
        return file.getValue (key, "(missing)");
    }
};
} // namespace

TEST_F (ViewMenu, ListsItsItemsInOrderAndTicksTheFirstRunsChoices)
{
    open();
    juce::StringArray layout;
    for (const auto& entry : entries())
        layout.add (entry.header ? "[" + entry.text + "]" : juce::String (entry.id) + " " + entry.text);
    const juce::StringArray want {
        "[SKIN]", "1 SPACE  (the dusk)", "2 VIMO", "[SIZE  (or drag the bottom-right corner)]", "10 70 %", "11 85 %",
        "12 100 %", "13 115 %", "14 130 %", "15 150 %", "16 175 %",
        "[" + juce::String (juce::CharPointer_UTF8 ("DRAWING (\xc3\x81NIMA)")) + "]", "40 30 FPS", "41 15 FPS  (lighter)",
        "42 STILL  (a frame when something changes)", "43 DESCIFRE  (names decipher as they arrive)", "[LICENCE]",
        "33 FONT LICENCES...",
    };
    EXPECT_EQ (layout.joinIntoString (" | "), want.joinIntoString (" | "));
    // The first run's choices are SPACE (1), 100 % (12), 30 FPS (40) and DESCIFRE (43).
    EXPECT_EQ (ticks(), "1, 12, 40, 43");
}

TEST_F (ViewMenu, DrawingItemsSetTheRateAndDecipheringStoreThemAndSaySo)
{
    auto& e = open();
    struct Case { int id; const char* status; const char* ticks; int rate; bool deciphering; const char* storedRate;
                  const char* storedDescifre; };
    // Each case starts from the state the one before left. The stored rate is the item id minus
    // 40, and the descifre key is missing until 43 is first chosen.
    const Case cases[] = {
        { 42, "DRAWING  |  STILL  |  DESCIFRE OFF", "1, 12, 42, 43 (greyed)", 2, false, "2", "(missing)" },
        { 40, "DRAWING  |  30 FPS  |  DESCIFRE ON", "1, 12, 40, 43", 0, true, "0", "(missing)" },
        { 43, "DRAWING  |  30 FPS  |  DESCIFRE OFF", "1, 12, 40", 0, false, "0", "0" },
        { 41, "DRAWING  |  15 FPS  |  DESCIFRE OFF", "1, 12, 41", 1, false, "1", "0" },
        { 43, "DRAWING  |  15 FPS  |  DESCIFRE ON", "1, 12, 41, 43", 1, true, "1", "1" },
    };
    for (const auto& c : cases)
    {
        view::handle (e, c.id);
        EXPECT_EQ (e.status, c.status) << c.id;
        EXPECT_EQ (ticks(), c.ticks) << c.id;
        EXPECT_EQ (vimo::zemb::ui::MirageView::viewRate(), c.rate) << c.id;
        EXPECT_EQ (vimo::descifre::enabled(), c.deciphering) << c.id;
        EXPECT_EQ (onDisk ("animaRate"), c.storedRate) << c.id;
        EXPECT_EQ (onDisk ("descifre"), c.storedDescifre) << c.id;
    }

    // Deciphering switched off is what the next window starts with.
    view::handle (e, 43);
    // After the editor is dropped, deciphering is forced on so that reopening must restore the
    // stored "0"; the stored rate "1" comes back as 15 FPS.
    editor.reset();
    vimo::descifre::enabled() = true;
    open();
    EXPECT_FALSE (vimo::descifre::enabled());
    EXPECT_EQ (vimo::zemb::ui::MirageView::viewRate(), 1);
}

TEST_F (ViewMenu, SkinAndSizeItemsApplyAndStoreAndSizesBetweenTheChoicesTickNone)
{
    auto& e = open();
    view::handle (e, 2);
    EXPECT_EQ (vimo::zemb::currentSkin(), vimo::zemb::Skin::vimo);
    // The stored skin value is "0" for VIMO and "1" for SPACE.
    EXPECT_EQ (onDisk ("skin"), "0");
    EXPECT_EQ (ticks(), "2, 12, 40, 43");
    view::handle (e, 1);
    EXPECT_EQ (vimo::zemb::currentSkin(), vimo::zemb::Skin::space);
    EXPECT_EQ (onDisk ("skin"), "1");

    // 1200 wide matches none of the listed sizes, so no size item is ticked.
    e.setSize (1200, 768);
    EXPECT_EQ (ticks(), "1, 40, 43");
    // 115 % gives 1150 x 736, a base of 1000 x 640.
    view::handle (e, 13);
    EXPECT_EQ (e.getWidth(), 1150);
    EXPECT_EQ (e.getHeight(), 736);
    EXPECT_NEAR (onDisk ("scale").getDoubleValue(), 1.15, 1e-6);
    EXPECT_EQ (ticks(), "1, 13, 40, 43");

    // Width is round(1000 x size); the loop ends on 16 (175 %), which leaves the width at 1750.
    for (int id = 10; id <= 16; ++id)
    {
        view::handle (e, id);
        EXPECT_EQ (e.getWidth(), (int) std::round (1000 * view::sizes()[(size_t) (id - 10)])) << id;
        EXPECT_EQ (ticks(), "1, " + juce::String (id) + ", 40, 43");
    }

    // Dismissed or unknown: nothing.
    const auto status = e.status;
    // 0 is a dismissal, and the rest are ids no item uses, including 3 and 17 just past the skin
    // and size ranges.
    for (int id : { 0, -1, 3, 17, 44, 99 })
        view::handle (e, id);
    EXPECT_EQ (e.getWidth(), 1750);
    EXPECT_EQ (e.status, status);
    EXPECT_EQ (vimo::zemb::currentSkin(), vimo::zemb::Skin::space);
}

TEST_F (ViewMenu, FontLicencesWindowHoldsTheThreeEmbeddedTextsInOrder)
{
    const auto text = vimo::zemb::ui::fontLicenceText();
    const juce::String texts[] = {
        juce::String::fromUTF8 (BinaryData::SairaCondensedOFL_txt, BinaryData::SairaCondensedOFL_txtSize),
        juce::String::fromUTF8 (BinaryData::SyncopateApache2_0_txt, BinaryData::SyncopateApache2_0_txtSize),
        juce::String::fromUTF8 (BinaryData::VimoDescifreKanaOFL_txt, BinaryData::VimoDescifreKanaOFL_txtSize),
    };
    // Forty dashes between blank lines separate the licence texts.
    const juce::String separator = "\n\n" + juce::String::repeatedString ("-", 40) + "\n\n";
    EXPECT_EQ (text, "SAIRA CONDENSED (the lettering): SIL Open Font License 1.1\n\n" + texts[0] + separator
                         + "SYNCOPATE (the name, SPACE skin): Apache License 2.0\n\n" + texts[1] + separator
                         + "DESCIFRE KANA (a Noto Sans JP subset, the deciphering names): SIL Open Font License 1.1\n\n"
                         + texts[2]);
    for (const auto& licence : texts)
        EXPECT_GT (licence.length(), 4000);
    EXPECT_TRUE (texts[1].contains ("Apache License"));

    auto& e = open();
    view::handle (e, 33);
    juce::DialogWindow* window = nullptr;
    // Pumps messages for up to 10 seconds until a DialogWindow is among the top-level windows,
    // keeping the last one found.
    vimo::test::pumpMessagesUntil ([&window]
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                window = dialog;
        return window != nullptr;
    }, 10000);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "VIMO TAMBRELO  |  FONT LICENCES");
    auto* editorText = dynamic_cast<juce::TextEditor*> (window->getContentComponent());
    ASSERT_NE (editorText, nullptr);
    EXPECT_EQ (editorText->getText(), text);
    EXPECT_TRUE (editorText->isReadOnly());
    EXPECT_TRUE (editorText->isMultiLine());
    EXPECT_GE (editorText->getWidth(), 560);
    EXPECT_GE (editorText->getHeight(), 420);
    delete window;
}

TEST_F (ViewMenu, TheSkinKeyOpensTheMenuAndADismissalOrALateResultDoesNothing)
{
    auto& e = open();
    vimo::test::putOnDesktop (e);
    // On a bare test display no window holds the keyboard focus, so JUCE may close an open menu by
    // itself within milliseconds: either way it ends as a dismissal, which must change nothing.
    e.skinKey.triggerClick();
    EXPECT_TRUE (vimo::test::pumpPostedMessages());   // the click has opened the menu
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (vimo::test::pumpPostedMessages());   // the dismissal has reached its handler
    EXPECT_EQ (e.getWidth(), 1000);
    EXPECT_EQ (e.status, "");

    // The menu is opened, then the editor is destroyed before the menu is dismissed, so the result
    // arrives with no editor to apply it to.
    e.showViewMenu();
    EXPECT_TRUE (vimo::test::pumpPostedMessages());
    editor.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (vimo::test::pumpPostedMessages());   // the late result has found no editor
    EXPECT_EQ (editor, nullptr);
}
