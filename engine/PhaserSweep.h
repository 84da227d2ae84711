// The PHASER slot's allpass coefficient over one cycle of its LFO: c = (t - 1) / (t + 1) with
// t = tan (pi f / rate) and f = 200 x 20^(0.5 + 0.5 sin (2 pi phase)) Hz, at most 0.45 x rate.
// A sin, a power, a tan and a divide per channel and sample cost more than the six allpass stages
// they steer, so prepare() tabulates one cycle as Catmull-Rom cubics, one per step between points,
// and coefficientAt() evaluates the step's cubic. It only reads the table: safe on the audio thread.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace vimo
{
class PhaserSweep
{
public:
    // Points per LFO cycle. Between them the cubics stay within 5e-7 of the formula worked in double
    // at every rate the table serves: at most 2.3e-7 from the interpolation itself (at the lowest
    // rate, 2.5e-8 at 48 kHz), the rest from rounding the cubics' terms and their evaluation to float.
    static constexpr int pointsPerCycle = 512;
    static constexpr double errorBound = 5.0e-7;

    // Below this rate the sweep meets the 0.45 x rate ceiling; the kink there would not
    // interpolate within the bound, so such rates work the formula out on every read.
    static constexpr double lowestTabledRate = 4000.0 / 0.45;

    // Message thread: allocates the table for the rate (44100 when not above 0).
    void prepare (double sampleRate);

    // The coefficient at a phase in cycles; any finite phase, the whole cycles dropped.
    float coefficientAt (double phase) const noexcept
    {
        if (! (phase >= 0.0 && phase < 1.0))
            phase -= std::floor (phase);

        if (table.empty())
            return static_cast<float> (formula (phase, rate));

        const auto x = phase * pointsPerCycle;
        // phase < 1 keeps x below the last point but for rounding, where t = 1 ends the last step
        const auto i = std::min (static_cast<int> (x), pointsPerCycle - 1);
        const auto t = static_cast<float> (x - i);
        const auto* c = table.data() + 4 * i;
        return c[0] + t * (c[1] + t * (c[2] + t * c[3]));
    }

    // The formula itself, in double.
    static double formula (double phase, double sampleRate) noexcept;

private:
    double rate = 44100.0;
    std::vector<float> table;    // four terms per step, c0 + t (c1 + t (c2 + t c3)), t = 0..1 across it
};
} // namespace vimo
