/*
 * Checks the DIP templates file: the exact text the writer produces, that reading returns what was
 * written, and how the reader treats missing, malformed, out-of-range and hand-edited attributes.
 * Most reading tests go through readOne, which wraps one TEMPLATE element in a root, writes it to
 * a temporary file and reads it back, expecting a clean report. The last tests cover a missing
 * file, an unparsable one that is moved aside under a free name, and a folder that cannot be
 * created.
 */
#include "content/UserDipTemplates.h"
#include "tests/content/ContentTestSupport.h"

#include <gtest/gtest.h>

using namespace vimo::zemb;

namespace
{
    // A template that exercises every attribute: a STEPS DIP, an ENV DIP, steps and two wake pairs.
    DipTemplate sample()
    {
        // Every field differs from the reader's defaults, so a field the writer dropped or the
        // reader ignored would show up in the round trip.
        DipTemplate t;
        t.name = "MY SWEEP";
        t.shape = 4;
        t.rate = 8;
        t.dips[7] = 0.45f;
        t.dips[14] = -0.3f;
        // DIP 7 takes its source from the steps and DIP 14 from the envelope. In the file these
        // become '1' at position 7 and '2' at position 14 of the src string.
        t.srcSteps[7] = true;
        t.srcEnv[14] = true;
        t.hasSteps = true;
        t.steps[0] = 1.0f;
        t.steps[1] = 0.5f;
        t.steps[2] = 0.25f;
        t.stepLength = 4;
        t.stepRate = 2;
        t.stepGlide = 0.5f;
        t.stepGate = 0.0f;
        // Wake entries are pairs of id and value; these two are written by name, as color_type and
        // color_a.
        t.wake = { { 12, 14.0f }, { 13, 0.35f } };
        return t;
    }

    juce::String repeated (const char* piece, int times)
    {
        juce::String s;
        for (int i = 0; i < times; ++i)
            s << piece;
        return s;
    }

    // Fails the calling test unless the read reports no problem.
    std::vector<DipTemplate> readText (const juce::String& xml)
    {
        test::TempFolder folder;
        const auto file = folder.get().getChildFile ("DIP Templates.xml");
        file.replaceWithText (xml);
        TemplatesFileReport report;
        auto list = readDipTemplatesFile (file, report);
        EXPECT_TRUE (report.ok());
        return list;
    }

    DipTemplate readOne (const juce::String& templateElement)
    {
        const auto list = readText ("<VIMO_ZEMB_DIP_TEMPLATES>" + templateElement + "</VIMO_ZEMB_DIP_TEMPLATES>");
        EXPECT_EQ (list.size(), 1u);
        // Falls back to a default template when nothing was read, so a failed expectation above
        // does not lead to calling front on an empty list.
        return list.empty() ? DipTemplate {} : list.front();
    }
}

TEST (UserDipTemplatesFile, IsWrittenInJuceDefaultTextFormWithCrLf)
{
    test::TempFolder folder;
    // The product folder does not exist yet, so the write has to create it.
    const auto file = folder.get().getChildFile ("product").getChildFile ("DIP Templates.xml");

    const auto report = writeDipTemplatesFile (file, { sample() });
    ASSERT_TRUE (report.ok()) << report.message();

    // Attributes wrap once a line has passed 60 characters; continuation lines line up under the
    // first attribute: indent 2 + "<TEMPLATE" = 11 columns.
    const juce::String indent = "           ";
    // All sixteen dips are written with three decimals, and all sixty-four steps even though only
    // four are set. Glide and gate take a short decimal form and wake values four decimals.
    const juce::String expected =
        juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n")
        + "<VIMO_ZEMB_DIP_TEMPLATES>\r\n"
        + "  <TEMPLATE name=\"MY SWEEP\" shape=\"4\" rate=\"8\" dips=\""
            + repeated ("0.000 ", 7) + "0.450 " + repeated ("0.000 ", 6) + "-0.300 0.000\"\r\n"
        + indent + " src=\"0000000100000020\" hasSteps=\"1\" steps=\"1.000 0.500 0.250 0.000"
            + repeated (" 0.000", 60) + "\"\r\n"
        + indent + " stepLength=\"4\" stepRate=\"2\" stepGlide=\"0.5\" stepGate=\"0.0\""
            + " wake=\"color_type=14.0000 color_a=0.3500\"/>\r\n"
        + "</VIMO_ZEMB_DIP_TEMPLATES>\r\n";

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), expected);
    // The size check makes sure the file holds nothing beyond the expected text.
    EXPECT_EQ ((size_t) bytes.getSize(), (size_t) expected.getNumBytesAsUTF8());
}

