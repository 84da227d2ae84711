/*
 * Builds the options for the editor's per-user settings file and reads typed values back from it.
 * `number` is the strict parser that `flag` and the four getters go through. So a missing key,
 * blank text, trailing junk or a non-finite value gives each getter its default, which it then
 * clamps or maps into its range.
 */
#include "ui/editor/EditorSettings.h"

#include <cmath>
#include <cstdlib>

namespace vimo::zemb::ui::editorSettings
{
juce::PropertiesFile::Options options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "VIMO TAMBRELO";
    o.filenameSuffix = "settings";
   #if JUCE_LINUX || JUCE_BSD
    // Where Linux programs, and the standalone wrapper, keep their settings.
    o.folderName = "~/.config/Pellmark Kaltrow";
   #else
    o.folderName = "Pellmark Kaltrow";
   #endif
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    // A changed value is written to disk after this delay rather than on every change.
    o.millisecondsBeforeSaving = 3000;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    return o;
}

std::unique_ptr<SettingsFile> open() { return std::make_unique<SettingsFile> (options()); }

double number (const juce::PropertiesFile& file, const juce::String& key, double fallback)
{
    if (! file.containsKey (key))
        return fallback;

    const auto text = file.getValue (key).trim().toStdString();
    if (text.empty())
        return fallback;

    char* end = nullptr;
    const double value = std::strtod (text.c_str(), &end);
    // The parse must consume the whole trimmed text, so "1.5x" gives the fallback and not 1.5.
    // Text that strtod reads as infinity or NaN is refused by the isfinite check.
    if (end != text.c_str() + text.size() || ! std::isfinite (value))
        return fallback;
    return value;
}

bool flag (const juce::PropertiesFile& file, const juce::String& key, bool fallback)
{
    const auto text = file.getValue (key).trim();
    if (text.equalsIgnoreCase ("true"))
        return true;
    if (text.equalsIgnoreCase ("false"))
        return false;
    // NaN as the fallback marks "no number": "1" gives true, "0" false, "2.5" true, and "yes" or a
    // missing key gives `fallback`.
    const double value = number (file, key, std::nan (""));
    return std::isnan (value) ? fallback : value != 0.0;
}

// Any stored number other than 0 gives 1, and so does a missing or unreadable value, through the
// 1.0 default.
int skin (const juce::PropertiesFile& file) { return number (file, "skin", 1.0) != 0.0 ? 1 : 0; }

float scale (const juce::PropertiesFile& file)
{
    return juce::jlimit (0.7f, 1.75f, (float) number (file, "scale", 1.0));
}

int animaRate (const juce::PropertiesFile& file)
{
    // Clamped first, then truncated by the cast: 1.9 gives 1, and -3 gives 0.
    return (int) juce::jlimit (0.0, 2.0, number (file, "animaRate", 0.0));
}

bool descifre (const juce::PropertiesFile& file) { return flag (file, "descifre", true); }
} // namespace vimo::zemb::ui::editorSettings
