// The editor's overlays: the RANDOM dock, the RESET panel, the HISTORY panel, the pad panel and the
// view menu. Each overlay is built when it opens and destroyed when it closes. An overlay never destroys
// itself: its CLOSE button or Escape posts a message, and the toggle runs from the message loop
// once the overlay's own handler has returned, only if the editor and the overlay are still there.
#include "ui/editor/VimoZembEditor.h"

#include "content/RandomParts.h"
#include "content/Randomiser.h"
#include "processor/VimoZembProcessor.h"
#include "ui/editor/MidiLearnMenu.h"
#include "ui/editor/ResetPanel.h"
#include "ui/editor/ViewMenu.h"
#include "ui/look/MenuPick.h"

namespace
{
// Posts `toggle` to run later, when the editor still exists and `isOpen` still holds.
void postClose (VimoZembEditor& editor, bool (*isOpen) (const VimoZembEditor&), void (VimoZembEditor::*toggle)())
{
    // The SafePointer turns null if the editor is deleted before the message runs. `isOpen` is
    // checked again because the overlay may have been closed some other way meanwhile, and
    // toggling then would reopen it.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<VimoZembEditor> (&editor), isOpen, toggle]
    {
        if (safe != nullptr && isOpen (*safe))
            ((*safe).*toggle)();
    });
}

void storeState (vimo::zemb::ui::SettingsFile* file, const char* key, const vimo::zemb::ui::RandomDock& dock)
{
    // Without a settings file nothing is stored.
    if (file == nullptr)
        return;
    file->setValue (key, dock.getState());
    file->saveIfNeeded();
}
} // namespace

// This stores the state of whichever overlays are open without closing them. The reset panel goes
// through the same `RandomDock` state call under its own key.
void VimoZembEditor::storeOverlayStates()
{
    if (randomDock != nullptr)
        storeState (settingsFile.get(), "random", *randomDock);
    if (resetPanel != nullptr)
        storeState (settingsFile.get(), "reset", *resetPanel);
}

void VimoZembEditor::toggleRandomDock()
{
    using vimo::zemb::ui::RandomDock;
    // Closing stores the dock's state before destroying it, then turns off its icon.
    if (randomDock != nullptr)
    {
        storeState (settingsFile.get(), "random", *randomDock);
        randomDock.reset();
        randomIcon.setToggleState (false, juce::dontSendNotification);
        return;
    }

    // The random dock, reset panel and pad panel replace one another; the history panel may stay
    // open beside any of them.
    if (resetPanel != nullptr)
        toggleResetPanel();
    if (padPanel != nullptr)
        togglePad();

    // The chips and the ALL group list the random parts in the order they are given.
    std::vector<RandomDock::Chip> chips;
    juce::StringArray all;
    for (const auto& part : vimo::zemb::getRandomParts())
    {
        chips.push_back ({ part.key, part.description });
        all.add (part.key);
    }
    randomDock = std::make_unique<RandomDock> (
        std::move (chips),
        std::vector<RandomDock::Quick> { { "SOUND", { "VIMO", "COLOR", "MOTION", "AGE", "ECHO", "SPACE" } },
                                         { "MOTION", { "DIPS", "STEPS" } },
                                         { "ALL", all } },
        juce::StringArray { "VIMO", "COLOR", "DIPS" }, RandomDock::Words {});
    // Saved state is applied only after construction.
    if (settingsFile != nullptr)
        randomDock->setState (settingsFile->getValue ("random"));

    // A roll starts from the current values and rolls only the chosen keys by `amount`. `text` is
    // filled with a summary shown on the dock's line. `setOriginal (true, false)` tells the dock
    // there is a pre-roll state, not the one shown.
    randomDock->onRoll = [this] (const juce::StringArray& keys, float amount)
    {
        juce::String text;
        const auto rolled = vimo::zemb::randomizeParts (proc.currentValues(), keys, amount, random, text);
        proc.applyRandom (rolled, text);
        randomDock->lineText = text;
        randomDock->repaint();
        randomDock->setOriginal (true, false);
    };
    randomDock->onOriginal = [this]
    {
        // With no pre-roll state only the dock's display is refreshed.
        if (proc.hasPreRoll)
        {
            if (proc.showingPreRoll)
            {
                // The pre-roll values are on show: return to the values kept from the roll.
                proc.setValues (proc.rollValues, vimo::zemb::ui::HistoryPanel::name ("BACK TO RANDOM"));
            }
            else
            {
                // Edits made since the roll belong to it and come back with it.
                proc.rollValues = proc.currentValues();
                // Each swap goes through `setValues` with its own step name.
                proc.setValues (proc.preRollValues, vimo::zemb::ui::HistoryPanel::name ("ORIGINAL"));
            }
            // The flag tracks which of the two value sets is now applied.
            proc.showingPreRoll = ! proc.showingPreRoll;
        }
        randomDock->setOriginal (proc.hasPreRoll, proc.showingPreRoll);
        randomDock->lineText = proc.showingPreRoll ? "ORIGINAL: WHAT YOU HAD BEFORE YOU ROLLED" : "BACK TO THE ROLL";
        randomDock->repaint();
    };
    randomDock->onClose = [this]
    {
        // Resetting the dock here would destroy it while its own handler is still running, so the
        // close is posted.
        postClose (*this, [] (const VimoZembEditor& e) { return e.randomDock != nullptr; },
                   &VimoZembEditor::toggleRandomDock);
    };
    randomDock->setOriginal (proc.hasPreRoll, proc.showingPreRoll);

    // The overlay lives inside `content`, and `layoutContent` gives it its place.
    content.addAndMakeVisible (*randomDock);
    randomIcon.setToggleState (true, juce::dontSendNotification);
    layoutContent();
    // Focus is taken only if the dock is actually on screen, so its keys go to it.
    if (randomDock->isShowing())
        randomDock->grabKeyboardFocus();
}

