#include "engine/MemoryStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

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

// The bar playing now and the write count at its first sample come back whole for any bar, however
// long the song or the memory has run, and with a negative start (a song joined partway through its
// first bar); also in the moment after a bar line, before the owner's songBar follows it.
TEST (MemoryStore, TheBarLineGivesBackTheBarPlayingNowAndItsStartForAnyBar)
{
    struct Case { std::int64_t bar, start; std::uint32_t songBar; std::int64_t written; };
    constexpr std::int64_t manyBars = std::int64_t (1) << 20, longRun = std::int64_t (1) << 44;
    const Case cases[] = {
        { 3, 1000, 4, 5000 },
        { 1023, 4'000'000, 1024, 4'050'000 },
        { 1500, 1'000'000'000, 1501, 1'000'090'000 },
        { 0, -84000, 1, 12000 },
        { manyBars + 5, longRun + 7, (std::uint32_t) manyBars + 6, longRun + 9000 },
        { manyBars - 1, 3 * longRun - 1, (std::uint32_t) manyBars, 3 * longRun + 2 },
        { 1025, 4'100'000, 1025, 4'100'003 },   // the line is a bar ahead of songBar
        { 1024, 4'000'000, 1026, 4'200'000 },   // a host that went back a bar, songBar not yet told
    };

    for (const auto& c : cases)
    {
        MemoryStore store (48000.0, 4096);
        store.setBarLine (c.bar, c.start);
        store.songBar.store (c.songBar);
        store.writeCount.store (c.written);
        const auto line = store.getBarLine();
        EXPECT_EQ (line.bar, c.bar) << "bar " << c.bar;
        EXPECT_EQ (line.start, c.start) << "bar " << c.bar;
    }

    MemoryStore store (48000.0, 4096);
    store.setBarLine (7, 1000);
    EXPECT_EQ (store.getBarLine().bar, -1) << "no song bar while the owner marks none";
}

// Each recent sample is placed in the bar that was playing when it was written, whatever the tempo
// did since (bars of 96,000 samples, then of 24,000, then of 192,000), across a host that jumped back
// (bars 9 to 12 played twice), for bars and starts too large for the word's bits, and after more
// lines than the memory keeps, where a sample older than every kept line has no line.
TEST (MemoryStore, TheKeptBarLinesNameTheBarEachRecentSampleWasWrittenIn)
{
    struct Line { std::int64_t bar, start; };
    constexpr std::int64_t none = std::numeric_limits<std::int64_t>::min();   // no kept line is that old
    struct Probe { std::int64_t count, bar; };
    struct Case
    {
        const char* what;
        std::vector<Line> lines;
        std::vector<Probe> probes;
    };
    constexpr std::int64_t manyBars = std::int64_t (1) << 20, longRun = std::int64_t (1) << 44;
    const Case cases[] = {
        { "a tempo change at bar 1025 and another at 1028",
          { { 1022, 0 }, { 1023, 96'000 }, { 1024, 192'000 }, { 1025, 216'000 }, { 1026, 240'000 },
            { 1027, 264'000 }, { 1028, 456'000 } },
          { { -1, none }, { 0, 1022 }, { 95'999, 1022 }, { 96'000, 1023 }, { 191'999, 1023 }, { 192'000, 1024 },
            { 215'999, 1024 }, { 216'000, 1025 }, { 250'000, 1026 }, { 455'999, 1027 }, { 456'000, 1028 },
            { 600'000, 1028 } } },
        { "a host that went back from bar 12 to bar 9",
          { { 8, 1000 }, { 9, 2000 }, { 10, 3000 }, { 11, 4000 }, { 8, 5000 }, { 9, 6000 }, { 10, 7000 } },
          { { 999, none }, { 1500, 8 }, { 3500, 10 }, { 4999, 11 }, { 5000, 8 }, { 6500, 9 }, { 7000, 10 } } },
        { "a count-in before bar 1", { { -1, 500 }, { 0, 96'500 } }, { { 499, none }, { 600, -1 }, { 96'500, 0 } } },
        { "past the word's bits",
          { { manyBars + 5, longRun - 10 }, { manyBars + 6, longRun + 90'000 }, { manyBars + 7, longRun + 180'000 } },
          { { longRun - 11, none }, { longRun, manyBars + 5 }, { longRun + 90'000, manyBars + 6 },
            { longRun + 180'005, manyBars + 7 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MemoryStore store (48000.0, 4096);
        for (const auto& line : c.lines)
            store.setBarLine (line.bar, line.start);
        store.songBar.store ((std::uint32_t) (c.lines.back().bar + 1));
        store.writeCount.store (c.lines.back().start + 1000);
        for (const auto& probe : c.probes)
        {
            const auto line = store.getBarLineBefore (probe.count);
            if (probe.bar == none)
            {
                EXPECT_FALSE (line.has_value()) << "count " << probe.count;
                continue;
            }
            ASSERT_TRUE (line.has_value()) << "count " << probe.count;
            EXPECT_EQ (line->bar, probe.bar) << "count " << probe.count;
            EXPECT_LE (line->start, probe.count);
        }
    }

    // More lines than it keeps, at 400 bpm (28,800 samples a bar at 48 kHz): the oldest kept line still
    // places its samples, one older has none.
    MemoryStore store (48000.0, 4096);
    const int crossed = MemoryStore::keptBarLines + 300;
    for (int bar = 0; bar < crossed; ++bar)
        store.setBarLine (bar, 28'800 * (std::int64_t) bar);
    store.songBar.store ((std::uint32_t) crossed);
    store.writeCount.store (28'800 * (std::int64_t) crossed);
    const auto oldestKept = crossed - MemoryStore::keptBarLines;
    EXPECT_EQ (store.getBarLineBefore (28'800 * (std::int64_t) oldestKept + 10)->bar, oldestKept);
    EXPECT_FALSE (store.getBarLineBefore (28'800 * (std::int64_t) oldestKept - 1).has_value());
    EXPECT_EQ (store.getBarLineBefore (28'800 * (std::int64_t) crossed)->bar, crossed - 1);
    EXPECT_EQ (store.getBarLine().bar, crossed - 1);

    // No song bar marked now: no bar for any sample.
    store.songBar.store (0);
    EXPECT_FALSE (store.getBarLineBefore (28'800 * (std::int64_t) crossed).has_value());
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
