// The loop's overview for the user interface: one peak per 50 ms of loop, written as samples are
// recorded or dubbed, and rebuilt a few pieces per chunk after the loop changes as a whole. Audio
// thread writes, relaxed atomics; the user interface reads them through getOverview.
#include "engine/Looper.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <emmintrin.h>

namespace vimo::zemb
{
namespace
{
constexpr int rebuildBinsPerChunk = 16;       // at most, and no more than rebuildSamplesPerChunk allows
constexpr int rebuildSamplesPerChunk = 2048;  // loop samples the rebuild reads per chunk: it takes half a
                                              // second for a 32-second loop and never doubles a chunk's
                                              // cost the way 16 whole bins at once did

// The largest |left| or |right| in start..end; a sample that is not a number is passed over. Four at a
// time: the overview rebuild reads thousands of loop samples in a chunk.
float peakOf (const float* left, const float* right, int start, int end) noexcept
{
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 peaks = _mm_setzero_ps();
    int i = start;

    // maxps gives its second operand when the first is not a number: the running peaks stay put
    for (; i + 4 <= end; i += 4)
    {
        peaks = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (left + i), magnitude), peaks);
        peaks = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (right + i), magnitude), peaks);
    }

    alignas (16) float lanes[4];
    _mm_store_ps (lanes, peaks);
    float peak = std::max ({ lanes[0], lanes[1], lanes[2], lanes[3] });

    for (; i < end; ++i)
        peak = std::max (peak, std::max (std::abs (left[i]), std::abs (right[i])));
    return peak;
}
} // namespace

float Looper::getOverview (int point) const noexcept
{
    return loopOverview[(size_t) std::clamp (point, 0, overviewPoints - 1)].load (std::memory_order_relaxed);
}

void Looper::findOverviewRun (int index) noexcept
{
    const double binSamples = 0.05 * sampleRate;
    const auto binOf = [binSamples] (int i) { return std::clamp ((int) (i / binSamples), 0, overviewPoints - 1); };
    const int bin = binOf (index);
    overviewRunBin = bin;
    if (index < 0)
    {
        overviewRunStart = overviewRunEnd = 0;   // no run remembered
        return;
    }

    // From the bin's edges as multiplied out, a step or two to where the quotient really changes.
    const auto edge = [binSamples] (int b) { return std::min (std::ceil (b * binSamples), 2.0e9); };
    int start = std::clamp ((int) edge (bin), 0, index);
    while (start > 0 && binOf (start - 1) == bin)
        --start;
    while (binOf (start) != bin)
        ++start;

    int end = std::numeric_limits<int>::max();   // the last bin takes everything beyond
    if (bin < overviewPoints - 1)
    {
        end = std::max ((int) edge (bin + 1), index + 1);
        while (end > index + 1 && binOf (end - 1) != bin)
            --end;
        while (binOf (end) == bin)
            ++end;
    }

    overviewRunStart = start;
    overviewRunEnd = end;
}

void Looper::stepOverviewRebuild() noexcept
{
    if (rebuildProgress < 0 || length < 1)
        return;

    const int binSamples = std::max ((int) (0.05 * sampleRate), 1);
    const auto& pair = buffers[(size_t) current.load (std::memory_order_relaxed)];
    const float* left = pair.left.data();
    const float* right = pair.right.data();
    const bool lazy = lazyGainActive();

    // Up to 16 bins, read in pieces of at most rebuildSamplesPerChunk samples; a bin's peak is
    // published once its last piece is read.
    int budget = std::min (rebuildSamplesPerChunk, rebuildBinsPerChunk * binSamples);

    while (budget > 0 && rebuildProgress < length)
    {
        const int binStart = rebuildProgress / binSamples * binSamples;
        const int binEnd = std::min (binStart + binSamples, length);
        const int start = rebuildProgress;
        const int end = std::min (binEnd, start + budget);

        if (start == binStart)
            rebuildPeak = 0.0f;

        float peak = rebuildPeak;

        if (! lazy || end <= prepProgress || start >= prepEnd)
        {
            peak = std::max (peak, peakOf (left, right, start, end));
        }
        else
        {
            // Not yet baked samples sound at prepGain: whole unmarked words scale at once.
            for (int lo = start; lo < end;)
            {
                const int hi = std::min ((lo | 63) + 1, end);
                const auto marks = prepMarks[(size_t) (lo >> 6)].load (std::memory_order_relaxed);
                if (hi <= prepProgress || lo >= prepEnd)
                    peak = std::max (peak, peakOf (left, right, lo, hi));
                else if (marks == 0 && lo >= prepProgress)
                    peak = std::max (peak, peakOf (left, right, lo, hi) * prepGain);
                else
                    for (int i = lo; i < hi; ++i)
                        peak = std::max (peak, std::max (std::abs (heard (left, i)), std::abs (heard (right, i))));
                lo = hi;
            }
        }

        rebuildPeak = peak;
        budget -= end - start;
        rebuildProgress = end;

        if (end == binEnd)
        {
            loopOverview[(size_t) std::clamp (binStart / binSamples, 0, overviewPoints - 1)].store (peak, std::memory_order_relaxed);
            rebuildProgress = binStart + binSamples;
        }
    }

    if (rebuildProgress >= length)
        rebuildProgress = -1;
}
} // namespace vimo::zemb
