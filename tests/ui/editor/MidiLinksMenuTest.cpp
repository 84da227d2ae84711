/*
 * Drives the MIDI links menu through its build and handle functions against a real processor. Each
 * test sets links, learn state or settings on the processor's map, rebuilds the menu as plain
 * entries and checks texts, ids, enabled and ticked flags. It then feeds result ids to the handler
 * and checks the processor's state, the texts collected in said and the repaint count. The fixture
 * clears links and learning before each test and deletes the saved map's folder after it.
 */
#include <gtest/gtest.h>

#include "../../support/UiMenus.h"
#include "processor/VimoZembProcessor.h"
#include "ui/editor/MidiLinksMenu.h"

namespace ml = vimo::zemb::ui::midilinks;
using vimo::test::findEntry;
using vimo::test::menuEntries;

namespace
{
struct MidiLinksMenu : ::testing::Test
{
    MidiLinksMenu()
    {
        // Empties the map and leaves learn mode, so the first menu shows no links and no cancel
        // item whatever the processor started with.
        processor.midiMap->forgetAll();
        processor.midiMap->cancelLearn();
    }
    // Removes the folder of the saved map, so a file written by forget-all in one test does not
    // outlast it.
    ~MidiLinksMenu() override { processor.midiMap->defaultFile().getParentDirectory().deleteRecursively(); }

    std::vector<vimo::test::MenuEntry> entries (bool standalone = false) { return menuEntries (ml::build (processor, standalone)); }

    void handle (int result) { ml::handle (processor, result, say, [this] { ++repaints; }); }

    juce::StringArray said;
    vimo::zemb::ui::SayText say = [this] (const juce::String& t) { said.add (t); };
    int repaints = 0;
    VimoZembProcessor processor;
};
} // namespace

TEST_F (MidiLinksMenu, ListsEveryLinkUpTo48ThenCountsTheRest)
{
    auto menu = entries();
    EXPECT_EQ (menu[0].text, "Right-click any knob, switch or button > MIDI LEARN");
    EXPECT_TRUE (menu[0].header);
    EXPECT_EQ (menu[1].text, "Nothing learned yet");
    EXPECT_FALSE (menu[1].enabled);
    EXPECT_TRUE (menu[2].separator);
    ASSERT_NE (findEntry (menu, "Forget all MIDI learn"), nullptr);
    EXPECT_FALSE (findEntry (menu, "Forget all MIDI learn")->enabled);

    // slotOf (3, 7) is CC 7 on channel 3, and the stored 10 names parameter 9, one less than the
    // value kept.
    processor.midiMap->links[(size_t) vimo::MidiMap::slotOf (3, 7)] = 9 + 1;
    menu = entries();
    EXPECT_EQ (menu[1].text, "CC 7  ch 3   >   " + vimo::zemb::getParamSpec (9).name.toUpperCase());
    EXPECT_FALSE (menu[1].enabled);
    EXPECT_EQ (menu[1].id, -1);
    EXPECT_TRUE (findEntry (menu, "Forget all MIDI learn")->enabled);
    EXPECT_EQ (findEntry (menu, "Nothing learned yet"), nullptr);

    // 50 links in slot order: the first 48, then the count of the other 2.
    processor.midiMap->forgetAll();
    // Slot s reads as CC s % 128 on channel s / 128 + 1, so slot 160 is CC 32 on channel 2; steps
    // of 40 keep the 50 slots distinct and ascending.
    for (int slot = 0; slot < 50; ++slot)
        processor.midiMap->links[(size_t) slot * 40] = slot + 1;
    menu = entries();
    for (int i = 0; i < 48; ++i)
    {
        const int slot = i * 40;
        // Entry 0 is the header, so link i sits at entry i + 1, and its target is i because it
        // stores i + 1.
        EXPECT_EQ (menu[(size_t) i + 1].text, "CC " + juce::String (slot % 128) + "  ch " + juce::String (slot / 128 + 1)
                                                  + "   >   " + processor.describeMidiTarget (i));
    }
    // Entry 49 follows the 48 listed links and counts the 2 left out.
    EXPECT_EQ (menu[49].text, "... and 2 more");
    EXPECT_FALSE (menu[49].enabled);
    EXPECT_TRUE (menu[50].separator);
}

TEST_F (MidiLinksMenu, TheOrderOfTheSettingsPartAndTheHostsPortsItem)
{
    processor.midiMap->learn (4);
    auto texts = vimo::test::menuTexts (entries());
    const auto tail = juce::StringArray ("PROGRAM CHANGE picks a factory preset", "CANCEL MIDI LEARN",
                                         "Forget all MIDI learn", "MIDI SETTINGS  (kept with the project)",
                                         "LISTENS ON:  OMNI", "PROGRAM CHANGE PICKS PRESETS",
                                         "PORTS: the host's (in a DAW or TILBORA, the host routes MIDI)");
    // Drops the first two texts, so only the lines from the program change note onward are
    // compared.
    texts.removeRange (0, 2);
    EXPECT_EQ (texts, tail);

    auto menu = entries();
    EXPECT_FALSE (menu.back().enabled);
    EXPECT_EQ (menu.back().id, 1063);

    menu = entries (true);
    EXPECT_EQ (menu.back().text, "PORTS ...  (the standalone's audio and MIDI devices)");
    EXPECT_EQ (menu.back().id, 1041);
    EXPECT_TRUE (menu.back().enabled);
    // Outside the standalone, handling 1041 is checked only by the text it says.
    EXPECT_FALSE (ml::standalonePorts()) << "tests are not the standalone application";

    handle (1041);
    EXPECT_EQ (said, juce::StringArray ("MIDI  |  PORTS"));
}

