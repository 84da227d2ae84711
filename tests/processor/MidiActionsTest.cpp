/*
 * Drives the processor's handling of MIDI-mapped requests. Each test sets the map's pendingAction
 * or pendingProgram, or completes a learn, then calls runMidi, which acts on it and may set
 * message and raise messageCount. Action n is target 100000 + n, parameters count from 0, and pads
 * sit at 197 to 200. An open editor changes the path: random rolls are flagged for the editor's
 * timer to perform, and posted status texts reach the editor's status line.
 */
#include <gtest/gtest.h>

#include "content/FactoryPresets.h"
#include "processor/VimoZembProcessor.h"
#include "tests/support/UiMessages.h"
#include "ui/editor/VimoZembEditor.h"

namespace
{
struct MidiActions : ::testing::Test
{
    // runMidi runs on the calling thread here, so each post takes effect before the next line.
    void post (int action) { processor.midiMap->pendingAction = action; processor.runMidi(); }

    VimoZembProcessor processor;
    // Number of factory presets, used for the wrap-around and out-of-range program checks.
    const int count = (int) vimo::zemb::getFactoryPresets().size();
};
} // namespace

TEST_F (MidiActions, DescribesEveryKindOfTarget)
{
    // Action targets start at 100000. 100009 is the last named one, so 100010 describes as empty,
    // like -1, 201 and 99999.
    EXPECT_EQ (processor.describeMidiTarget (100005), "LOOP  (REC / PLAY / DUB)");
    EXPECT_EQ (processor.describeMidiTarget (100000), "RANDOM");
    EXPECT_EQ (processor.describeMidiTarget (100009), "LOOP CLEAR");
    // The pad parameters follow the processor's own at 197 to 200. 173 is the cutoff parameter.
    EXPECT_EQ (processor.describeMidiTarget (197), "PAD X");
    EXPECT_EQ (processor.describeMidiTarget (200), "PAD W");
    EXPECT_EQ (processor.describeMidiTarget (0), vimo::zemb::getParamSpec (0).name.toUpperCase());
    EXPECT_EQ (processor.describeMidiTarget (173), "CUTOFF");
    for (int nothing : { -1, 201, 99999, 100010 })
        EXPECT_EQ (processor.describeMidiTarget (nothing), "") << nothing;
}

TEST_F (MidiActions, NextAndPreviousWrapAroundTheList)
{
    // Starting from the last preset, action 3 wraps to 0. Action 4 steps back, wrapping from 0 to
    // count - 1.
    processor.loadFactoryPreset (count - 1);
    post (3);
    EXPECT_EQ (processor.currentProgram, 0);
    EXPECT_EQ (processor.message, "MIDI  |  " + processor.presetName);

    post (4);
    EXPECT_EQ (processor.currentProgram, count - 1);
    post (4);
    EXPECT_EQ (processor.currentProgram, count - 2);
}

TEST_F (MidiActions, ProgramChangesLoadPresetsAndSayWhich)
{
    // Counted first to show that a program change posts exactly one status message.
    const int seen = processor.messageCount;
    processor.midiMap->pendingProgram = 5;
    processor.runMidi();
    EXPECT_EQ (processor.currentProgram, 5);
    EXPECT_EQ (processor.message, "MIDI  |  PROGRAM 5  |  " + vimo::zemb::getFactoryPresets()[5].name);
    EXPECT_EQ (processor.messageCount, seen + 1);
    // runMidi sets pendingProgram back to -1 once it is handled, so it acts once.
    EXPECT_EQ (processor.midiMap->pendingProgram.load(), -1);

    processor.midiMap->pendingProgram = count; // beyond the list: dropped
    processor.runMidi();
    // A program at count or above leaves the current preset as it was but is still cleared.
    EXPECT_EQ (processor.currentProgram, 5);
    EXPECT_EQ (processor.midiMap->pendingProgram.load(), -1);
}

TEST_F (MidiActions, ACompletedLearnIsSavedAndAnnounced)
{
    // A learn of target 173 completed by channel 2, CC 7. runMidi then saves the map and announces
    // the link.
    processor.midiMap->learn (173);
    processor.midiMap->handleController (2, 7, 40);
    processor.runMidi();
    EXPECT_EQ (processor.message, "MIDI  |  CUTOFF  <  CC 7, CHANNEL 2");
    // The saved file holds one link, which names its parameter by id.
    auto xml = juce::XmlDocument::parse (processor.midiMap->defaultFile());
    ASSERT_NE (xml, nullptr);
    ASSERT_EQ (xml->getNumChildElements(), 1);
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("param"), "filter_cutoff");
    // Empties the map and its saved file, so the link does not carry over into other tests.
    processor.midiMap->forgetAll();
}

