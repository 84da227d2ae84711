/*
 * Exercises the userpresets functions against a real VimoZembProcessor and the real presets folder
 * from up::folder(), which the fixture deletes before and after each test. A preset is JUCE XML
 * text with a VIMO_ZEMB root, PARAM children keyed by id and root attributes such as presetName,
 * mixLaw and version. parse turns bytes into a full value array, load applies a file as one PRESET
 * undo step, and save writes the current values and takes the file's name. afterChooser is the
 * path a save dialog takes: it forces the extension, asks through a callback before overwriting a
 * different file and reports refusals through a say callback instead of writing.
 */
#include <gtest/gtest.h>

#include "processor/VimoZembProcessor.h"
#include "tests/support/FileSizeLimit.h"
#include "ui/editor/HistoryPanel.h"
#include "ui/editor/UserPresets.h"

namespace up = vimo::zemb::ui::userpresets;
using vimo::zemb::numParams;

namespace
{
struct UserPresets : ::testing::Test
{
    UserPresets()
    {
        // The real folder is used, so it is emptied first; clearing the undo history lets the
        // later canUndo checks mean something.
        folder.deleteRecursively();
        processor.undoManager.clearUndoHistory();
    }
    ~UserPresets() override { folder.deleteRecursively(); }

    // Every parameter somewhere inside its range, away from its default.
    void scramble()
    {
        // The fixed seed makes the scramble repeatable, and 0.05 + 0.9 * r keeps every normalised
        // value inside 0.05..0.95, off both ends of its range.
        juce::Random random (197);
        for (auto* p : processor.params)
        {
            p->beginChangeGesture();
            p->setValueNotifyingHost (0.05f + 0.9f * random.nextFloat());
            p->endChangeGesture();
        }
    }

    // The folder is created on demand because the constructor deleted it; replaceWithText
    // overwrites a file of the same name.
    juce::File write (const juce::String& fileName, const juce::String& text)
    {
        folder.createDirectory();
        auto file = folder.getChildFile (fileName);
        file.replaceWithText (text);
        return file;
    }

    VimoZembProcessor processor;
    juce::File folder = up::folder();
};

// Wraps the children in a VIMO_ZEMB root after JUCE's XML header, with CRLF line ends, so tests
// vary only the root attributes and the body.
juce::String presetText (const juce::String& rootAttributes, const juce::String& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<VIMO_ZEMB " + rootAttributes + ">" + children + "</VIMO_ZEMB>\r\n";
}
} // namespace

TEST_F (UserPresets, SaveThenLoadGivesBackEveryValueAndTheName)
{
    scramble();
    const auto saved = processor.currentValues();
    const auto file = folder.getChildFile ("Night Road.tambrelo");

    // An empty string means success; save also takes the file name without its extension as
    // presetName.
    EXPECT_EQ (up::save (processor, file), "");
    EXPECT_EQ (processor.presetName, "Night Road");

    // JUCE's own XML text form, the name inside.
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_TRUE (text.contains ("\r\n"));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "VIMO_ZEMB");
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Night Road");
    EXPECT_EQ (xml->getIntAttribute ("mixLaw"), 2);
    EXPECT_EQ (xml->getStringAttribute ("version"), "1.1.5");

    // A factory preset makes the current values differ from the file, and the pre-roll flags are
    // raised so load has to clear them.
    processor.loadFactoryPreset (0);
    processor.hasPreRoll = processor.showingPreRoll = true;
    ASSERT_TRUE (up::load (processor, file));

    const auto loaded = processor.currentValues();
    for (int i = 0; i < numParams; ++i)
    {
        const auto& row = vimo::zemb::getParamSpec (i);
        // The tolerance is relative to each range, so a range of 0 to 1000 allows 0.01.
        EXPECT_NEAR (loaded[(size_t) i], saved[(size_t) i], 1.0e-5f * (row.max - row.min)) << row.id;
    }
    EXPECT_EQ (processor.presetName, "Night Road");
    EXPECT_EQ (vimo::zemb::ui::HistoryPanel::labelOf (processor.undoManager.getUndoDescription()), "PRESET  Night Road");
    EXPECT_FALSE (processor.hasPreRoll);
    EXPECT_FALSE (processor.showingPreRoll);

    // The next save proposes the loaded name.
    EXPECT_EQ (up::proposedFile (folder, processor.presetName), file);
}

