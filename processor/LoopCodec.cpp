// The loop inside a saved state, written as 16-bit FLAC and read back behind checks on every size
// and number the text declares.
#include "processor/LoopCodec.h"

#include "engine/JuceCompat.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>
#include <limits>
#include <new>

namespace vimo::zemb::loopcodec
{
namespace
{
// JUCE's own 64 symbols, in the order its encoder uses them.
constexpr const char* base64Symbols = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

constexpr double maxStartBeat = 1.0e9;          // further than any song runs
constexpr double minLoopBeats = 1.0 / 16.0;     // a locked loop's length in beats divides the beat position
constexpr double maxLoopBeats = 4096.0;         // 32 s is 213 beats even at 400 bpm
constexpr double minSamplesPerBeat = 1.0;
constexpr double maxSamplesPerBeat = 3.0 * highestRate * 4.0;   // 20 bpm at the top rate, with room
// A locked loop's beat was the engine's clock's when it was recorded: 0.15 to 3 seconds (400 to 20 bpm).
// A hundredth of room either way for the rounding of a resampled loop.
constexpr double shortestBeatSeconds = 0.15 * 0.99;
constexpr double longestBeatSeconds = 3.0 * 1.01;

bool isBase64Symbol (juce::juce_wchar c) noexcept
{
    return c > 0 && c < 128 && std::strchr (base64Symbols, (int) c) != nullptr;
}

// What the FLAC stream's own header says, read by hand so that nothing in JUCE's reader can be
// asked to scan an endless stream for its length.
struct StreamInfo
{
    double sampleRate = 0.0;
    std::int64_t totalSamples = 0;
};

bool readStreamInfo (const juce::MemoryBlock& bytes, StreamInfo& info)
{
    const auto* b = static_cast<const std::uint8_t*> (bytes.getData());
    const size_t size = bytes.getSize();
    constexpr size_t streamInfoLength = 34;

    if (size < 8 + streamInfoLength || std::memcmp (b, "fLaC", 4) != 0)
        return false;

    // Metadata blocks: STREAMINFO first and only once; all of them inside the stream.
    size_t pos = 4;
    bool first = true;
    for (;;)
    {
        if (pos + 4 > size)
            return false;

        const bool last = (b[pos] & 0x80) != 0;
        const int type = b[pos] & 0x7f;
        const size_t length = ((size_t) b[pos + 1] << 16) | ((size_t) b[pos + 2] << 8) | b[pos + 3];

        if (first != (type == 0) || type == 127)
            return false;
        if (first && length < streamInfoLength)
            return false;
        if (pos + 4 + length > size)
            return false;

        if (first)
        {
            const auto* s = b + pos + 4;
            const std::uint32_t rate = ((std::uint32_t) s[10] << 12) | ((std::uint32_t) s[11] << 4) | (s[12] >> 4);
            info.sampleRate = rate;
            info.totalSamples = ((std::int64_t) (s[13] & 0x0f) << 32) | ((std::int64_t) s[14] << 24)
                                | ((std::int64_t) s[15] << 16) | ((std::int64_t) s[16] << 8) | s[17];
        }

        pos += 4 + length;
        first = false;
        if (last)
            return true;
    }
}

// A sample as a 16-bit value in the top half of an int, the form JUCE's writers take.
int toLeftJustified16 (float x)
{
    const float v = std::isfinite (x) ? x : 0.0f;
    const auto k = (int) std::lround (juce::jlimit (-32768.0f, 32767.0f, v * 32768.0f));
    return k * 65536;
}

void writeFlac (const StoredLoop& loop, juce::MemoryBlock& out)
{
    const auto& buffer = loop.buffer;
    if (buffer.getNumChannels() < 1 || buffer.getNumSamples() < 1)
        return;

    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::MemoryOutputStream> (out, false);
    juce::FlacAudioFormat flac;
    const auto writer = vimo::compat::createWriterFor (
        flac, stream, vimo::compat::AudioFormatWriterOptions().withSampleRate (loop.rate).withNumChannels (2).withBitsPerSample (16));
    if (writer == nullptr)
        return;

    // Our own 16-bit coding, k = round(x * 32768): the reader gives back k / 32768, which codes to the
    // same k again, so a loop saved over and over never drifts. (Writing floats through JUCE lowers
    // every sample at or above +0.5 by one step on each save.)
    const float* channels[2] = { buffer.getReadPointer (0), buffer.getReadPointer (buffer.getNumChannels() > 1 ? 1 : 0) };
    constexpr int block = 4096;
    std::vector<int> left (block), right (block);
    const int* ints[] = { left.data(), right.data(), nullptr };
    for (int start = 0; start < buffer.getNumSamples(); start += block)
    {
        const int n = std::min (block, buffer.getNumSamples() - start);
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = toLeftJustified16 (channels[0][start + i]);
            right[(size_t) i] = toLeftJustified16 (channels[1][start + i]);
        }
        if (! writer->write (ints, n))
            break;
    }
    // destroying the writer completes the stream (it goes back and writes the sample count)
}

template <typename T>
T numberOr (const juce::ValueTree& element, const juce::Identifier& name, T fallback)
{
    return element.hasProperty (name) ? static_cast<T> (element[name]) : fallback;
}
} // namespace

