// A grain's read of the memory as four-lane vectors: the four 16-bit neighbours of a ring position,
// of both channels, arrive with two 8-byte loads and meet the Catmull-Rom weights in one vector
// multiply, where the plain read takes eight 16-bit loads and two scalar cubics. 24 grains read on
// every sample, so this is the heart of GRAIN's cost. Audio thread: plain arithmetic, no allocation.
//
// The weights give the same cubic as the read's nested form, y0 + t (0.5 (y1 - y-1) + t (...)),
// rounded differently: see the bound in the grain loop (GrainVoicesLoop.h).
#pragma once

#include "engine/MemoryStore.h"

#include <cstdint>
#include <cstring>

namespace vimo::zemb::grainread
{
// GCC and Clang vector types: SSE2 on x86-64, NEON on ARM, plain code elsewhere.
using Float4 = float __attribute__ ((vector_size (16)));
using Int4 = std::int32_t __attribute__ ((vector_size (16)));
using Short8 = std::int16_t __attribute__ ((vector_size (16)));
using Long2 = std::int64_t __attribute__ ((vector_size (16)));

/** Raw 16-bit samples at i - 1, i, i + 1, i + 2 as floats, one lane each. */
struct Neighbours
{
    Float4 left, right;
};

namespace detail
{
// Each 16-bit sample into the top half of a 32-bit lane, then an arithmetic shift sign-extends it.
inline Neighbours toFloats (Short8 raw) noexcept
{
    const Short8 zero {};
    const auto lowHalf = (Int4) __builtin_shufflevector (zero, raw, 0, 8, 1, 9, 2, 10, 3, 11);
    const auto highHalf = (Int4) __builtin_shufflevector (zero, raw, 4, 12, 5, 13, 6, 14, 7, 15);
    return { __builtin_convertvector (lowHalf >> 16, Float4), __builtin_convertvector (highHalf >> 16, Float4) };
}
} // namespace detail

/** The neighbours of ring index i, 1..capacity - 3, where none of them wraps, from the store's
    two channels `left` and `right`. */
inline Neighbours inner (const std::int16_t* left, const std::int16_t* right, int i) noexcept
{
    // One 8-byte load per channel. Another instance's audio thread may be writing the ring (far from
    // these samples, as the distance limits keep grains clear of the writer); each 16-bit sample is
    // 2-byte aligned, so the load still takes every sample whole, as readLeft's relaxed loads do.
    std::int64_t fourLeft, fourRight;
    std::memcpy (&fourLeft, left + i - 1, sizeof fourLeft);
    std::memcpy (&fourRight, right + i - 1, sizeof fourRight);
    return detail::toFloats ((Short8) Long2 { fourLeft, fourRight });
}

/** The neighbours of any ring index i, 0..capacity - 1: at the ring's ends they wrap. */
inline Neighbours wrapped (const MemoryStore& store, int i) noexcept
{
    const int capacity = store.capacity;
    const int before = i == 0 ? capacity - 1 : i - 1;
    const int next = i + 1 == capacity ? 0 : i + 1;
    const int afterNext = next + 1 == capacity ? 0 : next + 1;
    return detail::toFloats (Short8 { store.readLeft (before), store.readLeft (i), store.readLeft (next),
                                      store.readLeft (afterNext), store.readRight (before), store.readRight (i),
                                      store.readRight (next), store.readRight (afterNext) });
}

/** Catmull-Rom weights of y-1, y0, y1, y2 at t in 0..1:
    (-t/2 + t^2 - t^3/2,  1 - 5t^2/2 + 3t^3/2,  t/2 + 2t^2 - 3t^3/2,  -t^2/2 + t^3/2). */
inline Float4 cubicWeights (float t) noexcept
{
    constexpr Float4 c0 { 0.0f, 1.0f, 0.0f, 0.0f };
    constexpr Float4 c1 { -0.5f, 0.0f, 0.5f, 0.0f };
    constexpr Float4 c2 { 1.0f, -2.5f, 2.0f, -0.5f };
    constexpr Float4 c3 { -0.5f, 1.5f, -1.5f, 0.5f };
    return c0 + t * (c1 + t * (c2 + t * c3));
}

/** The four lanes added up, pairwise. */
inline float sum (Float4 v) noexcept
{
    return (v[0] + v[1]) + (v[2] + v[3]);
}
} // namespace vimo::zemb::grainread
