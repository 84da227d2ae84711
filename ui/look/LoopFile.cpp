#include "ui/look/LoopFile.h"

#include "content/ProductFolder.h"
#include "engine/JuceCompat.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace vimo::zemb::ui
{
namespace
{
constexpr int streamBufferBytes = 32768;
constexpr int bitsPerSample = 24;

// Everything written and flushed: the writer reports a failed block, the stream a failed flush.
bool writeWav (const juce::AudioBuffer<float>& audio, double sampleRate, const juce::File& file)
{
    auto fileStream = std::make_unique<juce::FileOutputStream> (file, streamBufferBytes);
    if (! fileStream->openedOk())
        return false;

    auto* stream = fileStream.get();
    std::unique_ptr<juce::OutputStream> owned (std::move (fileStream));
    juce::WavAudioFormat wav;
    // On failure the stream stays with us and closes here; on success the writer owns it.
    auto writer = compat::createWriterFor (wav, owned, compat::AudioFormatWriterOptions()
                                                          .withSampleRate (sampleRate)
                                                          .withNumChannels (2)
                                                          .withBitsPerSample (bitsPerSample));
    if (writer == nullptr)
        return false;

    bool ok = writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    // The header goes in and the buffered tail reaches the disk, so a full disk shows here.
    ok = writer->flush() && ok;
    ok = ok && stream->getStatus().wasOk();
    writer.reset();   // completes the header and closes the file
    return ok;
}
} // namespace

juce::String loopFileName (juce::Time when)
{
    return juce::String ("VIMO TAMBRELO") + " LOOP " + when.formatted ("%Y-%m-%d %H-%M-%S");
}

juce::File writeLoopFile (const juce::AudioBuffer<float>& audio, double sampleRate, const juce::File& folder,
                          juce::Time when)
{
    if (audio.getNumChannels() < 2 || audio.getNumSamples() <= 0 || ! folder.createDirectory().wasOk())
        return {};

    const auto file = folder.getNonexistentChildFile (loopFileName (when), ".wav", true);
    const auto expectedBytes = (juce::int64) audio.getNumSamples() * 2 * (bitsPerSample / 8);

    if (writeWav (audio, sampleRate, file) && file.getSize() >= expectedBytes)
        return file;

    // A file that is not the whole loop is never left or offered.
    file.deleteFile();
    return {};
}

juce::File loopsFolder()
{
    return productFolder().getChildFile ("Loops");
}

juce::File saveLoopFile (const Looper& looper)
{
    juce::AudioBuffer<float> audio;
    Looper::Snapshot shape;
    if (! looper.getSnapshot (audio, shape))
        return {};

    return writeLoopFile (audio, looper.getSampleRate(), loopsFolder(), juce::Time::getCurrentTime());
}
} // namespace vimo::zemb::ui
