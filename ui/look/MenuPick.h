#pragma once
// A press that opens a menu is one undo step with the menu's pick. The pick arrives after the press
// was released, and the next control pressed opens a step of its own at once, so whatever keeps the
// press's step must hear of the pick the moment it is applied, not a timer tick later.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vimo::zemb::ui
{
// Held by the component that names undo steps after presses (the editor).
class MenuPickListener
{
public:
    virtual ~MenuPickListener() = default;
    // The menu's handler has run (a pick applied, or a dismissal heard).
    virtual void menuPickApplied() = 0;
};

// Shows the menu like showMenuAsync; once handle has run, tells the MenuPickListener that holds the
// options' target component, if any.
void showPickMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                   std::function<void (int)> handle);
} // namespace vimo::zemb::ui
