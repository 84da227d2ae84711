/*
 * Checks that the reset parts table splits the parameters into disjoint groups and that resetParts
 * returns the ticked groups to their defaults as one undo step, clearing the loop only through a
 * request bit. The Reset fixture first moves every parameter away from its default in one named
 * step, so expectOnly can require defaults exactly for the reset indices and away values for all
 * the others. The looper's state is faked by storing into the engine's looperState readout, and
 * loop clearing is read back from loopRequests. The last test opens the editor's reset panel and
 * drives it through its quick buttons, pick and roll.
 */
#include "tests/ui/editor/EditorRig.h"

#include "ui/editor/ResetPanel.h"

#include <set>

namespace
{
using vimo::zemb::ParamValues;
using vimo::zemb::getParamSpec;
using vimo::zemb::numParams;
using vimo::zemb::ui::HistoryPanel;
using vimo::zemb::ui::getResetParts;
using vimo::zemb::ui::resetParts;

// Every parameter away from its default: the top of its range when it starts at the bottom, else the bottom.
ParamValues awayFromDefaults()
{
    ParamValues values {};
    for (int i = 0; i < numParams; ++i)
    {
        const auto& row = getParamSpec (i);
        values[(size_t) i] = row.defaultValue == row.min ? row.max : row.min;
    }
    return values;
}

// Unites the indices of every named part; a name that is not in the table adds nothing.
std::set<int> indicesOf (const juce::StringArray& names)
{
    std::set<int> indices;
    for (const auto& part : getResetParts())
        if (names.contains (part.name))
            indices.insert (part.indices.begin(), part.indices.end());
    return indices;
}

struct Reset : vimo::test::EditorRig
{
    // Everything later is compared against this starting point, and steps are counted relative to
    // the undo history it leaves.
    Reset() { processor.setValues (awayFromDefaults(), HistoryPanel::name ("AWAY")); }

    int steps() const { return processor.undoManager.getUndoDescriptions().size(); }
    // labelOf reads the label part of the newest undo description; timeOf, used below, reads its
    // time part.
    juce::String lastStep() const { return HistoryPanel::labelOf (processor.undoManager.getUndoDescription()); }
    int requests() const { return processor.engine.loopRequests.load(); }
    // Writing the readout directly lets resetParts see an armed, recording or playing loop without
    // any audio running.
    void loopHolds (int state) { processor.engine.readouts.looperState.store (state); }

    // Each parameter of `reset` at its default, every other one still away from it.
    void expectOnly (const std::set<int>& reset, const juce::String& why)
    {
        const auto away = awayFromDefaults();
        const auto now = processor.currentValues();
        for (int i = 0; i < numParams; ++i)
        {
            // Reset indices must be at their defaults and all others still at their away values;
            // the tolerance grows with the magnitude, so a wanted 20000 allows about 2.
            const float want = reset.count (i) ? getParamSpec (i).defaultValue : away[(size_t) i];
            EXPECT_NEAR (now[(size_t) i], want, 1e-4f * (1.0f + std::abs (want))) << why << " parameter " << i;
        }
    }
};
} // namespace

TEST_F (Reset, EveryParameterButTheLastTwoBelongsToExactlyOnePart)
{
    // Expected sizes in table order; they add up to 16+6+7+5+5+6+8+8+3+3+69+48+11 = 195, and LOOP
    // owns no parameter.
    const std::vector<std::pair<const char*, size_t>> sizes {
        { "VIMO", 16 }, { "FILTER", 6 }, { "ENV", 7 }, { "COLOR", 5 }, { "MOTION", 5 }, { "AGE", 6 }, { "ECHO", 8 },
        { "SPACE", 8 }, { "OUTPUT", 3 }, { "RAMP", 3 }, { "STEPS", 69 }, { "DIPS", 48 }, { "LOOPER", 11 }, { "LOOP", 0 },
    };
    ASSERT_EQ (getResetParts().size(), sizes.size());
    // owners counts the parts that claim each parameter, so together with the sizes this proves
    // that parameters 0..194 each belong to exactly one part and the rest to none.
    std::vector<int> owners (numParams, 0);
    for (size_t k = 0; k < sizes.size(); ++k)
    {
        EXPECT_EQ (getResetParts()[k].name, sizes[k].first);
        EXPECT_EQ (getResetParts()[k].indices.size(), sizes[k].second) << sizes[k].first;
        for (int i : getResetParts()[k].indices)
            ++owners[(size_t) i];
    }
    for (int i = 0; i < numParams; ++i)
        EXPECT_EQ (owners[(size_t) i], i < 195 ? 1 : 0) << "parameter " << i;

    // DIPS takes the switches, depths and sources, never the RAMP or STEPS settings.
    const auto dips = indicesOf ({ "DIPS" });
    for (int i : { 42, 43, 72, 73, 94, 109 })
        EXPECT_TRUE (dips.count (i)) << i;
    for (int i : { 40, 41, 74, 190, 191 })
        EXPECT_FALSE (dips.count (i)) << i;
}

TEST_F (Reset, EachPartAloneGoesBackToItsDefaultsAsOneStepThatUndoes)
{
    for (const auto& part : getResetParts())
    {
        // LOOP has no parameters; its reset goes through the loop request path tested below.
        if (part.indices.empty())
            continue;
        const int before = steps();
        const auto text = resetParts (processor, { part.name });
        // The returned text adds the undo hint to the label that goes into the history.
        EXPECT_EQ (text, "RESET  " + part.name + "  (UNDO takes it back)");
        EXPECT_EQ (steps(), before + 1) << part.name;
        EXPECT_EQ (lastStep(), "RESET  " + part.name);
        EXPECT_GT (HistoryPanel::timeOf (processor.undoManager.getUndoDescription()), 0);
        expectOnly (indicesOf ({ part.name }), part.name);
        // Resetting a parameter part raises no loop request.
        EXPECT_EQ (requests(), 0);

        // After the undo every parameter must be back at its away value.
        processor.undoManager.undo();
        expectOnly ({}, "undone " + part.name);
    }
}