TEST_F (MidiActions, ALearnThatCannotBeSavedSaysTheLinkIsGoneAtTheNextStart)
{
    // A folder that cannot be removed stands where the map file goes.
    const auto file = processor.midiMap->defaultFile();
    file.deleteFile();
    ASSERT_TRUE (file.getChildFile ("keep").create().wasOk());

    processor.midiMap->learn (173);
    processor.midiMap->handleController (2, 7, 40);
    processor.runMidi();
    EXPECT_EQ (processor.message, "MIDI  |  CUTOFF  <  CC 7, CHANNEL 2  |  MIDI MAP NOT SAVED: THE LINK IS GONE AT THE NEXT START");
    // Slot 128 + 7 is channel 2, CC 7, at 128 slots per channel. 174 is target 173 plus one.
    EXPECT_EQ (processor.midiMap->links[128 + 7].load(), 174) << "the link works for now";
    // Removes the folder and its child so that later saves are not blocked.
    file.deleteRecursively();
}

TEST_F (MidiActions, LoopActionsSetTheirRequestBitsWithoutAStatusText)
{
    const int seen = processor.messageCount;
    struct Case { int action; int bit; };
    // Actions 5 to 9 each set one bit of loopRequests: 5 sets 1, 6 sets 2, 7 sets 8, 8 sets 16 and
    // 9 sets 4. Clearing the bits before each post shows that only that action's bit is set.
    for (const auto& c : { Case { 5, 1 }, Case { 6, 2 }, Case { 7, 8 }, Case { 8, 16 }, Case { 9, 4 } })
    {
        processor.engine.loopRequests = 0;
        post (c.action);
        EXPECT_EQ (processor.engine.loopRequests.load(), c.bit) << c.action;
    }
    // Loop actions post no status text.
    EXPECT_EQ (processor.messageCount, seen);
}

TEST_F (MidiActions, RollsWithoutAnEditorAreOneUndoStepEach)
{
    // What the parameter state's timer would copy into the history, now, before it is emptied.
    juce::ignoreUnused (processor.apvts.copyState());
    EXPECT_TRUE (vimo::test::pumpPostedMessages());
    // Cleared after the pump, so the history holds only the rolls below.
    processor.undoManager.clearUndoHistory();

    // With no editor, runMidi performs random action 0 at once instead of leaving it pending.
    post (0);
    EXPECT_TRUE (processor.message.startsWith ("RANDOM (MIDI)  |  ")) << processor.message;
    EXPECT_TRUE (processor.hasPreRoll);
    EXPECT_FALSE (processor.midiRandomPending);

    post (1);
    EXPECT_TRUE (processor.message.startsWith ("DIPS RANDOM (MIDI)  |  ")) << processor.message;
    post (2);
    EXPECT_TRUE (processor.message.startsWith ("STEPS (MIDI)  |  RANDOM PATTERN, ")) << processor.message;
    EXPECT_TRUE (processor.message.endsWith (" STEPS"));

    // A second copy and pump, after which the three rolls should be in the history.
    juce::ignoreUnused (processor.apvts.copyState());   // as the state's timer would, later
    EXPECT_TRUE (vimo::test::pumpPostedMessages());
    int steps = 0;
    // The loop is capped at 10 so that a history which never empties cannot hang the test. Three
    // rolls must give three steps.
    while (processor.undoManager.canUndo() && steps < 10)
    {
        processor.undoManager.undo();
        ++steps;
    }
    EXPECT_EQ (steps, 3);
}

TEST_F (MidiActions, RandomWithAnOpenEditorIsLeftToTheEditor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    const auto before = processor.currentValues();
    // With an editor open, action 0 only sets midiRandomPending and leaves the values unchanged.
    post (0);
    EXPECT_TRUE (processor.midiRandomPending);
    EXPECT_EQ (processor.currentValues(), before);

    // The editor's timer performs it at its next tick.
    EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&] { return ! processor.midiRandomPending; }, 5000));
    EXPECT_FALSE (processor.midiRandomPending);
    EXPECT_NE (processor.currentValues(), before);
    // The cast checks that the editor is this plugin's own before its status line is read.
    auto* ours = dynamic_cast<VimoZembEditor*> (editor.get());
    ASSERT_NE (ours, nullptr);
    EXPECT_TRUE (ours->status.startsWith ("RANDOM (MIDI)  |  ")) << ours->status;

    // Status texts the processor posts show up on the editor's status line.
    processor.midiMap->pendingProgram = 3;
    processor.runMidi();
    // Waits, bounded by 5000, until the program-change text posted by runMidi shows on the editor.
    EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&] { return ours->status == processor.message; }, 5000));
    EXPECT_EQ (ours->status, processor.message);
}
