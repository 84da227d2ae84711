// The editor's writers of user files (preset files, settings) when the disk fills part-way through
// a write, and the settings file read without JUCE's own parser.
#include <gtest/gtest.h>

#include "processor/VimoZembProcessor.h"
#include "tests/support/FileSizeLimit.h"
#include "ui/editor/SettingsFile.h"
#include "ui/editor/UserPresets.h"

namespace up = vimo::zemb::ui::userpresets;
using vimo::zemb::ui::SettingsFile;

namespace
{
// The byte limit each cut-off write runs under. The second test's value, "60|AGE " repeated 60
// times, is 7 × 60 = 420 characters, so that save cannot finish inside it.
constexpr rlim_t cutAt = 200;

// A folder with a unique name, made on construction and deleted with everything in it on
// destruction, so nothing a test writes outlives it.
struct Scratch
{
    Scratch() { folder.createDirectory(); }
    ~Scratch() { folder.deleteRecursively(); }

    // JUCE options aimed at the scratch folder: folderName is a full path, so getDefaultFile lands
    // inside it. A zero millisecondsBeforeSaving makes JUCE save at once on each change rather
    // than after a delay.
    juce::PropertiesFile::Options settingsOptions() const
    {
        juce::PropertiesFile::Options o;
        o.applicationName = "SETTINGS TEST";
        o.filenameSuffix = "settings";
        o.folderName = folder.getFullPathName();
        o.millisecondsBeforeSaving = 0;
        return o;
    }

    // The Uuid in the name keeps tests that run side by side out of each other's folders.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("vimo-cut-off-" + juce::Uuid().toString());
};
} // namespace

TEST (CutOffWrites, APresetSavedOverAnotherKeepsTheOldFileAndItsNameAndSaysSo)
{
    Scratch scratch;
    VimoZembProcessor processor;
    const auto file = scratch.folder.getChildFile ("Old.tambrelo");
    // The first save runs with no limit and must succeed; an empty answer means no error.
    ASSERT_EQ (up::save (processor, file), "");
    const auto old = vimo::test::fileBytes (file);
    processor.presetName = "Night Road";

    // The error text and the preset name go into one string, so a single compare checks both after
    // the cut-off save.
    const auto answer = vimo::test::underFileSizeLimit (cutAt, [&] {
        return (up::save (processor, file) + " / " + processor.presetName).toStdString();
    });
    // The name set before the failed save is still there afterwards.
    EXPECT_EQ (answer, "PRESET NOT SAVED  |  COULD NOT WRITE OLD.TAMBRELO / Night Road");
    EXPECT_EQ (vimo::test::fileBytes (file), old);
    // No hidden file starting with "." may be left beside the preset.
    EXPECT_EQ (vimo::test::countFilesStartingWith (scratch.folder, "."), 0);
    // Equal bytes alone do not prove the file still parses, so this reads it as a preset too.
    EXPECT_NE (up::read (file, processor.apvts.state.getType()), std::nullopt) << "the old preset still loads";
}

TEST (CutOffWrites, SettingsKeepTheOldFileWhenTheWriteIsCutShort)
{
    Scratch scratch;
    const auto options = scratch.settingsOptions();
    {
        // The inner scope destroys this SettingsFile before the file's bytes are taken as the
        // baseline.
        SettingsFile settings (options);
        settings.setValue ("skin", 1);
        ASSERT_TRUE (settings.save());
    }
    const auto file = options.getDefaultFile();
    const auto old = vimo::test::fileBytes (file);

    const auto answer = vimo::test::underFileSizeLimit (cutAt, [&] {
        SettingsFile settings (options);
        settings.setValue ("random", juce::String::repeatedString ("60|AGE ", 60));
        const bool saved = settings.save();
        // After a failed save needsToBeSaved must stay true, so the change is not dropped as if it
        // had been written.
        return std::string (saved ? "saved" : "not saved") + (settings.needsToBeSaved() ? ", still to save" : "");
    });
    EXPECT_EQ (answer, "not saved, still to save");
    EXPECT_EQ (vimo::test::fileBytes (file), old);
    EXPECT_EQ (vimo::test::countFilesStartingWith (scratch.folder, "."), 0);
    // A fresh reader still finds the value from before the failed write.
    EXPECT_EQ (SettingsFile (options).getIntValue ("skin", -1), 1);
}

TEST (SettingsFile, ReadsAndWritesJucesPropertiesFormat)
{
    Scratch scratch;
    const auto options = scratch.settingsOptions();
    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", "JACK");
    {
        // JUCE writes the file here, so SettingsFile is shown to read JUCE's format: a double, a
        // plain string and an XML value.
        juce::PropertiesFile juces (options);
        juces.setValue ("scale", 1.25);
        juces.setValue ("random", "60|AGE");
        juces.setValue ("audioSetup", &setup);
        ASSERT_TRUE (juces.save());
    }
    {
        SettingsFile ours (options);
        EXPECT_EQ (ours.getValue ("scale"), "1.25");
        EXPECT_EQ (ours.getValue ("random"), "60|AGE");
        const auto back = ours.getXmlValue ("audioSetup");
        ASSERT_NE (back, nullptr);
        EXPECT_TRUE (back->isEquivalentTo (&setup, false));
        // With millisecondsBeforeSaving at zero this change is written at once, before the scope
        // ends.
        ours.setValue ("skin", "0");
    }   // saved as it goes
    // JUCE's own parser reads back what SettingsFile wrote.
    const juce::PropertiesFile juces (options);
    EXPECT_EQ (juces.getValue ("skin"), "0");
    EXPECT_EQ (juces.getValue ("random"), "60|AGE");
    EXPECT_NE (juces.getXmlValue ("audioSetup"), nullptr);
}

TEST (SettingsFile, ADamagedFileOrValueIsLeftOutNotHandedToJucesParser)
{
    Scratch scratch;
    const auto options = scratch.settingsOptions();
    const auto file = options.getDefaultFile();

    // A value in markup that JUCE's parser would never finish reading, beside a good one.
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES>"
                                       "<VALUE name=\"audioSetup\" val=\"&lt;A&gt;&lt;![CDATA[ never ends\"/>"
                                       "<VALUE name=\"skin\" val=\"0\"/></PROPERTIES>"));
    {
        // Only the damaged value is left out; the good value beside it is still read.
        const SettingsFile settings (options);
        EXPECT_FALSE (settings.containsKey ("audioSetup"));
        EXPECT_EQ (settings.getValue ("skin"), "0");
    }

    // A whole file cut off part-way: nothing read, nothing lost until a save.
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"skin\" val=\"0\"/><![CDATA["));
    // The file is cut off part-way, so no key is taken from it.
    const SettingsFile settings (options);
    EXPECT_FALSE (settings.containsKey ("skin"));
    // Reading does not rewrite the file: the damaged text stays on disk until a save replaces it.
    EXPECT_TRUE (file.loadFileAsString().endsWith ("<![CDATA["));
}