TEST_F (UserPresets, ReadingTakesKnownIdsOverDefaultsAndMigratesTheOldMixLaw)
{
    // indexOf gives each id's position; the asserts stop the test before a negative index could be
    // used.
    const int wet = vimo::zemb::indexOf ("wet_mix"), depth = vimo::zemb::indexOf ("dip16_depth");
    const int cutoff = vimo::zemb::indexOf ("filter_cutoff");
    ASSERT_GE (wet, 0);
    ASSERT_GE (depth, 0);
    ASSERT_GE (cutoff, 0);
    // Besides two valid PARAMs, the body holds an unknown id, a PARAM with no value and a PAD
    // element, none of which may change a value.
    const juce::String body = "<PARAM id=\"wet_mix\" value=\"0.8\"/><PARAM id=\"dip16_depth\" value=\"0.5\"/>"
                              "<PARAM id=\"no_such_param\" value=\"3\"/><PARAM id=\"filter_cutoff\"/>"
                              "<PAD on=\"0\"/>";

    struct Case { const char* attributes; float factor; };
    // Wet mix and the dip depth are halved when mixLaw is missing or 1 and kept when it is 2, so
    // 0.8 reads as 0.4 under the older law.
    for (const auto& c : { Case { "", 0.5f }, Case { "mixLaw=\"1\"", 0.5f }, Case { "mixLaw=\"2\"", 1.0f } })
    {
        const auto text = presetText (c.attributes, body).toStdString();
        // parse takes raw bytes and the expected root tag and returns no value on failure.
        const auto values = up::parse (text.data(), text.size(), "VIMO_ZEMB");
        ASSERT_TRUE (values.has_value()) << c.attributes;
        EXPECT_FLOAT_EQ ((*values)[(size_t) wet], 0.8f * c.factor) << c.attributes;
        EXPECT_FLOAT_EQ ((*values)[(size_t) depth], 0.5f * c.factor) << c.attributes;
        // a PARAM without a value, and every parameter not named, keep the default
        EXPECT_EQ ((*values)[(size_t) cutoff], vimo::zemb::getParamSpec (cutoff).defaultValue);
        // Parameters 0, 42 and 196 are not named in the body, so each must read as its default.
        for (int i : { 0, 42, 196 })
            EXPECT_EQ ((*values)[(size_t) i], vimo::zemb::getParamSpec (i).defaultValue);
    }
}

TEST_F (UserPresets, LoadingLeavesThePadSettingsAlone)
{
    // The file's PAD element asks for hold and on to be 0, yet load does not apply it: both still
    // read true afterwards.
    processor.padEngine->set ("hold", true);
    // A file with the .vimozemb extension loads too, and without a presetName attribute the name
    // comes from the file name.
    const auto file = write ("Pad.vimozemb", presetText ("mixLaw=\"2\"", "<PAD hold=\"0\" on=\"0\"/>"));
    ASSERT_TRUE (up::load (processor, file));
    EXPECT_TRUE (processor.padEngine->isHold());
    EXPECT_TRUE (processor.padEngine->isOn());
    EXPECT_EQ (processor.presetName, "Pad");
}

TEST_F (UserPresets, FilesThatAreNotPresetsChangeNothing)
{
    // Pads a well-formed empty preset with maxFileBytes spaces before the closing tag, so only its
    // size is wrong.
    std::string huge = presetText ("", "").toStdString();
    huge.insert (huge.find ("</VIMO_ZEMB>"), (size_t) up::maxFileBytes, ' ');

    struct Case { const char* what; std::string bytes; };
    // Each case is a file that load must reject with no side effect: no value, name or undo step
    // may change.
    const Case cases[] = {
        { "not XML", "just some words" },
        { "cut off", presetText ("", "<PARAM id=\"wet_mix\" value=\"0.1\"/>").toStdString().substr (0, 80) },
        { "another root", "<OTHER><PARAM id=\"wet_mix\" value=\"0.1\"/></OTHER>" },
        { "malformed UTF-8", "<VIMO_ZEMB presetName=\"\xC3\"><PARAM id=\"wet_mix\" value=\"0.1\"/></VIMO_ZEMB>" },
        { "runaway nesting", presetText ("", juce::String::repeatedString ("<a>", 100) + juce::String::repeatedString ("</a>", 100)).toStdString() },
        { "a DTD", "<!DOCTYPE x [<!ENTITY a \"aaaa\">]><VIMO_ZEMB/>" },
        { "empty", "" },
        { "larger than a preset can be", huge },
    };

    for (const auto& c : cases)
    {
        // Fresh scrambled values, a known name and an empty history make any partial load visible.
        scramble();
        processor.presetName = "Before";
        processor.undoManager.clearUndoHistory();
        const auto before = processor.currentValues();

        folder.createDirectory();
        const auto file = folder.getChildFile ("Broken.tambrelo");
        file.replaceWithData (c.bytes.data(), c.bytes.size());

        EXPECT_FALSE (up::load (processor, file)) << c.what;
        EXPECT_EQ (processor.currentValues(), before) << c.what;
        EXPECT_EQ (processor.presetName, "Before") << c.what;
        EXPECT_FALSE (processor.undoManager.canUndo()) << c.what;
    }

    // A missing file is rejected too.
    EXPECT_FALSE (up::load (processor, folder.getChildFile ("Missing.tambrelo")));
}

