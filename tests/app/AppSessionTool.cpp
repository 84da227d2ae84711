// The in-process half of the standalone app's JACK session test: makes the state block and the signal
// the app is started with, writes the wrapper's settings file, checks what the app recorded against the
// offline renderer run on the same state, and reads back the state the app stored when it quit.
// jack_session.sh runs the app and JACK around it.
//
//   app_session prepare <work dir> <settings file> preset|loop
//   app_session compare <work dir>
//   app_session check-saved <work dir> <settings file> sigint|close
//   app_session render <work dir> <first block frame> <first heard frame> <unheard blocks> <out.f32>
//                                           (for diagnosis)
//
// The work dir holds signal.f32 (interleaved stereo floats, what the probe plays), state.b64 (the
// state block as the wrapper stores it), case.txt, and after the run recording.f32 (what came back).
#include "content/FactoryPresets.h"
#include "engine/ZembParams.h"
#include "processor/VimoZembProcessor.h"
#include "tests/support/OfflineRenderer.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <limits>
#if defined(__GLIBC__)
    #include <malloc.h>
#endif
#include <optional>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;   // the test server's rate
constexpr int period = 1024;             // the test server's period: the app's block size
constexpr double signalSeconds = 14.0;   // covers the app's start-up and leaves seconds to compare
constexpr double minComparedSeconds = 4.0;
constexpr int maxFirstBlocks = 24;       // first blocks tried for a state silent on silence (each renders from it)
constexpr int maxHeardPeriods = 64;      // first heard periods tried for a state that sounds on silence
constexpr int maxUnheardBlocks = 64;     // blocks tried that ran before a device restart, heard by no one

// The device set-up the wrapper restores: JACK, fed by the probe's source client and heard by its sink.
constexpr const char* sourceClient = "vimo-e2e-source";
constexpr const char* sinkClient = "vimo-e2e-sink";

int fail (const juce::String& text)
{
    std::fprintf (stderr, "app_session: %s\n", text.toRawUTF8());
    return 1;
}

juce::File workFile (const juce::String& dir, const char* name) { return juce::File (dir).getChildFile (name); }

//==============================================================================
// Raw interleaved stereo floats, the probe's own format.
bool writeInterleaved (const juce::File& file, const juce::AudioBuffer<float>& buffer)
{
    juce::MemoryBlock data ((size_t) buffer.getNumSamples() * 2 * sizeof (float));
    auto* out = static_cast<float*> (data.getData());
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            out[2 * i + ch] = buffer.getSample (ch, i);
    return file.replaceWithData (data.getData(), data.getSize());
}

std::optional<juce::AudioBuffer<float>> readInterleaved (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data) || data.getSize() < 2 * sizeof (float))
        return std::nullopt;
    const int frames = (int) (data.getSize() / (2 * sizeof (float)));
    const auto* in = static_cast<const float*> (data.getData());
    juce::AudioBuffer<float> buffer (2, frames);
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, in[2 * i + ch]);
    return buffer;
}

// Different on the two channels and never silent for long: tones under a slow swell with noise bursts,
// so a left/right swap, a dropped period or a shift by one period all show.
juce::AudioBuffer<float> makeSignal (int frames)
{
    auto noise = vimo::test::makeNoise (frames, 2, 0.3f, 7);
    juce::AudioBuffer<float> signal (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / sampleRate;
        const double swell = 0.55 + 0.45 * std::sin (juce::MathConstants<double>::twoPi * 0.7 * t);
        const bool burst = std::fmod (t, 0.75) < 0.06;
        const float left = (float) (0.3 * swell * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t));
        const float right = (float) (0.25 * swell * std::sin (juce::MathConstants<double>::twoPi * 331.0 * t + 0.4));
        signal.setSample (0, i, left + (burst ? noise.getSample (0, i) : 0.0f));
        signal.setSample (1, i, right + (burst ? noise.getSample (1, i) : 0.0f));
    }
    return signal;
}

//==============================================================================
// The first factory preset that plays GRAIN (the engine's random draws) over a dry share, so the app's
// first period already sounds and every grain depends on the seeded generator.
int chooseGrainPreset()
{
    const auto& presets = vimo::zemb::getFactoryPresets();
    for (int index = 0; index < (int) presets.size(); ++index)
    {
        vimo::zemb::ParamValues values {};
        for (int p = 0; p < vimo::zemb::numParams; ++p)
            values[(size_t) p] = vimo::zemb::getParamSpec (p).defaultValue;
        for (const auto& [parameter, value] : presets[(size_t) index].values)
            if (parameter >= 0 && parameter < vimo::zemb::numParams)
                values[(size_t) parameter] = value;

        const auto at = [&] (const char* id) { return values[(size_t) vimo::zemb::indexOf (id)]; };
        if ((int) at ("vimo_mode") == 2 && at ("vimo_on") > 0.5f && at ("wet_mix") < 0.9f)
            return index;
    }
    return 0;
}

