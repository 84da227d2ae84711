/*
 * Builds the preset menu from the factory list and a snapshot of user files, and turns a chosen id
 * back into a load. The same file array is used to build and to handle, so user ids index the list
 * as it was when the menu opened. Factory ids are a preset's index plus one; user ids start at
 * firstUserId.
 */
#include "ui/editor/PresetMenu.h"

#include "content/FactoryPresets.h"
#include "processor/VimoZembProcessor.h"
#include "ui/editor/UserPresets.h"
#include "ui/look/MenuPick.h"

namespace vimo::zemb::ui::presetmenu
{
juce::PopupMenu build (const juce::String& presetName, const juce::Array<juce::File>& userFiles)
{
    const auto& presets = getFactoryPresets();

    // Categories keep the order in which they first appear in the factory list.
    juce::StringArray categories;
    for (const auto& preset : presets)
        categories.addIfNotAlreadyThere (preset.category);

    juce::PopupMenu menu;
    for (const auto& category : categories)
    {
        // The INIT category becomes one top-level item with initId instead of a submenu.
        if (category == "INIT")
        {
            menu.addItem (initId, "INIT");
            continue;
        }

        juce::PopupMenu sub;
        for (size_t i = 0; i < presets.size(); ++i)
            if (presets[i].category == category)
                sub.addItem ((int) i + 1, presets[i].name, true, presets[i].name == presetName);
        menu.addSubMenu (category, sub);
    }

    menu.addSeparator();

    juce::PopupMenu user;
    for (int i = 0; i < userFiles.size(); ++i)
        user.addItem (firstUserId + i, userFiles[i].getFileNameWithoutExtension());
    // USER is disabled when the folder held no files.
    menu.addSubMenu ("USER", user, ! userFiles.isEmpty());
    return menu;
}

juce::String handle (VimoZembProcessor& processor, int result, const juce::Array<juce::File>& userFiles)
{
    // Factory ids 1 to 999 map to preset index id - 1, e.g. 5 loads preset 4; the next test then
    // returns empty.
    if (result >= initId && result < firstUserId)
        processor.loadFactoryPreset (result - 1);

    // Ids below firstUserId or past the file list produce no load and no text.
    if (result < firstUserId || result - firstUserId >= userFiles.size())
        return {};

    const auto& file = userFiles[result - firstUserId];
    if (userpresets::load (processor, file))
        return {};

    const auto fileName = file.getFileName().toUpperCase();
    // Tells a file that vanished since listing apart from one that exists but failed to load.
    return "PRESET NOT LOADED  |  " + fileName + (file.existsAsFile() ? " IS NOT A PRESET" : " IS NO LONGER THERE");
}

void show (VimoZembProcessor& processor, juce::Component& presetKey, std::function<void (const juce::String&)> say)
{
    const auto files = userpresets::list (userpresets::folder());
    juce::Component::SafePointer<juce::Component> key (&presetKey);

    showPickMenu (build (processor.presetName, files),
                  juce::PopupMenu::Options().withTargetComponent (&presetKey).withMinimumWidth (minimumWidth),
                  [&processor, key, files, say] (int result)
                  {
                      // A choice arriving after the key is deleted does nothing.
                      if (key == nullptr)
                          return;
                      if (const auto text = handle (processor, result, files); text.isNotEmpty() && say)
                          say (text);
                  });
}
} // namespace vimo::zemb::ui::presetmenu
