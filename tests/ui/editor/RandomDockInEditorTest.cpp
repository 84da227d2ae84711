#include "tests/ui/editor/EditorRig.h"

#include "content/RandomParts.h"
#include "content/Randomiser.h"
#include "tests/support/UiDesktop.h"

#include <set>

namespace
{
using vimo::zemb::ParamValues;
using vimo::zemb::numParams;
using vimo::zemb::ui::HistoryPanel;

struct RandomInEditor : vimo::test::EditorRig
{
    vimo::zemb::ui::RandomDock& openDock()
    {
        auto& e = editor != nullptr ? *editor : open();
        if (e.randomDock == nullptr)
            e.toggleRandomDock();
        return *e.randomDock;
    }

    juce::String lastStep() const { return HistoryPanel::labelOf (processor.undoManager.getUndoDescription()); }
    int steps() const { return processor.undoManager.getUndoDescriptions().size(); }

    void expectValues (const ParamValues& want, const juce::String& why) const
    {
        const auto now = processor.currentValues();
        for (int i = 0; i < numParams; ++i)
            EXPECT_NEAR (now[(size_t) i], want[(size_t) i], 1e-4f * (1.0f + std::abs (want[(size_t) i])))
                << why << " parameter " << i;
    }

    // One knob turned as the user would, as its own step.
    void turn (int index, float value)
    {
        auto values = processor.currentValues();
        values[(size_t) index] = value;
        processor.setValues (values, HistoryPanel::name ("KNOB"));
    }

    juce::TextButton& original() { return editor->randomDock->originalButton; }

    // A click arrives as a message; true once it has flipped between the two sides.
    bool clickOriginal()
    {
        const bool showing = processor.showingPreRoll;
        original().triggerClick();
        return vimo::test::pumpMessagesUntil ([&] { return processor.showingPreRoll != showing; }, 5000);
    }
};
} // namespace

TEST_F (RandomInEditor, ARollMovesOnlyTheTickedPartsByTheAmountAsOneStep)
{
    processor.loadFactoryPreset (3);
    auto& dock = openDock();
    EXPECT_EQ (dock.getBounds(), juce::Rectangle<int> (24, 440, 452, 176));
    EXPECT_EQ (dock.getState(), "60|VIMO COLOR DIPS");   // the first time
    EXPECT_FALSE (dock.originalButton.isVisible());

    // DIPS and STEPS write their patterns and wake the effects their DIPs need, so only parts with
    // plain parameter lists are held to them.
    struct Case { juce::StringArray keys; int amount; bool onlyListed; };
    const Case cases[] = { { { "COLOR", "DIPS" }, 35, false }, { { "ECHO" }, 100, true },
                           { { "VIMO", "SPACE" }, 10, true }, { { "AGE", "STEPS" }, 60, false } };
    for (const auto& c : cases)
    {
        dock.pick (c.keys);
        dock.amount.setValue (c.amount);
        const auto before = processor.currentValues();
        const int stepsBefore = steps();

        // The same draws from the same seed: the roll is the randomiser's, by this amount.
        editor->random.setSeed (99);
        juce::Random same (99);
        juce::String text;
        const auto want = vimo::zemb::randomizeParts (before, c.keys, (float) c.amount / 100.0f, same, text);
        dock.roll();

        expectValues (want, c.keys.joinIntoString (" "));
        EXPECT_EQ (steps(), stepsBefore + 1);
        EXPECT_EQ (lastStep(), "RANDOM  " + text);
        EXPECT_EQ (dock.lineText, text);
        EXPECT_TRUE (dock.originalButton.isVisible());
        EXPECT_EQ (dock.originalButton.getButtonText(), "ORIGINAL");

        std::set<int> rolled;
        for (const auto& part : vimo::zemb::getRandomParts())
            if (c.keys.contains (part.key))
                rolled.insert (part.indices.begin(), part.indices.end());
        const auto now = processor.currentValues();
        int moved = 0;
        for (int i = 0; i < numParams; ++i)
        {
            if (! rolled.count (i) && c.onlyListed)
                EXPECT_EQ (now[(size_t) i], before[(size_t) i]) << "parameter " << i << " is in no ticked part";
            else
                moved += now[(size_t) i] != before[(size_t) i];
        }
        EXPECT_GT (moved, 0);

        processor.undoManager.undo();
        expectValues (before, "undone");
    }
}