bool isPlausibleRate (double rate) noexcept
{
    return std::isfinite (rate) && rate >= lowestRate && rate <= highestRate;
}

bool decodeBase64 (const juce::String& text, juce::MemoryBlock& out)
{
    out.reset();

    // JUCE's decoder allocates whatever count stands before the dot: check it first.
    const int dot = text.indexOfChar ('.');
    if (dot < 1 || dot > 10)
        return false;

    std::uint64_t declared = 0;
    auto p = text.getCharPointer();
    for (int i = 0; i < dot; ++i)
    {
        const auto c = p.getAndAdvance();
        if (c < '0' || c > '9')
            return false;
        declared = declared * 10 + (std::uint64_t) (c - '0');
    }
    if (declared == 0 || declared > maxFlacBytes)
        return false;

    p.getAndAdvance();   // the dot
    std::uint64_t symbols = 0;
    for (auto c = p.getAndAdvance(); c != 0; c = p.getAndAdvance())
    {
        if (! isBase64Symbol (c))
            return false;
        ++symbols;
    }

    // six bits per symbol, exactly as many symbols as the count needs
    if (symbols != (declared * 8 + 5) / 6)
        return false;

    return out.fromBase64Encoding (text) && out.getSize() == (size_t) declared;
}

Looper::Snapshot checkedSnapshot (Looper::Snapshot s, double rate) noexcept
{
    if (s.state < Looper::empty || s.state > Looper::stopped)
        s.state = Looper::playing;
    s.layers = std::clamp (s.layers, 1, maxLayers);

    const bool gridUsable = std::isfinite (s.samplesPerBeat) && s.samplesPerBeat >= minSamplesPerBeat
                            && s.samplesPerBeat <= maxSamplesPerBeat
                            && s.samplesPerBeat >= shortestBeatSeconds * rate
                            && s.samplesPerBeat <= longestBeatSeconds * rate
                            && std::isfinite (s.loopBeats) && s.loopBeats >= 0.0 && s.loopBeats <= maxLoopBeats
                            && (s.loopBeats == 0.0 || s.loopBeats >= minLoopBeats)
                            && std::isfinite (s.startBeat) && std::abs (s.startBeat) <= maxStartBeat;
    if (! gridUsable)
    {
        // The audio is fine; only the beat grid is not believed, so the loop plays free.
        s.locked = false;
        s.loopBeats = 0.0;
        s.startBeat = 0.0;
        s.samplesPerBeat = defaultSamplesPerBeat;
    }
    return s;
}