void VimoZembEditor::toggleResetPanel()
{
    if (resetPanel != nullptr)
    {
        storeState (settingsFile.get(), "reset", *resetPanel);
        resetPanel.reset();
        resetIcon.setToggleState (false, juce::dontSendNotification);
        return;
    }

    if (randomDock != nullptr)
        toggleRandomDock();
    if (padPanel != nullptr)
        togglePad();

    resetPanel = vimo::zemb::ui::makeResetPanel();
    if (settingsFile != nullptr)
        resetPanel->setState (settingsFile->getValue ("reset"));

    // The reset panel ignores the amount; `resetParts` resets the chosen keys and returns the line
    // to show.
    resetPanel->onRoll = [this] (const juce::StringArray& keys, float)
    {
        const auto text = vimo::zemb::ui::resetParts (proc, keys);
        resetPanel->lineText = text;
        resetPanel->repaint();
        say (text);
    };
    resetPanel->onClose = [this]
    {
        postClose (*this, [] (const VimoZembEditor& e) { return e.resetPanel != nullptr; },
                   &VimoZembEditor::toggleResetPanel);
    };

    content.addAndMakeVisible (*resetPanel);
    resetIcon.setToggleState (true, juce::dontSendNotification);
    layoutContent();
    if (resetPanel->isShowing())
        resetPanel->grabKeyboardFocus();
}

void VimoZembEditor::toggleHistory()
{
    if (historyPanel != nullptr)
    {
        // The history panel stores no state, so it is simply destroyed.
        historyPanel.reset();
        historyIcon.setToggleState (false, juce::dontSendNotification);
        return;
    }

    // The panel works on the processor's one undo manager.
    historyPanel = std::make_unique<vimo::zemb::ui::HistoryPanel> (proc.undoManager);
    historyPanel->onClose = [this]
    {
        postClose (*this, [] (const VimoZembEditor& e) { return e.historyPanel != nullptr; },
                   &VimoZembEditor::toggleHistory);
    };
    // Where a jump went is worth a line on the status line.
    historyPanel->onSay = [this] (const juce::String& text) { say (text); };
    content.addAndMakeVisible (*historyPanel);
    historyIcon.setToggleState (true, juce::dontSendNotification);
    layoutContent();
}

void VimoZembEditor::togglePad()
{
    if (padPanel != nullptr)
    {
        // Closing leaves the pad as it is: MIDI and the host go on moving it.
        padPanel.reset();
        padIcon.setToggleState (false, juce::dontSendNotification);
        return;
    }

    if (randomDock != nullptr)
        toggleRandomDock();
    if (resetPanel != nullptr)
        toggleResetPanel();

    // The pad panel gets a callback for MIDI learn menus on its axes and another for status
    // messages.
    padPanel = std::make_unique<vimo::pad::Panel> (
        *proc.padEngine, vimo::pad::skinStyle(),
        [this] (const std::vector<int>& axes, const juce::String& title, juce::Component* at)
        {
            // Pad axis a is control target numParams + a.
            std::vector<int> targets;
            // For example, with `numParams` = 40, axis 1 becomes target 41.
            for (int a : axes)
                targets.push_back (vimo::zemb::numParams + a);
            // Without a component to anchor it, no menu is shown.
            if (at != nullptr)
                vimo::zemb::ui::showMidiMenuFor (proc, targets, title, *at, [this] (const juce::String& text) { say (text); });
        },
        [this] (const juce::String& text) { say (text); });
    padPanel->onClose = [this]
    {
        postClose (*this, [] (const VimoZembEditor& e) { return e.padPanel != nullptr; }, &VimoZembEditor::togglePad);
    };

    content.addAndMakeVisible (*padPanel);
    padIcon.setToggleState (true, juce::dontSendNotification);
    layoutContent();
    if (padPanel->isShowing())
        padPanel->grabKeyboardFocus();
}

void VimoZembEditor::showViewMenu()
{
    namespace view = vimo::zemb::ui::viewMenu;
    // The menu hangs from the skin key. An id below 1 means nothing was picked, and the
    // SafePointer skips the handling if the editor was deleted while the menu was open.
    vimo::zemb::ui::showPickMenu (view::build (*this), juce::PopupMenu::Options().withTargetComponent (&skinKey),
                                  [safe = juce::Component::SafePointer<VimoZembEditor> (this)] (int id)
                                  {
                                      if (safe != nullptr && id >= 1)
                                          view::handle (*safe, id);
                                  });
}