TEST_F (MidiLinksMenu, ChannelAndProgramChangeItemsTickTheSettingAndSayIt)
{
    auto menu = entries();
    const auto* listens = findEntry (menu, "LISTENS ON:  OMNI");
    ASSERT_NE (listens, nullptr);
    // OMNI plus CHANNEL 1 to 16; ids run from 1000 for OMNI to 1016, so 1005 picks channel 5 and
    // 1000 goes back to channel 0.
    ASSERT_EQ (listens->submenu.size(), 17u);
    EXPECT_EQ (listens->submenu[0].text, "OMNI  (every channel)");
    EXPECT_TRUE (listens->submenu[0].ticked);
    EXPECT_EQ (listens->submenu[16].text, "CHANNEL 16");
    EXPECT_EQ (listens->submenu[16].id, 1016);
    EXPECT_TRUE (findEntry (menu, "PROGRAM CHANGE PICKS PRESETS")->ticked);

    handle (1005);
    EXPECT_EQ (processor.midiChannel.load(), 5);
    menu = entries();
    listens = findEntry (menu, "LISTENS ON:  5");
    ASSERT_NE (listens, nullptr);
    for (const auto& item : listens->submenu)
        EXPECT_EQ (item.ticked, item.id == 1005) << item.text;

    // 1020 flips program change each time it is handled, and each handled setting says the whole
    // MIDI line once.
    handle (1020);
    EXPECT_FALSE (processor.programChange.load());
    EXPECT_FALSE (findEntry (entries(), "PROGRAM CHANGE PICKS PRESETS")->ticked);
    handle (1020);
    EXPECT_TRUE (processor.programChange.load());
    handle (1000);
    EXPECT_EQ (processor.midiChannel.load(), 0);

    EXPECT_EQ (said, juce::StringArray ("MIDI  |  CHANNEL 5  |  PROGRAM CHANGE ON",
                                        "MIDI  |  CHANNEL 5  |  PROGRAM CHANGE OFF",
                                        "MIDI  |  CHANNEL 5  |  PROGRAM CHANGE ON",
                                        "MIDI  |  CHANNEL OMNI  |  PROGRAM CHANGE ON"));
}

TEST_F (MidiLinksMenu, ForgetAllClearsSavesAndRepaintsAndCancelIsThereOnlyWhileLearning)
{
    EXPECT_EQ (findEntry (entries(), "CANCEL MIDI LEARN"), nullptr);
    processor.midiMap->learn (12);
    ASSERT_NE (findEntry (entries(), "CANCEL MIDI LEARN"), nullptr);
    // Result 2 is the cancel item: learnTarget goes back to -1 and the item leaves the menu.
    handle (2);
    EXPECT_EQ (processor.midiMap->learnTarget.load(), -1);
    EXPECT_EQ (findEntry (entries(), "CANCEL MIDI LEARN"), nullptr);

    processor.midiMap->links[3] = 4;
    processor.midiMap->links[2000] = 100001;
    // Result 1 forgets every link, the one in slot 2000 too, and asks for exactly one repaint.
    handle (1);
    EXPECT_TRUE (processor.midiMap->getLinks().empty());
    EXPECT_EQ (repaints, 1);
    processor.midiMap->links[3] = 4;
    // Reloading after putting a link back in memory shows what forget-all wrote to the file.
    processor.midiMap->loadDefault();
    EXPECT_TRUE (processor.midiMap->getLinks().empty()) << "the empty map was saved";

    // Ids with no matching item here, the disabled ports id and a dismissal each leave said
    // unchanged.
    for (int nothing : { 0, -1, 3, 1017, 1063 })
        handle (nothing);
    EXPECT_EQ (said, juce::StringArray ("MIDI LEARN  |  CANCELLED", "MIDI LEARN  |  ALL LINKS FORGOTTEN"));

    // When the map cannot be written the links come back at the next start, and the text says so.
    const auto file = processor.midiMap->defaultFile();
    file.deleteFile();
    // Turning the file's path into a folder with a child in it makes the next save fail, while the
    // links are still cleared in memory.
    ASSERT_TRUE (file.getChildFile ("blocking").create().wasOk());
    processor.midiMap->links[3] = 4;
    handle (1);
    EXPECT_TRUE (processor.midiMap->getLinks().empty());
    EXPECT_EQ (repaints, 2);
    // The third message is the failed-save form of the forgotten text.
    EXPECT_EQ (said[2], vimo::zemb::ui::allForgottenText (false));
    EXPECT_TRUE (said[2].contains ("NOT SAVED"));
    file.deleteRecursively();
}
