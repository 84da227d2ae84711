/*
 * Drives a processor the way a host does: renderOffline applies optional parameter values,
 * switches the input bus to mono for one-channel input, prepares the processor, installs a
 * scripted play head, then feeds the input block by block with each block's share of the MIDI and
 * copies every processed block into a stereo output. ScriptedPlayHead derives its transport from
 * the sample position that renderOffline writes into `now` before each block. The remaining
 * functions make noise and sine test signals and read and write WAV files.
 */
#include "tests/support/OfflineRenderer.h"

#include "processor/VimoZembProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace vimo::test
{
namespace
{
class ScriptedPlayHead : public juce::AudioPlayHead
{
public:
    ScriptedPlayHead (const TransportScript& s, double rate) : script (s), sampleRate (rate) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        // The host reports playing only up to stopAtSample; from then on it reports stopped.
        const bool playing = script.playing && (script.stopAtSample < 0 || now < script.stopAtSample);
        // After the stop the beat stays where the host stopped. For example, at 120 bpm and 48000
        // Hz with startBeat 0, now = 96000 is 2 s, so beat 4.
        const auto playedSamples = script.stopAtSample >= 0 ? std::min (now, script.stopAtSample) : now;
        info.setBpm (script.bpm);
        info.setIsPlaying (playing);
        // A host that never plays stays at startBeat for the whole render.
        info.setPpqPosition (script.playing ? script.startBeat + (double) playedSamples / sampleRate * script.bpm / 60.0
                                            : script.startBeat);
        info.setTimeInSamples (now);
        return info;
    }

    juce::int64 now = 0;

private:
    TransportScript script;
    double sampleRate;
};
} // namespace

juce::AudioBuffer<float> renderOffline (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                        const RenderOptions& options)
{
    // Values are applied only when the processor is a VimoZembProcessor; any other processor
    // renders with its current state.
    if (options.values.has_value())
        if (auto* p = dynamic_cast<VimoZembProcessor*> (&processor))
            p->setValues (*options.values, "RENDER");

    const bool monoInput = input.getNumChannels() == 1;
    // With one input channel the processor's first input bus is switched to mono, while the block
    // itself still carries that channel in both of its channels.
    if (monoInput)
    {
        auto layout = processor.getBusesLayout();
        layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
        processor.setBusesLayout (layout);
    }

    if (options.prepare)
    {
        processor.setRateAndBufferSizeDetails (options.sampleRate, options.blockSize);
        processor.prepareToPlay (options.sampleRate, options.blockSize);
    }

    ScriptedPlayHead head (options.transport, options.sampleRate);
    // The play head lives on this stack frame, so it is removed again before returning.
    processor.setPlayHead (options.transport.hasHost ? &head : nullptr);

    const int total = input.getNumSamples();
    juce::AudioBuffer<float> output (2, total);
    // At least one sample, so the block buffer is never empty.
    juce::AudioBuffer<float> block (2, std::max (1, options.blockSize));
    juce::MidiBuffer blockMidi;
    blockMidi.ensureSize (8192);

    for (int start = 0; start < total; start += options.blockSize)
    {
        const int n = std::min (options.blockSize, total - start);
        // The last block may be shorter and reuses the same memory. For example, 1000 samples at a
        // block size of 512 give blocks of 512 and 488.
        block.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, monoInput ? 0 : ch, start, n);

        blockMidi.clear();
        // Events are moved from render positions to positions within the block; events outside the
        // render are never delivered.
        for (const auto event : options.midi)
            if (event.samplePosition >= start && event.samplePosition < start + n)
                blockMidi.addEvent (event.data, event.numBytes, event.samplePosition - start);

        // The play head learns the block's start before the processor asks for it.
        head.now = start;
        processor.processBlock (block, blockMidi);

        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, start, block, ch, 0, n);
    }

    processor.setPlayHead (nullptr);
    return output;
}

juce::AudioBuffer<float> makeNoise (int numSamples, int channels, float gain, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, numSamples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, gain * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

juce::AudioBuffer<float> makeSine (int numSamples, double frequency, double sampleRate, float gain)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto v = gain * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);
        buffer.setSample (0, i, v);
        buffer.setSample (1, i, v);
    }
    return buffer;
}

std::optional<juce::AudioBuffer<float>> readWav (const juce::File& file, double* sampleRate)
{
    juce::WavAudioFormat wav;
    // Returns nullopt when the file cannot be opened or is not a WAV file.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return std::nullopt;

    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    if (sampleRate != nullptr)
        *sampleRate = reader->sampleRate;
    return buffer;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    // The old file is deleted first, because a JUCE file output stream appends to an existing
    // file.
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), sampleRate, (unsigned) buffer.getNumChannels(), 32, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}
} // namespace vimo::test
