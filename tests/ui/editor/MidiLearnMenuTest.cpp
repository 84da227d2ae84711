/*
 * Tests the MIDI learn menus and the walk that finds which target a point of the window stands
 * for. The fixture starts each test with no links and no learn armed, writes links straight into
 * the map, and deletes the map's saved folder afterwards. The menu builders are checked through
 * their entries. The menu handlers are checked through the map and the texts they pass to the say
 * callback. The last test sends a controller through processBlock to show that a learn armed from
 * the menu completes on the audio path.
 */
#include <gtest/gtest.h>

#include "../../support/UiMenus.h"
#include "processor/VimoZembProcessor.h"
#include "ui/editor/MidiLearnMenu.h"
#include "ui/look/MidiTargetAt.h"

using namespace vimo::zemb::ui;
using vimo::test::menuEntries;

namespace
{
struct MidiLearnMenu : ::testing::Test
{
    MidiLearnMenu()
    {
        // Each test starts from an empty map with no learn armed, whatever the processor loaded.
        processor.midiMap->forgetAll();
        processor.midiMap->cancelLearn();
    }
    // A forget saves the map to its default file, and deleting that folder keeps one test's saved
    // links out of the next test.
    ~MidiLearnMenu() override { processor.midiMap->defaultFile().getParentDirectory().deleteRecursively(); }

    // A slot holds its target plus one, so 0 means unlinked and target 0 is stored as 1.
    void link (int slot, int target) { processor.midiMap->links[(size_t) slot] = target + 1; }
    // A value of -1 means no learn is armed.
    int learning() const { return processor.midiMap->learnTarget.load(); }

    juce::StringArray said;
    SayText say = [this] (const juce::String& t) { said.add (t); };
    VimoZembProcessor processor;
};

// A strip whose left half is target 40 and right half nothing.
struct Strip : juce::Component, MidiTargetAt
{
    // With width 100 the boundary is x = 50: x = 49 answers 40 and x = 50 answers -1.
    int midiTargetAt (juce::Point<int> p) const override { return p.x < getWidth() / 2 ? 40 : -1; }
};
} // namespace

TEST (MidiTargetWalk, TakesTheFirstTargetUpThePartsAndStopsAtANegativeProperty)
{
    juce::Component page, holder, plain;
    Strip strip;
    juce::Component inStrip;
    page.setBounds (0, 0, 400, 300);
    page.getProperties().set ("midiTarget", 7);
    page.addAndMakeVisible (holder);
    holder.setBounds (10, 10, 300, 200);
    holder.addAndMakeVisible (strip);
    strip.setBounds (100, 0, 100, 50);
    strip.addAndMakeVisible (inStrip);
    inStrip.setBounds (0, 0, 100, 20);
    holder.addAndMakeVisible (plain);
    plain.setBounds (0, 100, 50, 50);

    // The strip answers for the point, even from a child of it; where it has nothing the walk goes on.
    EXPECT_EQ (findMidiTarget (&strip, { 10.0f, 10.0f }), 40);
    // inStrip sits at the strip's origin, and the walk rounds 49.4 to 49, which is on the left
    // half.
    EXPECT_EQ (findMidiTarget (&inStrip, { 49.4f, 5.0f }), 40);
    // At 50 the strip has nothing and the holder has no property, so the page's 7 answers.
    EXPECT_EQ (findMidiTarget (&inStrip, { 49.6f, 5.0f }), 7) << "the nearest whole pixel is on the right half";
    EXPECT_EQ (findMidiTarget (&plain, { 1.0f, 1.0f }), 7);

    strip.getProperties().set ("midiTarget", 12);
    // At x = 80 the strip's own answer is -1, so its property answers next.
    EXPECT_EQ (findMidiTarget (&strip, { 80.0f, 10.0f }), 12);
    strip.getProperties().set ("midiTarget", -1);
    EXPECT_EQ (findMidiTarget (&strip, { 80.0f, 10.0f }), -1) << "a negative property ends the walk";
    // The strip's midiTargetAt answer comes before its own property, even a negative one.
    EXPECT_EQ (findMidiTarget (&strip, { 10.0f, 10.0f }), 40);

    page.getProperties().remove ("midiTarget");
    EXPECT_EQ (findMidiTarget (&plain, { 1.0f, 1.0f }), -1);
    EXPECT_EQ (findMidiTarget (nullptr, {}), -1);
}

