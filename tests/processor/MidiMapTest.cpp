/*
 * Tests vimo::MidiMap over a real processor's targets. The links array holds one slot per channel
 * and controller, at (channel - 1) * 128 + cc, and each slot's value is target + 1, with 0 for
 * none. Links are set directly or by learn and handleController. They are written to the default
 * XML file and read back with loadDefault or fromTree, which clamps, skips and keeps values as the
 * tests show. The toggle and action threshold at 64, moving an unreadable file aside, and
 * forgetting with a blocked file are covered too. Each fixture's unique name gives it a folder
 * that the destructor deletes.
 */
#include <gtest/gtest.h>

#include "processor/MidiMap.h"
#include "processor/VimoZembProcessor.h"

#include <limits>

namespace
{
// A map over a real processor's parameters, as the app builds it, writing below the test's HOME.
struct MidiMapFixture : ::testing::Test
{
    // The fresh Uuid in the name keeps each test's map file apart from any other.
    MidiMapFixture() : map (targetsOf (processor), "VIMO TAMBRELO TEST " + juce::Uuid().toString())
    {
    }

    // Deletes the folder holding the map file, so no saved map outlives a test.
    ~MidiMapFixture() override { map.defaultFile().getParentDirectory().deleteRecursively(); }

    // Processor parameters first, then pads X, Y, Z and W, so the pads take the last four target
    // indices.
    static std::vector<juce::RangedAudioParameter*> targetsOf (VimoZembProcessor& p)
    {
        std::vector<juce::RangedAudioParameter*> t (p.params.begin(), p.params.end());
        for (auto* id : { "padX", "padY", "padZ", "padW" })
            t.push_back (p.apvts.getParameter (id));
        return t;
    }

    // The tests assert the result is not negative before they use it.
    int indexOfId (const char* id) const { return vimo::zemb::indexOf (id); }

    VimoZembProcessor processor;
    // Declared after processor, so it is built after it. The member initializer reads processor's
    // parameters through targetsOf.
    vimo::MidiMap map;
};
} // namespace

TEST_F (MidiMapFixture, FileListsLinksInSlotOrderAndReadsBackTheSame)
{
    const int cutoff = indexOfId ("filter_cutoff");
    ASSERT_GE (cutoff, 0);
    // Channel 3 is set before channel 1, yet the file lists channel 1 first, because links are
    // written in slot order: slot 74 comes before slot 263.
    map.links[(size_t) vimo::MidiMap::slotOf (3, 7)] = cutoff + 1;
    map.links[(size_t) vimo::MidiMap::slotOf (1, 74)] = cutoff + 1;
    // Target 100009 is action 9, written as an action attribute with no param.
    map.links[(size_t) vimo::MidiMap::slotOf (16, 127)] = 100009 + 1;
    map.saveDefault();

    auto xml = juce::XmlDocument::parse (map.defaultFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "MIDI_MAP");
    ASSERT_EQ (xml->getNumChildElements(), 3);
    EXPECT_EQ (xml->getChildElement (0)->getIntAttribute ("channel"), 1);
    EXPECT_EQ (xml->getChildElement (0)->getIntAttribute ("cc"), 74);
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("param"), "filter_cutoff");
    EXPECT_EQ (xml->getChildElement (1)->getIntAttribute ("channel"), 3);
    EXPECT_EQ (xml->getChildElement (2)->getIntAttribute ("action"), 9);
    EXPECT_FALSE (xml->getChildElement (2)->hasAttribute ("param"));

    // JUCE's default text form: header and CR LF line ends.
    const auto text = map.defaultFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_TRUE (text.contains ("\r\n"));

    // Kept to compare after the round trip through fromTree.
    const auto before = map.getLinks();
    map.forgetAll();
    EXPECT_TRUE (map.getLinks().empty());
    // An empty status means the file was read. The map that comes back is empty, so forgetAll
    // wrote it.
    EXPECT_EQ (map.loadDefault(), "");
    EXPECT_TRUE (map.getLinks().empty()) << "forgetAll saved the empty map";

    map.fromTree (juce::ValueTree::fromXml (*xml), false);
    const auto after = map.getLinks();
    ASSERT_EQ (after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
    {
        EXPECT_EQ (after[i].channel, before[i].channel);
        EXPECT_EQ (after[i].cc, before[i].cc);
        EXPECT_EQ (after[i].target, before[i].target);
    }
}

