#include "content/ProductFolder.h"
#include "tests/content/ContentTestSupport.h"

#include <gtest/gtest.h>

using namespace vimo::zemb;

namespace
{
    // An earlier product folder with a file at the top and one in a sub-folder.
    juce::File makeEarlierFolder (const juce::File& music)
    {
        const auto earlier = music.getChildFile ("Pellmark Kaltrow").getChildFile ("VIMO ZEMB");
        earlier.getChildFile ("Presets").createDirectory();
        earlier.getChildFile ("MIDI Map.xml").replaceWithText ("<MIDI_MAP/>");
        earlier.getChildFile ("Presets").getChildFile ("Mine.vimozemb").replaceWithText ("preset");
        return earlier;
    }
}

TEST (ProductFolder, LivesUnderTheMakerInTheMusicFolder)
{
    test::TempFolder music;
    EXPECT_EQ (productFolderIn (music.get()),
               music.get().getChildFile ("Pellmark Kaltrow").getChildFile ("VIMO TAMBRELO"));
}

TEST (ProductFolder, TheEarlierFolderIsCopiedWholeAndKept)
{
    test::TempFolder music;
    const auto earlier = makeEarlierFolder (music.get());

    EXPECT_EQ (carryOverEarlierFolder (music.get()), CarryOver::copied);

    const auto folder = productFolderIn (music.get());
    EXPECT_EQ (folder.getChildFile ("MIDI Map.xml").loadFileAsString(), "<MIDI_MAP/>");
    EXPECT_EQ (folder.getChildFile ("Presets").getChildFile ("Mine.vimozemb").loadFileAsString(), "preset");
    EXPECT_TRUE (earlier.getChildFile ("MIDI Map.xml").existsAsFile());

    // Only the two product folders remain: no scratch copy is left behind.
    EXPECT_EQ (music.get().getChildFile ("Pellmark Kaltrow").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}

TEST (ProductFolder, AnExistingFolderGetsNothingCopiedNotEvenMissingFiles)
{
    test::TempFolder music;
    makeEarlierFolder (music.get());
    const auto folder = productFolderIn (music.get());
    folder.createDirectory();

    EXPECT_EQ (carryOverEarlierFolder (music.get()), CarryOver::notNeeded);
    EXPECT_FALSE (folder.getChildFile ("MIDI Map.xml").exists());
}

TEST (ProductFolder, NoEarlierFolderMeansNothingIsMade)
{
    test::TempFolder music;
    EXPECT_EQ (carryOverEarlierFolder (music.get()), CarryOver::notNeeded);
    EXPECT_FALSE (productFolderIn (music.get()).exists());

    // A file with the earlier folder's name is not a folder to carry over.
    music.get().getChildFile ("Pellmark Kaltrow").createDirectory();
    music.get().getChildFile ("Pellmark Kaltrow").getChildFile ("VIMO ZEMB").replaceWithText ("x");
    EXPECT_EQ (carryOverEarlierFolder (music.get()), CarryOver::notNeeded);
    EXPECT_FALSE (productFolderIn (music.get()).exists());
}

TEST (ProductFolder, AFailedCopyLeavesNoHalfFolderAndIsTriedAgainLater)
{
    test::TempFolder music;
    makeEarlierFolder (music.get());
    const auto folder = productFolderIn (music.get());

    // A copy that gets one file across and then fails, as a full disk would.
    const auto copyHalf = [] (const juce::File& from, const juce::File& to)
    {
        to.createDirectory();
        from.getChildFile ("MIDI Map.xml").copyFileTo (to.getChildFile ("MIDI Map.xml"));
        return false;
    };

    EXPECT_EQ (carryOverEarlierFolder (music.get(), copyHalf), CarryOver::failed);
    EXPECT_FALSE (folder.exists());
    EXPECT_EQ (music.get().getChildFile ("Pellmark Kaltrow").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // The next run finds no product folder and copies again, this time in full.
    EXPECT_EQ (carryOverEarlierFolder (music.get()), CarryOver::copied);
    EXPECT_TRUE (folder.getChildFile ("Presets").getChildFile ("Mine.vimozemb").existsAsFile());
}

TEST (ProductFolder, ALeftoverScratchCopyFromACrashIsReplaced)
{
    test::TempFolder music;
    makeEarlierFolder (music.get());
    const auto scratch = music.get().getChildFile ("Pellmark Kaltrow").getChildFile ("VIMO TAMBRELO (carrying over)");
    scratch.getChildFile ("stale.txt").create();

    EXPECT_EQ (carryOverEarlierFolder (music.get()), CarryOver::copied);
    EXPECT_FALSE (productFolderIn (music.get()).getChildFile ("stale.txt").exists());
    EXPECT_FALSE (scratch.exists());
}

TEST (ProductFolder, TheRealFolderIsNamedFromTheUsersMusicFolder)
{
    // Only where the test runner has put HOME in a temporary folder: never touch a real Music folder.
    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    if (! (home.startsWith ("/tmp/") || juce::File (home).isAChildOf (temp)))
        GTEST_SKIP() << "HOME is not a temporary folder";

    const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    ASSERT_TRUE (music.isAChildOf (juce::File (home)));

    EXPECT_EQ (productFolder(), productFolderIn (music));
    EXPECT_EQ (productFolder(), productFolderIn (music));
    EXPECT_EQ (productFolderCarryOver(), CarryOver::notNeeded);
}
