// The instance's rolling 16-bit memory; see MemoryStore.h. Construction allocates the whole ring once.
#include "engine/MemoryStore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vimo::zemb
{
namespace
{
constexpr int barBits = 20;
constexpr uint64_t barMask = (uint64_t (1) << barBits) - 1;
constexpr int startBits = 64 - barBits;

// The number nearest `reference` whose low `bits` bits are `low`.
int64_t nearestWithLowBits (int64_t reference, uint64_t low, int bits) noexcept
{
    const uint64_t size = uint64_t (1) << bits;
    const uint64_t ahead = (low - (uint64_t) reference) & (size - 1);
    return ahead < size / 2 ? reference + (int64_t) ahead : reference - (int64_t) (size - ahead);
}
} // namespace

MemoryStore::MemoryStore (double rate, int wantedCapacity)
    : sampleRate (rate),
      capacity (std::max (wantedCapacity, minimumCapacity)),
      left ((std::size_t) capacity, 0),
      right ((std::size_t) capacity, 0)
{
    for (auto& mark : barMarks)
        mark.store (-1, std::memory_order_relaxed);

    for (auto& line : barLines)
        line.store (0, std::memory_order_relaxed);

    for (auto& bin : overview)
        bin.store (0.0f, std::memory_order_relaxed);
}

MemoryStore::~MemoryStore() = default;

int16_t MemoryStore::encode (float x) noexcept
{
    const float scaled = x * fullScale;

    if (! (scaled == scaled))   // NaN never reaches the ring
        return 0;

    // Round to nearest, half to even, as nearbyint in the default rounding mode, without a library
    // call: adding and taking away 1.5 x 2^23 leaves no fraction bits below 1, and for |x| below 2^22
    // both steps are exact apart from that one rounding. The clamp comes first so that infinities
    // and huge values never overflow the conversion.
    const float limited = std::clamp (scaled, (float) -sampleLimit, (float) sampleLimit);
    constexpr float roundingShift = 12582912.0f;   // 1.5 x 2^23
    return (int16_t) ((limited + roundingShift) - roundingShift);
}

int64_t MemoryStore::getBarMark (int bar) const noexcept
{
    if (bar < 0 || bar >= barMarkCount)
        return -1;

    return barMarks[(std::size_t) bar].load (std::memory_order_relaxed);
}

void MemoryStore::setBarLine (int64_t bar, int64_t start) noexcept
{
    const auto crossed = barLinesCrossed.load (std::memory_order_relaxed);
    barLines[(std::size_t) (crossed % keptBarLines)].store (((uint64_t) start << barBits) | ((uint64_t) bar & barMask),
                                                            std::memory_order_relaxed);
    // release: a reader that counts this line also sees it, and the write count of the samples before it
    barLinesCrossed.store (crossed + 1, std::memory_order_release);
}

MemoryStore::BarLine MemoryStore::getBarLine() const noexcept
{
    const auto line = getBarLineBefore (std::numeric_limits<int64_t>::max());
    return line.has_value() ? *line : BarLine {};
}

std::optional<MemoryStore::BarLine> MemoryStore::getBarLineBefore (int64_t count) const noexcept
{
    const auto crossed = barLinesCrossed.load (std::memory_order_acquire);
    const auto owners = (int64_t) songBar.load (std::memory_order_relaxed) - 1;
    const auto written = writeCount.load (std::memory_order_relaxed);
    if (owners < 0)
        return std::nullopt;

    // Newest first: lines cross in write order, so the first one not after the count is the bar the
    // sample was written in. A line the owner writes meanwhile lands in the oldest slot, and only a
    // count older than every other kept line reaches that slot, where the new line cannot be before it.
    const auto kept = std::min<uint64_t> (crossed, keptBarLines);
    for (uint64_t back = 1; back <= kept; ++back)
    {
        const auto word = barLines[(std::size_t) ((crossed - back) % keptBarLines)].load (std::memory_order_relaxed);
        const BarLine line { nearestWithLowBits (owners, word & barMask, barBits),
                             nearestWithLowBits (written, word >> barBits, startBits) };
        if (line.start <= count)
            return line;
    }
    return std::nullopt;
}
} // namespace vimo::zemb
