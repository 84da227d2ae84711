// The instance's rolling 16-bit memory; see MemoryStore.h. Construction allocates the whole ring once.
#include "engine/MemoryStore.h"

#include <algorithm>
#include <cmath>

namespace vimo::zemb
{
MemoryStore::MemoryStore (double rate, int wantedCapacity)
    : sampleRate (rate),
      capacity (std::max (wantedCapacity, minimumCapacity)),
      left ((std::size_t) capacity, 0),
      right ((std::size_t) capacity, 0)
{
    for (auto& mark : barMarks)
        mark.store (-1, std::memory_order_relaxed);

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
} // namespace vimo::zemb
