// The PHASER's tabulated sweep against its formula worked in double, at every kind of rate.
#include "engine/PhaserSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using vimo::PhaserSweep;

constexpr double pi = 3.141592653589793;

// c = (t - 1) / (t + 1), t = tan (pi f / rate), f = 200 x 20^(0.5 + 0.5 sin (2 pi phase)), f <= 0.45 rate
double sweepFormula (double phase, double rate)
{
    const double f = std::min (200.0 * std::pow (20.0, 0.5 + 0.5 * std::sin (2.0 * pi * phase)), 0.45 * rate);
    const double t = std::tan (pi * f / rate);
    return (t - 1.0) / (t + 1.0);
}

TEST (PhaserSweep, StaysWithinItsBoundOfTheFormulaAtEveryTabledRate)
{
    for (double rate : { PhaserSweep::lowestTabledRate, 11025.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        PhaserSweep sweep;
        sweep.prepare (rate);

        double worst = 0.0;
        // Off the points (an odd count of steps), on every point, and the last phase below one
        const int count = 200003;
        for (int k = 0; k <= count; ++k)
        {
            const double phase = k < count ? static_cast<double> (k) / count : std::nextafter (1.0, 0.0);
            worst = std::max (worst, std::abs (sweep.coefficientAt (phase) - sweepFormula (phase, rate)));
        }
        for (int k = 0; k < PhaserSweep::pointsPerCycle; ++k)
        {
            const double phase = static_cast<double> (k) / PhaserSweep::pointsPerCycle;
            worst = std::max (worst, std::abs (sweep.coefficientAt (phase) - sweepFormula (phase, rate)));
        }

        EXPECT_LE (worst, PhaserSweep::errorBound) << rate;
    }
}

TEST (PhaserSweep, RatesWhereTheCeilingCutsTheSweepUseTheFormulaItself)
{
    // At 8 kHz the sweep's top, 4000 Hz, lies above 0.45 x rate = 3600 Hz: the peak of the sine is cut.
    PhaserSweep sweep;
    sweep.prepare (8000.0);
    for (double phase : { 0.0, 0.1, 0.2, 0.25, 0.3, 0.75, 0.9 })
    {
        const double exact = sweepFormula (phase, 8000.0);
        EXPECT_NEAR (sweep.coefficientAt (phase), exact, 1.0e-7 * std::abs (exact)) << phase;
    }
    const double atCeiling = (std::tan (0.45 * pi) - 1.0) / (std::tan (0.45 * pi) + 1.0);
    EXPECT_NEAR (sweep.coefficientAt (0.25), atCeiling, 1.0e-7);
}

TEST (PhaserSweep, WholeCyclesOfPhaseChangeNothing)
{
    PhaserSweep sweep;
    sweep.prepare (48000.0);
    for (double phase : { 0.0, 0.123, 0.5, 0.987 })
    {
        for (double cycles : { -3.0, -1.0, 1.0, 2.0, 17.0 })
            EXPECT_NEAR (sweep.coefficientAt (phase + cycles), sweepFormula (phase, 48000.0), PhaserSweep::errorBound)
                << phase << " + " << cycles;
    }
}

TEST (PhaserSweep, UnpreparedSweepWorksAt44100)
{
    const PhaserSweep sweep;
    EXPECT_NEAR (sweep.coefficientAt (0.3), sweepFormula (0.3, 44100.0), 1.0e-7);
}
} // namespace