TEST (UserDipTemplatesFile, AnEmptyListWritesARootWithoutChildren)
{
    test::TempFolder folder;
    const auto file = folder.get().getChildFile ("DIP Templates.xml");
    ASSERT_TRUE (writeDipTemplatesFile (file, {}).ok());
    EXPECT_EQ (file.loadFileAsString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<VIMO_ZEMB_DIP_TEMPLATES/>\r\n");
}

TEST (UserDipTemplatesFile, ReadsBackWhatItWrote)
{
    test::TempFolder folder;
    const auto file = folder.get().getChildFile ("DIP Templates.xml");

    // The second template turns steps off, has no wake and gives one dip more decimals than the
    // file keeps.
    auto second = sample();
    second.name = "PLAIN";
    second.hasSteps = false;
    second.wake.clear();
    second.dips[3] = 0.12345f;
    second.stepGlide = 0.3f;
    second.stepGate = 1.0f;

    ASSERT_TRUE (writeDipTemplatesFile (file, { sample(), second }).ok());

    TemplatesFileReport report;
    const auto list = readDipTemplatesFile (file, report);
    ASSERT_TRUE (report.ok());
    ASSERT_EQ (list.size(), 2u);

    for (size_t i = 0; i < 2; ++i)
    {
        const auto& wrote = i == 0 ? sample() : second;
        const auto& read = list[i];
        EXPECT_EQ (read.name, wrote.name);
        EXPECT_EQ (read.shape, wrote.shape);
        EXPECT_EQ (read.rate, wrote.rate);
        EXPECT_EQ (read.srcSteps, wrote.srcSteps);
        EXPECT_EQ (read.srcEnv, wrote.srcEnv);
        EXPECT_EQ (read.hasSteps, wrote.hasSteps);
        EXPECT_EQ (read.stepLength, wrote.stepLength);
        EXPECT_EQ (read.stepRate, wrote.stepRate);
        EXPECT_EQ (read.stepGlide, wrote.stepGlide);   // the double form loses nothing of a float
        EXPECT_EQ (read.stepGate, wrote.stepGate);
        EXPECT_EQ (read.wake, wrote.wake);
        for (size_t k = 0; k < 16; ++k)
            EXPECT_NEAR (read.dips[k], wrote.dips[k], 0.0005f);   // three decimals
        // Steps compare exactly because every value set here is exact at three decimals. They are
        // written and read back even for the template with hasSteps off.
        for (size_t k = 0; k < 64; ++k)
            EXPECT_EQ (read.steps[k], wrote.steps[k]);
    }
    // Worked: 0.12345 is written as 0.123.
    EXPECT_FLOAT_EQ (list[1].dips[3], 0.123f);
}

TEST (UserDipTemplatesFile, MissingAttributesTakeTheFileDefaults)
{
    const auto t = readOne ("<TEMPLATE name=\"BARE\"/>");
    EXPECT_EQ (t.name, "BARE");
    EXPECT_EQ (t.shape, 1);
    EXPECT_EQ (t.rate, 4);          // "1/4", not the record's "4 BARS"
    EXPECT_EQ (t.stepLength, 16);
    EXPECT_EQ (t.stepRate, 2);
    EXPECT_FALSE (t.hasSteps);
    EXPECT_EQ (t.stepGlide, 0.0f);
    EXPECT_TRUE (t.wake.empty());
    for (float d : t.dips)
        EXPECT_EQ (d, 0.0f);
}

TEST (UserDipTemplatesFile, HandEditedListsAreReadPieceByPiece)
{
    // Doubled blanks and tabs separate as one; a short list pads with zeros; a long one is cut.
    const auto t = readOne ("<TEMPLATE name=\"EDITED\" shape=\" 3x\" rate=\"+6\""
                            " dips=\"  0.5   -0.25&#9;0.1 \" src=\"0120\" hasSteps=\" yes\""
                            " steps=\"0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1\" stepLength=\"8 steps\""
                            " stepGlide=\"2.5e-1abc\"/>");
    EXPECT_EQ (t.shape, 3);
    EXPECT_EQ (t.rate, 6);
    EXPECT_EQ (t.dips[0], 0.5f);
    EXPECT_EQ (t.dips[1], -0.25f);
    EXPECT_EQ (t.dips[2], 0.1f);
    EXPECT_EQ (t.dips[3], 0.0f);
    EXPECT_FALSE (t.srcSteps[0] || t.srcEnv[0]);
    EXPECT_TRUE (t.srcSteps[1] && ! t.srcEnv[1]);
    EXPECT_TRUE (t.srcEnv[2] && ! t.srcSteps[2]);
    for (size_t i = 3; i < 16; ++i)
        EXPECT_FALSE (t.srcSteps[i] || t.srcEnv[i]);
    EXPECT_TRUE (t.hasSteps);
    EXPECT_EQ (t.steps[9], 1.0f);
    for (size_t k = 10; k < 64; ++k)
        EXPECT_EQ (t.steps[k], 0.0f);
    EXPECT_EQ (t.stepLength, 8);
    EXPECT_EQ (t.stepGlide, 0.25f);

    juce::String twenty;
    // Builds 0.01 to 0.09, then 0.00, then 0.01 again. The sixteenth value is 0.06 and the last
    // four are dropped.
    for (int i = 1; i <= 20; ++i)
        twenty << "0.0" << (i % 10) << " ";
    const auto longList = readOne ("<TEMPLATE name=\"LONG\" dips=\"" + twenty + "\"/>");
    EXPECT_EQ (longList.dips[15], 0.06f);
}

TEST (UserDipTemplatesFile, TrueFalseFlagsReadFromTheFirstCharacter)
{
    // Blanks before the first character are skipped. 1, t, T, y and Y read as true; 0, no and an
    // empty value read as false.
    const std::pair<const char*, bool> cases[] = { { "1", true }, { "true", true }, { "T", true }, { "  y", true },
                                                   { "Yes", true }, { "0", false }, { "no", false }, { "", false } };
    for (auto [text, expected] : cases)
        EXPECT_EQ (readOne (juce::String ("<TEMPLATE name=\"F\" hasSteps=\"") + text + "\"/>").hasSteps, expected) << text;
}

TEST (UserDipTemplatesFile, WakeTokensWithUnknownIdsAreDropped)
{
    // Going by the result, an unknown name, an uppercase name and a token with no name are
    // dropped. vimo_mix with no value reads as 0 here. echo_level=0.2=9 keeps 0.2 and ignores the
    // rest. Entries keep their order.
    const auto t = readOne ("<TEMPLATE name=\"W\" wake=\"nope=1  vimo_mix VIMO_MODE=2 =3 color_type=14.0000 echo_level=0.2=9\"/>");
    const std::vector<std::pair<int, float>> expected { { 9, 0.0f }, { 12, 14.0f }, { 25, 0.2f } };
    EXPECT_EQ (t.wake, expected);
}

TEST (UserDipTemplatesFile, NothingOutOfRangeOrNonFiniteSurvivesReading)
{
    // Dips clamp into -1..1 and steps into 0..1, while an infinite or NaN entry reads as 0, so
    // 1e999 gives 0 in both lists. Shape stops at 5, rate at 0, length at 64, step rate at 10 and
    // glide at 1.
    const auto t = readOne ("<TEMPLATE name=\"BAD\" shape=\"9\" rate=\"-2\" dips=\"1e999 5 -7 nan 0.2\""
                            " steps=\"2 -1 1e999 0.5\" stepLength=\"500\" stepRate=\"99\""
                            " stepGlide=\"7\" stepGate=\"-1e999\""
                            " wake=\"space_decay=100 echo_level=1e999 vimo_mode=-5 vimo_size=1e40\"/>");
    EXPECT_EQ (t.shape, 5);
    EXPECT_EQ (t.rate, 0);
    const float dips[] = { 0, 1, -1, 0, 0.2f };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (t.dips[i], dips[i]) << i;
    const float steps[] = { 1, 0, 0, 0.5f };
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ (t.steps[k], steps[k]) << k;
    EXPECT_EQ (t.stepLength, 64);
    EXPECT_EQ (t.stepRate, 10);
    EXPECT_EQ (t.stepGlide, 1.0f);
    EXPECT_EQ (t.stepGate, 0.0f);

    // Clamped into each parameter's range; a value that is not a finite float takes the default.
    const std::vector<std::pair<int, float>> wake { { 33, 30.0f }, { 25, 0.0f }, { 0, 0.0f }, { 5, 120.0f } };
    EXPECT_EQ (t.wake, wake);
}

TEST (UserDipTemplatesFile, AnyRootAndTemplateTagsInAnyCaseAreRead)
{
    // The root's tag is not checked, and template tags match in any case. OTHER is skipped, as are
    // templates with an empty or missing name.
    const auto list = readText ("<SOMETHING_ELSE><template name=\"A\"/><Template name=\"B\"/>"
                                "<OTHER name=\"C\"/><TEMPLATE name=\"\"/><TEMPLATE/></SOMETHING_ELSE>");
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[0].name, "A");
    EXPECT_EQ (list[1].name, "B");
}