TEST_F (UserPresets, ANameFromAStateNeverPointsOutsideThePresetsFolder)
{
    // These names could climb out of the folder, hide the file, be blank or carry separators or
    // control characters.
    const char* names[] = { "../../../.bashrc", "..", ".", "/etc/passwd", "a/b\\c:d", "  . hidden",
                            "line\nbreak\ttab", "", "   ", "C:\\Windows\\x", "\x7f" };
    for (const auto* name : names)
    {
        const auto file = up::proposedFile (folder, name);
        // Whatever the name, the proposal sits directly in folder, carries the extension, is
        // neither hidden nor blank and holds no separator, newline or tab.
        EXPECT_EQ (file.getParentDirectory(), folder) << name;
        EXPECT_EQ (file.getFileExtension(), ".tambrelo") << name;
        EXPECT_FALSE (file.getFileName().startsWithChar ('.')) << name;
        EXPECT_FALSE (file.getFileNameWithoutExtension().trim().isEmpty()) << name;
        EXPECT_FALSE (file.getFileName().containsAnyOf ("/\\\n\t")) << name;
    }

    EXPECT_EQ (up::proposedFile (folder, "Night Road").getFileName(), "Night Road.tambrelo");
    // A leading ../ is dropped rather than kept in the name.
    EXPECT_EQ (up::proposedFile (folder, "../Night Road").getFileName(), "Night Road.tambrelo");
}

TEST_F (UserPresets, ForcingTheExtensionAsksBeforeOverwritingAnotherFile)
{
    // An unrelated file that a save to the bare name Song would overwrite once the extension is
    // added.
    const auto existing = write ("Song.tambrelo", "the user's other preset");
    const auto chosen = folder.getChildFile ("Song");   // a dialog that adds no extension
    // Only an extensionless choice whose extended name already exists needs a question; an exact
    // match was confirmed by the dialog, and a new name needs none.
    EXPECT_TRUE (up::needsOverwriteQuestion (chosen));
    EXPECT_FALSE (up::needsOverwriteQuestion (existing)) << "the dialog asked about that one itself";
    EXPECT_FALSE (up::needsOverwriteQuestion (folder.getChildFile ("New")));

    int asked = 0;
    juce::StringArray said;
    auto say = [&said] (const juce::String& t) { said.add (t); };
    // Builds a question callback that counts calls, checks which file it is asked about and
    // replies synchronously with the given answer.
    auto answer = [&asked] (bool yes)
    {
        return [&asked, yes] (const juce::File& f, std::function<void (bool)> then)
        {
            ++asked;
            EXPECT_EQ (f.getFileName(), "Song.tambrelo");
            then (yes);
        };
    };

    const auto name = processor.presetName;
    // Saying no leaves the other file, the preset name and the folder as they were, and the
    // extensionless path is never written.
    up::afterChooser (processor, chosen, answer (false), say);
    EXPECT_EQ (asked, 1);
    EXPECT_EQ (existing.loadFileAsString(), "the user's other preset");
    EXPECT_EQ (processor.presetName, name);
    EXPECT_FALSE (chosen.exists());

    // Saying yes writes over Song.tambrelo and makes Song the preset name, with no message said.
    up::afterChooser (processor, chosen, answer (true), say);
    EXPECT_EQ (asked, 2);
    EXPECT_TRUE (existing.loadFileAsString().contains ("presetName=\"Song\""));
    EXPECT_EQ (processor.presetName, "Song");
    EXPECT_FALSE (chosen.exists());
    EXPECT_TRUE (said.isEmpty());

    // A new name, and a cancelled dialog, ask nothing.
    up::afterChooser (processor, folder.getChildFile ("Other"), answer (false), say);
    up::afterChooser (processor, juce::File(), answer (false), say);
    EXPECT_EQ (asked, 2);
    EXPECT_TRUE (folder.getChildFile ("Other.tambrelo").existsAsFile());
    EXPECT_EQ (processor.presetName, "Other");
}

