// The grain loop's four-lane build and the choice of build for this processor.
#include "engine/GrainVoices.h"

#include "engine/GrainRead.h"
#include "engine/GrainVoicesLoop.h"

#include <atomic>

namespace vimo::zemb::grainvoices
{
// Compiled in its own unit for AVX2, and reached only through build(Path::avx2) on x86.
Sums sumVoicesAvx2 (Grain* voices, int count, const MemoryStore& store, double edgeSamples) noexcept;   // GrainVoicesAvx2.cpp

namespace
{
// Each channel's four neighbours in one vector, weighted and added per channel.
struct FourLanes
{
    using Near = grainread::Neighbours;

    // Holds four-lane running sums per channel over all voices; they are reduced to scalars only
    // once, in total().
    struct Sum
    {
        grainread::Float4 left {}, right {};
    };

    static Near inner (const std::int16_t* left, const std::int16_t* right, int i) noexcept
    {
        return grainread::inner (left, right, i);
    }

    static Near wrapped (const MemoryStore& store, int i) noexcept { return grainread::wrapped (store, i); }

    // The voice's envelope and pan are already folded into gainLeft and gainRight, so each channel
    // takes one weights-times-gain multiply, then one multiply and add.
    static void add (Sum& sum, const Near& near, float t, float gainLeft, float gainRight) noexcept
    {
        const grainread::Float4 weights = grainread::cubicWeights (t);
        sum.left += near.left * (weights * gainLeft);
        sum.right += near.right * (weights * gainRight);
    }

    static Sums total (const Sum& sum) noexcept { return { grainread::sum (sum.left), grainread::sum (sum.right) }; }
};

Sums sumVoicesSse2 (Grain* voices, int count, const MemoryStore& store, double edgeSamples) noexcept
{
    return sumVoicesWith<FourLanes> (voices, count, store, edgeSamples);
}

// Starts at avx2, so nothing is capped until limitTo lowers it; relaxed order suffices because no
// other data is published with it.
std::atomic<int> widestAllowed { (int) Path::avx2 };
} // namespace

bool runs (Path path) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    if (path == Path::avx2)
    {
        __builtin_cpu_init();   // may run before the library's own start-up code has
        return __builtin_cpu_supports ("avx2");
    }
#else
    if (path == Path::avx2)
        return false;
#endif
    // The four-lane build runs everywhere.
    return true;
}

SumVoices build (Path path) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    if (path == Path::avx2)
        return sumVoicesAvx2;
#endif
    (void) path;
    // On processors other than x86, avx2 also lands here.
    return sumVoicesSse2;
}

SumVoices widest() noexcept
{
    // With sse2 = 0 and avx2 = 1, limitTo(Path::sse2) makes this false, so even an AVX2 processor
    // gets the four-lane build.
    const bool wideAllowed = widestAllowed.load (std::memory_order_relaxed) >= (int) Path::avx2;
    return build (wideAllowed && runs (Path::avx2) ? Path::avx2 : Path::sse2);
}

void limitTo (Path path) noexcept
{
    widestAllowed.store ((int) path, std::memory_order_relaxed);
}
} // namespace vimo::zemb::grainvoices