juce::ValueTree makeLoopElement (const StoredLoop* loop)
{
    juce::ValueTree element ("LOOP");
    if (loop == nullptr)
        return element;

    juce::MemoryBlock flacBytes;
    writeFlac (*loop, flacBytes);

    const auto& s = loop->snapshot;
    element.setProperty ("flac", flacBytes.toBase64Encoding(), nullptr);
    element.setProperty ("rate", loop->rate, nullptr);
    element.setProperty ("state", s.state, nullptr);
    element.setProperty ("locked", s.locked, nullptr);
    element.setProperty ("loopBeats", s.loopBeats, nullptr);
    element.setProperty ("startBeat", s.startBeat, nullptr);
    element.setProperty ("samplesPerBeat", s.samplesPerBeat, nullptr);
    element.setProperty ("layers", s.layers, nullptr);
    return element;
}

std::unique_ptr<StoredLoop> readLoopElement (const juce::ValueTree& element)
{
    if (! element.hasProperty ("flac"))
        return {};

    try
    {
        juce::MemoryBlock bytes;
        if (! decodeBase64 (element["flac"].toString(), bytes))
            return {};

        StreamInfo info;
        if (! readStreamInfo (bytes, info))
            return {};

        // A stream that does not say how long it is would be scanned to its end to find out; JUCE
        // also keeps the count in 32 bits.
        if (info.totalSamples <= 0 || info.totalSamples > std::numeric_limits<int>::max())
            return {};

        const double statedRate = numberOr (element, "rate", 0.0);
        const double rate = isPlausibleRate (statedRate) ? statedRate
                          : isPlausibleRate (info.sampleRate) ? info.sampleRate : 0.0;
        if (rate <= 0.0)
            return {};

        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::AudioFormatReader> reader (
            flac.createReaderFor (new juce::MemoryInputStream (bytes, false), true));
        if (reader == nullptr || reader->lengthInSamples <= 0)
            return {};

        // No more than the looper could ever play of it: 32 seconds at its own rate.
        const auto most = (juce::int64) std::ceil (looperSeconds * rate);
        const int length = (int) std::min ({ (juce::int64) reader->lengthInSamples, most, (juce::int64) info.totalSamples });

        auto loop = std::make_unique<StoredLoop>();
        loop->buffer.setSize (2, length);
        loop->buffer.clear();
        reader->read (&loop->buffer, 0, length, 0, true, true);
        reader.reset();

        Looper::Snapshot s;
        s.state = numberOr (element, "state", (int) Looper::playing);
        s.locked = numberOr (element, "locked", false);
        s.loopBeats = numberOr (element, "loopBeats", 0.0);
        s.startBeat = numberOr (element, "startBeat", 0.0);
        s.samplesPerBeat = numberOr (element, "samplesPerBeat", defaultSamplesPerBeat);
        s.layers = numberOr (element, "layers", 1);
        loop->snapshot = checkedSnapshot (s, rate);
        loop->rate = rate;
        return loop;
    }
    catch (const std::bad_alloc&)
    {
        // every size above is bounded; a machine that still cannot hold the loop loads without it
        return {};
    }
}

void resampleTo (StoredLoop& loop, double targetRate, int maxSamples)
{
    const double r = loop.rate;
    if (! (r > 0.0) || ! (targetRate > 0.0) || std::abs (r - targetRate) <= 0.5)
        return;

    const double ratio = r / targetRate;
    const int kept = loop.buffer.getNumSamples();
    const int channels = loop.buffer.getNumChannels();

    // The length at the new rate, capped before anything is allocated.
    const double wanted = std::round ((double) kept / ratio);
    const int n = (int) std::clamp (wanted, 0.0, (double) std::max (maxSamples, 0));

    juce::AudioBuffer<float> resampled (2, n);
    resampled.clear();
    if (channels > 0 && n > 0)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            juce::LagrangeInterpolator interpolator;
            interpolator.reset();
            // past the kept audio it is fed zeros, never read beyond the end
            interpolator.process (ratio, loop.buffer.getReadPointer (ch < channels ? ch : 0),
                                  resampled.getWritePointer (ch), n, kept, 0);
        }
    }

    loop.snapshot.samplesPerBeat /= ratio;
    loop.buffer = std::move (resampled);
    loop.rate = targetRate;
}
} // namespace vimo::zemb::loopcodec