// Records a loop into the processor's looper: LOOP starts recording, LOOP again closes it and plays.
// In blocks of its own that divide the loop's length, whatever the server's period.
void recordLoop (VimoZembProcessor& processor, const juce::AudioBuffer<float>& signal)
{
    constexpr int block = 256;
    processor.setRateAndBufferSizeDetails (sampleRate, block);
    processor.prepareToPlay (sampleRate, block);
    const int recordFrames = (int) (2.0 * sampleRate);
    static_assert ((int) (2.0 * sampleRate) % block == 0);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (int start = 0; start < recordFrames + 4 * block; start += block)
    {
        // The close is asked a block before the bar line so that it closes on that line: asked on
        // the line itself, it waits for the next one.
        if (start == 0 || start == recordFrames - block)
            processor.engine.loopRequests.fetch_or (vimo::zemb::ZembEngine::press);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, signal, ch, start, block);
        processor.processBlock (buffer, midi);
    }
}

juce::String stateToBase64 (VimoZembProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state.toBase64Encoding();
}

std::optional<juce::MemoryBlock> decodeState (const juce::String& base64)
{
    juce::MemoryBlock state;
    if (! state.fromBase64Encoding (base64) || state.getSize() == 0)
        return std::nullopt;
    return state;
}

//==============================================================================
int prepare (const juce::String& dir, const juce::File& settingsFile, const juce::String& caseName)
{
    if (caseName != "preset" && caseName != "loop")
        return fail ("unknown case " + caseName);

    const auto signal = makeSignal ((int) (signalSeconds * sampleRate));
    if (! writeInterleaved (workFile (dir, "signal.f32"), signal))
        return fail ("cannot write the signal");

    VimoZembProcessor processor;
    const int preset = chooseGrainPreset();
    processor.loadFactoryPreset (preset);
    if (caseName == "loop")
        recordLoop (processor, makeSignal ((int) (3.0 * sampleRate)));
    const auto state = stateToBase64 (processor);
    workFile (dir, "state.b64").replaceWithText (state);
    workFile (dir, "case.txt").replaceWithText (caseName);

    // The wrapper's own settings file, written through the same class and options the wrapper uses.
    juce::PropertiesFile::Options options;
    options.applicationName = "VIMO TAMBRELO";
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    options.folderName = "~/.config";
    settingsFile.getParentDirectory().createDirectory();
    juce::PropertiesFile settings (settingsFile, options);

    juce::XmlElement audioSetup ("DEVICESETUP");
    audioSetup.setAttribute ("deviceType", "JACK");
    audioSetup.setAttribute ("audioOutputDeviceName", sinkClient);
    audioSetup.setAttribute ("audioInputDeviceName", sourceClient);
    audioSetup.setAttribute ("audioDeviceRate", sampleRate);
    audioSetup.setAttribute ("audioDeviceInChans", "11");
    audioSetup.setAttribute ("audioDeviceOutChans", "11");
    settings.setValue ("audioSetup", &audioSetup);
    settings.setValue ("shouldMuteInput", false);
    settings.setValue ("filterState", state);
    if (! settings.saveIfNeeded())
        return fail ("cannot write " + settingsFile.getFullPathName());

    if (decodeState (state).has_value())
        std::printf ("app_session: case %s: state block on \"%s\" (program %d), signal %.1f s\n",
                     caseName.toRawUTF8(), processor.presetName.toRawUTF8(), preset, signalSeconds);
    else
        std::printf ("app_session: case %s: the processor writes no state block yet, so the app starts on its "
                     "start-up preset; signal %.1f s\n", caseName.toRawUTF8(), signalSeconds);
    return 0;
}

//==============================================================================
struct Difference
{
    juce::int64 mismatches = 0;
    float largest = 0.0f;
    int firstFrame = -1;
};

