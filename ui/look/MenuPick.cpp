#include "ui/look/MenuPick.h"

namespace vimo::zemb::ui
{
void showPickMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                   std::function<void (int)> handle)
{
    // Found now: the handler may delete the target (a module switch rebuilds its section).
    juce::Component::SafePointer<juce::Component> listener;
    if (auto* target = options.getTargetComponent())
        listener = dynamic_cast<juce::Component*> (target->findParentComponentOfClass<MenuPickListener>());

    menu.showMenuAsync (options,
                        [listener, handle = std::move (handle)] (int result)
                        {
                            handle (result);
                            if (auto* told = dynamic_cast<MenuPickListener*> (listener.getComponent()))
                                told->menuPickApplied();
                        });
}
} // namespace vimo::zemb::ui
