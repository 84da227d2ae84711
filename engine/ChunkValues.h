// How the engine and the looper read a value from the parameter table: a switch, a rounded choice,
// a number that falls back when it is not finite. Pure functions, safe on the audio thread.
#pragma once

#include <algorithm>
#include <cmath>

namespace vimo::zemb::values
{
inline bool isOn (float value) noexcept { return value >= 0.5f; }

// A choice value rounded (halves away from zero) and clamped; not-a-number takes the lowest index.
inline int choiceIndex (float value, int lowest, int highest) noexcept
{
    if (! (value == value))
        return lowest;

    return (int) std::clamp (std::round (value), (float) lowest, (float) highest);
}

inline float finiteOr (float value, float fallback) noexcept { return std::isfinite (value) ? value : fallback; }
inline double finiteOr (double value, double fallback) noexcept { return std::isfinite (value) ? value : fallback; }

inline float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }
} // namespace vimo::zemb::values
