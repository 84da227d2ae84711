/*
 * Tests the preset menu, built from the factory list and the user presets folder. pm::build gives
 * the menu that menuEntries flattens into entries with text, id, tick, enabled flag and submenu.
 * pm::handle turns a chosen id back into a load on the processor and returns a status text, which
 * is empty when the load works. A factory item's id is its preset index plus one, and user items
 * take ids from firstUserId in the order up::list returns them.
 */
#include <gtest/gtest.h>

#include "../../support/UiMenus.h"
#include "content/FactoryPresets.h"
#include "processor/VimoZembProcessor.h"
#include "ui/editor/HistoryPanel.h"
#include "ui/editor/PresetMenu.h"
#include "ui/editor/UserPresets.h"

namespace pm = vimo::zemb::ui::presetmenu;
namespace up = vimo::zemb::ui::userpresets;
using vimo::test::menuEntries;
using vimo::zemb::ui::HistoryPanel;

namespace
{
struct PresetMenu : ::testing::Test
{
    // The user folder is on disk and shared by every test, so it is deleted before and after each
    // one; otherwise a file left behind by another test would change what up::list returns.
    PresetMenu() { up::folder().deleteRecursively(); }
    ~PresetMenu() override { up::folder().deleteRecursively(); }

    VimoZembProcessor processor;
    const std::vector<vimo::zemb::FactoryPreset>& presets = vimo::zemb::getFactoryPresets();
};
} // namespace

TEST_F (PresetMenu, CategoriesInListOrderWithTheCurrentPresetTickedAndUserDisabledWhenEmpty)
{
    // Preset 37 shows up as the item with id 38, and that must be the only ticked item in the
    // menu.
    const int chosen = 37;
    processor.loadFactoryPreset (chosen);
    const auto entries = menuEntries (pm::build (processor.presetName, up::list (up::folder())));

    juce::StringArray categories;
    for (const auto& p : presets)
        categories.addIfNotAlreadyThere (p.category);
    ASSERT_EQ (categories[0], "INIT");
    // One entry per category, with INIT counted as category 0, plus the separator and USER. For
    // example, 10 categories give 12 entries.
    ASSERT_EQ (entries.size(), (size_t) categories.size() + 2);

    // INIT is one plain item that loads the first preset.
    EXPECT_EQ (entries[0].text, "INIT");
    EXPECT_EQ (entries[0].id, 1);
    EXPECT_TRUE (entries[0].submenu.empty());

    // items starts at 1 because INIT is a plain item outside every submenu; counting it makes the
    // total match presets.size() when each factory preset appears once.
    int ticks = 0, items = 1;
    for (int c = 1; c < categories.size(); ++c)
    {
        const auto& entry = entries[(size_t) c];
        EXPECT_EQ (entry.text, categories[c]);
        for (const auto& item : entry.submenu)
        {
            // Subtracting one from a menu id gives the factory index, so each item can be checked
            // against the preset it loads.
            const auto& preset = presets[(size_t) item.id - 1];
            EXPECT_EQ (item.text, preset.name);
            EXPECT_EQ (preset.category, categories[c]);
            EXPECT_EQ (item.ticked, item.id == chosen + 1) << item.text;
            ticks += item.ticked ? 1 : 0;
            ++items;
        }
    }
    EXPECT_EQ (items, (int) presets.size()) << "every factory preset once";
    EXPECT_EQ (ticks, 1);

    // The separator sits second to last, just above USER.
    EXPECT_TRUE (entries[entries.size() - 2].separator);
    const auto& user = entries.back();
    EXPECT_EQ (user.text, "USER");
    // With the folder empty, USER is disabled and has no submenu.
    EXPECT_FALSE (user.enabled);
    EXPECT_TRUE (user.submenu.empty());
}

TEST_F (PresetMenu, UserFilesAreListedByNameAndLoadAsOneNamedStep)
{
    const auto folder = up::folder();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_EQ (up::save (processor, folder.getChildFile ("Dust.tambrelo")), "");
    ASSERT_TRUE (folder.getChildFile ("Old Days.vimozemb").replaceWithText (
        "<VIMO_ZEMB><PARAM id=\"wet_mix\" value=\"0.6\"/></VIMO_ZEMB>"));
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("not a preset"));
    // Only two of these four files may be listed. notes.txt has a foreign extension and
    // Hidden.tambrelo is inside a subfolder, so only .tambrelo and .vimozemb files lying directly
    // in the folder count.
    ASSERT_TRUE (folder.getChildFile ("Deeper").getChildFile ("Hidden.tambrelo").create().wasOk());

    const auto files = up::list (folder);
    ASSERT_EQ (files.size(), 2);
    const auto entries = menuEntries (pm::build (processor.presetName, files));
    const auto& user = entries.back();
    EXPECT_TRUE (user.enabled);
    ASSERT_EQ (user.submenu.size(), 2u);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (user.submenu[(size_t) i].id, 1000 + i);
        EXPECT_EQ (user.submenu[(size_t) i].text, files[i].getFileNameWithoutExtension());
    }

    // Which index holds Old Days is read from the file name, so the test does not depend on how
    // up::list orders the two files.
    const int old = files[0].getFileName() == "Old Days.vimozemb" ? 0 : 1;
    processor.undoManager.clearUndoHistory();
    pm::handle (processor, 1000 + old, files);
    EXPECT_EQ (processor.presetName, "Old Days");
    // The file stores 0.6, and the loaded value has to come out as 0.3.
    EXPECT_FLOAT_EQ (processor.currentValues()[(size_t) vimo::zemb::indexOf ("wet_mix")], 0.3f) << "an old file's mix halved";
    EXPECT_EQ (HistoryPanel::labelOf (processor.undoManager.getUndoDescription()), "PRESET  Old Days");
}

