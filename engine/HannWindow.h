// A grain's Hann window, 0.5 - 0.5 cos(2 pi age / length), stepped one sample at a time by rotating
// (cos, sin) through the angle 2 pi / length instead of calling cos for every grain on every sample.
// Plain arithmetic on the audio thread: no allocation, no library call after start().
#pragma once

#include <cmath>

namespace vimo::zemb
{
struct HannWindow
{
    double cosine = 1.0;      // cos(2 pi age / length)
    double sine = 0.0;        // sin(2 pi age / length)
    double stepCosine = 1.0;  // cos(2 pi / length)
    double stepSine = 0.0;    // sin(2 pi / length)

    // Age 0 of a window `length` samples long.
    void start (int length) noexcept
    {
        constexpr double twoPi = 6.283185307179586476925286766559;
        const double step = twoPi / (double) length;
        cosine = 1.0;
        sine = 0.0;
        stepCosine = std::cos (step);
        stepSine = std::sin (step);
    }

    double value() const noexcept { return 0.5 - 0.5 * cosine; }

    // One sample on. Each rotation adds at most a few double roundings (~1e-16), so after the one-second
    // grains at 192 kHz the window is still within 1e-10 of the formula, far inside float resolution.
    void advance() noexcept
    {
        const double nextCosine = cosine * stepCosine - sine * stepSine;
        sine = sine * stepCosine + cosine * stepSine;
        cosine = nextCosine;
    }
};
} // namespace vimo::zemb
