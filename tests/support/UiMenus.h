// A built juce::PopupMenu as plain data, so tests read its texts, ids, ticks and submenus without
// showing it; and a pick from a menu that is showing, made with the menu's own keys.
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

// Walks the menu showing on top with its own keys, `downs` presses of the down key and then return,
// as a musician's keyboard would; the menu's result reaches its handler before this returns.
// False when no menu is showing.
bool pickFromShowingMenu (int downs);
} // namespace vimo::test