Difference differ (const juce::AudioBuffer<float>& expected, const juce::AudioBuffer<float>& recorded, int offset, int frames)
{
    Difference d;
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < 2; ++ch)
        {
            const float e = expected.getSample (ch, i);
            const float r = recorded.getSample (ch, offset + i);
            if (e != r)   // bit for bit; NaN never equals
            {
                ++d.mismatches;
                d.largest = std::max (d.largest, std::isfinite (e - r) ? std::abs (e - r) : INFINITY);
                if (d.firstFrame < 0)
                    d.firstFrame = i;
            }
        }
    return d;
}

// The processor exactly as the app built it: a fresh one given the state block the wrapper restored
// (nothing when the block is empty: the app then starts on its start-up preset as well).
std::unique_ptr<VimoZembProcessor> makeReference (const std::optional<juce::MemoryBlock>& state)
{
    auto processor = std::make_unique<VimoZembProcessor>();
    if (state.has_value())
        processor->setStateInformation (state->getData(), (int) state->getSize());
    return processor;
}

vimo::test::RenderOptions appRenderOptions()
{
    vimo::test::RenderOptions options;
    options.sampleRate = sampleRate;
    options.blockSize = period;
    options.transport.hasHost = false;   // the wrapper's play head gives neither tempo nor position
    return options;
}

// The reference processor having run `unheard` blocks on silence that reached no output, before its
// device restarted (JUCE's JACK device, below): the render that follows prepares it anew, as the
// restart did, but those blocks have moved the engine's random generator.
std::unique_ptr<VimoZembProcessor> makeReferenceAfter (const std::optional<juce::MemoryBlock>& state, int unheard)
{
    auto processor = makeReference (state);
    if (unheard > 0)
    {
        juce::AudioBuffer<float> silence (2, unheard * period);
        silence.clear();
        vimo::test::renderOffline (*processor, silence, appRenderOptions());
    }
    return processor;
}

// The offline render of what the app heard from its first block at signal frame start: silence until
// heardFrom (the wrapper's muted input, below), the signal from there on; after `unheard` blocks, as above.
juce::AudioBuffer<float> renderFrom (const std::optional<juce::MemoryBlock>& state, const juce::AudioBuffer<float>& signal,
                                     int start, int heardFrom, int frames, int unheard)
{
    juce::AudioBuffer<float> input (2, frames);
    input.clear();
    const int silent = juce::jlimit (0, frames, heardFrom - start);
    for (int ch = 0; ch < 2; ++ch)
        input.copyFrom (ch, silent, signal, ch, start + silent, frames - silent);

    auto processor = makeReferenceAfter (state, unheard);
    return vimo::test::renderOffline (*processor, input, appRenderOptions());
}

// How many frames of the recording from start on follow the render on silence with its first block
// there (all of them when it never leaves it). Rendered a few hundred milliseconds at a time, so a
// wrong count of unheard blocks is told cheaply.
int followsSilence (const std::optional<juce::MemoryBlock>& state, const juce::AudioBuffer<float>& recorded, int start, int unheard)
{
    auto processor = makeReferenceAfter (state, unheard);
    auto options = appRenderOptions();
    const int frames = recorded.getNumSamples() - start;
    constexpr int chunk = 16 * period;
    for (int done = 0; done < frames; done += chunk)
    {
        juce::AudioBuffer<float> silence (2, std::min (chunk, frames - done));
        silence.clear();
        const auto d = differ (vimo::test::renderOffline (*processor, silence, options), recorded, start + done, silence.getNumSamples());
        if (d.mismatches != 0)
            return done + d.firstFrame;
        options.prepare = false;   // the next chunk goes on where this one ended
    }
    return frames;
}

// How the app's run lines up with the signal: the blocks it ran unheard before a device restart, its
// first block after that (a period of the signal) and the period from which its input was unmuted.
struct Start
{
    int unheard = 0;
    int firstBlock = 0;
    int heard = 0;
};

