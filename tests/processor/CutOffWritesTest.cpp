// The processor's writers of user files when the disk fills part-way through a write: the old file
// stays byte for byte, no temporary file is left beside it, and the failure is reported.
#include <gtest/gtest.h>

#include "processor/MidiMap.h"
#include "processor/PadTemplates.h"
#include "processor/VimoZembProcessor.h"
#include "tests/support/FileSizeLimit.h"

namespace
{
// Byte limit handed to underFileSizeLimit for the writes run inside it. The MIDI map test asserts
// its saved file is larger than this, so a rewrite of that file is cut off part-way.
constexpr rlim_t cutAt = 200;

// Returns the first count factory pad templates. Growing the vector would add default-made
// templates, so count should not exceed the factory list.
std::vector<vimo::pad::Template> padList (int count)
{
    auto all = vimo::pad::padTemplates();
    all.resize ((size_t) count);
    return all;
}
} // namespace

TEST (CutOffWrites, PadTemplatesFileStaysAsItWas)
{
    // createTempFile only names a fresh path, and the next line makes it a folder, so the test
    // writes into a folder of its own.
    const auto folder = juce::File::createTempFile ("pad-cut");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Pad Templates.xml");
    ASSERT_TRUE (vimo::pad::writeTemplatesFile (file, padList (2)));
    // A byte-for-byte snapshot of the good two-pad file, compared after the cut-off write.
    const auto old = vimo::test::fileBytes (file);

    // The lambda returns a string so that the outcome is carried out of the limited run. A
    // five-pad file does not fit under the limit, so the write must report failure.
    EXPECT_EQ (vimo::test::underFileSizeLimit (cutAt, [&] { return vimo::pad::writeTemplatesFile (file, padList (5)) ? "written" : "failed"; }),
               "failed");
    EXPECT_EQ (vimo::test::fileBytes (file), old);
    EXPECT_EQ (vimo::pad::readTemplatesFile (file).size(), 2u);
    // Names starting with a dot are counted as leftovers of the failed write. None may remain
    // beside the file.
    EXPECT_EQ (vimo::test::countFilesStartingWith (folder, "."), 0);

    // Without the limit the same five-pad write succeeds, so the earlier failure came from the
    // limit and not from the data.
    ASSERT_TRUE (vimo::pad::writeTemplatesFile (file, padList (5)));
    EXPECT_EQ (vimo::pad::readTemplatesFile (file).size(), 5u);
    folder.deleteRecursively();
}

TEST (CutOffWrites, MidiMapFileStaysAsItWasAndALearnSaysItWasNotSaved)
{
    // A map file of its own, so that tests running beside this one never share it.
    VimoZembProcessor processor;
    // Targets are the processor's parameters followed by the four pad parameters. A link value is
    // an index into this list plus one.
    std::vector<juce::RangedAudioParameter*> targets (processor.params.begin(), processor.params.end());
    for (auto* id : { "padX", "padY", "padZ", "padW" })
        targets.push_back (processor.apvts.getParameter (id));
    // Replacing the processor's map means that runMidi below reports on this map's saves.
    processor.midiMap = std::make_unique<vimo::MidiMap> (targets, "VIMO TAMBRELO TEST " + juce::Uuid().toString());
    auto& map = *processor.midiMap;
    const auto file = map.defaultFile();
    // Six links give a saved file larger than cutAt, which is checked two lines further on.
    for (int slot = 0; slot < 6; ++slot)
        map.links[(size_t) slot] = slot + 1;
    ASSERT_TRUE (map.saveDefault());
    const auto old = vimo::test::fileBytes (file);
    ASSERT_GT (old.getSize(), cutAt);

    // New content for the next save. Slot 100 gets target 8, stored as 9.
    map.links[100] = 9;
    EXPECT_EQ (vimo::test::underFileSizeLimit (cutAt, [&] { return map.saveDefault() ? "written" : "failed"; }), "failed");
    EXPECT_EQ (vimo::test::fileBytes (file), old);

    // The learn completes in memory, but its save is cut off, so runMidi's status text must say
    // the map was not saved.
    const auto learned = vimo::test::underFileSizeLimit (cutAt, [&] {
        map.learn (173);
        map.handleController (2, 7, 40);
        processor.runMidi();
        return processor.message.toStdString();
    });
    EXPECT_EQ (learned, "MIDI  |  CUTOFF  <  CC 7, CHANNEL 2  |  MIDI MAP NOT SAVED: THE LINK IS GONE AT THE NEXT START");
    EXPECT_EQ (vimo::test::fileBytes (file), old);
    // Neither cut-off save leaves a dot-prefixed file in the map's folder.
    EXPECT_EQ (vimo::test::countFilesStartingWith (file.getParentDirectory(), "."), 0);

    file.getParentDirectory().deleteRecursively();
}