TEST (UserDipTemplatesFile, AMissingFileIsAnEmptyListAndNoProblem)
{
    test::TempFolder folder;
    TemplatesFileReport report;
    // A file that does not exist is no problem: the list is empty, the report is ok and the
    // message is empty.
    EXPECT_TRUE (readDipTemplatesFile (folder.get().getChildFile ("DIP Templates.xml"), report).empty());
    EXPECT_TRUE (report.ok());
    EXPECT_EQ (report.message(), "");
}

TEST (UserDipTemplatesFile, AnUnparsableFileIsMovedAsideAndNeverOverwritten)
{
    test::TempFolder folder;
    const auto file = folder.get().getChildFile ("DIP Templates.xml");
    const juce::String broken = "<VIMO_ZEMB_DIP_TEMPLATES><TEMPLATE name=\"HALF WRITTEN";
    file.replaceWithText (broken);

    // A file with the first free name is taken already: the next one is used.
    const auto taken = folder.get().getChildFile ("DIP Templates (unreadable).xml");
    taken.replaceWithText ("older");

    TemplatesFileReport report;
    // Reading an unparsable file returns no templates and moves the file, unchanged, to a new name
    // in the same folder; the report names that copy.
    EXPECT_TRUE (readDipTemplatesFile (file, report).empty());
    EXPECT_EQ (report.outcome, TemplatesFileReport::Outcome::unreadableSetAside);
    // The original name is free afterwards, so the next save creates a new file.
    EXPECT_FALSE (file.exists());
    EXPECT_NE (report.setAsideAs, taken);
    EXPECT_EQ (report.setAsideAs.getParentDirectory(), folder.get());
    EXPECT_EQ (report.setAsideAs.loadFileAsString(), broken);
    EXPECT_EQ (taken.loadFileAsString(), "older");
    EXPECT_TRUE (report.message().contains (report.setAsideAs.getFileName()));
    EXPECT_TRUE (report.message().startsWith ("DIP TEMPLATES FILE UNREADABLE"));

    // The next save writes a fresh file and leaves the kept copy alone.
    ASSERT_TRUE (writeDipTemplatesFile (file, { sample() }).ok());
    EXPECT_EQ (report.setAsideAs.loadFileAsString(), broken);
    TemplatesFileReport again;
    EXPECT_EQ (readDipTemplatesFile (file, again).size(), 1u);
}