int compare (const juce::String& dir)
{
    const auto signal = readInterleaved (workFile (dir, "signal.f32"));
    const auto recorded = readInterleaved (workFile (dir, "recording.f32"));
    if (! signal || ! recorded || signal->getNumSamples() != recorded->getNumSamples())
        return fail ("the signal and the recording are missing or of different lengths");
    const auto state = decodeState (workFile (dir, "state.b64").loadFileAsString());
    const int frames = signal->getNumSamples();
    std::printf ("app_session: comparing with the offline render of \"%s\", %g Hz, blocks of %d\n",
                 makeReference (state)->presetName.toRawUTF8(), sampleRate, period);

    // The wrapper starts with its input muted and unmutes only once its message thread has passed on
    // the stored "shouldMuteInput" of 0 (a value listener, called asynchronously, after the window and
    // editor are built: from a few periods to a second or more on a busy machine), so the app's first
    // blocks run on silence. The sink hears nothing before the app's first block; the first sound comes
    // from that block when the state sounds on silence (a loop plays at once), else from the period in
    // which the app first hears the source. All of these are whole periods.
    //
    // JUCE's JACK device reads which of its ports are connected right after connecting them, before the
    // server has applied the connections; when it saw only some (its inputs, say), the app runs blocks
    // whose output reaches no one until the port callbacks correct the set from the message thread,
    // which stops the device and starts it again: the processor is prepared anew, but its random
    // generator has moved on by those blocks. How many ran is not seen, so it is searched as well.
    const auto firstSoundFrom = [&] (int from)
    {
        for (int i = from; i < frames; ++i)
            if (recorded->getSample (0, i) != 0.0f || recorded->getSample (1, i) != 0.0f)
                return i;
        return -1;
    };
    int firstSound = firstSoundFrom (0);
    if (firstSound < 0)
        return fail ("the app's outputs stayed silent: it did not run on the test server's ports");

    // The restart may also come after blocks that were heard, on the ports seen connected at first (one
    // output, say): then whole periods of silence follow them while the device is stopped and the
    // processor prepared anew. Neither signal nor loop has such silence, so the last one before the
    // part that must be compared marks the restart; the blocks before it count among the unheard.
    const auto silentPeriod = [&] (int p)
    {
        for (int i = p * period; i < (p + 1) * period; ++i)
            if (recorded->getSample (0, i) != 0.0f || recorded->getSample (1, i) != 0.0f)
                return false;
        return true;
    };
    const int lastStartPeriod = (frames - (int) (minComparedSeconds * sampleRate)) / period;
    for (int p = firstSound / period + 1; p < lastStartPeriod; ++p)
        if (silentPeriod (p))
        {
            const int after = firstSoundFrom ((p + 1) * period);
            if (after < 0)
                break;
            std::printf ("app_session: sound from signal frame %d, then silence at period %d: the device restarted\n", firstSound, p);
            firstSound = after;
            p = firstSound / period;
        }

    const int soundPeriod = firstSound / period;
    std::printf ("app_session: first sound at signal frame %d (%.3f s after the source started), period %d, offset %d in it\n",
                 firstSound, firstSound / sampleRate, soundPeriod, firstSound % period);

    const auto quiet = renderFrom (state, *signal, 0, frames, 4 * period, 0);
    const bool soundsOnSilence = quiet.getMagnitude (0, quiet.getNumSamples()) > 0.0f;

    // The candidates for one count of unheard blocks.
    const auto candidatesFor = [&] (int unheard)
    {
        std::vector<Start> candidates;
        if (soundsOnSilence)
        {
            // The first block is the first sound. Either the input was already unmuted then (blocks
            // ran unheard for a while), or the recording follows the render on silence until the
            // period in which the app first heard the source, or a little before when it took a while
            // to show.
            const int start = soundPeriod * period;
            const int followed = followsSilence (state, *recorded, start, unheard);
            const int heardPeriod = soundPeriod + followed / period;
            if (start + followed < frames)
                for (int u = heardPeriod; u > soundPeriod && u > heardPeriod - maxHeardPeriods; --u)
                    candidates.push_back ({ unheard, soundPeriod, u });
            candidates.push_back ({ unheard, soundPeriod, soundPeriod });
        }
        else
        {
            // Silent on silence: the source was heard at the first sound; the first block came some
            // silent periods before it: within a few periods of the device opening (0 to 4 seen), or
            // after a restart anywhere up to the first sound.
            for (int k = 0; k <= soundPeriod && (k < maxFirstBlocks || unheard > 0); ++k)
                candidates.push_back ({ unheard, k, soundPeriod });
        }
        return candidates;
    };

    // Screen each candidate up to a quarter second past its first heard period, then compare the whole
    // rest bit for bit; only a whole rest that is equal passes.
    const int screenAfterHeard = (int) (0.25 * sampleRate);
    int tried = 0;
    juce::String wholeDiffers;
    for (int unheard = 0; unheard <= maxUnheardBlocks; ++unheard)
    {
        for (const auto& c : candidatesFor (unheard))
        {
            ++tried;
            const int start = c.firstBlock * period;
            const int heardFrom = c.heard * period;
            const int compared = frames - start;
            if (frames - heardFrom < minComparedSeconds * sampleRate)
                return fail (juce::String ("the app heard the source too late: only ") + juce::String ((frames - heardFrom) / sampleRate, 2)
                             + " s of the signal are left to compare");

            const int screen = heardFrom - start + screenAfterHeard;
            if (differ (renderFrom (state, *signal, start, heardFrom, screen, c.unheard), *recorded, start, screen).mismatches != 0)
                continue;

            const auto whole = differ (renderFrom (state, *signal, start, heardFrom, compared, c.unheard), *recorded, start, compared);
            std::printf ("app_session: %d blocks ran before a device restart (0: none); the app's first block ran at period %d "
                         "(signal frame %d); its input stayed muted for %d periods (%.3f s), heard from period %d; compared %d "
                         "frames (%.2f s) x 2 channels: %s\n",
                         c.unheard, c.firstBlock, start, c.heard - c.firstBlock, (c.heard - c.firstBlock) * period / sampleRate,
                         c.heard, compared, compared / sampleRate, whole.mismatches == 0 ? "equal" : "different");
            if (whole.mismatches == 0)
            {
                std::printf ("app_session: the app's output equals the offline render sample for sample\n");
                return 0;
            }
            if (wholeDiffers.isEmpty())
                wholeDiffers = juce::String (whole.mismatches) + " samples differ from the offline render, largest "
                               + juce::String (whole.largest) + ", first at frame " + juce::String (whole.firstFrame)
                               + " after the app's first block";
        }
    }

    if (wholeDiffers.isNotEmpty())
        return fail (wholeDiffers);
    const int start = soundPeriod * period;
    const auto fromFirstSound = differ (renderFrom (state, *signal, start, start, frames - start, 0), *recorded, start, frames - start);
    return fail ("no count of unheard blocks, first block and unmuting among " + juce::String (tried) + " candidates make the "
                 "offline render match the app's output; from the first sound on, heard at once, " + juce::String (fromFirstSound.mismatches)
                 + " samples differ, largest " + juce::String (fromFirstSound.largest) + ", first at frame "
                 + juce::String (fromFirstSound.firstFrame));
}

