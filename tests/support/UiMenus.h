// A built juce::PopupMenu as plain data, so tests read its texts, ids, ticks and submenus without
// showing it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace vimo::test
{
struct MenuEntry
{
    juce::String text;
    int id = 0;
    bool ticked = false, enabled = true, separator = false, header = false;
    std::vector<MenuEntry> submenu;
};

// Every item of the menu in order, separators and section headers included, submenus nested.
std::vector<MenuEntry> menuEntries (const juce::PopupMenu& menu);

// The first entry with this text, searched depth first through the submenus; nullptr if none.
const MenuEntry* findEntry (const std::vector<MenuEntry>& entries, const juce::String& text);

// The texts of the entries at this level, separators left out.
juce::StringArray menuTexts (const std::vector<MenuEntry>& entries);
} // namespace vimo::test
