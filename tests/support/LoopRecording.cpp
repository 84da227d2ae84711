#include "tests/support/LoopRecording.h"

#include "tests/support/OfflineRenderer.h"

namespace vimo::test
{
namespace
{
constexpr int loopSyncIndex = 163;
constexpr int blockSize = 512;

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
    renderOffline (processor, makeNoise (numSamples, 2, 0.25f, seed), withoutHost (sampleRate, false));
}

bool recordLoop (VimoZembProcessor& processor, double seconds, double sampleRate)
{
    processor.setParameterPlain (loopSyncIndex, 0.0f);
    // Preparing resets the looper and drops a waiting request, so the press comes after it.
    renderOffline (processor, juce::AudioBuffer<float> (2, blockSize), withoutHost (sampleRate, true));

    processor.engine.loopRequests.fetch_or (vimo::zemb::ZembEngine::press);
    renderNoise (processor, (int) (seconds * sampleRate), sampleRate);
    processor.engine.loopRequests.fetch_or (vimo::zemb::ZembEngine::press);
    renderNoise (processor, 4 * blockSize, sampleRate, 8);

    return processor.engine.readouts.looperState.load() == vimo::zemb::Looper::playing;
}
} // namespace vimo::test
