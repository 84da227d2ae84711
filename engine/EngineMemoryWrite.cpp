// The engine's side of the memory: which store the vimo reads this chunk (our own, or a band source,
// held while capture is on), the write of every sample into our own store with REGEN, its bar marks and
// overview, and the vimo's readouts. Audio thread: nothing here allocates, locks or waits.
#include "engine/ZembEngine.h"

#include "engine/DspMath.h"
#include "engine/ParamIndex.h"

#include <algorithm>
#include <cmath>

namespace vimo::zemb
{
namespace
{
float softClip (float x) noexcept
{
    // above 0.9 the write saturates smoothly and never passes 1.2
    const float magnitude = std::abs (x);
    if (magnitude <= 0.9f)
        return x;

    return std::copysign (0.9f + 0.3f * dsp::fastTanh ((magnitude - 0.9f) / 0.3f), x);
}
} // namespace

void ZembEngine::chooseReadStore (bool captureOn) noexcept
{
    const auto* band = bandSource.load (std::memory_order_acquire);
    const bool readBand = band != nullptr && band != ownStore.get() && std::abs (band->sampleRate - sampleRate) < 1.0;

    if (! captureOn)
    {
        frozenCount = -1;
        frozenSource = nullptr;
    }

    if (! readBand)
    {
        readStore = ownStore.get();
        readCapacity = ownStore->capacity;
        presentCount = ownWriteCount;
        presentPosition = writeIndex;
        return;
    }

    readStore = band;
    readCapacity = band->capacity;

    if (captureOn)
    {
        // capture holds the source where it stood when capture began, or when the source changed
        if (frozenCount < 0 || frozenSource != band)
        {
            frozenCount = band->writeCount.load (std::memory_order_relaxed);
            frozenSource = band;
        }

        presentCount = frozenCount;
    }
    else
    {
        presentCount = band->writeCount.load (std::memory_order_relaxed);
    }

    presentPosition = (double) (presentCount % readCapacity);
}

void ZembEngine::writeMemory (int sample, float inL, float inR, float vimoL, float vimoR, const Clocks& clocks) noexcept
{
    auto& store = *ownStore;

    // REGEN feeds the vimo back into what is remembered, softly limited
    const float regen = moduleGains[vimoModule] * chunkValues[param::vimoRegen];
    float xL = inL, xR = inR;

    if (regen > 0.0f)
    {
        xL = softClip (inL + regen * vimoL);
        xR = softClip (inR + regen * vimoR);
    }

    store.writeFrame (writeIndex, MemoryStore::encode (xL), MemoryStore::encode (xR));

    if (clocks.marksBars)
    {
        const double b = clocks.barBeat + sample / clocks.samplesPerBeat;
        const double quarterBar = std::clamp (b * 0.25, -beatLimit, beatLimit);
        const int64_t bar = (int64_t) std::floor (quarterBar);

        if (bar != currentSongBar)
        {
            // the count that the bar's first sample had (or would have had)
            const int64_t start = ownWriteCount - std::llround ((quarterBar - (double) bar) * 4.0 * clocks.samplesPerBeat);
            if (bar >= 0 && bar < MemoryStore::barMarkCount)
                store.barMarks[(size_t) bar].store (start, std::memory_order_relaxed);
            store.setBarLine (bar, start);
            currentSongBar = bar;
        }
    }
    else
    {
        currentSongBar = -1;
    }

    ++ownWriteCount;
    store.writeCount.store (ownWriteCount, std::memory_order_relaxed);

    const float peak = std::max ({ overviewPeak, std::abs (xL), std::abs (xR) });
    overviewPeak = std::isfinite (peak) ? peak : overviewPeak;

    const int bin = (int) ((int64_t) writeIndex * MemoryStore::overviewBins / store.capacity);
    if (bin != overviewBin)
    {
        store.overview[(size_t) overviewBin].store (overviewPeak, std::memory_order_relaxed);
        overviewBin = bin;
        overviewPeak = 0.0f;
    }

    if (++writeIndex >= store.capacity)
        writeIndex = 0;
}

void ZembEngine::publishVimoReadouts() noexcept
{
    // The window and the sounding voices as fractions of the store read; the last chunk of a
    // sub-block leaves what the user interface sees.
    std::array<float, numGrainMarks> marks;
    vimo.describeMarks (marks, readCapacity);

    for (size_t m = 0; m < marks.size(); ++m)
        readouts.grainMarks[m].store (marks[m], std::memory_order_relaxed);

    const bool running = vimo.runningMode() != MemoryVimo::modeOff && readCapacity > 0;
    readouts.windowStart.store (running ? (float) (vimo.windowStart() / readCapacity) : -1.0f, std::memory_order_relaxed);
    readouts.windowSize.store (running ? (float) (vimo.windowSize() / readCapacity) : 0.0f, std::memory_order_relaxed);
}
} // namespace vimo::zemb
