// The instance's rolling memory: three minutes of its input as 16-bit stereo, with the write count,
// the write counts at the song's bar lines (the marks of bars 1 to 1024, and the latest lines of any
// bar in the order they came), a coarse peak overview for drawing and the current song bar.
// One audio thread writes it; other instances' audio threads and the user interface's timers read it at
// the same time, so every shared field is read and written atomically and nothing here ever allocates
// after construction.
#pragma once

#include "engine/RingAllocator.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vimo::zemb
{
class MemoryStore
{
public:
    static constexpr int minimumCapacity = 1024;
    static constexpr int barMarkCount = 1024;
    static constexpr int overviewBins = 1800;
    static constexpr float fullScale = 16384.0f;      // 1.0 is stored as 16384, so ±2.0 fits
    static constexpr float toFloat = 1.0f / 16384.0f;
    static constexpr int sampleLimit = 32767;         // symmetric: -32768 is never written

    // capacity is raised to at least 1024 samples per channel.
    MemoryStore (double sampleRate, int capacity);
    ~MemoryStore();

    MemoryStore (const MemoryStore&) = delete;
    MemoryStore& operator= (const MemoryStore&) = delete;

    // A float sample in full-scale units to its stored 16-bit value: x × 16384, rounded to nearest
    // even, clamped to ±32767; NaN is stored as 0.
    static int16_t encode (float x) noexcept;

    // Race-free access to the ring. The owner writes while other audio threads read, so each 16-bit
    // sample is a relaxed atomic load or store (a plain move on every target we ship).
    int16_t readLeft (int index) const noexcept { return load (left[(std::size_t) index]); }
    int16_t readRight (int index) const noexcept { return load (right[(std::size_t) index]); }
    void writeFrame (int index, int16_t l, int16_t r) noexcept
    {
        store (left[(std::size_t) index], l);
        store (right[(std::size_t) index], r);
    }

    int64_t getBarMark (int bar) const noexcept;   // −1 for an unmarked bar or one outside 0..1023

    // A song bar line (the bar 0-based) and the write count at its bar's first sample, for any bar: the
    // marks stop at bar 1024, and a song plays on past them.
    struct BarLine
    {
        int64_t bar = -1;   // −1 while the owner marks no song bar
        int64_t start = 0;
    };

    // How many of the latest bar lines the memory keeps: every bar of three minutes up to 1365 bpm.
    static constexpr int keptBarLines = 1024;

    // Owner's audio thread, at each bar line.
    void setBarLine (int64_t bar, int64_t start) noexcept;
    // Any thread: the bar line the owner crossed last, while songBar says the owner marks a bar.
    BarLine getBarLine() const noexcept;
    // Any thread: the latest kept bar line whose start is not after `count`, that is the bar the sample
    // written at `count` was written in, whatever the tempo did since; none when the owner marks no bar
    // now or the sample is older than every kept line.
    std::optional<BarLine> getBarLineBefore (int64_t count) const noexcept;

    double sampleRate;
    int capacity;
    std::vector<int16_t, RingAllocator<int16_t>> left, right;
    std::atomic<int64_t> writeCount { 0 };
    std::array<std::atomic<int64_t>, barMarkCount> barMarks;   // write count at each bar's first sample, −1 = none
    std::array<std::atomic<float>, overviewBins> overview;     // largest |sample| per 1/1800 of the ring
    std::atomic<uint32_t> songBar { 0 };                       // owner's current song bar + 1, 0 = none
    // The latest bar lines in the order the owner crossed them, one word each so that a reader never
    // pairs one bar with another's start: the bar's low 20 bits under the start's low 44. songBar and
    // writeCount, never more than a thousand bars or a few hours of samples away, give back the rest.
    std::array<std::atomic<uint64_t>, keptBarLines> barLines;
    std::atomic<uint64_t> barLinesCrossed { 0 };

private:
    static int16_t load (const int16_t& s) noexcept { return __atomic_load_n (&s, __ATOMIC_RELAXED); }
    static void store (int16_t& s, int16_t v) noexcept { __atomic_store_n (&s, v, __ATOMIC_RELAXED); }
};
} // namespace vimo::zemb