TEST (UserDipTemplatesFile, SavingOverAnUnparsableFileSetsItAsideFirst)
{
    test::TempFolder folder;
    const auto file = folder.get().getChildFile ("DIP Templates.xml");
    file.replaceWithText ("");   // an empty file does not parse either

    // Writing also checks the file it would replace. The unparsable one is set aside before the
    // new list is written, and the report says so.
    const auto report = writeDipTemplatesFile (file, { sample() });
    EXPECT_EQ (report.outcome, TemplatesFileReport::Outcome::unreadableSetAside);
    EXPECT_TRUE (report.setAsideAs.existsAsFile());

    TemplatesFileReport readReport;
    EXPECT_EQ (readDipTemplatesFile (file, readReport).size(), 1u);
}

TEST (UserDipTemplatesFile, SavingWhereNoFolderCanBeMadeWritesNothing)
{
    test::TempFolder folder;
    const auto blocker = folder.get().getChildFile ("product");
    // A plain file named product stands where the folder would have to be created.
    blocker.replaceWithText ("a file where the folder should be");

    const auto report = writeDipTemplatesFile (blocker.getChildFile ("DIP Templates.xml"), { sample() });
    // The write stops with folderNotCreated and a message to show.
    EXPECT_EQ (report.outcome, TemplatesFileReport::Outcome::folderNotCreated);
    EXPECT_TRUE (report.message().isNotEmpty());
}
