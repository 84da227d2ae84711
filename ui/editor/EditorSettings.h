// The editor's own settings file (skin, size, draw rate, deciphering, the RANDOM dock's and RESET
// panel's states): kept per machine, apart from the song's state and the standalone wrapper's
// settings. A file that cannot be read, or a value that is no number, leaves the default in force.
#pragma once

#include "ui/editor/SettingsFile.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace vimo::zemb::ui::editorSettings
{
// "VIMO TAMBRELO.settings" in "Pellmark Kaltrow": under ~/.config on Linux, under the user's
// Application Support folder on macOS.
juce::PropertiesFile::Options options();

// The file, read and written through SettingsFile.
std::unique_ptr<SettingsFile> open();

// The stored number, or `fallback` when the key is missing or its text is no number.
double number (const juce::PropertiesFile& file, const juce::String& key, double fallback);
// The stored switch ("1"/"0", "true"/"false"), or `fallback` when missing or unreadable.
bool flag (const juce::PropertiesFile& file, const juce::String& key, bool fallback);

// What the editor takes from the file when it opens.
int skin (const juce::PropertiesFile& file);        // 0 VIMO, 1 SPACE (any other number)
float scale (const juce::PropertiesFile& file);     // 0.7..1.75
int animaRate (const juce::PropertiesFile& file);   // 0..2
bool descifre (const juce::PropertiesFile& file);
} // namespace vimo::zemb::ui::editorSettings
