#include "engine/DspMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace
{
float floatFromBits (std::uint32_t bits)
{
    float x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

std::uint32_t bitsOf (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}
} // namespace

// Every 61st float from 0 to 12 (about 18 million, every exponent and well past the point where
// tanh rounds to 1) against tanh in double: the stated bounds, oddness bit for bit, and no step down.
TEST (FastTanh, StaysWithinOneFloatStepOfTanhOddAndNeverFalling)
{
    double worstRelative = 0.0, worstAbsolute = 0.0;
    float previous = 0.0f;
    long falls = 0;

    for (std::uint32_t bits = 0; bits <= bitsOf (12.0f); bits += 61)
    {
        const float x = floatFromBits (bits);
        const float y = vimo::dsp::fastTanh (x);
        const double exact = std::tanh ((double) x);
        const double error = std::abs ((double) y - exact);

        worstAbsolute = std::max (worstAbsolute, error);
        if (x > 0.0f)
            worstRelative = std::max (worstRelative, error / exact);

        falls += y < previous ? 1 : 0;
        previous = y;

        ASSERT_EQ (bitsOf (vimo::dsp::fastTanh (-x)), bitsOf (-y)) << x;
        ASSERT_LE (y, 1.0f) << x;
    }

    EXPECT_LE (worstRelative, 7.0e-8);
    EXPECT_LE (worstAbsolute, 5.0e-8);
    EXPECT_EQ (falls, 0);
}

TEST (FastTanh, EndsAtOneAndKeepsNotANumber)
{
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_EQ (vimo::dsp::fastTanh (infinity), 1.0f);
    EXPECT_EQ (vimo::dsp::fastTanh (-infinity), -1.0f);
    EXPECT_EQ (vimo::dsp::fastTanh (9.0f), 1.0f);
    EXPECT_LT (vimo::dsp::fastTanh (8.99f), 1.0f);
    EXPECT_EQ (vimo::dsp::fastTanh (0.0f), 0.0f);
    EXPECT_TRUE (std::signbit (vimo::dsp::fastTanh (-0.0f)));
    EXPECT_TRUE (std::isnan (vimo::dsp::fastTanh (std::numeric_limits<float>::quiet_NaN())));
}

// Two at a time, fastTanhPair gives fastTanh's bits in both lanes: every 61st float of either sign
// (all exponents, the saturated range among them), the ends, the infinities and not a number. Lanes 2
// and 3 come back 0 whatever they held.
TEST (FastTanhPair, GivesTheBitsOfFastTanhInBothLanes)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto expectPair = [nan] (float left, float right)
    {
        alignas (16) float out[4];
        _mm_store_ps (out, vimo::dsp::fastTanhPair (_mm_setr_ps (left, right, -5.0f, -nan)));

        for (const auto& [x, y] : { std::pair { left, out[0] }, std::pair { right, out[1] } })
        {
            const float expected = vimo::dsp::fastTanh (x);
            if (std::isnan (expected))
                ASSERT_TRUE (std::isnan (y)) << x;
            else
                ASSERT_EQ (bitsOf (y), bitsOf (expected)) << x;
        }
        ASSERT_EQ (bitsOf (out[2]), 0u);
        ASSERT_EQ (bitsOf (out[3]), 0u);
    };

    for (std::uint32_t bits = 0; bits < bitsOf (infinity); bits += 61)
    {
        const float x = floatFromBits (bits);
        expectPair (x, -x);
        expectPair (-0.75f * x, x);
    }

    for (const float x : { 0.0f, 9.0f, std::nextafter (9.0f, 0.0f), infinity, nan })
    {
        expectPair (x, -x);
        expectPair (-x, x);
    }
}

// Phases across many cycles either side of zero, quarter and eighth points among them, against sin
// and cos in double.
TEST (SineCosineOfCycle, StaysWithinItsBoundOfSinAndCos)
{
    double worst = 0.0;
    for (int k = -400000; k <= 400000; ++k)
    {
        for (double x : { k / 100000.0, k / 8.0, k * 0.0123456789, k * 2.5 })
        {
            const auto sc = vimo::dsp::sineCosineOfCycle (x);
            // the reference gets the same phase rounding: 2 pi x taken modulo 2 pi in long double
            const auto angle = static_cast<double> (std::fmod (static_cast<long double> (x), 1.0L) * (2.0L * 3.14159265358979323846264338327950288L));
            worst = std::max ({ worst, std::abs (sc.sine - std::sin (angle)), std::abs (sc.cosine - std::cos (angle)) });
        }
    }
    EXPECT_LE (worst, 1.0e-11);

    // Where the quarters turn, the values are the exact ones.
    EXPECT_EQ (vimo::dsp::sineCosineOfCycle (0.25).sine, 1.0);
    EXPECT_EQ (vimo::dsp::sineCosineOfCycle (0.5).cosine, -1.0);
    EXPECT_EQ (vimo::dsp::sineCosineOfCycle (-0.25).sine, -1.0);
    EXPECT_EQ (vimo::dsp::sineCosineOfCycle (0.0).sine, 0.0);
}
