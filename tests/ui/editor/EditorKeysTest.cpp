#include "tests/ui/editor/EditorRig.h"

#include "tests/support/UiDesktop.h"

namespace
{
using juce::KeyPress;
using juce::ModifierKeys;
using vimo::zemb::ui::HistoryPanel;

struct Keys : vimo::test::EditorRig
{
    void step (const juce::String& label, float echoLevel)
    {
        auto values = processor.currentValues();
        values[25] = echoLevel;
        processor.setValues (values, HistoryPanel::name (label));
    }
    float echoLevel() const { return processor.currentValues()[25]; }

    // What is open, in the order Escape backs out of it.
    juce::String openNow (VimoZembEditor& e) const
    {
        juce::StringArray open;
        if (processor.midiMap->learnTarget.load() >= 0) open.add ("learn");
        if (e.randomDock != nullptr) open.add ("random");
        if (e.resetPanel != nullptr) open.add ("reset");
        if (e.padPanel != nullptr) open.add ("pad");
        if (e.historyPanel != nullptr) open.add ("history");
        if (e.credits.isVisible()) open.add ("credits");
        if (processor.engine.readouts.looperState.load() == 1) open.add ("armed");
        if (e.page != 0) open.add ("page " + juce::String (e.page));
        return open.joinIntoString (" ");
    }
};
} // namespace

TEST_F (Keys, CtrlZUndoesCtrlShiftZAndCtrlYRedoAndOtherCombinationsPassOn)
{
    auto& e = open();
    step ("A", 0.2f);
    step ("B", 0.4f);

    const int ctrl = ModifierKeys::commandModifier, shift = ModifierKeys::shiftModifier, alt = ModifierKeys::altModifier;
    struct Case { int key; int mods; bool handled; float echoAfter; };
    const Case cases[] = {
        { 'z', ctrl, true, 0.2f },
        { 'Z', ctrl, true, 0.0f },                 // either case
        { 'z', ctrl | shift, true, 0.2f },
        { 'y', ctrl, true, 0.4f },
        { 'Z', ctrl, true, 0.2f },
        { 'Y', ctrl, true, 0.4f },
        { 'z', ctrl | alt, false, 0.4f },          // what must do nothing
        { 'z', ctrl | shift | alt, false, 0.4f },
        { 'y', ctrl | shift, false, 0.4f },
        { 'z', 0, false, 0.4f },
        { 'z', shift, false, 0.4f },
        { 'z', alt, false, 0.4f },
        { 'x', ctrl, false, 0.4f },
        { 'z' + 256, ctrl, false, 0.4f },          // no letter above 255
        { KeyPress::returnKey, 0, false, 0.4f },
        { KeyPress::escapeKey, shift, false, 0.4f },
        { KeyPress::escapeKey, ctrl, false, 0.4f },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (e.keyPressed (KeyPress (c.key, c.mods, 0)), c.handled) << c.key << " " << c.mods;
        EXPECT_NEAR (echoLevel(), c.echoAfter, 1e-5f) << c.key << " " << c.mods;
    }
}

TEST_F (Keys, TheHeaderNamesTheKeysOfThisKeyboard)
{
    auto& e = open();
    EXPECT_EQ (e.undoIcon.getTooltip(), "UNDO (ctrl-Z)");
    EXPECT_EQ (e.redoIcon.getTooltip(), "REDO (ctrl-shift-Z)");
    for (auto* child : e.content.getChildren())
    {
        if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (child))
        {
            for (const char* mac : { "cmd", "option", "command" })
                EXPECT_FALSE (tip->getTooltip().containsIgnoreCase (mac)) << tip->getTooltip();
        }
    }
}