// For looking into a failure: the offline render for a given first block, first heard frame and count
// of unheard blocks.
int renderTo (const juce::String& dir, int start, int heardFrom, int unheard, const juce::File& out)
{
    const auto signal = readInterleaved (workFile (dir, "signal.f32"));
    if (! signal || start < 0 || start >= signal->getNumSamples() || unheard < 0)
        return fail ("no signal, or the start lies outside it");
    const auto state = decodeState (workFile (dir, "state.b64").loadFileAsString());
    return writeInterleaved (out, renderFrom (state, *signal, start, heardFrom, signal->getNumSamples() - start, unheard)) ? 0 : 1;
}

//==============================================================================
struct SavedLoop
{
    juce::AudioBuffer<float> audio;
    juce::String attributes;
};

std::optional<SavedLoop> readLoop (const juce::XmlElement& root)
{
    const auto* loop = root.getChildByName ("LOOP");
    if (loop == nullptr || ! loop->hasAttribute ("flac"))
        return std::nullopt;

    juce::MemoryBlock flac;
    if (! flac.fromBase64Encoding (loop->getStringAttribute ("flac")))
        return std::nullopt;
    juce::FlacAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (flac, false), true));
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return std::nullopt;

    SavedLoop saved;
    saved.audio.setSize (2, (int) reader->lengthInSamples);
    reader->read (&saved.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    for (const auto* name : { "rate", "state", "locked", "loopBeats", "startBeat", "samplesPerBeat", "layers" })
        saved.attributes << name << "=" << loop->getStringAttribute (name) << " ";
    return saved;
}