TEST_F (MidiMapFixture, ReadingClampsSlotsSkipsUnknownIdsAndRejectsHostileActions)
{
    map.links[5] = 3;
    map.fromTree (juce::ValueTree ("SOMETHING_ELSE"), false);
    EXPECT_EQ (map.links[5].load(), 3) << "a foreign tree leaves the links in place";

    // Channel 0 clamps to 1 and cc 200 to 127. An unknown id, a link with neither param nor
    // action, and an action too large or negative are dropped. Action 4 becomes target 100004, and
    // padW becomes target 200.
    auto xml = juce::parseXML (R"(<MIDI_MAP>
        <LINK channel="0" cc="200" param="echo_level"/>
        <LINK channel="2" cc="1" param="no_such_param"/>
        <LINK channel="2" cc="2"/>
        <LINK channel="2" cc="3" action="2147483647"/>
        <LINK channel="2" cc="4" action="-100000"/>
        <LINK channel="2" cc="5" action="4"/>
        <LINK channel="5" cc="5" param="padW"/>
    </MIDI_MAP>)");
    ASSERT_NE (xml, nullptr);
    map.fromTree (juce::ValueTree::fromXml (*xml), false);

    const auto links = map.getLinks();
    ASSERT_EQ (links.size(), 3u);
    EXPECT_EQ (links[0].channel, 1);
    EXPECT_EQ (links[0].cc, 127);
    EXPECT_EQ (links[0].target, indexOfId ("echo_level"));
    EXPECT_EQ (links[1].target, 100004);
    EXPECT_EQ (links[2].target, 200);
    // Reading a MIDI_MAP tree replaces all the links, so the slot set before is cleared.
    EXPECT_EQ (map.links[5].load(), 0);
}

TEST_F (MidiMapFixture, AnUnreadableFileIsMovedAsideNotOverwritten)
{
    const auto file = map.defaultFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    // Cut-off XML text that cannot be parsed.
    ASSERT_TRUE (file.replaceWithText ("<MIDI_MAP><LINK channel=\"1\" cc=\"1\" par"));

    const auto status = map.loadDefault();
    EXPECT_TRUE (status.startsWith ("MIDI MAP UNREADABLE")) << status;
    EXPECT_TRUE (map.getLinks().empty());

    // The unreadable text is kept under this sibling name, and the map starts empty.
    const auto aside = file.getSiblingFile ("MIDI Map (unreadable).xml");
    ASSERT_TRUE (aside.existsAsFile());
    EXPECT_EQ (aside.loadFileAsString(), "<MIDI_MAP><LINK channel=\"1\" cc=\"1\" par");

    // A later learn and save rewrite the default file but leave the copy set aside as it was.
    map.learn (3);
    map.handleController (1, 1, 100);
    map.saveDefault();
    EXPECT_EQ (aside.loadFileAsString(), "<MIDI_MAP><LINK channel=\"1\" cc=\"1\" par");
}

TEST_F (MidiMapFixture, LearnLinksTheSlotRemovesOtherLinksAndDoesNotApplyTheValue)
{
    // Target 5 is linked in two slots before a new learn of it.
    map.links[10] = 6;
    map.links[11] = 6;
    const float before = processor.params[5]->getValue();

    map.learn (5);
    map.handleController (2, 7, 127);

    // Channel 2, CC 7 is slot 135, which now holds 6 (target 5 plus one). lastLearned holds the
    // slot plus one, 136, and learnTarget is back at -1.
    EXPECT_EQ (map.links[135].load(), 6);
    EXPECT_EQ (map.links[10].load(), 0);
    EXPECT_EQ (map.links[11].load(), 0);
    EXPECT_EQ (map.lastLearned.load(), 136);
    EXPECT_EQ (map.learnTarget.load(), -1);
    // The learning message does not move the parameter. Only the next one does, as value 0 shows.
    EXPECT_EQ (processor.params[5]->getValue(), before);

    map.handleController (2, 7, 0);
    EXPECT_NEAR (processor.params[5]->getValue(), 0.0f, 1.0e-6f);
}

TEST_F (MidiMapFixture, TogglesAndActionsFireOnlyOnARisingCrossingOf64)
{
    const int onOff = indexOfId ("bypass");
    ASSERT_GE (onOff, 0);
    // Slot of channel 1, CC 21 holds action 7. The test treats bypass as an on-off parameter.
    map.links[(size_t) vimo::MidiMap::slotOf (1, 20)] = onOff + 1;
    map.links[(size_t) vimo::MidiMap::slotOf (1, 21)] = 100007 + 1;
    auto* toggle = processor.params[(size_t) onOff];
    const float start = toggle->getValue();

    struct Step { int value; bool flipped; int action; };
    // Both controllers get each value. A reading of 64 or more after one below 64 flips the toggle
    // and posts action 7. Starting at 127 fires; 100 and 64 do not; 63 re-arms, and 64 fires; 0
    // re-arms, and 127 fires.
    const Step steps[] = { { 127, true, 7 }, { 100, false, -1 }, { 64, false, -1 }, { 63, false, -1 },
                           { 64, true, 7 },  { 0, false, -1 },  { 127, true, 7 } };
    float expected = start;
    for (const auto& s : steps)
    {
        // Reset each step so that only this step's firing shows.
        map.pendingAction = -1;
        map.handleController (1, 20, s.value);
        map.handleController (1, 21, s.value);
        if (s.flipped)
            expected = expected >= 0.5f ? 0.0f : 1.0f;
        EXPECT_EQ (toggle->getValue(), expected) << "value " << s.value;
        EXPECT_EQ (map.pendingAction.load(), s.action) << "value " << s.value;
    }

    // A continuous control follows value / 127 on every message.
    map.links[(size_t) vimo::MidiMap::slotOf (1, 22)] = 1 + 1;
    for (int v : { 0, 31, 64, 127, 3 })
    {
        map.handleController (1, 22, v);
        EXPECT_NEAR (processor.params[1]->getValue(), v / 127.0f, 1.0e-6f);
    }
}

