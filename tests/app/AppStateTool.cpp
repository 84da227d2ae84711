// Reads what the standalone app left behind, for the window scenarios (window_scenarios.sh): the
// sound in the wrapper's settings file, or a factory preset's sound, as one line per parameter, so
// the script can compare the two with diff.
//
//   app_state stored <settings file>    the preset name, then "index value" per parameter (exit 2: no state)
//   app_state preset <name>             the same for the factory preset of that name (exit 2: none)
#include "content/FactoryPresets.h"
#include "engine/ZembParams.h"
#include "processor/VimoZembProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
void print (VimoZembProcessor& processor)
{
    std::printf ("%s\n", processor.presetName.toRawUTF8());
    const auto values = processor.currentValues();
    for (int i = 0; i < vimo::zemb::numParams; ++i)
        std::printf ("%d %.5g\n", i, (double) values[(size_t) i]);
}

int stored (const juce::File& settingsFile)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "VIMO TAMBRELO";
    options.filenameSuffix = ".settings";
    juce::PropertiesFile settings (settingsFile, options);
    juce::MemoryBlock state;
    if (! state.fromBase64Encoding (settings.getValue ("filterState")) || state.getSize() == 0)
        return 2;
    VimoZembProcessor processor;
    processor.setStateInformation (state.getData(), (int) state.getSize());
    print (processor);
    return 0;
}

int preset (const juce::String& name)
{
    const auto& presets = vimo::zemb::getFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
    {
        if (presets[i].name == name)
        {
            VimoZembProcessor processor;
            processor.loadFactoryPreset ((int) i);
            print (processor);
            return 0;
        }
    }
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::StringArray args (argv + 1, argc - 1);
    if (args.size() == 2 && args[0] == "stored")
        return stored (juce::File (args[1]));
    if (args.size() == 2 && args[0] == "preset")
        return preset (args[1]);
    std::fprintf (stderr, "usage: app_state stored <settings file> | preset <name>\n");
    return 1;
}
