#include "engine/TapeWowFlutter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using vimo::zemb::TapeWowFlutter;

// Over many cycles, from 1 kHz to the engine's highest rate, with the wow's speed swinging through its
// whole range as the drift moves it: every sample's shapes against their formulas in double on the
// same phases, and the phases turning at their speeds. The highest rate carries the most turns between
// two fresh starts, so the most rounding; the lowest the largest wow steps.
TEST (TapeWowFlutter, ShapesStayWithinTheirBoundOfTheFormulasAtEveryRate)
{
    struct Case
    {
        double rate, seconds;
    };

    for (const auto& c : { Case { 1000.0, 60.0 }, Case { 44100.0, 30.0 }, Case { 48000.0, 30.0 },
                           Case { 192000.0, 10.0 }, Case { 768000.0, 5.0 } })
    {
        SCOPED_TRACE (c.rate);
        TapeWowFlutter shapes;
        shapes.prepare (c.rate);

        const auto samples = (long) (c.seconds * c.rate);
        double worstWow = 0.0, worstFlutter = 0.0, wowCycles = 0.0;
        double previousFlutter = shapes.currentFlutterPhase();
        int flutterWraps = 0;
        for (long i = 0; i < samples; ++i)
        {
            // 0.45 + 0.3 drift cycles a second, the drift swinging between -1 and 1 every 1.7 s
            const double wowStep = (0.45 + 0.3 * std::sin (6.283185307179586 * i / (1.7 * c.rate))) / c.rate;
            shapes.advance (wowStep);
            wowCycles += wowStep;

            const double wow = shapes.currentWowPhase(), flutter = shapes.currentFlutterPhase();
            ASSERT_TRUE (wow >= 0.0 && wow < 1.0 && flutter >= 0.0 && flutter < 1.0);
            worstWow = std::max (worstWow, std::abs (shapes.wowShape() - TapeWowFlutter::wowFormula (wow)));
            worstFlutter = std::max (worstFlutter, std::abs (shapes.flutterShape() - TapeWowFlutter::flutterFormula (flutter)));
            flutterWraps += flutter < previousFlutter ? 1 : 0;
            previousFlutter = flutter;
        }

        EXPECT_LE (worstWow, TapeWowFlutter::errorBound);
        EXPECT_LE (worstFlutter, TapeWowFlutter::errorBound);
        EXPECT_NEAR (shapes.currentWowPhase(), wowCycles - std::floor (wowCycles), 1e-9);
        EXPECT_NEAR (flutterWraps, 7.3 * c.seconds, 1.0);
    }
}

// A new rate changes the flutter's step, not the place in either cycle: the shapes go on from the
// phases reached.
TEST (TapeWowFlutter, NewRateGoesOnFromThePhasesReached)
{
    TapeWowFlutter shapes;
    shapes.prepare (48000.0);
    for (int i = 0; i < 5000; ++i)
        shapes.advance (0.6 / 48000.0);

    const double wow = shapes.currentWowPhase(), flutter = shapes.currentFlutterPhase();
    shapes.prepare (96000.0);
    EXPECT_EQ (shapes.currentWowPhase(), wow);
    EXPECT_EQ (shapes.currentFlutterPhase(), flutter);
    EXPECT_NEAR (shapes.wowShape(), TapeWowFlutter::wowFormula (wow), TapeWowFlutter::errorBound);
    EXPECT_NEAR (shapes.flutterShape(), TapeWowFlutter::flutterFormula (flutter), TapeWowFlutter::errorBound);

    shapes.advance (0.6 / 96000.0);
    EXPECT_NEAR (shapes.currentFlutterPhase() - flutter, 7.3 / 96000.0, 1e-15);
}
