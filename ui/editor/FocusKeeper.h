// Keeps the editor's keys (undo, redo, Escape) working whatever holds the keyboard focus in its
// window: the window around the editor (right after the standalone starts), nothing at all (a
// focused control that was disabled gives the focus away), or another window (a menu that took the
// display's focus and left it on the root window when it closed).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vimo::zemb::ui
{
class FocusKeeper : private juce::KeyListener, private juce::ComponentListener, private juce::FocusChangeListener
{
public:
    explicit FocusKeeper (juce::Component& editor);
    ~FocusKeeper() override;

    // From the editor's timer: a menu or dialog showing now is watched, and once it answers the focus
    // comes back to the editor if nothing holds it.
    void watchModal();

    // Gives the focus to the component in the editor that held it last, or the editor itself, when
    // nothing in the program holds it and no menu or dialog is showing.
    void takeFocusBack();

private:
    // Keys that reach the window around the editor while nothing inside the editor has the focus.
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void globalFocusChanged (juce::Component* focused) override;
    void listenOn (juce::Component* top);

    juce::Component& editor;
    juce::Component::SafePointer<juce::Component> window;        // the top-level component listened on
    juce::Component::SafePointer<juce::Component> lastFocused;   // inside the editor
    juce::Component::SafePointer<juce::Component> watched;       // the menu or dialog whose answer is awaited

    JUCE_DECLARE_NON_COPYABLE (FocusKeeper)
};
} // namespace vimo::zemb::ui
