// A settings file in JUCE's XML properties format (root "PROPERTIES", one "VALUE" per key) that is
// read through the outside-XML reader and written whole and checked, never through JUCE's own parser
// or writer: a damaged settings file must not hang the start, and a cut-off write must not replace a
// good one. Used for the editor's settings and the standalone window's. Message thread only.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace vimo::zemb::ui
{
class SettingsFile : public juce::PropertiesFile
{
public:
    // The file is options.getDefaultFile(); saving waits options.millisecondsBeforeSaving after a
    // change (0 or less: only on saveIfNeeded, save or when the object goes).
    explicit SettingsFile (const Options& settingsOptions);
    ~SettingsFile() override;

    // These hide juce::PropertiesFile's own, which would go through JUCE's reader and writer.
    const juce::File& getFile() const noexcept { return file; }
    bool needsToBeSaved() const noexcept { return changed; }
    bool saveIfNeeded();
    bool save();   // false when the file could not be written; the old file is then unchanged

private:
    void propertyChanged() override;
    void load();

    struct SaveTimer : juce::Timer
    {
        explicit SaveTimer (SettingsFile& f) : owner (f) {}
        void timerCallback() override { owner.saveIfNeeded(); }
        SettingsFile& owner;
    };

    juce::File file;
    int delayBeforeSaving;
    bool doNotSave;
    bool changed = false;
    SaveTimer saveTimer { *this };
};
} // namespace vimo::zemb::ui
