// What the DIPS page tests share: the real processor, a page built on it at its design size, and a
// user templates file that starts absent in a product folder left writable.
#pragma once

#include "PageFixture.h"

#include "content/ProductFolder.h"
#include "content/UserDipTemplates.h"
#include "ui/pages/DipsPage.h"

#include <memory>

namespace vimo::test
{
struct DipsPageFixture : PageFixture
{
    void SetUp() override
    {
        PageFixture::SetUp();
        clearProductFolder();
    }

    void TearDown() override { clearProductFolder(); }

    static juce::File folder() { return zemb::productFolder(); }
    static juce::File templatesFile() { return zemb::userDipTemplatesFile(); }

    // Every file these tests leave behind: the templates file, whatever was set aside beside it,
    // and anything standing where the folders should be.
    static void clearProductFolder()
    {
        for (auto f = folder(); f != f.getParentDirectory() && f.getFileName() != "Music"; f = f.getParentDirectory())
        {
            f.setReadOnly (false, false);
            if (f.existsAsFile())
                f.deleteFile();
        }
        for (const auto& file : folder().findChildFiles (juce::File::findFilesAndDirectories, false, "DIP Templates*"))
        {
            file.setReadOnly (false, true);
            file.deleteRecursively();
        }
    }

    std::unique_ptr<zemb::ui::DipsPage> makePage()
    {
        auto page = std::make_unique<zemb::ui::DipsPage> (processor);
        page->setBounds (0, 0, 952, 552);
        return page;
    }

    // A user template as the page would read it from the file.
    static zemb::DipTemplate userTemplate (const juce::String& name, std::initializer_list<std::pair<int, float>> dips,
                                           int shape = 2, int rate = 6)
    {
        zemb::DipTemplate t;
        t.name = name;
        t.shape = shape;
        t.rate = rate;
        for (const auto& [k, depth] : dips)
            t.dips[(size_t) k] = depth;
        return t;
    }

    static void writeTemplates (const std::vector<zemb::DipTemplate>& list)
    {
        ASSERT_TRUE (zemb::saveUserDipTemplates (list).ok());
    }

    static juce::StringArray namesIn (const std::vector<zemb::DipTemplate>& list)
    {
        juce::StringArray names;
        for (const auto& t : list)
            names.add (t.name);
        return names;
    }

    static juce::StringArray namesInFile() { return namesIn (zemb::loadUserDipTemplates()); }
};
} // namespace vimo::test