TEST_F (Reset, TheLoopIsClearedThroughItsRequestBitOnlyWhenThereIsOne)
{
    // bits is the value loopRequests must hold afterwards, and newSteps is 1 only when a parameter
    // part is also ticked; looperState 0 counts as an empty loop, and each nonzero state here
    // leads to a clear.
    struct Case { juce::StringArray ticked; int looper; juce::String text; int newSteps; int bits; };
    const juce::String cleared = "LOOP CLEARED (LOOP > UNDO brings it back)";
    const Case cases[] = {
        { { "LOOP" }, 0, "NOTHING TO RESET: THE LOOP IS ALREADY EMPTY", 0, 0 },
        { { "LOOP" }, 3, cleared, 0, 4 },   // playing
        { { "LOOP" }, 1, cleared, 0, 4 },   // armed
        { { "LOOP" }, 2, cleared, 0, 4 },   // recording
        { { "LOOP", "FILTER" }, 5, "RESET  FILTER  (UNDO takes it back)  |  " + cleared, 1, 4 },
        { { "LOOP", "FILTER" }, 0, "RESET  FILTER  (UNDO takes it back)", 1, 0 },
    };
    for (const auto& c : cases)
    {
        // Cleared for each case, so a request from the previous case cannot linger.
        processor.engine.loopRequests.store (0);
        loopHolds (c.looper);
        const int before = steps();
        EXPECT_EQ (resetParts (processor, c.ticked), c.text);
        EXPECT_EQ (steps(), before + c.newSteps) << c.text;
        EXPECT_EQ (requests(), c.bits) << c.text;
        // Undoing the FILTER reset puts the parameters back at their away values for the next
        // case.
        if (c.newSteps > 0)
            processor.undoManager.undo();
    }
}

TEST_F (Reset, EverythingNamesThePartsInTableOrderWhateverTheTickingOrder)
{
    loopHolds (3);
    juce::StringArray all;
    for (const auto& part : getResetParts())
        all.insert (0, part.name);   // backwards
    const auto text = resetParts (processor, all);

    // LOOP adds no undo step, so it is not in the label; its clearing is appended after the bar
    // instead.
    const juce::String names = "VIMO FILTER ENV COLOR MOTION AGE ECHO SPACE OUTPUT RAMP STEPS DIPS LOOPER";
    EXPECT_EQ (lastStep(), "RESET  " + names);
    EXPECT_EQ (text, "RESET  " + names + "  (UNDO takes it back)  |  LOOP CLEARED (LOOP > UNDO brings it back)");
    EXPECT_EQ (requests(), 4);
    std::set<int> everything;
    for (int i = 0; i < 195; ++i)
        everything.insert (i);
    expectOnly (everything, "EVERYTHING");

    // Again, with everything at its start: no step, and no promise of an undo.
    const int before = steps();
    // With the loop empty and ECHO and SPACE already at their defaults, nothing changes, so no
    // step is added and no undo is promised.
    loopHolds (0);
    EXPECT_EQ (resetParts (processor, { "ECHO", "SPACE" }), "RESET  ECHO SPACE: ALREADY AT THE START, NOTHING CHANGED");
    EXPECT_EQ (steps(), before);
}

TEST_F (Reset, ThePanelResetsWhatIsTickedAndTellsItOnItsLineAndTheStatusLine)
{
    auto& e = open();
    e.toggleResetPanel();
    ASSERT_NE (e.resetPanel, nullptr);
    auto& panel = *e.resetPanel;
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (24, 410, 452, 206));
    // The reset panel hides the amount control, although its state string still carries 60.
    EXPECT_FALSE (panel.amount.isVisible());
    EXPECT_EQ (panel.getState(), "60|VIMO FILTER ENV COLOR MOTION AGE ECHO SPACE");
    EXPECT_TRUE (e.resetIcon.getToggleState());

    juce::StringArray quickLabels;
    for (auto& [button, keys] : panel.quicks)
        quickLabels.add (button->getButtonText());
    EXPECT_EQ (quickLabels, juce::StringArray ({ "SOUND ONLY", "ALL BUT THE LOOP", "EVERYTHING" }));
    // The click is posted asynchronously, so the state is polled while messages are pumped, for up
    // to 5000 ms.
    panel.quicks[1].first->triggerClick();
    const juce::String allButTheLoop = "60|VIMO FILTER ENV COLOR MOTION AGE ECHO SPACE OUTPUT RAMP STEPS DIPS LOOPER";
    EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&] { return panel.getState() == allButTheLoop; }, 5000));
    EXPECT_EQ (panel.getState(), allButTheLoop);

    // After pick the only tick is AGE, so roll resets just that part, and the panel stays open
    // afterwards.
    panel.pick ({ "AGE" });
    panel.roll();
    EXPECT_EQ (panel.lineText, "RESET  AGE  (UNDO takes it back)");
    // The same text appears on the panel's line and in the editor's status.
    EXPECT_EQ (e.status, panel.lineText);
    expectOnly (indicesOf ({ "AGE" }), "from the panel");
    EXPECT_NE (e.resetPanel, nullptr);   // it stays open
}
