#include "engine/MemoryVimo.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cstring>
#include <vector>

using vimo::zemb::MemoryStore;
using vimo::zemb::MemoryVimo;

namespace
{
// The memory read written out plainly: each neighbour wrapped into the ring, scaled by 1/16384, then
// Catmull-Rom at t = p - i.
MemoryVimo::Frame formulaRead (const MemoryStore& store, double p)
{
    const int c = store.capacity;
    const int i = std::clamp ((int) (p >= 0.0 && p < (double) c ? p : 0.0), 0, c - 1);
    const float t = (float) (p - (double) i);
    const auto at = [c] (int k) { return ((k % c) + c) % c; };
    const auto cubic = [t] (float ym1, float y0, float y1, float y2)
    {
        return y0 + t * (0.5f * (y1 - ym1)
                         + t * (ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2
                                + t * (1.5f * (y0 - y1) + 0.5f * (y2 - ym1))));
    };
    const float s = 1.0f / 16384.0f;
    MemoryVimo::Frame f;
    f.left = cubic (store.readLeft (at (i - 1)) * s, store.readLeft (i) * s, store.readLeft (at (i + 1)) * s,
                    store.readLeft (at (i + 2)) * s);
    f.right = cubic (store.readRight (at (i - 1)) * s, store.readRight (i) * s, store.readRight (at (i + 1)) * s,
                     store.readRight (at (i + 2)) * s);
    return f;
}

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }
} // namespace

// Reads are on every grain's path: whatever shortcut they take, they must give exactly the bits of
// the formula, including the wrapped reads at both ends of the ring and full-scale samples.
TEST (MemoryRead, CubicReadGivesTheFormulasBitsEverywhereInTheRing)
{
    MemoryStore store (48000.0, 4096);
    juce::Random random (1234);

    for (int i = 0; i < store.capacity; ++i)
        store.writeFrame (i, (int16_t) (random.nextInt (65535) - 32767), (int16_t) (random.nextInt (65535) - 32767));

    store.writeFrame (0, 32767, -32767);
    store.writeFrame (store.capacity - 1, -32767, 32767);

    std::vector<double> positions { 0.0, 0.25, 1.0, 1.999, 4093.5, 4094.0, 4094.75, 4095.0, 4095.999999, -1.0, 4096.0 };
    for (int k = 0; k < 20000; ++k)
        positions.push_back (random.nextDouble() * store.capacity);

    for (const double p : positions)
    {
        const auto fast = MemoryVimo::readStore (store, p);
        const auto plain = formulaRead (store, p);
        ASSERT_TRUE (sameBits (fast.left, plain.left)) << "p " << p << ": " << fast.left << " vs " << plain.left;
        ASSERT_TRUE (sameBits (fast.right, plain.right)) << "p " << p << ": " << fast.right << " vs " << plain.right;
    }
}
