// Wrapping for the looper's per-sample positions, without a library call in the usual cases and with
// exactly the results of the fmod and floor forms they stand for.
#pragma once

#include "engine/DspMath.h"

#include <cmath>

namespace vimo::zemb
{
// x wrapped into [0, len) as fmod(x, len), plus len when negative, 0 when that reaches len. Within one
// length either side the fmod is one subtraction or addition, and exact: fmod is exact, and x - len
// loses nothing while x lies between len and 2 len. At x = -len fmod gives -0, so that case (and any
// x further out, or not a number) takes the fmod itself.
inline double wrapIntoLoop (double x, double len) noexcept
{
    if (x >= 0.0 && x < len)
        return x;

    if (x >= len && x < 2.0 * len)
        x -= len;
    else if (x < 0.0 && x > -len)
        x += len;
    else
    {
        x = std::fmod (x, len);
        if (x < 0.0)
            x += len;
    }
    return x >= len ? 0.0 : x;
}

// x - floor(x), as dsp::fraction gives it, without the library floor: below 2 (the pitch shifter's
// phase) floor is 0 or 1, and up to 2^52 it is the truncation, less one for negative x with a
// fraction; every value on the way is a whole double. Zero takes the long way: at -0 the subtraction
// gives +0.
inline double fractionOf (double x) noexcept
{
    if (x > 0.0 && x < 2.0)
        return x >= 1.0 ? x - 1.0 : x;

    constexpr double wholeBeyond = 4503599627370496.0;   // 2^52
    if (x > -wholeBeyond && x < wholeBeyond && x != 0.0)
    {
        auto whole = (double) (long long) x;
        if (whole > x)
            whole -= 1.0;
        return x - whole;
    }
    return dsp::fraction (x);
}
} // namespace vimo::zemb