TEST_F (RandomInEditor, OriginalAndBackToRandomFlipBetweenTheTwoSetsKeepingEditsMadeAfterTheRoll)
{
    auto& dock = openDock();
    const auto first = processor.currentValues();
    dock.pick ({ "VIMO", "COLOR", "MOTION", "AGE", "ECHO", "SPACE" });
    dock.roll();
    turn (27, 0.8f);   // echo feedback, edited after the roll
    const auto rolledAndEdited = processor.currentValues();

    EXPECT_TRUE (clickOriginal());
    expectValues (first, "ORIGINAL");
    EXPECT_EQ (lastStep(), "ORIGINAL");
    EXPECT_EQ (dock.lineText, "ORIGINAL: WHAT YOU HAD BEFORE YOU ROLLED");
    EXPECT_EQ (original().getButtonText(), "BACK TO RANDOM");
    EXPECT_TRUE (original().getToggleState());

    // An edit on the ORIGINAL side does not survive the way back and forth.
    turn (32, 0.9f);
    EXPECT_TRUE (clickOriginal());
    expectValues (rolledAndEdited, "BACK TO RANDOM");
    EXPECT_EQ (lastStep(), "BACK TO RANDOM");
    EXPECT_EQ (dock.lineText, "BACK TO THE ROLL");
    EXPECT_EQ (original().getButtonText(), "ORIGINAL");

    EXPECT_TRUE (clickOriginal());
    expectValues (first, "ORIGINAL again");

    // Rolling on the ORIGINAL side keeps what is there as the new sound before the roll; two rolls
    // in a row keep the sound before the first.
    turn (20, 0.5f);
    const auto second = processor.currentValues();
    dock.roll();
    dock.roll();
    EXPECT_TRUE (clickOriginal());
    expectValues (second, "ORIGINAL after two rolls");
}

TEST_F (RandomInEditor, ALoadedPresetHidesOriginalAndOriginalWithoutAPreRollChangesNothing)
{
    auto& e = open();
    vimo::test::putOnDesktop (e);
    auto& dock = openDock();
    dock.roll();
    ASSERT_TRUE (dock.originalButton.isVisible());
    processor.loadFactoryPreset (2);
    // The editor's timer hides it.
    EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&] { return ! dock.originalButton.isVisible(); }, 5000));
    EXPECT_FALSE (dock.originalButton.isVisible());

    const auto values = processor.currentValues();
    const int before = steps();
    dock.onOriginal();
    expectValues (values, "no pre-roll");
    EXPECT_EQ (steps(), before);
    EXPECT_EQ (dock.lineText, "BACK TO THE ROLL");
    e.removeFromDesktop();
}

TEST_F (RandomInEditor, TicksAndAmountComeBackThroughTheSettingsWhenClosedByItsToggleOrWithTheWindow)
{
    auto& dock = openDock();
    dock.pick ({ "DIPS" });
    dock.amount.setValue (35);
    editor->toggleRandomDock();
    EXPECT_EQ (editor->randomDock, nullptr);
    EXPECT_FALSE (editor->randomIcon.getToggleState());

    // Stored on disk at once: a new editor reads it.
    editor.reset();
    EXPECT_EQ (openDock().getState(), "35|DIPS");
    EXPECT_TRUE (editor->randomIcon.getToggleState());

    // Closing the window with the dock open stores what it holds, as closing the dock does.
    editor->randomDock->pick ({ "ECHO" });
    editor.reset();
    EXPECT_EQ (openDock().getState(), "35|ECHO");

    // A stored value without a bar leaves the first ticks.
    editor.reset();
    store ({ { "random", "junk" } });
    EXPECT_EQ (openDock().getState(), "60|VIMO COLOR DIPS");
}