TEST_F (Keys, EscapeBacksOutOfOneThingPerPressInItsOrder)
{
    auto& e = open();
    e.showPage (2);
    e.credits.showOver (e.content);
    e.toggleHistory();
    e.toggleRandomDock();
    processor.engine.readouts.looperState.store (1);   // armed, waiting for the bar
    processor.midiMap->learn (12);
    ASSERT_EQ (openNow (e), "learn random history credits armed page 2");

    struct Step { const char* left; const char* status; int requests; };
    const Step steps[] = {
        { "random history credits armed page 2", "MIDI LEARN CANCELLED", 0 },
        { "history credits armed page 2", "MIDI LEARN CANCELLED", 0 },
        { "credits armed page 2", "MIDI LEARN CANCELLED", 0 },
        { "armed page 2", "MIDI LEARN CANCELLED", 0 },
        { "armed page 2", "LOOP  |  NOT WAITING ANY MORE", 2 },
    };
    for (const auto& s : steps)
    {
        EXPECT_TRUE (e.keyPressed (KeyPress (KeyPress::escapeKey)));
        EXPECT_EQ (openNow (e), s.left);
        EXPECT_EQ (e.status, s.status);
        EXPECT_EQ (processor.engine.loopRequests.load(), s.requests);
    }
    EXPECT_FALSE (e.randomIcon.getToggleState());
    EXPECT_FALSE (e.historyIcon.getToggleState());

    // The engine takes the request and the looper stops waiting; then the page goes back to PLAY.
    processor.engine.readouts.looperState.store (0);
    EXPECT_TRUE (e.keyPressed (KeyPress (KeyPress::escapeKey)));
    EXPECT_EQ (openNow (e), "");
    EXPECT_EQ (e.page, 0);

    // Nothing left: still handled, nothing changes.
    EXPECT_TRUE (e.keyPressed (KeyPress (KeyPress::escapeKey)));
    EXPECT_EQ (openNow (e), "");

    // The RESET panel, then a pad panel, before the history.
    e.toggleHistory();
    e.toggleResetPanel();
    EXPECT_TRUE (e.keyPressed (KeyPress (KeyPress::escapeKey)));
    EXPECT_EQ (openNow (e), "history");
    e.togglePad();
    EXPECT_TRUE (e.padIcon.getToggleState());
    EXPECT_TRUE (e.keyPressed (KeyPress (KeyPress::escapeKey)));
    EXPECT_EQ (openNow (e), "history");
    EXPECT_FALSE (e.padIcon.getToggleState());
}

TEST_F (Keys, TheRandomDockTheResetPanelAndThePadPanelExcludeEachOther)
{
    auto& e = open();
    const auto shown = [&e]
    {
        return juce::String (e.randomDock != nullptr ? "random " : "") + (e.resetPanel != nullptr ? "reset " : "")
               + (e.padPanel != nullptr ? "pad " : "") + (e.historyPanel != nullptr ? "history " : "")
               + "| keys " + (e.randomIcon.getToggleState() ? "random " : "") + (e.resetIcon.getToggleState() ? "reset " : "")
               + (e.padIcon.getToggleState() ? "pad " : "") + (e.historyIcon.getToggleState() ? "history" : "");
    };

    e.historyIcon.triggerClick();
    e.randomIcon.triggerClick();
    EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&] { return shown() == "random history | keys random history"; }, 5000));
    EXPECT_EQ (shown(), "random history | keys random history");
    e.randomDock->pick ({ "AGE" });

    e.resetIcon.triggerClick();
    EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&] { return shown() == "reset history | keys reset history"; }, 5000));
    EXPECT_EQ (shown(), "reset history | keys reset history");
    EXPECT_EQ (e.settingsFile->getValue ("random"), "60|AGE");   // the dock kept its state as it closed
    e.resetPanel->pick ({ "LOOP" });

    e.randomIcon.triggerClick();
    EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&] { return shown() == "random history | keys random history"; }, 5000));
    EXPECT_EQ (shown(), "random history | keys random history");
    EXPECT_EQ (e.settingsFile->getValue ("reset"), "60|LOOP");
    EXPECT_EQ (e.randomDock->getState(), "60|AGE");

    e.padIcon.triggerClick();
    EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&] { return shown() == "pad history | keys pad history"; }, 5000));
    EXPECT_EQ (shown(), "pad history | keys pad history");
    EXPECT_EQ (e.settingsFile->getValue ("random"), "60|AGE");

    e.resetIcon.triggerClick();
    EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&] { return shown() == "reset history | keys reset history"; }, 5000));
    EXPECT_EQ (shown(), "reset history | keys reset history");
    EXPECT_EQ (e.resetPanel->getState(), "60|LOOP");
}

TEST_F (Keys, CloseButtonsAndEscapeInsideAnOverlayCloseItLaterAndNeverAfterTheEditorIsGone)
{
    auto& e = open();
    e.toggleRandomDock();
    EXPECT_TRUE (e.randomDock->keyPressed (KeyPress (KeyPress::escapeKey)));
    EXPECT_NE (e.randomDock, nullptr);   // not from inside its own key handler
    EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&e] { return e.randomDock == nullptr; }, 5000));
    EXPECT_EQ (e.randomDock, nullptr);

    e.toggleResetPanel();
    e.resetPanel->closeButton.triggerClick();
    EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&e] { return e.resetPanel == nullptr; }, 5000));
    EXPECT_EQ (e.resetPanel, nullptr);

    // A close posted twice closes once: the second finds the overlay gone and opens nothing.
    e.toggleHistory();
    e.historyPanel->onClose();
    e.historyPanel->onClose();
    EXPECT_TRUE (vimo::test::pumpPostedMessages());   // both closes, and whatever a second one opened
    EXPECT_EQ (e.historyPanel, nullptr);

    // Closes still on their way when the window goes do nothing.
    e.toggleRandomDock();
    e.toggleHistory();
    e.randomDock->onClose();
    e.historyPanel->onClose();
    editor.reset();
    EXPECT_TRUE (vimo::test::pumpPostedMessages());
    EXPECT_EQ (editor, nullptr);   // reached without touching the editor that is gone
}