TEST_F (MidiLearnMenu, OneTargetMenuNamesItsLowestLinkAndOffersCancelWhileAnyLearnIsArmed)
{
    const int target = 9;
    const auto name = processor.describeMidiTarget (target);

    // With no links the menu is only the header and the learn item.
    auto texts = vimo::test::menuTexts (menuEntries (buildMidiMenu (processor, target)));
    EXPECT_EQ (texts, juce::StringArray (name + "  |  MIDI",
                                         "MIDI LEARN  -  then move a knob or fader on your controller"));

    struct Case { std::vector<int> slots; const char* forget; };
    const Case cases[] = { { { 0 }, "FORGET MIDI  (CC 0, channel 1)" },
                           { { 2047 }, "FORGET MIDI  (CC 127, channel 16)" },
                           { { 700, 263 }, "FORGET MIDI  (2 links: CC 7, channel 3 and 1 more)" },
                           { { 5, 1900, 64 }, "FORGET MIDI  (3 links: CC 5, channel 1 and 2 more)" } };
    // A slot is (channel - 1) * 128 + CC. So 2047 is CC 127 on channel 16, 263 is CC 7 on channel
    // 3 and 700 is CC 60 on channel 6. The two-link case therefore names 263, the lower slot,
    // though it was linked second.
    for (const auto& c : cases)
    {
        processor.midiMap->forgetAll();
        for (int slot : c.slots)
            link (slot, target);
        const auto entries = menuEntries (buildMidiMenu (processor, target));
        ASSERT_EQ (entries.size(), 3u);
        EXPECT_EQ (entries[2].text, c.forget);
        // Forget is always id 2 and follows learn, whatever the number of links.
        EXPECT_EQ (entries[2].id, 2);
        EXPECT_TRUE (entries[2].enabled);
    }

    // A learn armed for a different target still adds the cancel item.
    processor.midiMap->learn (150);
    const auto entries = menuEntries (buildMidiMenu (processor, target));
    ASSERT_EQ (entries.size(), 4u);
    EXPECT_EQ (entries[3].text, "CANCEL MIDI LEARN");
    EXPECT_EQ (entries[3].id, 3);
}

TEST_F (MidiLearnMenu, ResultsLearnForgetEveryLinkOrCancelWithTheirTexts)
{
    const int target = 30;
    const auto name = processor.describeMidiTarget (target);
    link (10, target);
    link (900, target);
    link (11, 31);

    // Ids 1, 3 and 2 arm, cancel and forget. The ids 0 and 4 below change nothing and say nothing.
    handleMidiMenu (processor, target, 1, say);
    EXPECT_EQ (learning(), target);
    handleMidiMenu (processor, target, 3, say);
    EXPECT_EQ (learning(), -1);
    handleMidiMenu (processor, target, 2, say);
    EXPECT_EQ (processor.midiMap->links[10].load(), 0);
    EXPECT_EQ (processor.midiMap->links[900].load(), 0);
    EXPECT_EQ (processor.midiMap->links[11].load(), 32) << "another target's link stays";
    handleMidiMenu (processor, target, 0, say);
    handleMidiMenu (processor, target, 4, say);

    EXPECT_EQ (said, juce::StringArray ("MIDI LEARN  |  " + name + "  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER",
                                        "MIDI LEARN  |  CANCELLED",
                                        "MIDI  |  " + name + "  |  FORGOTTEN"));

    // The saved map no longer holds the forgotten links.
    processor.midiMap->links[11] = 0;
    // Slot 11 is cleared only in memory, so reloading the saved file finds one link, the other
    // target's, which shows the forget of slots 10 and 900 was saved.
    processor.midiMap->loadDefault();
    EXPECT_EQ (processor.midiMap->getLinks().size(), 1u);

    // Without a callback the map changes all the same.
    handleMidiMenu (processor, 44, 1, {});
    // An empty SayText is accepted, and the learn is still armed with nothing said.
    EXPECT_EQ (learning(), 44);
}

TEST_F (MidiLearnMenu, AForgetThatCannotBeSavedSaysTheLinkComesBack)
{
    link (5, 20);
    const auto file = processor.midiMap->defaultFile();
    file.deleteFile();
    // A folder now stands at the default file's path, so saving the map there fails.
    ASSERT_TRUE (file.getChildFile ("blocking").create().wasOk());

    handleMidiMenu (processor, 20, 2, say);
    // The link is cleared in memory even though the save failed.
    EXPECT_EQ (processor.midiMap->links[5].load(), 0);
    ASSERT_EQ (said.size(), 1);
    EXPECT_NE (said[0], "MIDI  |  " + processor.describeMidiTarget (20) + "  |  FORGOTTEN");
    EXPECT_TRUE (said[0].contains ("NOT SAVED")) << said[0];

    // This removes the folder made at the file's path.
    file.deleteRecursively();
}

