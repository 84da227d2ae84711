// The grain loop's eight-lane build: both channels' four neighbours of a voice in one vector, so the
// weights, gains and sums take one multiply or add where the four-lane build takes two. Only the code
// after the target switch below is AVX2: the shared headers before it keep the plain instruction set,
// so no out-of-line copy of theirs can carry AVX2 into the rest of the program. No FMA and no
// contraction (-ffp-contract=off): the lanes round exactly as the four-lane build's do. Called only
// where the processor runs AVX2.
#include "engine/Grain.h"
#include "engine/GrainRead.h"
#include "engine/GrainVoices.h"
#include "engine/MemoryStore.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)

 #include "engine/RingWrap.h"

 #include <immintrin.h>

 #if defined(__clang__)
  #pragma clang attribute push (__attribute__ ((target ("avx2"))), apply_to = function)
 #else
  #pragma GCC push_options
  #pragma GCC target("avx2")
 #endif

 #include "engine/GrainVoicesLoop.h"   // its loop body is internal to this unit, so it may be AVX2

namespace vimo::zemb::grainvoices
{
namespace
{
using Float8 = float __attribute__ ((vector_size (32)));

struct EightLanes
{
    using Near = Float8;   // left i-1..i+2, then right i-1..i+2
    using Sum = Float8;

    static Near inner (const std::int16_t* left, const std::int16_t* right, int i) noexcept
    {
        // One 8-byte load per channel, as the four-lane build's (see grainread::inner on the writer).
        std::int64_t fourLeft, fourRight;
        std::memcpy (&fourLeft, left + i - 1, sizeof fourLeft);
        std::memcpy (&fourRight, right + i - 1, sizeof fourRight);
        const __m128i raw = _mm_set_epi64x (fourRight, fourLeft);
        return (Float8) _mm256_cvtepi32_ps (_mm256_cvtepi16_epi32 (raw));   // sign-extended, then exact in float
    }

    static Near wrapped (const MemoryStore& store, int i) noexcept
    {
        const auto n = grainread::wrapped (store, i);
        return __builtin_shufflevector (n.left, n.right, 0, 1, 2, 3, 4, 5, 6, 7);
    }

    static void add (Sum& sum, const Near& near, float t, float gainLeft, float gainRight) noexcept
    {
        // grainread::cubicWeights in both halves
        constexpr Float8 c0 { 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
        constexpr Float8 c1 { -0.5f, 0.0f, 0.5f, 0.0f, -0.5f, 0.0f, 0.5f, 0.0f };
        constexpr Float8 c2 { 1.0f, -2.5f, 2.0f, -0.5f, 1.0f, -2.5f, 2.0f, -0.5f };
        constexpr Float8 c3 { -0.5f, 1.5f, -1.5f, 0.5f, -0.5f, 1.5f, -1.5f, 0.5f };
        const Float8 weights = c0 + t * (c1 + t * (c2 + t * c3));
        const Float8 gains = (Float8) _mm256_permutevar8x32_ps (_mm256_castps128_ps256 (_mm_setr_ps (gainLeft, gainRight, 0.0f, 0.0f)),
                                                                 _mm256_setr_epi32 (0, 0, 0, 0, 1, 1, 1, 1));
        sum += near * (weights * gains);
    }

    static Sums total (const Sum& sum) noexcept
    {
        return { (sum[0] + sum[1]) + (sum[2] + sum[3]), (sum[4] + sum[5]) + (sum[6] + sum[7]) };
    }
};
} // namespace

Sums sumVoicesAvx2 (Grain* voices, int count, const MemoryStore& store, double edgeSamples) noexcept
{
    return sumVoicesWith<EightLanes> (voices, count, store, edgeSamples);
}
} // namespace vimo::zemb::grainvoices

 #if defined(__clang__)
  #pragma clang attribute pop
 #else
  #pragma GCC pop_options
 #endif
#endif
