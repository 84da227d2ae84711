/*
 * Listens on the top-level window around the editor for keys, on the desktop for focus changes,
 * and on the editor for being moved into another window. Window keys that did not pass through the
 * editor are forwarded to its keyPressed. globalFocusChanged remembers the last focused component
 * inside the editor. The owner polls watchModal, which attaches one callback to each new modal so
 * that takeFocusBack runs one message after it closes. The destructor unregisters everything it
 * registered.
 */
#include "ui/editor/FocusKeeper.h"

namespace vimo::zemb::ui
{
FocusKeeper::FocusKeeper (juce::Component& e) : editor (e)
{
    editor.addComponentListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    listenOn (editor.getTopLevelComponent());
}

FocusKeeper::~FocusKeeper()
{
    listenOn (nullptr);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    editor.removeComponentListener (this);
}

void FocusKeeper::listenOn (juce::Component* top)
{
    // An editor that is its own top level has no surrounding window, and its keys already reach
    // it, so nothing is listened on.
    if (top == &editor)
        top = nullptr;
    // The same window again is left alone, so the key listener is never added twice.
    if (top == window.getComponent())
        return;
    if (window != nullptr)
        window->removeKeyListener (this);
    window = top;
    if (window != nullptr)
        window->addKeyListener (this);
}

// Once the editor is put into a window, or moved to another, the key listener follows its new top
// level.
void FocusKeeper::componentParentHierarchyChanged (juce::Component&)
{
    listenOn (editor.getTopLevelComponent());
}

bool FocusKeeper::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Keys from inside the editor have passed through it on their way up already.
    if (editor.hasKeyboardFocus (true) || ! editor.isShowing() || editor.isCurrentlyBlockedByAnotherModalComponent())
        return false;
    return editor.keyPressed (key);
}

void FocusKeeper::globalFocusChanged (juce::Component* focused)
{
    if (focused != nullptr && (focused == &editor || editor.isParentOf (focused)))
        lastFocused = focused;
}

void FocusKeeper::watchModal()
{
    // The current focus is taken on every poll as well as from the listener, so lastFocused stays
    // up to date.
    globalFocusChanged (juce::Component::getCurrentlyFocusedComponent());
    auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    // A modal that is already watched is skipped, so each modal gets its callback attached only
    // once.
    if (modal == nullptr || modal == watched.getComponent())
        return;
    watched = modal;
    // Called once the menu or dialog has closed, after its own answer's handler; a pick's action
    // and a dialog it opens come later still, so the focus waits one more message.
    juce::ModalComponentManager::getInstance()->attachCallback (
        modal, juce::ModalCallbackFunction::create (
                   [safe = juce::Component::SafePointer<juce::Component> (&editor), this] (int result)
                   {
                       // A result of 0 leaves the focus where it is, and so does an editor that
                       // has been deleted.
                       if (result == 0 || safe == nullptr)
                           return;
                       juce::MessageManager::callAsync ([safe, this]
                       {
                           if (safe != nullptr)
                               takeFocusBack();
                       });
                   }));
}

void FocusKeeper::takeFocusBack()
{
    // Acts only when nothing at all holds the focus, the editor is on screen and no menu or dialog
    // is open.
    if (juce::Component::getCurrentlyFocusedComponent() != nullptr || ! editor.isShowing()
        || juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return;
    auto* target = lastFocused.getComponent();
    // Falls back to the editor when the last focused component is gone, hidden, disabled or does
    // not take keyboard focus.
    if (target == nullptr || ! target->isShowing() || ! target->isEnabled() || ! target->getWantsKeyboardFocus())
        target = &editor;
    target->grabKeyboardFocus();
}
} // namespace vimo::zemb::ui

