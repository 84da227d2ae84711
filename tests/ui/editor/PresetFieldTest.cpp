// The preset field in the header names the sound that plays: after undo, redo and a jump in the
// history, and a pick from the USER menu that cannot be read says so on the status line.
#include "tests/ui/editor/EditorRig.h"

#include "content/FactoryPresets.h"
#include "tests/support/UiDesktop.h"
#include "tests/support/UiMenus.h"
#include "tests/support/UiPictures.h"
#include "tests/support/UiPixels.h"
#include "ui/editor/HistoryPanel.h"
#include "ui/editor/PresetMenu.h"
#include "ui/editor/ResetPanel.h"
#include "ui/editor/UserPresets.h"

using vimo::test::pumpMessagesUntil;

namespace
{
namespace up = vimo::zemb::ui::userpresets;

struct PresetField : vimo::test::EditorRig
{
    PresetField() { vimo::descifre::enabled() = false; }   // a new name stands at once, no deciphering

    // Waits for the header to show `name` (the timer copies it); true when it did.
    bool headerShows (const juce::String& name)
    {
        return pumpMessagesUntil ([this, name] { return editor->presetKey.getButtonText() == name; }, 5000);
    }

    void click (juce::Button& key)
    {
        const auto undoable = processor.undoManager.getUndoDescriptions();
        key.triggerClick();   // posted: wait for the undo history to move
        ASSERT_TRUE (pumpMessagesUntil ([&] { return processor.undoManager.getUndoDescriptions() != undoable; }, 5000));
    }

    void jump (int row)
    {
        auto& panel = *editor->historyPanel;
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                      0.0f, &panel.list, &panel.list, juce::Time::getCurrentTime(), {},
                                      juce::Time::getCurrentTime(), 1, false);
        panel.listBoxItemClicked (row, event);
    }

    float echoLevel() const { return processor.currentValues()[(size_t) vimo::zemb::indexOf ("echo_level")]; }
};
} // namespace

TEST_F (PresetField, UndoRedoAndHistoryJumpsBringBackTheNameWithTheSound)
{
    const auto& presets = vimo::zemb::getFactoryPresets();
    auto& e = open();
    processor.undoManager.clearUndoHistory();
    const int first = processor.getCurrentProgram();
    const auto opened = processor.presetName;
    ASSERT_TRUE (headerShows (opened));

    // ">" twice, a user preset from the menu, then RESET with every part ticked.
    const auto a = presets[(size_t) first + 1].name, b = presets[(size_t) first + 2].name;
    click (e.nextKey);
    click (e.nextKey);
    ASSERT_EQ (processor.presetName, b);

    const auto file = up::folder().getChildFile ("Night Road.tambrelo");
    ASSERT_TRUE (up::folder().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText ("<VIMO_ZEMB mixLaw=\"2\"><PARAM id=\"echo_level\" value=\"0.42\"/></VIMO_ZEMB>"));
    ASSERT_EQ (vimo::zemb::ui::presetmenu::handle (e.proc, vimo::zemb::ui::presetmenu::firstUserId, up::list (up::folder())), "");

    juce::StringArray everything;
    for (const auto& part : vimo::zemb::ui::getResetParts())
        everything.add (part.name);
    vimo::zemb::ui::resetParts (processor, everything);
    ASSERT_EQ (processor.undoManager.getUndoDescriptions().size(), 4);
    EXPECT_TRUE (headerShows ("Night Road")) << "a reset keeps the name";

    // The UNDO and REDO keys.
    click (e.undoIcon);
    EXPECT_TRUE (headerShows ("Night Road"));
    EXPECT_NEAR (echoLevel(), 0.42f, 1.0e-4f);
    click (e.undoIcon);
    EXPECT_TRUE (headerShows (b));
    click (e.undoIcon);
    EXPECT_TRUE (headerShows (a));
    click (e.redoIcon);
    EXPECT_TRUE (headerShows (b));

    // Jumps in the history: newest step first, "OPENED" last.
    e.historyIcon.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&e] { return e.historyPanel != nullptr; }, 5000));
    struct Jump { int row; juce::String name; };
    for (const auto& j : { Jump { 4, opened }, Jump { 0, "Night Road" }, Jump { 1, "Night Road" }, Jump { 3, a } })
    {
        jump (j.row);
        EXPECT_TRUE (headerShows (j.name)) << "row " << j.row;
    }

    // ">" goes on from the preset that plays, not from the last one loaded.
    click (e.nextKey);
    EXPECT_TRUE (headerShows (b));
    EXPECT_EQ (processor.getCurrentProgram(), first + 2);
}

TEST_F (PresetField, AUserPresetThatCannotBeReadIsSaidOnTheStatusLine)
{
    auto& e = open();
    vimo::test::putOnDesktop (e);
    ASSERT_TRUE (up::folder().createDirectory().wasOk());
    ASSERT_TRUE (up::folder().getChildFile ("Half.tambrelo").replaceWithText ("<VIMO_ZEMB><PARAM id="));
    const auto name = processor.presetName;
    const auto before = processor.currentValues();
    const auto steps = processor.undoManager.getUndoDescriptions();

    // Down to USER (after INIT and the categories), into it, and its one file.
    const auto entries = vimo::test::menuEntries (vimo::zemb::ui::presetmenu::build (name, up::list (up::folder())));
    int downs = 0;
    for (const auto& entry : entries)
        downs += entry.separator ? 0 : 1;

    e.showPresetMenu();
    ASSERT_TRUE (pumpMessagesUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }, 5000));
    auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    for (int i = 0; i < downs; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    ASSERT_TRUE (vimo::test::pickFromShowingMenu (0));

    EXPECT_TRUE (pumpMessagesUntil ([&e] { return e.status.isNotEmpty(); }, 5000));
    EXPECT_EQ (e.status, "PRESET NOT LOADED  |  HALF.TAMBRELO IS NOT A PRESET");
    EXPECT_EQ (processor.presetName, name);
    EXPECT_EQ (processor.currentValues(), before);
    EXPECT_EQ (processor.undoManager.getUndoDescriptions(), steps);
}

TEST_F (PresetField, PicturesOfASlashInTheHeaderAndTheLongestSaveRefusal)
{
    const auto name = "Beat Repeat 1" + up::separatorStandIn + "8";
    for (auto skin : { vimo::zemb::Skin::space, vimo::zemb::Skin::vimo })
        for (float scale : { 1.0f, 1.75f })
        {
            auto& e = openForPicture (skin, scale);
            processor.presetName = name;
            ASSERT_TRUE (headerShows (name));
            // The status line is drawn from the text say() holds; the snapshot paints it at once.
            e.say ("PRESET NOT SAVED  |  ONLY THE PRESETS FOLDER IS LISTED UNDER USER: SAVE IT THERE");
            ASSERT_TRUE (e.status.startsWith ("PRESET NOT SAVED"));

            const auto image = vimo::test::snapshot (e);
            EXPECT_EQ (image.getWidth(), juce::roundToInt (1000 * scale));
            vimo::test::writePicture (image, "preset-field-" + pictureTag (skin, scale));
            editor.reset();
        }
}
