// The looper across threads: a structural change on the audio thread is bracketed as an edit, so the
// message thread's snapshot copy of the loop can tell it was taken at one instant (overdub writes
// replayed from their log), and the give-back hands a loop to the audio thread in the pair it does
// not play. The audio thread's side never waits.
#include "engine/Looper.h"

#include "engine/ChunkValues.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace vimo::zemb
{
namespace
{
constexpr double snapshotPatienceMs = 1000.0;

using values::finiteOr;
} // namespace

void Looper::beginEdit() noexcept
{
    if (editOpen)
        return;

    editOpen = true;
    editGeneration.store (editGeneration.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);
}

void Looper::closeEdit() noexcept
{
    publishShape();
    editGeneration.store (editGeneration.load (std::memory_order_relaxed) + 1, std::memory_order_release);
    editOpen = false;
}

void Looper::publishShape() noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    sharedLength.store (length, relaxed);
    sharedState.store (state, relaxed);
    sharedLayers.store (layers, relaxed);
    sharedSynced.store (synced, relaxed);
    sharedStartBeat.store (startBeat, relaxed);
    sharedLoopBeats.store (loopBeats, relaxed);
    sharedSamplesPerBeat.store (samplesPerBeat, relaxed);

    const bool lazy = (prepMode == PrepMode::copying || prepMode == PrepMode::bakeOnly) && prepGain != 1.0f;
    sharedPrepPair.store (lazy ? prepPair : -1, relaxed);
    sharedPrepProgress.store (prepProgress, relaxed);
    sharedPrepEnd.store (prepEnd, relaxed);
    sharedPrepGain.store (prepGain, relaxed);
}

Looper::Copy Looper::copyLoop (juce::AudioBuffer<float>& buffer, Snapshot& snapshot, double patienceMs) const
{
    // A copy is kept only if no structural edit ran while it was taken; overdub writes that landed
    // meanwhile are replayed from their log, so the copy is the loop as it stood at one instant.
    // The patience is counted from the call, yet a first attempt always runs: a message thread held
    // up past the deadline before its first look (as on a loaded machine) has not been overtaken.
    constexpr auto relaxed = std::memory_order_relaxed;
    const double deadline = juce::Time::getMillisecondCounterHiRes() + patienceMs;

    for (bool first = true; first || juce::Time::getMillisecondCounterHiRes() < deadline; first = false)
    {
        const auto generation = editGeneration.load (std::memory_order_acquire);
        if ((generation & 1u) != 0)
        {
            std::this_thread::yield();
            continue;
        }

        const auto firstWrite = dubSequence.load (std::memory_order_acquire);
        const int len = sharedLength.load (relaxed);
        const int loopState = sharedState.load (relaxed);
        const int pairIndex = current.load (relaxed);
        const int lazyPair = sharedPrepPair.load (relaxed);
        const int progress = sharedPrepProgress.load (relaxed);
        const int lazyEnd = sharedPrepEnd.load (relaxed);
        const float lazyGain = sharedPrepGain.load (relaxed);

        Snapshot shape;
        shape.state = loopState;
        shape.locked = sharedSynced.load (relaxed) && sharedLoopBeats.load (relaxed) > 0.0;
        shape.loopBeats = sharedLoopBeats.load (relaxed);
        shape.startBeat = sharedStartBeat.load (relaxed);
        shape.samplesPerBeat = sharedSamplesPerBeat.load (relaxed);
        shape.layers = sharedLayers.load (relaxed);

        const bool sizeValid = len > 0 && (size_t) len <= buffers[0].left.size();
        if (! sizeValid || loopState == recording)
        {
            if (duringCopy)
                duringCopy();
            std::atomic_thread_fence (std::memory_order_acquire);
            if (editGeneration.load (relaxed) == generation)
                return Copy::noLoop;
            continue;
        }

        if (buffer.getNumChannels() != 2 || buffer.getNumSamples() != len)
            buffer.setSize (2, len);

        const auto& pair = buffers[(size_t) pairIndex];
        for (int channel = 0; channel < 2; ++channel)
        {
            const float* source = channel == 0 ? pair.left.data() : pair.right.data();
            float* destination = buffer.getWritePointer (channel);
            std::memcpy (destination, source, sizeof (float) * (size_t) len);

            if (lazyPair == pairIndex)
                for (int i = progress; i < std::min (len, lazyEnd); ++i)
                    if (((prepMarks[(size_t) (i >> 6)].load (relaxed) >> (i & 63)) & 1u) == 0)
                        destination[i] *= lazyGain;
        }

        if (duringCopy)
            duringCopy();

        std::atomic_thread_fence (std::memory_order_acquire);
        const auto lastWrite = dubSequence.load (relaxed);
        if (lastWrite - firstWrite + 2 > (std::uint64_t) dubLogSize)
            continue;

        for (auto sequence = firstWrite + 1; sequence <= lastWrite; ++sequence)
        {
            const auto& entry = dubLog[(size_t) (sequence & (dubLogSize - 1))];
            const int index = entry.index.load (relaxed);
            if (index >= 0 && index < len)
            {
                buffer.setSample (0, index, entry.left.load (relaxed));
                buffer.setSample (1, index, entry.right.load (relaxed));
            }
        }

        std::atomic_thread_fence (std::memory_order_acquire);
        const auto writesAfter = dubSequence.load (relaxed);
        if (editGeneration.load (relaxed) != generation || writesAfter - firstWrite + 2 > (std::uint64_t) dubLogSize)
            continue;

        snapshot = shape;
        return Copy::taken;
    }

    return Copy::overtaken;
}

bool Looper::getSnapshot (juce::AudioBuffer<float>& buffer, Snapshot& snapshot) const
{
    return copyLoop (buffer, snapshot, snapshotPatienceMs) == Copy::taken;
}

bool Looper::giveBack (const juce::AudioBuffer<float>& audio, const Snapshot& snapshot)
{
    if (capacity <= 0 || audio.getNumChannels() < 1)
        return false;

    const int count = std::min (audio.getNumSamples(), capacity);
    if (count < 2 * crossfade)
        return false;

    // Raise the flag, then wait out a request step that began before it: from here on the audio
    // thread neither flips pairs nor touches the other one until pendingReady is taken.
    giveBackBusy.store (true, std::memory_order_seq_cst);
    while (servingRequests.load (std::memory_order_seq_cst))
        std::this_thread::yield();

    auto& pair = buffers[(size_t) (1 - current.load (std::memory_order_acquire))];
    const float* sourceL = audio.getReadPointer (0);
    const float* sourceR = audio.getReadPointer (audio.getNumChannels() > 1 ? 1 : 0);
    for (int i = 0; i < count; ++i)
    {
        pair.left[(size_t) i] = finiteOr (sourceL[i], 0.0f);
        pair.right[(size_t) i] = finiteOr (sourceR[i], 0.0f);
    }
    std::fill (pair.left.begin() + count, pair.left.begin() + count + crossfade, 0.0f);
    std::fill (pair.right.begin() + count, pair.right.begin() + count + crossfade, 0.0f);

    pending = snapshot;
    pendingLength = count;
    pendingReady.store (true, std::memory_order_release);
    giveBackBusy.store (false, std::memory_order_seq_cst);
    return true;
}
} // namespace vimo::zemb
