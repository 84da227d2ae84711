// A grain's Hann window, 0.5 - 0.5 cos(2 pi age / length), stepped one sample at a time by rotating
// (cos, sin) through the angle 2 pi / length instead of calling cos for every grain on every sample.
// Plain arithmetic on the audio thread: no allocation, no library call after start().
#pragma once

#include <cmath>

namespace vimo::zemb
{
struct HannWindow
{
    // Two lanes, so one rotation is two vector multiplies and an add (SSE2 on x86-64); the lanes
    // compute exactly the scalar formulas below, since adding c x (-s) is subtracting c x s.
    using Double2 = double __attribute__ ((vector_size (16)));

    Double2 phasor { 1.0, 0.0 };       // (cos, sin)(2 pi age / length)
    Double2 stepCosine { 1.0, 1.0 };   // cos(2 pi / length) in both lanes
    Double2 stepSine { -0.0, 0.0 };    // (-sin, sin)(2 pi / length)

    // Age 0 of a window `length` samples long.
    void start (int length) noexcept
    {
        constexpr double twoPi = 6.283185307179586476925286766559;
        const double step = twoPi / (double) length;
        const double c = std::cos (step), s = std::sin (step);
        phasor = Double2 { 1.0, 0.0 };
        stepCosine = Double2 { c, c };
        stepSine = Double2 { -s, s };
    }

    double value() const noexcept { return 0.5 - 0.5 * phasor[0]; }

    // One sample on: cos' = cos c - sin s, sin' = sin c + cos s. Each rotation adds at most a few
    // double roundings (~1e-16), so after the one-second grains at 192 kHz the window is still within
    // 1e-10 of the formula, far inside float resolution.
    void advance() noexcept
    {
        phasor = phasor * stepCosine + __builtin_shufflevector (phasor, phasor, 1, 0) * stepSine;
    }
};
} // namespace vimo::zemb
