// A read position brought into a ring of `capacity` samples, 0..C: x - floor(x / C) × C, a result of C
// becoming 0, and anything not finite landing on 0 rather than poisoning state. Internal to each
// including unit (the grain loop's AVX2 unit includes it too, and its copy must stay its own).
#pragma once

#include <cmath>

namespace vimo::zemb
{
namespace
{
inline double wrap (double x, double capacity) noexcept
{
    // Most calls are already inside the ring; the result is the same as the full formula.
    if (x >= 0.0 && x < capacity)
        return x;

    double r = x - std::floor (x / capacity) * capacity;

    if (r < 0.0)
        r += capacity;

    if (! (r < capacity) || ! (r >= 0.0))
        r = 0.0;

    return r;
}
} // namespace
} // namespace vimo::zemb