namespace
{
// Reads the bytes as UTF-8, so non-ASCII names keep their characters.
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }
} // namespace

TEST_F (UserPresets, SaveKeepsTheNameAsTypedAndTheUserMenuFindsItUnderThatName)
{
    const auto slash = up::separatorStandIn;
    struct Case { juce::String typed, name; };
    // Only one trailing .tambrelo (in any case) or .vimozemb is stripped; every other dot, a final
    // one included, stays in the name.
    const Case cases[] = {
        { "Dusk v1.2", "Dusk v1.2" },
        { "take 3.final mix", "take 3.final mix" },
        { "notes.txt", "notes.txt" },
        { "Dusk.tambrelo", "Dusk" },
        { "Dusk.TAMBRELO", "Dusk" },
        { "Old Days.vimozemb", "Old Days" },
        { "Dusk.tambrelo.tambrelo", "Dusk.tambrelo" },
        { "Bass/Sub", "Bass" + slash + "Sub" },
        { "Beat Repeat 1/8.tambrelo", "Beat Repeat 1" + slash + "8" },
        { "a/b/c", "a" + slash + "b" + slash + "c" },
        { "back\\slash", "back" + slash + "slash" },
        { "x/.y", "x" + slash + ".y" },
        { "ends in a dot.", "ends in a dot." },
        { utf8 ("Caf\xc3\xa9 \xce\xa9 \xe5\xa4\x9c"), utf8 ("Caf\xc3\xa9 \xce\xa9 \xe5\xa4\x9c") },
        // 82 CJK characters: with the extension, a file name of 255 bytes, as long as one may be
        { juce::String::repeatedString (utf8 ("\xe5\xa4\x9c"), 82), juce::String::repeatedString (utf8 ("\xe5\xa4\x9c"), 82) },
    };

    // Fails the test if afterChooser asks anything, since the folder is empty in every case.
    auto never = [] (const juce::File&, std::function<void (bool)>) { FAIL() << "nothing to ask"; };
    for (const auto& c : cases)
    {
        // The folder is recreated empty for each case, so exactly one written file can be counted.
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory().wasOk());
        juce::StringArray said;
        up::afterChooser (processor, folder.getChildFile (c.typed), never, [&said] (const juce::String& t) { said.add (t); });

        EXPECT_TRUE (said.isEmpty()) << c.typed << ": " << said.joinIntoString (" / ");
        EXPECT_EQ (processor.presetName, c.name) << c.typed;

        // One file, directly in the folder: no sub-folder, nothing hidden.
        const auto written = folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*");
        ASSERT_EQ (written.size(), 1) << c.typed;
        EXPECT_EQ (written[0].getFileName(), c.name + ".tambrelo") << c.typed;

        // USER lists it under the header's name, and loading it gives that name back.
        const auto listed = up::list (folder);
        ASSERT_EQ (listed.size(), 1) << c.typed;
        EXPECT_EQ (listed[0].getFileNameWithoutExtension(), processor.presetName) << c.typed;
        // Changing the name first makes load prove that it restores the name from the file.
        processor.presetName = "Other";
        ASSERT_TRUE (up::load (processor, listed[0])) << c.typed;
        EXPECT_EQ (processor.presetName, c.name) << c.typed;

        // The next SAVE proposes that very file.
        EXPECT_EQ (up::proposedFile (folder, processor.presetName), written[0]) << c.typed;
    }

    // A factory name proposes the name it will be listed under, keeping what a file name may hold.
    EXPECT_EQ (up::proposedFile (folder, "Beat Repeat 1/8").getFileName(), "Beat Repeat 1" + slash + "8.tambrelo");
    // Characters such as #, the comma and the colon pass through unchanged.
    EXPECT_EQ (up::proposedFile (folder, "Pad #2, warm: dark").getFileName(), "Pad #2, warm: dark.tambrelo");
}

