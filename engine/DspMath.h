// Small sample-level helpers that several effects share. Pure functions: safe on the audio thread.
#pragma once

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

namespace vimo::dsp
{
// The fractional part, 0..1 also for negative x: the phase of a beat or a cycle.
inline double fraction (double x) noexcept { return x - std::floor (x); }

// Cubic saturation, flat beyond +-3: v (27 + v^2) / (27 + 9 v^2).
inline float softClip (float x) noexcept
{
    const float v = std::clamp (x, -3.0f, 3.0f);
    const float v2 = v * v;
    return v * (27.0f + v2) / (27.0f + 9.0f * v2);
}

// Catmull-Rom cubic through four neighbouring samples, t in 0..1 between s1 and s2.
inline float cubicBetween (float s0, float s1, float s2, float s3, float t) noexcept
{
    return s1 + t * (0.5f * (s2 - s0)
                     + t * ((s0 - 2.5f * s1 + 2.0f * s2 - 0.5f * s3)
                            + t * (0.5f * (s3 - s0) + 1.5f * (s1 - s2))));
}

// The rational x P(x²) / Q(x²) behind fastTanh (below), for a = |x| under 9: in one double or in two
// side by side (__m128d), which give the same bits in each lane.
template <typename Real>
inline Real fastTanhRatio (Real a) noexcept
{
    const Real t = a * a;
    const Real p = 0.99999999344130043
                   + t * (0.13083975435006731
                          + t * (0.0031039179068342584
                                 + t * (1.1153921650792543e-5
                                        + t * (-2.0223746856537795e-8
                                               + t * (5.2772826864550429e-11 + t * -8.4871024534282965e-14)))));
    const Real q = 1.0 + t * (0.46417302544516729 + t * (0.024495024628163043 + t * 0.00025460902365938713));
    return a * p / q;
}

// tanh without a library call, for the saturators and limiters that run on every sample.
// tanh x ≈ x P(x²) / Q(x²), a rational fitted for least relative error on 0..9 (6.7e-9 in exact
// arithmetic), worked in double and rounded once: against tanh in double the float result is off by
// at most 7e-8 relative and 5e-8 absolute (about one float step), odd by construction, never
// decreasing from one float to the next, and ±1 from |x| = 9 on, where tanh is within 3e-8 of it.
// Not a number comes back as not a number.
inline float fastTanh (float x) noexcept
{
    const double a = std::abs ((double) x);
    if (a >= 9.0)
        return std::copysign (1.0f, x);

    return std::copysign ((float) std::min (fastTanhRatio (a), 1.0), x);   // NaN stays NaN through the min
}

// fastTanh of lanes 0 and 1 at once (a stereo frame), the same bits as two calls; lanes 2 and 3
// are not read and come back 0.
inline __m128 fastTanhPair (__m128 x) noexcept
{
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d a = _mm_andnot_pd (_mm_set1_pd (-0.0), _mm_cvtps_pd (x));
    const __m128d saturated = _mm_cmpge_pd (a, _mm_set1_pd (9.0));
    const __m128d ratio = _mm_min_pd (one, fastTanhRatio (a));   // (1 < r) ? 1 : r: NaN stays NaN
    const __m128d bounded = _mm_or_pd (_mm_and_pd (saturated, one), _mm_andnot_pd (saturated, ratio));

    // |result| carries no sign, so or-ing in the sign of x is copysign
    const __m128 signOfX = _mm_and_ps (x, _mm_setr_ps (-0.0f, -0.0f, 0.0f, 0.0f));
    return _mm_or_ps (_mm_cvtpd_ps (bounded), signOfX);
}

// sin and cos of 2 pi x for a phase x in cycles, without a library call, for the oscillators that
// turn on every sample. x is split into whole quarter cycles and a rest within an eighth of a cycle
// either side, where Taylor polynomials to the 11th (sine) and 12th (cosine) power are off by at most
// 7e-12; with double rounding both stay within 1e-11 of sin and cos in double for any |x| below 2^20
// (the rest loses precision only as x itself grows).
struct SineCosine
{
    double sine, cosine;
};

inline SineCosine sineCosineOfCycle (double x) noexcept
{
    const double quarters = 4.0 * x;
    const auto k = static_cast<long long> (quarters + (quarters >= 0.0 ? 0.5 : -0.5));
    const double t = 6.283185307179586 * (x - 0.25 * static_cast<double> (k));
    const double t2 = t * t;
    const double s = t * (1.0 + t2 * (-1.0 / 6.0 + t2 * (1.0 / 120.0 + t2 * (-1.0 / 5040.0
                                    + t2 * (1.0 / 362880.0 + t2 * (-1.0 / 39916800.0))))));
    const double c = 1.0 + t2 * (-0.5 + t2 * (1.0 / 24.0 + t2 * (-1.0 / 720.0 + t2 * (1.0 / 40320.0
                                    + t2 * (-1.0 / 3628800.0 + t2 * (1.0 / 479001600.0))))));

    // Turned on by the whole quarter cycles
    switch (k & 3)
    {
        case 0:  return { s, c };
        case 1:  return { c, -s };
        case 2:  return { -s, -c };
        default: return { -c, s };
    }
}
} // namespace vimo::dsp
