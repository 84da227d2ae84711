// One LFO cycle of the PHASER's allpass coefficient as cubic steps, worked out at prepare.
#include "engine/PhaserSweep.h"

#include <algorithm>
#include <cmath>

namespace vimo
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double pi = 3.141592653589793;
} // namespace

void PhaserSweep::prepare (double sampleRate)
{
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;

    if (rate < lowestTabledRate)
    {
        table.clear();
        return;
    }

    table.resize (4 * pointsPerCycle);
    for (int i = 0; i < pointsPerCycle; ++i)
    {
        // The Catmull-Rom cubic through the points before, at, after and two after the step's start
        double y[4];
        for (int k = 0; k < 4; ++k)
            y[k] = formula (static_cast<double> (i + k - 1) / pointsPerCycle, rate);

        auto* c = table.data() + 4 * i;
        c[0] = static_cast<float> (y[1]);
        c[1] = static_cast<float> (0.5 * (y[2] - y[0]));
        c[2] = static_cast<float> (y[0] - 2.5 * y[1] + 2.0 * y[2] - 0.5 * y[3]);
        c[3] = static_cast<float> (0.5 * (y[3] - y[0]) + 1.5 * (y[1] - y[2]));
    }
}

double PhaserSweep::formula (double phase, double sampleRate) noexcept
{
    // 200..4000 Hz, never above 0.45 x rate
    const auto f = std::min (200.0 * std::pow (20.0, 0.5 + 0.5 * std::sin (twoPi * phase)), 0.45 * sampleRate);
    const auto t = std::tan (pi * f / sampleRate);
    return (t - 1.0) / (t + 1.0);
}
} // namespace vimo
