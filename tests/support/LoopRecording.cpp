/*
 * Drives a processor offline to record a loop, either without a host or under a host that reports
 * a tempo and a playing position. In both cases a loop is recorded by OR-ing a press into the
 * engine's loop requests, rendering, pressing again and rendering a little more. Success is read
 * from the looper's state readout. `PlayingHost` installs itself as the processor's play head,
 * feeds it one 512-sample block at a time, and advances its sample clock only while `playing` is
 * set.
 */
#include "tests/support/LoopRecording.h"

#include "engine/ParamIndex.h"
#include "tests/support/OfflineRenderer.h"

namespace vimo::test
{
namespace
{
constexpr int loopSyncIndex = 163;
constexpr int blockSize = 512;

// Every render here uses 512-sample blocks and reports no host. Only the sample rate and whether
// to prepare change between calls.
RenderOptions withoutHost (double sampleRate, bool prepare)
{
    RenderOptions options;
    options.sampleRate = sampleRate;
    options.blockSize = blockSize;
    options.transport.hasHost = false;
    options.prepare = prepare;
    return options;
}
} // namespace

void renderNoise (VimoZembProcessor& processor, int numSamples, double sampleRate, juce::int64 seed)
{
    // The processor is not prepared here, so the looper keeps its state across calls. The input is
    // stereo noise of amplitude 0.25 from the given seed.
    renderOffline (processor, makeNoise (numSamples, 2, 0.25f, seed), withoutHost (sampleRate, false));
}

bool recordLoop (VimoZembProcessor& processor, double seconds, double sampleRate)
{
    // The parameter at this index is set to 0 before preparing.
    processor.setParameterPlain (loopSyncIndex, 0.0f);
    // Preparing resets the looper and drops a waiting request, so the press comes after it.
    renderOffline (processor, juce::AudioBuffer<float> (2, blockSize), withoutHost (sampleRate, true));

    processor.engine.loopRequests.fetch_or (vimo::zemb::ZembEngine::press);
    // For example, 2 seconds at 48000 Hz renders 96000 samples between the two presses. After the
    // second press, four more blocks (2048 samples) are rendered before the looper's state is
    // read.
    renderNoise (processor, (int) (seconds * sampleRate), sampleRate);
    processor.engine.loopRequests.fetch_or (vimo::zemb::ZembEngine::press);
    renderNoise (processor, 4 * blockSize, sampleRate, 8);

    return processor.engine.readouts.looperState.load() == vimo::zemb::Looper::playing;
}

// The host is installed as play head and the processor is prepared at the host's rate before any
// block is rendered. The destructor removes it, so the processor does not keep pointing at a host
// that is gone.
PlayingHost::PlayingHost (VimoZembProcessor& p, double rate, double tempo) : processor (p), sampleRate (rate), bpm (tempo)
{
    processor.setPlayHead (this);
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
}

PlayingHost::~PlayingHost() { processor.setPlayHead (nullptr); }

juce::Optional<juce::AudioPlayHead::PositionInfo> PlayingHost::getPosition() const
{
    PositionInfo info;
    info.setBpm (bpm);
    info.setIsPlaying (playing);
    info.setPpqPosition (beat());
    return info;
}

double PlayingHost::beat() const { return beatAt (now); }

// At 48000 Hz and 120 bpm, sample 48000 is 48000 / 48000 * 120 / 60 = beat 2.
double PlayingHost::beatAt (juce::int64 sample) const { return (double) sample / sampleRate * bpm / 60.0; }

void PlayingHost::block()
{
    // With no input function, each block is noise with a new seed, 11 plus the number of noise
    // blocks so far. With an input function, a silent buffer is filled sample by sample with the
    // function's value at that sample's beat, the same on both channels.
    auto audio = input ? juce::AudioBuffer<float> (2, blockSize) : makeNoise (blockSize, 2, 0.25f, 11 + blocksRendered++);
    if (input)
        for (int i = 0; i < blockSize; ++i)
        {
            const float value = input (beatAt (now + i));
            audio.setSample (0, i, value);
            audio.setSample (1, i, value);
        }
    juce::MidiBuffer midi;
    processor.processBlock (audio, midi);
    // While stopped the clock does not advance, so the next block reports the same position again.
    if (playing)
        now += blockSize;
}

// Renders whole blocks, so it stops at the end of the first block that reaches `untilBeat` and may
// pass it by up to one block.
void PlayingHost::playTo (double untilBeat)
{
    while (beat() < untilBeat)
        block();
}

// The first press comes at about beat 1.5 and the second at 4 * bars + 2. For example, 2 bars
// presses at beats 1.5 and 10, then plays on to beat 13 before reading the looper's state.
bool recordBars (VimoZembProcessor& processor, int bars, double bpm, double sampleRate)
{
    processor.setParameterPlain (vimo::zemb::param::loopSync, 1.0f);
    processor.setParameterPlain (vimo::zemb::param::loopBars, 0.0f);
    PlayingHost host (processor, sampleRate, bpm);
    host.playTo (1.5);
    processor.engine.loopRequests.fetch_or (vimo::zemb::ZembEngine::press);
    host.playTo (4.0 * bars + 2.0);
    processor.engine.loopRequests.fetch_or (vimo::zemb::ZembEngine::press);
    host.playTo (4.0 * bars + 5.0);
    return processor.engine.readouts.looperState.load() == vimo::zemb::Looper::playing;
}
} // namespace vimo::test
