#include "engine/LooperWrap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using vimo::zemb::fractionOf;
using vimo::zemb::wrapIntoLoop;

namespace
{
// The forms the shortcuts stand for.
double wrapByFmod (double x, double len)
{
    if (x >= 0.0 && x < len)
        return x;
    x = std::fmod (x, len);
    if (x < 0.0)
        x += len;
    return x >= len ? 0.0 : x;
}

bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0 || (std::isnan (a) && std::isnan (b)); }

// Around each edge of the shortcuts' ranges, the values either side down to the last bit.
std::vector<double> aroundEdges (const std::vector<double>& edges)
{
    std::vector<double> values;
    for (const double edge : edges)
    {
        double below = edge, above = edge;
        values.push_back (edge);
        for (int step = 0; step < 4; ++step)
        {
            below = std::nextafter (below, -std::numeric_limits<double>::infinity());
            above = std::nextafter (above, std::numeric_limits<double>::infinity());
            values.push_back (below);
            values.push_back (above);
        }
    }
    return values;
}
} // namespace

// The loop wrap skips fmod within a length either side of the loop; it must give the very same bits
// there, at the edges and beyond them.
TEST (LooperWrap, WrapsExactlyAsFmodDoes)
{
    std::mt19937 random (7);
    for (const double len : { 1.0, 17.0, 96.0, 48000.0, 1536017.0, 3072000.0 })
    {
        auto values = aroundEdges ({ -3.0 * len, -2.0 * len, -len, -0.5 * len, 0.0, 0.5 * len, len, 2.0 * len, 3.0 * len });
        values.insert (values.end(), { -0.0, std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                       1e-300, -1e-300 });
        std::uniform_real_distribution<double> anywhere (-2.5 * len, 2.5 * len);
        for (int k = 0; k < 20000; ++k)
            values.push_back (anywhere (random));

        for (const double x : values)
            EXPECT_TRUE (sameBits (wrapIntoLoop (x, len), wrapByFmod (x, len))) << "x " << x << ", len " << len;
    }
}

// The fraction truncates instead of calling floor; the same bits as x - floor(x) everywhere.
TEST (LooperWrap, FractionIsXMinusItsFloor)
{
    std::mt19937 random (11);
    const double big = 4503599627370496.0;   // 2^52, where truncation hands over to floor
    auto values = aroundEdges ({ -big, -1e6, -2.0, -1.0, -0.5, 0.0, 0.5, 1.0, 1.5, 2.0, 1e6, big, 2.0 * big });
    values.insert (values.end(), { -0.0, 1e-300, -1e-300, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity() });
    std::uniform_real_distribution<double> small (-3.0, 4.0), large (-1e9, 1e9);
    for (int k = 0; k < 20000; ++k)
    {
        values.push_back (small (random));
        values.push_back (large (random));
    }

    for (const double x : values)
        EXPECT_TRUE (sameBits (fractionOf (x), x - std::floor (x))) << "x " << x;
}
