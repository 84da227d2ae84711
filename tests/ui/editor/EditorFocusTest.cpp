// The editor's keys through its window, whatever holds the keyboard focus there: the window around
// the editor, nothing, a control disabled while it had the focus; and the focus coming back to the
// editor once a menu has answered.
#include "tests/ui/editor/EditorRig.h"

#include "tests/support/UiDesktop.h"
#include "tests/support/UiMenus.h"

namespace
{
using juce::KeyPress;
using juce::ModifierKeys;
using vimo::test::pumpMessagesUntil;
using vimo::zemb::ui::HistoryPanel;

// The window around the editor, as the standalone's: it wants the keyboard focus itself.
struct Frame : juce::Component
{
    Frame() { setWantsKeyboardFocus (true); }
};

struct Focus : vimo::test::EditorRig
{
    ~Focus() override
    {
        frame.removeFromDesktop();
        editor.reset();
    }

    VimoZembEditor& openInFrame()
    {
        auto& e = open();
        frame.setSize (e.getWidth(), e.getHeight() + 30);
        frame.addAndMakeVisible (e);
        e.setTopLeftPosition (0, 30);
        vimo::test::putOnDesktop (frame);
        peer = frame.getPeer();
        return e;
    }

    void press (const KeyPress& key)
    {
        ModifierKeys::currentModifiers = key.getModifiers();
        peer->handleKeyPress (key);
        ModifierKeys::currentModifiers = ModifierKeys();
    }

    void step (float echoLevel)
    {
        auto values = processor.currentValues();
        values[25] = echoLevel;
        processor.setValues (values, HistoryPanel::name ("ECHO"));
    }
    float echoLevel() const { return processor.currentValues()[25]; }

    static KeyPress ctrlZ() { return KeyPress ('z', ModifierKeys::commandModifier, 'z'); }
    static KeyPress escape() { return KeyPress (KeyPress::escapeKey); }

    Frame frame;
    juce::ComponentPeer* peer = nullptr;
};
} // namespace

TEST_F (Focus, CtrlZAndEscapeWorkWhileTheWindowAroundTheEditorOrNothingHoldsTheFocus)
{
    auto& e = openInFrame();
    struct Case { const char* holder; std::function<void()> focus; };
    const Case cases[] = {
        { "the window around the editor", [this] { frame.grabKeyboardFocus(); } },
        { "nothing", [] { if (auto* c = juce::Component::getCurrentlyFocusedComponent()) c->giveAwayKeyboardFocus(); } },
    };
    for (const auto& c : cases)
    {
        step (0.3f);
        step (0.6f);
        e.showPage (2);
        c.focus();
        ASSERT_FALSE (e.hasKeyboardFocus (true)) << c.holder;

        press (ctrlZ());
        EXPECT_NEAR (echoLevel(), 0.3f, 1e-5f) << c.holder;
        press (escape());
        EXPECT_EQ (e.page, 0) << c.holder;
    }

    // A key the editor does not take passes on, and the editor's own keys are taken once only.
    const int undos = processor.undoManager.getUndoDescriptions().size();
    e.grabKeyboardFocus();
    press (ctrlZ());
    EXPECT_EQ (processor.undoManager.getUndoDescriptions().size(), undos - 1);
    EXPECT_FALSE (peer->handleKeyPress (KeyPress ('q')));
}

TEST_F (Focus, TheLoopPagesKeysDisabledWhileTheyHaveTheFocusLeaveTheEditorsKeysWorking)
{
    auto& e = openInFrame();
    e.showPage (1);
    ASSERT_TRUE (vimo::test::focusWindowOf (frame)) << "the window never took the keyboard focus";

    auto& looperState = processor.engine.readouts.looperState;
    for (auto* key : { &e.loopPage.clearKey, &e.loopPage.stopKey })
    {
        SCOPED_TRACE (key->getButtonText().toStdString());
        step (0.3f);
        step (0.6f);
        looperState.store (vimo::zemb::Looper::playing);
        ASSERT_TRUE (pumpMessagesUntil ([key] { return key->isEnabled(); }, 3000));
        key->grabKeyboardFocus();
        ASSERT_TRUE (key->hasKeyboardFocus (false));

        // The tape empties (CLEAR took the loop); the page's timer disables the key with the focus.
        looperState.store (vimo::zemb::Looper::empty);
        ASSERT_TRUE (pumpMessagesUntil ([key] { return ! key->isEnabled(); }, 3000));
        EXPECT_FALSE (e.hasKeyboardFocus (true));

        press (ctrlZ());
        EXPECT_NEAR (echoLevel(), 0.3f, 1e-5f);
        press (escape());
        EXPECT_EQ (e.page, 0);
        e.showPage (1);
    }
}

TEST_F (Focus, AMenuThatAnswersGivesTheFocusBackToWhereItWasInTheEditor)
{
    auto& e = openInFrame();
    ASSERT_TRUE (vimo::test::focusWindowOf (frame)) << "the window never took the keyboard focus";

    auto& haze = e.playPage.haze;
    const auto entries = vimo::test::menuEntries (haze.buildModuleMenu());
    int downs = 0;
    for (const auto& entry : entries)
    {
        if (entry.separator || entry.header)
            continue;
        ++downs;
        if (entry.text.startsWith ("RESET"))
            break;
    }
    ASSERT_TRUE (vimo::test::findEntry (entries, "RESET " + haze.shortTitle()
                                                     + "  (its settings back to the start; UNDO takes it back)"));

    // Twice: with the editor focused before the menu, and with the RANDOM dock open and focused.
    for (const bool dockOpen : { false, true })
    {
        SCOPED_TRACE (dockOpen ? "dock" : "editor");
        auto values = processor.currentValues();
        values[(size_t) haze.params.front()] = 0.9f;
        processor.setValues (values, HistoryPanel::name ("SIZE"));
        const auto before = processor.currentValues();

        if (dockOpen)
            e.toggleRandomDock();
        juce::Component* holder = dockOpen ? static_cast<juce::Component*> (e.randomDock.get()) : &e;
        ASSERT_TRUE (vimo::test::focusWindowOf (*holder));

        haze.showModuleMenu();
        ASSERT_TRUE (pumpMessagesUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }, 2000));
        e.focusKeeper.watchModal();
        // The menu's window took the display's focus (on a display without a window manager it
        // leaves it on the root window when it closes): nothing in the program holds it.
        peer->handleFocusLoss();
        ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);

        ASSERT_TRUE (vimo::test::pickFromShowingMenu (downs));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return processor.currentValues() != before; }, 2000));
        EXPECT_TRUE (pumpMessagesUntil ([holder] { return holder->hasKeyboardFocus (false); }, 3000));

        // The keys go where they went before the menu: Ctrl+Z takes the reset back, Escape closes
        // the dock.
        press (ctrlZ());
        EXPECT_EQ (processor.currentValues(), before);
        press (escape());
        EXPECT_TRUE (pumpMessagesUntil ([&e] { return e.randomDock == nullptr; }, 2000));
    }
}