TEST_F (UserPresets, ANameThatWouldBeEmptyHiddenOrOutsideTheFolderIsRefusedAndSaid)
{
    const juce::String empty = "PRESET NOT SAVED  |  THE NAME IS EMPTY";
    const juce::String hidden = "PRESET NOT SAVED  |  A NAME STARTING WITH A DOT WOULD BE A HIDDEN FILE";
    const juce::String outside = "PRESET NOT SAVED  |  ONLY THE PRESETS FOLDER IS LISTED UNDER USER: SAVE IT THERE";

    struct Case { juce::File chosen; juce::String text; };
    // Each choice is refused before anything is written: a name starting with a dot is hidden
    // (.x/y included), one that is blank once the extension is removed is empty, and anything not
    // directly inside folder, folder itself included, is outside.
    const Case cases[] = {
        { folder.getChildFile (".hidden"), hidden },
        { folder.getChildFile (".tambrelo"), hidden },
        { folder.getChildFile ("..tambrelo"), hidden },
        { folder.getChildFile (".x/y"), hidden },
        { folder.getChildFile ("   "), empty },
        { folder.getChildFile ("  .tambrelo"), empty },
        { folder.getChildFile ("\t"), empty },
        { folder.getSiblingFile ("Elsewhere.tambrelo"), outside },
        { folder.getChildFile ("../Up"), outside },
        { folder, outside },
    };

    for (const auto& c : cases)
    {
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory().wasOk());
        processor.presetName = "Before";
        juce::StringArray said;
        // The question callback is empty because no case may get as far as asking.
        up::afterChooser (processor, c.chosen, {}, [&said] (const juce::String& t) { said.add (t); });

        EXPECT_EQ (said, juce::StringArray (c.text)) << c.chosen.getFullPathName();
        EXPECT_EQ (processor.presetName, "Before") << c.chosen.getFullPathName();
        // Nothing appears in the folder or beside it, not even a temporary file.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0) << c.chosen.getFullPathName();
        EXPECT_FALSE (folder.getSiblingFile ("Elsewhere.tambrelo").exists());
        EXPECT_FALSE (folder.getSiblingFile ("Up").exists());
    }
}

TEST_F (UserPresets, AFailedSaveKeepsTheNameSaysSoAndLeavesTheOldFile)
{
    juce::StringArray said;
    auto say = [&said] (const juce::String& t) { said.add (t); };
    auto never = [] (const juce::File&, std::function<void (bool)>) { FAIL() << "nothing to ask"; };

    // A file stands where the folder should be.
    const auto name = processor.presetName;
    // create() puts a plain file at the folder's path, so the save cannot make its directory.
    ASSERT_TRUE (folder.create().wasOk());
    up::afterChooser (processor, folder.getChildFile ("Lost.tambrelo"), never, say);
    EXPECT_EQ (processor.presetName, name);
    ASSERT_EQ (said.size(), 1);
    EXPECT_TRUE (said[0].startsWith ("PRESET NOT SAVED")) << said[0];
    // Removes that file so the directory can be created for the second part.
    ASSERT_TRUE (folder.deleteFile());

    // The file is there, but no temporary file beside it can be made: the process may open no
    // more files. The sanitizers' runtime needs descriptors of its own to check an object's type
    // (it probes memory through a pipe), so under them a child with none reports false errors.
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a child that may open no file cannot run under the sanitizers' runtime";
#endif
    const auto existing = folder.getChildFile ("Kept.tambrelo");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (existing.replaceWithText ("kept"));
    // underLimit runs the save with RLIMIT_NOFILE at 0 and returns the lambda's string; the name
    // is appended so a single string shows both the message and that presetName stayed the same.
    const auto answer = vimo::test::underLimit (RLIMIT_NOFILE, 0, [&] {
        return (up::save (processor, existing) + " / " + processor.presetName).toStdString();
    });
    // The message names the file in upper case.
    EXPECT_EQ (answer, "PRESET NOT SAVED  |  COULD NOT WRITE KEPT.TAMBRELO / " + name.toStdString());
    EXPECT_EQ (existing.loadFileAsString(), "kept");
    EXPECT_EQ (processor.presetName, name);
    // Only Kept.tambrelo is left in the folder.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary file left behind";
}
