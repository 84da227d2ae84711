// The grain loop: every sounding voice of the memory vimo read from the ring, windowed, panned and
// summed for one sample, then stepped on. It is most of GRAIN's and PULSE's cost, so it comes in one
// build per instruction set and the widest the processor runs is taken. Every build does the same
// float and double operations in the same order, lane for lane and without fused multiply-adds,
// so each gives the same bits on every processor. Audio thread: no allocation, no lock.
#pragma once

#include "engine/MemoryStore.h"

namespace vimo::zemb
{
struct Grain;

namespace grainvoices
{
/** One sample's sums of all voices, in raw 16-bit units (not yet scaled to full scale). */
struct Sums
{
    float left = 0.0f;
    float right = 0.0f;
};

/** Reads, sums and steps `count` voices for one sample; `edgeSamples` is a PULSE slice's 3 ms edge. */
using SumVoices = Sums (*) (Grain* voices, int count, const MemoryStore& store, double edgeSamples) noexcept;

enum class Path
{
    sse2,   // 4 lanes: any x86-64 (and the same code through plain vectors elsewhere)
    avx2    // 8 lanes: both channels of a voice in one vector
};

/** Whether this processor runs `path`. */
bool runs (Path path) noexcept;

/** The build for `path`; `path` must be one the processor runs. */
SumVoices build (Path path) noexcept;

/** The widest path the processor runs, no wider than the limit set below. */
SumVoices widest() noexcept;

/** Caps the paths later preparations take (tests compare the paths this way); the default is none. */
void limitTo (Path widestAllowed) noexcept;
} // namespace grainvoices
} // namespace vimo::zemb
