// JUCE 7.0.5 forms of the few newer JUCE calls our code is written against, in one place, so that
// moving to a newer JUCE means deleting this file and nothing else.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace vimo::compat
{
// The options record newer JUCE versions hand to AudioFormat::createWriterFor.
struct AudioFormatWriterOptions
{
    double sampleRate = 44100.0;
    int numChannels = 2;
    int bitsPerSample = 16;
    int quality = 0;

    AudioFormatWriterOptions withSampleRate (double r) const { auto o = *this; o.sampleRate = r; return o; }
    AudioFormatWriterOptions withNumChannels (int n) const { auto o = *this; o.numChannels = n; return o; }
    AudioFormatWriterOptions withBitsPerSample (int b) const { auto o = *this; o.bitsPerSample = b; return o; }
};

// As in newer JUCE: on success the writer takes the stream (which is left empty); on failure the
// stream stays with the caller.
inline std::unique_ptr<juce::AudioFormatWriter> createWriterFor (juce::AudioFormat& format,
                                                                 std::unique_ptr<juce::OutputStream>& stream,
                                                                 const AudioFormatWriterOptions& options)
{
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
        stream.get(), options.sampleRate, (unsigned int) options.numChannels, options.bitsPerSample, {}, options.quality));
    if (writer != nullptr)
        juce::ignoreUnused (stream.release());
    return writer;
}
} // namespace vimo::compat
