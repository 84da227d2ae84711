// Walking a popup menu's items, built or showing.
#include "UiMenus.h"

#include "UiMessages.h"

namespace vimo::test
{
std::vector<MenuEntry> menuEntries (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    // The iterator walks only this level's items, and the recursion below reaches submenus, so the
    // result nests exactly as the menu does.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        MenuEntry entry;
        entry.text = item.text;
        entry.id = item.itemID;
        entry.ticked = item.isTicked;
        entry.enabled = item.isEnabled;
        entry.separator = item.isSeparator;
        entry.header = item.isSectionHeader;
        if (item.subMenu != nullptr)
            entry.submenu = menuEntries (*item.subMenu);
        entries.push_back (std::move (entry));
    }
    return entries;
}

const MenuEntry* findEntry (const std::vector<MenuEntry>& entries, const juce::String& text)
{
    for (const auto& entry : entries)
    {
        if (entry.text == text)
            return &entry;
        // Depth first: an entry's own submenu is searched before its later siblings, so a match
        // nested under an early entry wins over one further down the top level.
        if (const auto* inner = findEntry (entry.submenu, text))
            return inner;
    }
    return nullptr;
}

juce::StringArray menuTexts (const std::vector<MenuEntry>& entries)
{
    juce::StringArray texts;
    for (const auto& entry : entries)
        if (! entry.separator)
            texts.add (entry.text);
    return texts;
}

bool pickFromShowingMenu (int downs)
{
    // Index 0 is the topmost modal component, and whatever sits there receives the keys below.
    auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    if (menu == nullptr)
        return false;
    // Keys go straight to that component's keyPressed, with no focus or key mapping in between.
    for (int i = 0; i < downs; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    return pumpPostedMessages();   // the closing menu posts its result
}
} // namespace vimo::test