TEST_F (Keys, ThroughTheWindowAnOpenedOverlayTakesReturnAndEscapeAndTheEditorTheRest)
{
    auto& e = open();
    vimo::test::putOnDesktop (e);
    auto* peer = e.getPeer();
    ASSERT_NE (peer, nullptr);
    // The window takes the focus as a click on it gives it, and hands it to the editor once it has
    // handled the display's focus event, as it has long before a user clicks. The display is this
    // test's own: no other window can hold its keyboard focus.
    ASSERT_TRUE (vimo::test::focusWindowOf (e)) << "the window never took the keyboard focus";

    e.randomIcon.triggerClick();
    // a loaded machine can take a while to open the dock and move the focus
    vimo::test::pumpMessagesUntil ([&e] { return e.randomDock != nullptr && e.randomDock->hasKeyboardFocus (false); }, 10000);
    ASSERT_NE (e.randomDock, nullptr);
    // Whatever the window has still to handle (the editor's next tick reads it) leaves the dock the focus.
    vimo::test::handleWindowEventsSentSoFar();
    EXPECT_TRUE (peer->isFocused());
    EXPECT_TRUE (e.randomDock->hasKeyboardFocus (false));

    const int before = processor.undoManager.getUndoDescriptions().size();
    peer->handleKeyPress (KeyPress (KeyPress::returnKey));
    EXPECT_EQ (processor.undoManager.getUndoDescriptions().size(), before + 1);
    EXPECT_TRUE (HistoryPanel::labelOf (processor.undoManager.getUndoDescription()).startsWith ("RANDOM  "));

    // Ctrl+Z is not the dock's: it reaches the editor and takes the roll back.
    juce::ModifierKeys::currentModifiers = ModifierKeys (ModifierKeys::commandModifier);
    peer->handleKeyPress (KeyPress ('z', ModifierKeys::commandModifier, 'z'));
    juce::ModifierKeys::currentModifiers = ModifierKeys();
    EXPECT_EQ (processor.undoManager.getUndoDescriptions().size(), before);

    peer->handleKeyPress (KeyPress (KeyPress::escapeKey));
    vimo::test::pumpMessagesUntil ([&e] { return e.randomDock == nullptr; }, 10000);
    EXPECT_EQ (e.randomDock, nullptr);
    e.removeFromDesktop();
}

TEST_F (Keys, EscapeThatHidesTheCreditsStopsTheirAnimation)
{
    auto& e = open();
    e.credits.showOver (e.content);
    ASSERT_TRUE (e.credits.isTimerRunning());
    EXPECT_TRUE (e.keyPressed (KeyPress (KeyPress::escapeKey)));
    EXPECT_FALSE (e.credits.isVisible());
    EXPECT_FALSE (e.credits.isTimerRunning());
}

// The window closed with the RANDOM dock or the RESET panel open keeps what was ticked there, as
// closing the dock or panel does.
TEST_F (Keys, TheDockAndPanelOpenWhenTheWindowClosesKeepTheirTicksAndAmount)
{
    struct Case { void (VimoZembEditor::*toggle)(); const char* key; juce::StringArray ticks; };
    const Case cases[] = {
        { &VimoZembEditor::toggleRandomDock, "random", { "AGE", "ECHO" } },
        { &VimoZembEditor::toggleResetPanel, "reset", { "LOOP" } },
    };
    for (const auto& c : cases)
    {
        auto& e = open();
        (e.*c.toggle)();
        auto* dock = juce::String (c.key) == "random" ? e.randomDock.get() : e.resetPanel.get();
        ASSERT_NE (dock, nullptr);
        dock->pick (c.ticks);
        dock->amount.setValue (35.0);
        const auto state = dock->getState();
        ASSERT_TRUE (state.startsWith ("35|")) << state;
        editor.reset();

        const auto stored = open().settingsFile->getValue (c.key);
        EXPECT_EQ (stored, state) << c.key;
        editor.reset();
    }
}