TEST_F (MidiMapFixture, GetLinksReportsChannelControllerAndTarget)
{
    EXPECT_TRUE (map.getLinks().empty());
    // Slot 2047 is the last one, channel 16, CC 127. 201 is target 200, pad W.
    map.links[2047] = 201;
    const auto links = map.getLinks();
    ASSERT_EQ (links.size(), 1u);
    EXPECT_EQ (links[0].channel, 16);
    EXPECT_EQ (links[0].cc, 127);
    EXPECT_EQ (links[0].target, 200);
}

TEST_F (MidiMapFixture, ActionsOfANewerVersionAreKeptWrittenBackAndDoNothing)
{
    // The largest action whose link, actionBase + action + 1, still fits in an int.
    const int maxAction = std::numeric_limits<int>::max() - vimo::MidiMap::actionBase - 1;   // link = target + 1 fits
    // Action 57 is unknown to this version but kept. maxAction + 1 would overflow the link, and -1
    // is negative, so both are dropped.
    auto xml = juce::parseXML ("<MIDI_MAP>"
                               "<LINK channel=\"1\" cc=\"1\" action=\"57\"/>"
                               "<LINK channel=\"1\" cc=\"2\" action=\"" + juce::String (maxAction) + "\"/>"
                               "<LINK channel=\"1\" cc=\"3\" action=\"" + juce::String (maxAction + 1) + "\"/>"
                               "<LINK channel=\"1\" cc=\"4\" action=\"-1\"/>"
                               "</MIDI_MAP>");
    ASSERT_NE (xml, nullptr);
    map.fromTree (juce::ValueTree::fromXml (*xml), false);

    const auto links = map.getLinks();
    ASSERT_EQ (links.size(), 2u);
    EXPECT_EQ (links[0].target, vimo::MidiMap::actionBase + 57);
    EXPECT_EQ (links[1].target, vimo::MidiMap::actionBase + maxAction);
    EXPECT_EQ (processor.describeMidiTarget (links[0].target), "");

    // Moving its controller leaves a pending action of this version alone.
    map.pendingAction = 3;
    // Going from 0 to 127 crosses 64 upward, yet the unknown action leaves the pending action 3
    // alone.
    map.handleController (1, 1, 0);
    map.handleController (1, 1, 127);
    EXPECT_EQ (map.pendingAction.load(), 3);

    ASSERT_TRUE (map.saveDefault());
    auto saved = juce::XmlDocument::parse (map.defaultFile());
    ASSERT_NE (saved, nullptr);
    ASSERT_EQ (saved->getNumChildElements(), 2);
    // Unknown actions are written back with their numbers unchanged.
    EXPECT_EQ (saved->getChildElement (0)->getStringAttribute ("action"), "57");
    EXPECT_EQ (saved->getChildElement (1)->getStringAttribute ("action"), juce::String (maxAction));
}

TEST_F (MidiMapFixture, ForgettingSaysWhenTheFileCouldNotBeWritten)
{
    map.links[7] = 4;
    map.links[9] = 5;
    // Target 99 has no links, yet forget still saves the map and returns true.
    ASSERT_TRUE (map.forget (99)) << "a writable folder saves";

    // A folder that cannot be removed stands where the file goes.
    const auto file = map.defaultFile();
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (file.getChildFile ("keep").create().wasOk());

    EXPECT_FALSE (map.saveDefault());
    EXPECT_FALSE (map.forget (3));
    // Failed saves return false, while forget and forgetAll still clear the links in memory, and
    // the folder stays in place.
    EXPECT_EQ (map.links[7].load(), 0) << "the link is forgotten in memory all the same";
    EXPECT_FALSE (map.forgetAll());
    EXPECT_TRUE (map.getLinks().empty());
    EXPECT_TRUE (file.isDirectory());
}

TEST_F (MidiMapFixture, ForgettingClearsOnlyTheTargetsOwnSlots)
{
    map.links[7] = 4;
    map.links[300] = 4;
    map.links[9] = 5;   // another target, as a learn finishing meanwhile leaves it
    // forget(3) clears every slot holding 4, whatever its channel; slot 300 is channel 3, CC 44.
    map.forget (3);
    EXPECT_EQ (map.links[7].load(), 0);
    EXPECT_EQ (map.links[300].load(), 0);
    EXPECT_EQ (map.links[9].load(), 5);
}
