// The editor's own keys: undo and redo on the one undo manager, and Escape, which backs out of
// whatever is open, one thing per press. On Linux and Windows JUCE's command key is Ctrl.
#include "ui/editor/VimoZembEditor.h"

#include "processor/VimoZembProcessor.h"
#include "ui/pages/LoopPage.h"

namespace
{
// A letter in either case; codes above 255 are keys of their own, never letters.
bool isLetter (const juce::KeyPress& key, char lower)
{
    const int code = key.getKeyCode();
    return code == lower || (code <= 255 && juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code) == lower);
}
} // namespace

bool VimoZembEditor::keyPressed (const juce::KeyPress& key)
{
    using juce::ModifierKeys;
    const int mods = key.getModifiers().getRawFlags()
                     & (ModifierKeys::shiftModifier | ModifierKeys::ctrlModifier | ModifierKeys::altModifier
                        | ModifierKeys::commandModifier);
    const int command = ModifierKeys::commandModifier, shift = ModifierKeys::shiftModifier;

    if (isLetter (key, 'z') && mods == command)
    {
        proc.undoManager.undo();
        return true;
    }
    if ((isLetter (key, 'z') && mods == (command | shift)) || (isLetter (key, 'y') && mods == command))
    {
        proc.undoManager.redo();
        return true;
    }
    if (key.getKeyCode() != juce::KeyPress::escapeKey || mods != 0)
        return false;

    // Escape: the first of these that applies, and nothing more.
    if (proc.midiMap->learnTarget.load() >= 0)
    {
        proc.midiMap->learnTarget.exchange (-1);
        say ("MIDI LEARN CANCELLED");
    }
    else if (randomDock != nullptr)
        toggleRandomDock();
    else if (resetPanel != nullptr)
        toggleResetPanel();
    else if (padPanel != nullptr)
        togglePad();
    else if (historyPanel != nullptr)
        toggleHistory();
    else if (credits.isVisible())
        credits.setVisible (false);
    else if (auto* loop = dynamic_cast<vimo::zemb::ui::LoopPage*> (pageAt (1)); loop != nullptr && loop->leaveZoom())
        say ("LOOP  |  THE WHOLE TAPE");
    else if (proc.engine.readouts.looperState.load (std::memory_order_relaxed) == 1)
    {
        // The audio thread takes the request word once per chunk.
        proc.engine.loopRequests.fetch_or (vimo::zemb::ZembEngine::stop, std::memory_order_acq_rel);
        say ("LOOP  |  NOT WAITING ANY MORE");
    }
    else if (page != 0)
        showPage (0);
    return true;
}
