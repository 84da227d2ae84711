// The body of the grain loop, shared by the builds for each instruction set (GrainVoices.cpp and
// GrainVoicesAvx2.cpp). A build supplies `Lanes`: how the four neighbours of both channels are loaded
// and multiplied by the weights and gains. Everything here is internal to the including unit, so the
// AVX2 unit's copies never stand in for the plain ones at link time.
#pragma once

#include "engine/Grain.h"
#include "engine/GrainVoices.h"
#include "engine/MemoryStore.h"
#include "engine/RingWrap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vimo::zemb::grainvoices
{
namespace
{
// Against the formula in double precision each voice stays within 2e-6 of full scale for samples up
// to ±2 (the 16-bit range): t is a float (as in the plain read), the weights (|weights| summing to at
// most 1.25) and the products round to float, the window is the double rotation rounded once to
// float. Measured: about 3e-7 per voice, as the plain read; the sum of 24 voices stays within 5e-5
// (-86 dB) before normalisation.
template <typename Lanes>
inline Sums sumVoicesWith (Grain* voices, int count, const MemoryStore& store, double edgeSamples) noexcept
{
    const int ringSize = store.capacity;
    const double capacity = (double) ringSize;
    const double innerEnd = capacity - 2.0;
    const std::int16_t* const ringLeft = store.left.data();
    const std::int16_t* const ringRight = store.right.data();
    typename Lanes::Sum sum {};

    for (int k = 0; k < count; ++k)
    {
        Grain& g = voices[k];

        if (! g.active)
            continue;

        const double env = g.pulse ? std::min ((double) std::min (g.length - g.age, g.age) / edgeSamples, 1.0)
                                   : g.window.value();   // 0.5 - 0.5 cos(2 pi age / length)

        // Positions 1..C-2 read inside the ring; the rest take the plain read's clamp and wraps.
        const double p = g.position;
        int i;
        typename Lanes::Near near;

        if (p >= 1.0 && p < innerEnd)
        {
            i = (int) p;
            near = Lanes::inner (ringLeft, ringRight, i);
        }
        else
        {
            i = std::clamp ((int) (p >= 0.0 && p < capacity ? p : 0.0), 0, ringSize - 1);
            near = Lanes::wrapped (store, i);
        }

        // env and pan go into the weights, so a voice adds one product per channel
        Lanes::add (sum, near, (float) (p - (double) i), (float) env * g.gainLeft, (float) env * g.gainRight);

        g.position = wrap (p + g.rate, capacity);

        if (! g.pulse)
            g.window.advance();

        if (++g.age >= g.length)
            g.active = false;
    }

    return Lanes::total (sum);
}
} // namespace
} // namespace vimo::zemb::grainvoices
