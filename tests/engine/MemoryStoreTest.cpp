#include "engine/MemoryStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using vimo::zemb::MemoryStore;

TEST (MemoryStore, ATinyRequestStillGetsAThousandAndTwentyFourSamplesOfSilence)
{
    MemoryStore store (48000.0, 100);

    EXPECT_EQ (store.capacity, 1024);
    EXPECT_EQ (store.left.size(), 1024u);
    EXPECT_EQ (store.right.size(), 1024u);
    EXPECT_EQ (store.writeCount.load(), 0);
    EXPECT_EQ (store.songBar.load(), 0u);

    for (int i = 0; i < store.capacity; ++i)
        ASSERT_EQ (store.readLeft (i) | store.readRight (i), 0);

    for (auto& mark : store.barMarks)
        ASSERT_EQ (mark.load(), -1);

    for (auto& bin : store.overview)
        ASSERT_EQ (bin.load(), 0.0f);
}

TEST (MemoryStore, ThreeMinutesAtFortyEightKilohertzIsTheRequestedCapacity)
{
    MemoryStore store (48000.0, (int) (180 * 48000.0));
    EXPECT_EQ (store.capacity, 8640000);
    EXPECT_EQ (store.sampleRate, 48000.0);
}

TEST (MemoryStore, SamplesAreCodedAtSixteenThousandPerUnitRoundingHalvesToEven)
{
    struct Case { float in; int stored; };
    const Case cases[] = {
        { 1.5f, 24576 },                     // 1.5 × 16384
        { 1.0f, 16384 },
        { -0.25f, -4096 },
        { 0.5f / 16384.0f, 0 },              // half a step rounds to the even neighbour
        { 1.5f / 16384.0f, 2 },
        { 2.5f / 16384.0f, 2 },
        { -2.5f / 16384.0f, -2 },
        { 32767.4f / 16384.0f, 32767 },
        { 2.0f, 32767 },                     // the top code, not an overflow
        { -2.0f, -32767 },                   // symmetric: -32768 is never written
        { 100.0f, 32767 },
        { std::numeric_limits<float>::infinity(), 32767 },
        { -std::numeric_limits<float>::infinity(), -32767 },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ ((int) MemoryStore::encode (c.in), c.stored) << "input " << c.in;
}

TEST (MemoryStore, AFrameWrittenIsReadBackOnItsOwnChannel)
{
    MemoryStore store (44100.0, 2048);
    store.writeFrame (2047, 1234, -4321);

    EXPECT_EQ (store.readLeft (2047), 1234);
    EXPECT_EQ (store.readRight (2047), -4321);
    EXPECT_EQ (store.readLeft (0), 0);
}

TEST (MemoryStore, BarsOutsideTheMarkTableReadAsUnmarked)
{
    MemoryStore store (48000.0, 4096);
    store.barMarks[1023].store (77);

    EXPECT_EQ (store.getBarMark (1023), 77);
    EXPECT_EQ (store.getBarMark (1024), -1);
    EXPECT_EQ (store.getBarMark (-1), -1);
    EXPECT_EQ (store.getBarMark (0), -1);
}

// The coding's rounding against the library's round-to-nearest-even, over every float from 0 to past
// the clamp in steps of 7 (a quarter of a million per exponent near full scale, every tie among
// them) and their negatives.
TEST (MemoryStore, CodingRoundsEveryInputAsNearbyintWould)
{
    long checked = 0;

    for (std::uint32_t bits = 0; bits <= 0x40100000u; bits += 7)   // 0 .. 2.25
    {
        float x;
        std::memcpy (&x, &bits, sizeof x);

        for (const float v : { x, -x })
        {
            const float scaled = std::clamp (v * MemoryStore::fullScale, -32767.0f, 32767.0f);
            ASSERT_EQ ((int) MemoryStore::encode (v), (int) std::nearbyint (scaled)) << "input " << v;
            ++checked;
        }
    }

    EXPECT_GT (checked, 300000000L);
}

// Rings of a few megabytes and more start on a 2 MB boundary (so the kernel can back them with huge
// pages and every instance sees the same layout) and start silent; small ones just work.
TEST (MemoryStore, LargeRingsStartOnTwoMegabyteBoundariesAndAreSilent)
{
    for (const int capacity : { 1024, 48000, (int) (180 * 48000.0), (int) (180 * 192000.0) })
    {
        MemoryStore store (48000.0, capacity);
        const bool large = (std::size_t) capacity * sizeof (int16_t) >= (std::size_t (2) << 20);

        for (const auto* ring : { store.left.data(), store.right.data() })
        {
            if (large)
            {
                EXPECT_EQ (reinterpret_cast<std::uintptr_t> (ring) % (std::uintptr_t (2) << 20), 0u) << "capacity " << capacity;
            }

            for (int i = 0; i < capacity; i += 4093)
                ASSERT_EQ (ring[i], 0) << "capacity " << capacity;

            ASSERT_EQ (ring[capacity - 1], 0);
        }
    }
}