TEST_F (PresetMenu, FactoryChoicesLoadAndOtherResultsDoNothing)
{
    processor.loadFactoryPreset (12);
    processor.undoManager.clearUndoHistory();
    const auto before = processor.currentValues();

    // 1999 lies past the end of the empty file list, and 1000 is a user id with no file behind it.
    // None of these four results may change a value or add an undo step.
    for (int result : { 0, -5, 999 + 1000, 1000 })   // dismissed, nonsense, beyond the (empty) file list
        pm::handle (processor, result, {});
    EXPECT_EQ (processor.currentValues(), before);
    EXPECT_FALSE (processor.undoManager.canUndo());

    pm::handle (processor, pm::initId, {});
    EXPECT_EQ (processor.presetName, presets[0].name);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (HistoryPanel::labelOf (processor.undoManager.getUndoDescription()), "PRESET  " + presets[0].name);

    // Id 101 loads factory index 100 and sets it as the current program.
    pm::handle (processor, 101, {});
    EXPECT_EQ (processor.presetName, presets[100].name);
    EXPECT_EQ (processor.getCurrentProgram(), 100);
}

TEST_F (PresetMenu, UserFilesAreSortedByNameIgnoringCaseWithNumbersInCountingOrder)
{
    const auto folder = up::folder();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    // Created out of order, so the folder's own order cannot pass for the sorted one.
    const char* files[] = { "take 10.tambrelo", "Zed.vimozemb", "banana.tambrelo", "Take 2.tambrelo", "zed.tambrelo",
                            "Apple.tambrelo", "take 1.tambrelo", "1 Intro.tambrelo", "take 1b.tambrelo" };
    for (const auto* name : files)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("<VIMO_ZEMB/>"));

    const auto user = menuEntries (pm::build (processor.presetName, up::list (folder))).back();
    juce::StringArray texts;
    for (size_t i = 0; i < user.submenu.size(); ++i)
    {
        texts.add (user.submenu[i].text);
        EXPECT_EQ (user.submenu[i].id, pm::firstUserId + (int) i);
    }
    // Names equal but for case in the order of their file names, so the menu never shuffles them.
    EXPECT_EQ (texts.joinIntoString (" / "), "1 Intro / Apple / banana / take 1 / take 1b / Take 2 / take 10 / Zed / zed");
}

TEST_F (PresetMenu, AUserPickThatCannotBeReadSaysSoAndChangesNothing)
{
    const auto folder = up::folder();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto broken = folder.getChildFile ("Broken Take.tambrelo");
    // The accented name checks that the status text upper-cases the whole file name. The file is
    // listed first and deleted afterwards, so picking it takes the "no longer there" path.
    const auto gone = folder.getChildFile (juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9.tambrelo")));
    // The closing tag is missing, so this file cannot be read as a preset.
    ASSERT_TRUE (broken.replaceWithText ("<VIMO_ZEMB><PARAM id=\"wet_mix\" value=\"0.1\"/>"));
    ASSERT_TRUE (gone.replaceWithText ("<VIMO_ZEMB/>"));
    const auto files = up::list (folder);
    ASSERT_EQ (files.size(), 2);
    ASSERT_TRUE (gone.deleteFile());   // between the menu's listing and the pick

    processor.loadFactoryPreset (12);
    processor.undoManager.clearUndoHistory();
    const auto before = processor.currentValues();

    EXPECT_EQ (pm::handle (processor, pm::firstUserId + files.indexOf (broken), files),
               "PRESET NOT LOADED  |  BROKEN TAKE.TAMBRELO IS NOT A PRESET");
    EXPECT_EQ (pm::handle (processor, pm::firstUserId + files.indexOf (gone), files),
               "PRESET NOT LOADED  |  " + gone.getFileName().toUpperCase() + " IS NO LONGER THERE");
    EXPECT_EQ (processor.currentValues(), before);
    EXPECT_EQ (processor.presetName, presets[12].name);
    // Neither failed pick may leave an undo step.
    EXPECT_FALSE (processor.undoManager.canUndo());

    // A pick that loads has nothing to say.
    ASSERT_TRUE (broken.replaceWithText ("<VIMO_ZEMB><PARAM id=\"wet_mix\" value=\"0.1\"/></VIMO_ZEMB>"));
    // Once the tag is closed, the same pick loads and its name becomes the preset name.
    EXPECT_EQ (pm::handle (processor, pm::firstUserId + files.indexOf (broken), files), "");
    EXPECT_EQ (processor.presetName, "Broken Take");
}
