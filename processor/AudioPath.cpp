// The processor's audio path: preparing the engine for the device, and the per-block work around
// it (MIDI filter and scan, the raw values, the host transport, sub-blocks and chunks, meters and
// readouts). processBlock runs on the audio thread: it never allocates, locks or waits.
#include "processor/VimoZembProcessor.h"

#include <algorithm>
#include <cmath>

using namespace vimo::zemb;

namespace
{
bool isChannelMessage (std::uint8_t status) { return status >= 0x80 && status <= 0xef; }

// Seconds per beat as the engine counts them: tempos outside 20..400 are held at the ends.
double secondsPerBeat (double bpm)
{
    if (bpm < 20.0) return 3.0;
    if (bpm > 400.0) return 0.15;
    return 60.0 / bpm;
}
} // namespace

void VimoZembProcessor::requestLoop (int bits) { engine.loopRequests.fetch_or (bits); }

void VimoZembProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    filteredMidi.ensureSize (8192);
    timerCallback();

    const int subBlock = std::max (samplesPerBlock, 32);

    // The recorded loop survives the new engine: kept aside here, given back once it stands.
    keepLoopAside();
    letGoOfSource();
    engine.prepare (sampleRate, subBlock);
    joinBand();
    refreshSource();
    prepared = true;

    giveBackLoop();
    setLatencySamples (0);
}

void VimoZembProcessor::timerCallback()
{
    // A slot set to ECHO or SPACE gets its own echo or reverb here, never on the audio thread.
    engine.color.ensureTimeEffects ((int) rawValues[12]->load());
    engine.motion.ensureTimeEffects ((int) rawValues[16]->load());
    runMidi();
    if (bandJoined)
        refreshSource();
    if (prepared)
        lastLoop.refresh (engine.looper, juce::Time::getMillisecondCounter());
}

void VimoZembProcessor::filterMidi (juce::MidiBuffer& midi)
{
    const int channel = midiChannel.load();
    const bool programs = programChange.load();
    if (channel == 0 && programs)
        return;

    filteredMidi.clear();
    for (const auto event : midi)
    {
        if (event.numBytes < 1)
            continue;

        const auto status = event.data[0];
        bool passes = true;
        if (isChannelMessage (status))
        {
            const int eventChannel = (status & 0x0f) + 1;
            const bool isProgram = status >= 0xc0 && status <= 0xcf;
            passes = (channel == 0 || eventChannel == channel) && (programs || ! isProgram);
        }

        if (passes)
            filteredMidi.addEvent (event.data, event.numBytes, event.samplePosition);
    }
    midi.swapWith (filteredMidi);
}

void VimoZembProcessor::scanMidi (const juce::MidiBuffer& midi)
{
    for (const auto event : midi)
    {
        // Raw bytes, checked: a short or malformed message must never index past the link table.
        const auto* data = event.data;
        if (event.numBytes < 2)
            continue;

        const auto status = data[0];
        if (status >= 0xb0 && status <= 0xbf)
        {
            if (event.numBytes < 3 || data[1] > 127 || data[2] > 127)
                continue;
            midiMap->handleController ((status & 0x0f) + 1, data[1], data[2]);
        }
        else if (status >= 0xc0 && status <= 0xcf)
        {
            if (data[1] > 127)
                continue;
            midiMap->pendingProgram.exchange (data[1]);
        }
    }
}

void VimoZembProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    filterMidi (midi);
    scanMidi (midi);

    for (int i = 0; i < numParams; ++i)
        stagedValues[(size_t) i] = rawValues[(size_t) i]->load (std::memory_order_relaxed);
    engine.blockValues = stagedValues;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    if (getTotalNumInputChannels() == 1 && numChannels >= 2 && numSamples > 0 && ! buffer.hasBeenCleared())
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

    // The host's transport, or a stopped 120 bpm without a beat position.
    double bpm = 120.0, beat = 0.0;
    bool playing = false, beatKnown = false;
    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            bpm = position->getBpm().orFallback (120.0);
            // A host's garbage must not reach the beat clocks: no tempo means 120, no position none.
            if (! std::isfinite (bpm))
                bpm = 120.0;
            if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
            {
                beat = *ppq;
                beatKnown = true;
            }
            playing = position->getIsPlaying();
        }
    }

    padEngine->hostTempo.store (bpm > 1.0 ? bpm : 120.0, std::memory_order_relaxed);
    padEngine->hostBeat.store (beat, std::memory_order_relaxed);
    padEngine->hostPlaying.store (playing, std::memory_order_relaxed);

    if (numChannels == 0)
    {
        midi.clear();
        return;
    }

    float* left = buffer.getWritePointer (0);
    float* right = numChannels > 1 ? buffer.getWritePointer (1) : left;
    auto& readouts = engine.readouts;
    const int subBlock = std::max (1, engine.blockSize);

    for (int start = 0; start < numSamples; start += subBlock)
    {
        const int step = std::min (numSamples - start, subBlock);
        const int n = std::min (step, engine.blockSize);

        readouts.tempo.store (juce::jlimit (20.0, 400.0, bpm), std::memory_order_relaxed);
        readouts.hostPositionKnown.store (beatKnown, std::memory_order_relaxed);

        ZembEngine::Transport transport;
        transport.bpm = bpm;
        transport.ppqPosition = beat;
        transport.playing = playing;
        transport.ppqKnown = beatKnown;
        const double samplesPerBeat = secondsPerBeat (bpm) * engine.sampleRate;

        engine.noteEventCount = 0;
        for (const auto event : midi)
        {
            if (event.samplePosition < start || event.samplePosition >= start + n || event.numBytes < 3)
                continue;
            if (engine.noteEventCount >= ZembEngine::maxNoteEvents)
                break;

            const auto status = event.data[0] & 0xf0;
            const bool noteOn = status == 0x90 && event.data[2] > 0;
            const bool noteOff = status == 0x80 || (status == 0x90 && event.data[2] == 0);
            if (noteOn || noteOff)
                engine.noteEvents[(size_t) engine.noteEventCount++] = { event.samplePosition - start, noteOn };
        }

        float inPeak = 0.0f, outPeak = 0.0f;
        for (int offset = 0; offset < n; offset += ZembEngine::maxChunk)
        {
            const int count = std::min (n - offset, ZembEngine::maxChunk);
            engine.chunkOffset = offset;
            engine.processChunk (left + start + offset, right + start + offset, count, transport, inPeak, outPeak);
            if (playing)
                transport.ppqPosition += count / samplesPerBeat;
        }

        publishReadouts (inPeak, outPeak);

        if (playing)
        {
            const double perBeat = bpm > 20.0 ? 60.0 / bpm : 3.0;
            const double rate = getSampleRate() > 0.0 ? getSampleRate() : engine.sampleRate;
            beat += step / (perBeat * rate);
        }
    }

    midi.clear();
}

void VimoZembProcessor::publishReadouts (float inPeak, float outPeak)
{
    auto& readouts = engine.readouts;
    constexpr auto relaxed = std::memory_order_relaxed;

    // The vimo's window and grain marks are published by the engine after every chunk.
    if (engine.readCapacity > 0)
        readouts.writeHead.store ((float) (engine.presentPosition / engine.readCapacity), relaxed);
    if (engine.ownStore != nullptr)
        engine.ownStore->songBar.store ((juce::uint32) (engine.currentSongBar + 1), relaxed);
    if (engine.readStore != nullptr)
        readouts.sourceSongBar.store ((int) engine.readStore->songBar.load (relaxed), relaxed);

    readouts.envLevel.store (engine.envelopeOutput(), relaxed);
    readouts.envOpen.store (engine.envelopeOpen(), relaxed);
    readouts.inLevel.store (std::max (0.85f * readouts.inLevel.load (relaxed), inPeak), relaxed);
    readouts.outLevel.store (std::max (0.85f * readouts.outLevel.load (relaxed), outPeak), relaxed);
    readouts.blocksDone.store (readouts.blocksDone.load (relaxed) + 1, relaxed);
}
