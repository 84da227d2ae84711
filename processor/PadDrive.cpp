#include "processor/PadDrive.h"

#include <cmath>

namespace vimo::pad
{
namespace
{
template <typename T, size_t N>
const T& entry (const T (&table)[N], int index)
{
    return table[juce::jlimit (0, (int) N - 1, index)];
}

// Fractional part that stays in 0..1 for negative phases too.
double frac (double v) { return v - std::floor (v); }

// Triangle over one cycle: -1 at f = 0, 1 at f = 0.5, back to -1 at f = 1.
double tri (double f) { return f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f; }
} // namespace

juce::String axisLetter (int axis)
{
    static const char* const letters[] = { "X", "Y", "Z", "W" };
    return entry (letters, axis);
}

juce::String cornerLetter (int corner)
{
    static const char* const letters[] = { "W", "X", "Y", "Z" };
    return entry (letters, corner);
}

juce::String driveShapeName (int shape)
{
    static const char* const names[] = { "CIRCLE", "FIGURE 8", "SWEEP", "BOUNCE", "SQUARE", "DRIFT" };
    return entry (names, shape);
}

juce::String driveRateName (int rate)
{
    static const char* const names[] = { "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS" };
    return entry (names, rate);
}

double driveBeats (int rate)
{
    static const double beats[] = { 1.0, 2.0, 4.0, 8.0, 16.0, 32.0 };
    return entry (beats, rate);
}

juce::Point<float> drivePoint (int shape, double p, float size, float cx, float cy)
{
    const double theta = juce::MathConstants<double>::twoPi * p;
    double dx = 0.0, dy = 0.0;

    switch (shape)
    {
        case shapeFigure8:
            dx = std::sin (theta);
            dy = 0.5 * std::sin (2.0 * theta);
            break;

        case shapeSweep:
            dx = std::sin (theta);
            break;

        case shapeBounce:
            // Two triangles at a 3:2 ratio, so the point bounces off every edge in turn.
            dx = tri (frac (p));
            dy = tri (frac (1.5 * p + 0.25));
            break;

        case shapeSquare:
        {
            // One corner per quarter cycle: a cosine glide over the first fifth, then a rest.
            const double q = std::floor (4.0 * p);
            const int k = (int) std::fmod (std::fmod (q, 4.0) + 4.0, 4.0);
            const int kPrev = (k + 3) % 4;
            const double g = juce::jlimit (0.0, 1.0, (4.0 * p - q) / 0.2);
            const double w = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * g);
            dx = xs[kPrev] + (xs[k] - xs[kPrev]) * w;
            dy = ys[kPrev] + (ys[k] - ys[kPrev]) * w;
            break;
        }

        default:
            dx = std::cos (theta);
            dy = std::sin (theta);
            break;
    }

    return { (float) juce::jlimit (0.0, 1.0, cx + 0.5 * size * dx),
             (float) juce::jlimit (0.0, 1.0, cy + 0.5 * size * dy) };
}
} // namespace vimo::pad
