// Reads what the standalone app left behind, for the window scenarios (window_scenarios.sh): the
// sound in the wrapper's settings file, or a factory preset's sound, as one line per parameter, so
// the script can compare the two with diff.
//
//   app_state stored <settings file>    the preset name, then "index value" per parameter (exit 2: no state)
//   app_state preset <name>             the same for the factory preset of that name (exit 2: none)
//   app_state file <preset file>        the same for a user preset file: the name written in it, then its
//                                       values (exit 2: not a preset file whose name is its file's)
//   app_state loop <settings file>      the stored loop: its length, rate and looper details, its peak
//                                       and a checksum of its samples (exit 2: no loop)
//   app_state heavy <settings file>     writes the wrapper's settings for bench/audio_timing.sh: a heavy
//                                       sound (long dense grains, resonant driven filter, every effect on)
//                                       and JACK's system ports as the device
//   app_state jack <settings file> <signal.f32>
//                                       writes the wrapper's settings for a run between jack_probe's
//                                       clients (no sound: the app starts on its own), and a minute of
//                                       signal for the probe to play
#include "content/FactoryPresets.h"
#include "engine/ZembParams.h"
#include "processor/LoopCodec.h"
#include "processor/StateBlock.h"
#include "processor/VimoZembProcessor.h"
#include "ui/editor/UserPresets.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace
{
void print (const juce::String& name, const vimo::zemb::ParamValues& values)
{
    std::printf ("%s\n", name.toRawUTF8());
    for (int i = 0; i < vimo::zemb::numParams; ++i)
        std::printf ("%d %.5g\n", i, (double) values[(size_t) i]);
}

void print (VimoZembProcessor& processor)
{
    print (processor.presetName, processor.currentValues());
}

juce::PropertiesFile::Options wrapperOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "VIMO TAMBRELO";
    options.filenameSuffix = ".settings";
    return options;
}

bool readState (const juce::File& settingsFile, juce::MemoryBlock& state)
{
    juce::PropertiesFile settings (settingsFile, wrapperOptions());
    return state.fromBase64Encoding (settings.getValue ("filterState")) && state.getSize() > 0;
}

int stored (const juce::File& settingsFile)
{
    juce::MemoryBlock state;
    if (! readState (settingsFile, state))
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

// A preset file as the app writes it: an XML document whose root is the processor's state and
// carries the file's name; its values as the app reads them back.
int presetFile (const juce::File& file)
{
    VimoZembProcessor processor;
    const auto xml = juce::parseXML (file);
    const auto name = file.getFileNameWithoutExtension();
    if (xml == nullptr || ! xml->hasTagName (processor.apvts.state.getType().toString())
        || xml->getStringAttribute ("presetName") != name)
        return 2;

    const auto values = vimo::zemb::ui::userpresets::read (file, processor.apvts.state.getType());
    if (! values)
        return 2;
    print (name, *values);
    return 0;
}

// The wrapper's own settings: a JACK device between the named clients, the input heard (the wrapper
// mutes it by default), and the state block when one is given.
bool writeJackSettings (const juce::File& settingsFile, const juce::String& output, const juce::String& input,
                        const juce::MemoryBlock* state)
{
    settingsFile.getParentDirectory().createDirectory();
    juce::PropertiesFile file (settingsFile, wrapperOptions());
    juce::XmlElement audioSetup ("DEVICESETUP");
    audioSetup.setAttribute ("deviceType", "JACK");
    audioSetup.setAttribute ("audioOutputDeviceName", output);
    audioSetup.setAttribute ("audioInputDeviceName", input);
    audioSetup.setAttribute ("audioDeviceRate", 48000.0);
    audioSetup.setAttribute ("audioDeviceInChans", "11");
    audioSetup.setAttribute ("audioDeviceOutChans", "11");
    file.setValue ("audioSetup", &audioSetup);
    file.setValue ("shouldMuteInput", false);
    if (state != nullptr)
        file.setValue ("filterState", state->toBase64Encoding());
    return file.saveIfNeeded();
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

    return writeJackSettings (settingsFile, "system", "system", &state) ? 0 : 1;
}

// A minute of stereo floats for jack_probe: tones on both channels under a slow swell, loud enough
// that a loop recorded from it shows tall peaks.
int jack (const juce::File& settingsFile, const juce::File& signalFile)
{
    constexpr double rate = 48000.0;
    const int frames = (int) (60.0 * rate);
    juce::MemoryBlock data ((size_t) frames * 2 * sizeof (float));
    auto* out = static_cast<float*> (data.getData());
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / rate;
        const double swell = 0.6 + 0.4 * std::sin (juce::MathConstants<double>::twoPi * 0.5 * t);
        out[2 * i] = (float) (0.5 * swell * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t));
        out[2 * i + 1] = (float) (0.4 * swell * std::sin (juce::MathConstants<double>::twoPi * 330.0 * t));
    }
    if (! signalFile.replaceWithData (data.getData(), data.getSize()))
        return 1;
    return writeJackSettings (settingsFile, "vimo-e2e-sink", "vimo-e2e-source", nullptr) ? 0 : 1;
}

int loop (const juce::File& settingsFile)
{
    juce::MemoryBlock state;
    if (! readState (settingsFile, state))
        return 2;
    const auto xml = vimo::zemb::stateblock::readXml (state.getData(), (int) state.getSize());
    if (xml == nullptr)
        return 2;
    const auto element = juce::ValueTree::fromXml (*xml).getChildWithName ("LOOP");
    const auto stored = element.isValid() ? vimo::zemb::loopcodec::readLoopElement (element) : nullptr;
    if (stored == nullptr || stored->buffer.getNumSamples() == 0)
        return 2;

    // FNV-1a over the samples as the 16-bit steps they were stored in: the same loop stored again
    // gives the same sum.
    std::uint64_t sum = 1469598103934665603ull;
    float peak = 0.0f;
    for (int ch = 0; ch < stored->buffer.getNumChannels(); ++ch)
        for (int i = 0; i < stored->buffer.getNumSamples(); ++i)
        {
            const float sample = stored->buffer.getSample (ch, i);
            peak = std::max (peak, std::abs (sample));
            const auto step = (std::uint16_t) (std::int16_t) std::lround (sample * 32768.0f);
            for (int byte = 0; byte < 2; ++byte)
                sum = (sum ^ ((step >> (8 * byte)) & 0xffu)) * 1099511628211ull;
        }
    const auto& s = stored->snapshot;
    std::printf ("frames %d\nrate %g\nstate %d\nlocked %d\nbeats %g\nstart beat %g\nsamples per beat %g\nlayers %d\n",
                 stored->buffer.getNumSamples(), stored->rate, s.state, s.locked ? 1 : 0, s.loopBeats, s.startBeat,
                 s.samplesPerBeat, s.layers);
    std::printf ("peak %.4f\nsum %016llx\n", (double) peak, (unsigned long long) sum);
    return 0;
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
    if (args.size() == 2 && args[0] == "file")
        return presetFile (juce::File (args[1]));
    if (args.size() == 2 && args[0] == "loop")
        return loop (juce::File (args[1]));
    if (args.size() == 2 && args[0] == "heavy")
        return heavy (juce::File (args[1]));
    if (args.size() == 3 && args[0] == "jack")
        return jack (juce::File (args[1]), juce::File (args[2]));
    std::fprintf (stderr, "usage: app_state stored <settings file> | preset <name> | file <preset file> | loop <settings file>\n"
                          "       app_state heavy <settings file>\n"
                          "       app_state jack <settings file> <signal.f32>\n");
    return 1;
}
