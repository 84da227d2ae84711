// The preset field's menu: the factory sounds by category, INIT, and the user's own preset files,
// each load one named undo step. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VimoZembProcessor;

namespace vimo::zemb::ui::presetmenu
{
constexpr int initId = 1;          // factory preset n has id n + 1; INIT is the first of them
constexpr int firstUserId = 1000;  // user file n has id 1000 + n
constexpr int minimumWidth = 260;

// The menu for the current preset name and the listed user files.
juce::PopupMenu build (const juce::String& presetName, const juce::Array<juce::File>& userFiles);

// Loads what `result` names: a factory preset, or a file of the list the menu was built from.
// Returns the status text for a file that could not be loaded (nothing changed then), else empty.
juce::String handle (VimoZembProcessor& processor, int result, const juce::Array<juce::File>& userFiles);

// Lists the user's folder now, shows the menu at the key and loads the choice, handing `say` any
// text; a choice that arrives after the key is gone does nothing.
void show (VimoZembProcessor& processor, juce::Component& presetKey, std::function<void (const juce::String&)> say);
} // namespace vimo::zemb::ui::presetmenu
