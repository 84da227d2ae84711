// The standalone application around the processor and its editor: JUCE's own standalone window
// (opened as StandaloneWindow.h says) and device handling, with one change. JUCE ends the app on
// Ctrl-C (SIGINT) without asking it to quit, so its own app class never stores the state then; this
// one stores it whenever it shuts down, so a recorded loop and the sound survive however the app was
// ended.
#include "ui/editor/SettingsFile.h"
#include "ui/editor/StandaloneWindow.h"
#include "ui/editor/WindowVisibility.h"

namespace
{
class StandaloneApp : public juce::JUCEApplication
{
public:
    StandaloneApp()
    {
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
       #if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
       #endif
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        vimo::zemb::ui::WindowVisibility::enabled() = true;
        // The window's settings hold the saved state: read and written as every file the user owns.
        settings = std::make_unique<vimo::zemb::ui::SettingsFile> (options);
        window = vimo::zemb::ui::openStandaloneWindow (getApplicationName(), settings.get());
        window->setVisible (true);
    }

    void shutdown() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();
        window = nullptr;
        if (settings != nullptr)
            settings->saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    juce::PropertiesFile::Options options;
    std::unique_ptr<vimo::zemb::ui::SettingsFile> settings;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication() { return new StandaloneApp(); }
