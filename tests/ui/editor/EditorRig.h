// What the editor tests share: a processor, the editor's settings file written before the editor
// opens, and the process-wide display values put back afterwards. Each test has a home folder of its
// own, so tests running side by side never read each other's settings.
#pragma once

#include "processor/VimoZembProcessor.h"
#include "tests/support/UiMessages.h"
#include "ui/editor/EditorSettings.h"
#include "ui/editor/VimoZembEditor.h"
#include "ui/pages/MirageView.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vimo::test
{
// A fresh HOME for as long as it lives.
struct OwnHome
{
    OwnHome()
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~OwnHome()
    {
        setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    const juce::String previous { juce::SystemStats::getEnvironmentVariable ("HOME", {}) };
    const juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("editor-home-" + juce::Uuid().toString()) };
};

struct EditorRig : ::testing::Test
{
    ~EditorRig() override
    {
        editor.reset();
        zemb::currentSkin() = zemb::Skin::space;
        zemb::ui::MirageView::viewRate() = 0;
        descifre::enabled() = true;
    }

    static juce::File settingsPath() { return zemb::ui::editorSettings::options().getDefaultFile(); }

    // The settings file as raw text: anything, well formed or not.
    static void storeText (const juce::String& text)
    {
        settingsPath().getParentDirectory().createDirectory();
        settingsPath().replaceWithText (text);
    }

    // The settings file holding these keys and values.
    static void store (std::initializer_list<std::pair<const char*, const char*>> values)
    {
        juce::String xml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n");
        for (const auto& [key, value] : values)
            xml << "  <VALUE name=\"" << key << "\" val=\"" << value << "\"/>\n";
        storeText (xml + "</PROPERTIES>\n");
    }

    VimoZembEditor& open()
    {
        editor = std::make_unique<VimoZembEditor> (processor);
        return *editor;
    }

    // For pictures: the editor in `skin` at `scale`, its title landed.
    VimoZembEditor& openForPicture (zemb::Skin skin, float scale)
    {
        auto& e = open();
        e.applySkin (skin);
        e.applySize (scale);
        e.titleText.set ("TAMBRELO", 0.0);
        return e;
    }

    // A picture name's skin and size, e.g. "space-175".
    static juce::String pictureTag (zemb::Skin skin, float scale)
    {
        return juce::String (skin == zemb::Skin::space ? "space" : "vimo") + "-" + juce::String (juce::roundToInt (scale * 100));
    }

    OwnHome home;   // before the processor, which reads its MIDI map from the product folder
    VimoZembProcessor processor;
    std::unique_ptr<VimoZembEditor> editor;
};
} // namespace vimo::test