TEST_F (MidiLearnMenu, GroupMenuOffersLearnPerTargetAndForgetWhereLinked)
{
    const std::vector<int> axes { 197, 198, 199, 200 };
    // Headers are skipped, so only the selectable items' ids are compared.
    auto ids = [] (const std::vector<vimo::test::MenuEntry>& entries)
    {
        std::vector<int> result;
        for (const auto& e : entries)
            if (! e.header)
                result.push_back (e.id);
        return result;
    };

    auto entries = menuEntries (buildMidiMenuFor (processor, axes, "PAD"));
    EXPECT_EQ (entries[0].text, "PAD  |  MIDI");
    EXPECT_TRUE (entries[0].header);
    // Axis i learns with id 100 + 2i, and its forget, shown only when linked, is 101 + 2i.
    EXPECT_EQ (ids (entries), (std::vector<int> { 100, 102, 104, 106 }));
    EXPECT_EQ (entries[1].text, "MIDI LEARN PAD X  -  then move a knob or fader on your controller");

    // Slot 130 is CC 2 on channel 2 and is linked to 199, the third axis, so its forget is id 105,
    // right after its learn at 104.
    link (130, 199);
    processor.midiMap->learn (3);
    entries = menuEntries (buildMidiMenuFor (processor, axes, "PAD"));
    // While a learn is armed for any target, the cancel item, id 3, comes last.
    EXPECT_EQ (ids (entries), (std::vector<int> { 100, 102, 104, 105, 106, 3 }));
    EXPECT_EQ (entries[4].text, "FORGET MIDI PAD Z  (CC 2, channel 2)");
    link (131, 199);
    EXPECT_EQ (menuEntries (buildMidiMenuFor (processor, axes, "PAD"))[4].text,
               "FORGET MIDI PAD Z  (2 links: CC 2, channel 2 and 1 more)");
    // Slot 131 is unlinked again, so only slot 130 is left for the forget below.
    processor.midiMap->links[131] = 0;

    handleMidiMenuFor (processor, axes, 3, say);
    EXPECT_EQ (learning(), -1);
    handleMidiMenuFor (processor, axes, 102, say);
    EXPECT_EQ (learning(), 198);
    handleMidiMenuFor (processor, axes, 105, say);
    EXPECT_EQ (processor.midiMap->links[130].load(), 0);
    // Ids outside the group's items are ignored, 2 included, so the learn of 198 stays armed.
    for (int nothing : { 0, 2, 99, 108, 109 })
        handleMidiMenuFor (processor, axes, nothing, say);
    EXPECT_EQ (learning(), 198);

    EXPECT_EQ (said, juce::StringArray ("MIDI LEARN  |  CANCELLED",
                                        "MIDI LEARN  |  PAD Y  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER",
                                        "MIDI  |  PAD Z  |  FORGOTTEN"));
}

TEST_F (MidiLearnMenu, ALearnArmedFromTheMenuLinksTheNextControllerThroughTheAudioPath)
{
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> block (2, 256);

    struct Case { int target; int channel; int cc; };
    // The link lands in slot (channel - 1) * 128 + CC, so channel 3 and CC 7 give 263.
    const Case cases[] = { { 9, 3, 7 }, { 199, 1, 74 }, { 100002, 16, 127 } };
    for (const auto& c : cases)
    {
        said.clearQuick();
        handleMidiMenu (processor, c.target, 1, say);
        ASSERT_EQ (learning(), c.target);

        juce::MidiBuffer midi;
        // The controller value is arbitrary, and the event sits at sample 3 of the block.
        midi.addEvent (juce::MidiMessage::controllerEvent (c.channel, c.cc, 100), 3);
        block.clear();
        processor.processBlock (block, midi);

        // The learn has completed inside processBlock, before runMidi is called.
        EXPECT_EQ (learning(), -1);
        EXPECT_EQ (firstLinkOf (processor, c.target), (c.channel - 1) * 128 + c.cc);

        const int before = processor.messageCount;
        // The learn's status message is produced only when runMidi runs, one message per learn.
        processor.runMidi();
        EXPECT_EQ (processor.messageCount, before + 1);
        EXPECT_EQ (processor.message, "MIDI  |  " + processor.describeMidiTarget (c.target) + "  <  CC "
                                          + juce::String (c.cc) + ", CHANNEL " + juce::String (c.channel));
    }
    processor.releaseResources();
}
