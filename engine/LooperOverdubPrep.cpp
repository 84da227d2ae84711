// The start of an overdub, spread over chunks: instead of copying the whole loop to the undo pair (and
// baking LOOP FADE into it) inside one chunk, a slice is done per chunk; until a sample is done, reads
// apply the fade gain and writes save the sample first. Audio thread only; never allocates or waits.
#include "engine/Looper.h"

#include <algorithm>
#include <cstring>

namespace vimo::zemb
{
namespace
{
constexpr int prepStepSamples = 2048;        // undo copy per chunk: a slice of a long loop, small next to a chunk's own work
constexpr int cleanStepSamples = 262144;     // marks cleared per chunk once a copy is abandoned
} // namespace

void Looper::startOverdub() noexcept
{
    beginEdit();
    prepMode = PrepMode::copying;
    prepPair = current.load (std::memory_order_relaxed);
    prepEnd = length + crossfade;
    prepProgress = 0;
    prepGain = fadeGain < 1.0f ? fadeGain : 1.0f;
    savedCount = 0;
    fadeGain = 1.0f;

    rebuildProgress = 0;
    canUndo = true;
    canRedo = false;
    layers += 1;
    state = overdubbing;
}

void Looper::stepPrep (bool otherPairFree) noexcept
{
    if (prepMode == PrepMode::none)
        return;

    const bool copying = prepMode == PrepMode::copying;
    if (copying && ! otherPairFree)
        return;  // the giver owns the other pair for now: neither copy nor bake until it is done

    auto& source = buffers[(size_t) prepPair];
    auto& target = buffers[(size_t) (1 - prepPair)];
    float* srcL = source.left.data();
    float* srcR = source.right.data();
    float* dstL = target.left.data();
    float* dstR = target.right.data();

    if (copying)
    {
        for (int k = 0; k < savedCount; ++k)
        {
            const auto& s = savedSamples[(size_t) k];
            dstL[s.index] = s.left;
            dstR[s.index] = s.right;
        }
        savedCount = 0;
    }

    const bool cleaning = prepMode == PrepMode::cleanOnly;
    const float gain = prepGain;
    const bool bake = ! cleaning && gain != 1.0f;
    if (bake)
        beginEdit();

    const int start = prepProgress;
    const int end = std::min (start + (cleaning ? cleanStepSamples : prepStepSamples), prepEnd);

    for (int lo = start; lo < end; lo += 64)
    {
        auto& markWord = prepMarks[(size_t) (lo >> 6)];
        const int hi = std::min (lo + 64, end);

        if (! cleaning)
        {
            const auto marks = markWord.load (std::memory_order_relaxed);
            if (marks == 0)
            {
                if (copying)
                {
                    std::memcpy (dstL + lo, srcL + lo, sizeof (float) * (size_t) (hi - lo));
                    std::memcpy (dstR + lo, srcR + lo, sizeof (float) * (size_t) (hi - lo));
                }
                if (bake)
                    for (int i = lo; i < hi; ++i)
                    {
                        srcL[i] *= gain;
                        srcR[i] *= gain;
                    }
            }
            else
            {
                for (int i = lo; i < hi; ++i)
                {
                    if ((marks >> (i - lo)) & 1u)
                        continue;
                    if (copying)
                    {
                        dstL[i] = srcL[i];
                        dstR[i] = srcR[i];
                    }
                    if (bake)
                    {
                        srcL[i] *= gain;
                        srcR[i] *= gain;
                    }
                }
            }
        }

        markWord.store (0, std::memory_order_relaxed);
    }

    prepProgress = end;
    if (prepProgress >= prepEnd)
        prepMode = PrepMode::none;
}

void Looper::prepareIndexForWrite (int index) noexcept
{
    if (! prepUnderway())
        return;
    if (index < prepProgress || index >= prepEnd)
        return;

    auto& markWord = prepMarks[(size_t) (index >> 6)];
    const auto bit = std::uint64_t { 1 } << (index & 63);
    const auto marks = markWord.load (std::memory_order_relaxed);
    if ((marks & bit) != 0)
        return;
    markWord.store (marks | bit, std::memory_order_relaxed);

    auto& pair = buffers[(size_t) prepPair];
    if (prepMode == PrepMode::copying)
    {
        if (savedCount < (int) savedSamples.size())
        {
            savedSamples[(size_t) savedCount++] = { index, pair.left[(size_t) index], pair.right[(size_t) index] };
        }
        else
        {
            // More writes than one chunk can hold: keep the sound right and give up the undo copy.
            prepMode = PrepMode::bakeOnly;
            savedCount = 0;
            canUndo = false;
        }
    }

    if (prepGain != 1.0f)
    {
        pair.left[(size_t) index] *= prepGain;
        pair.right[(size_t) index] *= prepGain;
    }
}
} // namespace vimo::zemb
