// Reads what the standalone app left behind, for the window scenarios (window_scenarios.sh): the
// sound in the wrapper's settings file, or a factory preset's sound, as one line per parameter, so
// the script can compare the two with diff.
//
//   app_state stored <settings file>    the preset name, then "index value" per parameter (exit 2: no state)
//   app_state preset <name>             the same for the factory preset of that name (exit 2: none)
//   app_state heavy <settings file>     writes the wrapper's settings for bench/audio_timing.sh: a heavy
//                                       sound (long dense grains, resonant driven filter, every effect on)
//                                       and JACK's system ports as the device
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
int heavy (const juce::File& settingsFile)
{
    // Long dense grains through a driven resonant filter, both effect slots, all of AGE, the bucket
    // echo and the shimmer reverb: the costliest sound the engine makes.
    const std::pair<int, float> settings[] = {
        { 0, 2.0f }, { 5, 1000.0f }, { 7, 1.0f }, { 6, 0.7f }, { 172, 1.0f }, { 174, 0.8f }, { 175, 0.5f },
        { 12, 12.0f }, { 15, 1.0f }, { 16, 13.0f }, { 19, 1.0f }, { 20, 0.5f }, { 21, 0.5f }, { 22, 0.5f },
        { 23, 0.5f }, { 24, 0.5f }, { 25, 0.8f }, { 27, 1.1f }, { 193, 2.0f }, { 31, 0.8f }, { 33, 10.0f },
        { 194, 4.0f },
    };
    VimoZembProcessor processor;
    auto values = processor.currentValues();
    for (const auto& [index, value] : settings)
        values[(size_t) index] = value;
    processor.setValues (values, "HEAVY");
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    juce::PropertiesFile::Options options;
    options.applicationName = "VIMO TAMBRELO";
    options.filenameSuffix = ".settings";
    settingsFile.getParentDirectory().createDirectory();
    juce::PropertiesFile file (settingsFile, options);
    juce::XmlElement audioSetup ("DEVICESETUP");
    audioSetup.setAttribute ("deviceType", "JACK");
    audioSetup.setAttribute ("audioOutputDeviceName", "system");
    audioSetup.setAttribute ("audioInputDeviceName", "system");
    audioSetup.setAttribute ("audioDeviceRate", 48000.0);
    audioSetup.setAttribute ("audioDeviceInChans", "11");
    audioSetup.setAttribute ("audioDeviceOutChans", "11");
    file.setValue ("audioSetup", &audioSetup);
    file.setValue ("shouldMuteInput", false);
    file.setValue ("filterState", state.toBase64Encoding());
    return file.saveIfNeeded() ? 0 : 1;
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
    if (args.size() == 2 && args[0] == "heavy")
        return heavy (juce::File (args[1]));
    std::fprintf (stderr, "usage: app_state stored <settings file> | preset <name> | heavy <settings file>\n");
    return 1;
}
