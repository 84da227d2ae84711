#include "engine/HannWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using vimo::zemb::HannWindow;

// The stepped window must stay within float rounding of 0.5 - 0.5 cos(2 pi age / length): grain
// samples are floats (relative resolution 6e-8), so an envelope error below 1e-9 can never show.
// The rotation adds a few double roundings (~1e-16) per step, so even a one-second grain at 192 kHz
// stays near 1e-11; the bound leaves room without hiding a wrong step angle, which would be far off.
TEST (HannWindow, SteppedWindowStaysWithinFloatRoundingOfTheFormulaOverWholeGrains)
{
    for (const int length : { 16, 17, 441, 5760, 48000, 96000, 192000 })
    {
        HannWindow window;
        window.start (length);
        double worst = 0.0;

        for (int age = 0; age < length; ++age)
        {
            const double formula = 0.5 - 0.5 * std::cos (2.0 * M_PI * age / length);
            worst = std::max (worst, std::abs (window.value() - formula));
            window.advance();
        }

        EXPECT_LT (worst, 1.0e-9) << "length " << length;

        // After a whole length the window has come back round to its start.
        EXPECT_NEAR (window.value(), 0.0, 1.0e-9) << "length " << length;
    }
}

TEST (HannWindow, ARestartBeginsAtSilenceWithTheNewLength)
{
    HannWindow window;
    window.start (1000);
    for (int age = 0; age < 300; ++age)
        window.advance();

    window.start (64);
    EXPECT_EQ (window.value(), 0.0);
    for (int age = 0; age < 32; ++age)
        window.advance();
    EXPECT_NEAR (window.value(), 1.0, 1.0e-12);   // the peak at half the new length
}