std::unique_ptr<juce::XmlElement> stateXml (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

int checkSaved (const juce::String& dir, const juce::File& settingsFile, const juce::String& quit)
{
    const auto given = decodeState (workFile (dir, "state.b64").loadFileAsString());
    const bool loopCase = workFile (dir, "case.txt").loadFileAsString().trim() == "loop";

    juce::PropertiesFile::Options options;
    options.applicationName = "VIMO TAMBRELO";
    options.filenameSuffix = ".settings";
    juce::PropertiesFile settings (settingsFile, options);
    const auto saved = decodeState (settings.getValue ("filterState"));

    if (! given.has_value())
    {
        // The processor writes no state block yet: nothing the app could have stored to compare.
        std::printf ("app_session: SKIPPED the stored-state check: the processor writes no state block yet "
                     "(the app stored %zu bytes)\n", saved.has_value() ? saved->getSize() : (size_t) 0);
        return 0;
    }
    if (! saved.has_value())
        return fail ("the wrapper's settings file holds no filterState after quitting");

    const auto before = stateXml (*given);
    const auto after = stateXml (*saved);
    if (before == nullptr || after == nullptr)
        return fail ("a state block does not read as JUCE's binary XML");
    if (! after->hasTagName ("VIMO_ZEMB"))
        return fail ("the stored state's root is " + after->getTagName() + ", not VIMO_ZEMB");
    if (after->getStringAttribute ("presetName") != before->getStringAttribute ("presetName"))
        return fail ("the stored preset name is \"" + after->getStringAttribute ("presetName") + "\", the app was started on \""
                     + before->getStringAttribute ("presetName") + "\"");
    // JUCE 7.0.5 on Linux ends the message loop on SIGINT without the wrapper's quit request, so the
    // settings file keeps the block the wrapper read at start-up; closing the window stores it anew
    // (the same bytes when nothing changed while the app ran).
    const bool sameBytes = *saved == *given;
    std::printf ("app_session: after %s the settings file holds a VIMO_ZEMB state on \"%s\", %s\n",
                 quit == "close" ? "closing the window" : "SIGINT", after->getStringAttribute ("presetName").toRawUTF8(),
                 sameBytes ? "byte for byte the block the app was started with" : "a block the app wrote");
    if (! loopCase)
        return 0;

    const auto loopBefore = readLoop (*before);
    const auto loopAfter = readLoop (*after);
    if (! loopBefore.has_value())
        return fail ("the state the app was started with holds no loop");
    if (! loopAfter.has_value())
        return fail ("the stored state holds no loop");
    if (loopAfter->attributes != loopBefore->attributes)
        return fail ("the stored loop's details changed: " + loopAfter->attributes + "instead of " + loopBefore->attributes);
    if (loopAfter->audio.getNumSamples() != loopBefore->audio.getNumSamples())
        return fail ("the stored loop has " + juce::String (loopAfter->audio.getNumSamples()) + " samples instead of "
                     + juce::String (loopBefore->audio.getNumSamples()));
    // The loop travels as 16-bit FLAC written with our own coding, so storing it again gives back
    // exactly the same samples.
    int changed = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < loopBefore->audio.getNumSamples(); ++i)
        {
            const float was = loopBefore->audio.getSample (ch, i), now = loopAfter->audio.getSample (ch, i);
            if (now != was && changed++ < 4)
                std::printf ("app_session: loop channel %d sample %d was %.9g (%.1f steps), is %.9g (%.1f steps)\n", ch, i,
                             (double) was, was * 32768.0, (double) now, now * 32768.0);
        }
    if (changed != 0)
        return fail ("the stored loop differs in " + juce::String (changed) + " samples");
    std::printf ("app_session: the stored loop is the same loop: %d samples, %s\n", loopAfter->audio.getNumSamples(),
                 loopAfter->attributes.toRawUTF8());
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::StringArray args (argv + 1, argc - 1);

    if (args.size() == 4 && args[0] == "prepare")
        return prepare (args[1], juce::File (args[2]), args[3]);
    if (args.size() == 2 && args[0] == "compare")
    {
#if defined(__GLIBC__)
        // compare builds the reference processor hundreds of times, each preparing seconds of memory:
        // freed memory stays in the heap, so the next one neither maps nor faults in fresh pages.
        mallopt (M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt (M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
        mallopt (M_TOP_PAD, 256 * 1024 * 1024);
#endif
        return compare (args[1]);
    }
    if (args.size() == 6 && args[0] == "render")
        return renderTo (args[1], args[2].getIntValue(), args[3].getIntValue(), args[4].getIntValue(), juce::File (args[5]));
    if (args.size() == 4 && args[0] == "check-saved")
        return checkSaved (args[1], juce::File (args[2]), args[3]);

    std::fprintf (stderr, "usage: app_session prepare <dir> <settings file> preset|loop\n"
                          "       app_session compare <dir>\n"
                          "       app_session check-saved <dir> <settings file> sigint|close\n"
                          "       app_session render <dir> <first block frame> <first heard frame> <unheard blocks> <out.f32>\n");
    return 64;
}
