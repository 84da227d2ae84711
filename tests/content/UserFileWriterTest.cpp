#include "content/UserDipTemplates.h"
#include "content/UserFileWriter.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

using namespace vimo::zemb;

namespace
{
constexpr rlim_t cutAt = 200;   // bytes: the disk "fills" part-way through every write below

std::vector<DipTemplate> templatesNamed (std::initializer_list<const char*> names)
{
    std::vector<DipTemplate> list;
    for (auto* n : names)
    {
        DipTemplate t;
        t.name = n;
        list.push_back (t);
    }
    return list;
}
} // namespace

TEST (UserFileWriter, ReplacesTheFileWholeAndLeavesNothingBeside)
{
    test::TempFolder scratch;
    const auto file = scratch.get().getChildFile ("notes.xml");
    ASSERT_TRUE (file.replaceWithText ("old"));

    juce::XmlElement doc ("NOTES");
    doc.createNewChildElement ("NOTE")->setAttribute ("text", "caf\xc3\xa9 & <tea>");
    ASSERT_TRUE (writeUserXmlFile (file, doc));
    EXPECT_EQ (file.loadFileAsString(), doc.toString());

    const juce::String plain ("plain bytes");
    ASSERT_TRUE (writeUserFile (scratch.get().getChildFile ("new.txt"), plain.toRawUTF8(), plain.getNumBytesAsUTF8()));
    EXPECT_EQ (scratch.get().getChildFile ("new.txt").loadFileAsString(), plain);

    EXPECT_EQ (vimo::test::countFilesStartingWith (scratch.get(), "."), 0);
    EXPECT_FALSE (writeUserFile (scratch.get(), "x", 1)) << "a folder is never written over";
}

// A file name as long as a file name may be (255 bytes: some 80 CJK characters and an extension) is
// written like any other: the temporary file beside it must not need a longer name.
TEST (UserFileWriter, WritesAFileWhoseNameIsAsLongAsANameMayBe)
{
    test::TempFolder scratch;
    const auto name = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe5\xa4\x9c"), 82) + ".tambrelo";
    ASSERT_EQ (name.getNumBytesAsUTF8(), 255u);
    const auto file = scratch.get().getChildFile (name);

    juce::XmlElement doc ("NOTES");
    doc.setAttribute ("name", name);
    ASSERT_TRUE (writeUserXmlFile (file, doc));
    EXPECT_EQ (file.loadFileAsString(), doc.toString());

    const juce::String plain ("plain bytes");
    ASSERT_TRUE (writeUserFile (file, plain.toRawUTF8(), plain.getNumBytesAsUTF8()));
    EXPECT_EQ (file.loadFileAsString(), plain);

    EXPECT_EQ (scratch.get().findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1)
        << "the temporary file is gone";
}

// Each writer of a user file, when the disk fills part-way: the old file stays byte for byte, no
// temporary file is left and the failure is reported.
TEST (UserFileWriter, ACutOffWriteLeavesTheOldFileAndSaysSo)
{
    test::TempFolder scratch;
    const auto file = scratch.get().getChildFile ("DIP Templates.xml");
    ASSERT_TRUE (writeDipTemplatesFile (file, templatesNamed ({ "FIRST", "SECOND" })).ok());
    const auto old = vimo::test::fileBytes (file);
    ASSERT_GT (old.getSize(), cutAt) << "the new file must be cut short";
    const auto many = templatesNamed ({ "FIRST", "SECOND", "THIRD" });

    struct Case
    {
        const char* name;
        std::function<std::string()> write;
        std::string failure;
    };
    const Case cases[] {
        { "bytes", [&] { const auto t = dipTemplatesToXml (many)->toString(); return writeUserFile (file, t.toRawUTF8(), t.getNumBytesAsUTF8()) ? "written" : "failed"; }, "failed" },
        { "XML", [&] { return writeUserXmlFile (file, *dipTemplatesToXml (many)) ? "written" : "failed"; }, "failed" },
        { "DIP templates", [&] { return writeDipTemplatesFile (file, many).message().toStdString(); }, "DIP TEMPLATES NOT SAVED" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (vimo::test::underFileSizeLimit (cutAt, c.write), c.failure);
        EXPECT_EQ (vimo::test::fileBytes (file), old);
        EXPECT_EQ (vimo::test::countFilesStartingWith (scratch.get(), "."), 0) << "the temporary file is removed";
    }

    TemplatesFileReport report;
    EXPECT_EQ (readDipTemplatesFile (file, report).size(), 2u);
    EXPECT_TRUE (report.ok());

    // Without the limit the same write goes through.
    EXPECT_EQ (vimo::test::underFileSizeLimit (RLIM_INFINITY, cases[2].write), "");
    EXPECT_EQ (readDipTemplatesFile (file, report).size(), 3u);
}
