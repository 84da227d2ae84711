// The pad's fixed name tables and the DRIVE figures: where a figure puts the pad point at a given
// phase. Pure functions of their arguments, shared by the pad engine's timer and the pad panel's
// painter; message thread only (they return juce::Strings).
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vimo::pad
{
// DRIVE shapes, as stored in the "PAD" property "shape".
constexpr int shapeCircle  = 0;
constexpr int shapeFigure8 = 1;
constexpr int shapeSweep   = 2;
constexpr int shapeBounce  = 3;
constexpr int shapeSquare  = 4;
constexpr int shapeDrift   = 5;

constexpr int numDriveRates = 6;

// SQUARE's corners in walking order (top-left, top-right, bottom-right, bottom-left) as offsets from
// the figure's centre; drivePoint walks them and the pad panel draws the same path.
inline constexpr double xs[] = { -1.0, 1.0, 1.0, -1.0 };
inline constexpr double ys[] = { 1.0, 1.0, -1.0, -1.0 };

// Each table clamps its index to its entries.
juce::String axisLetter (int axis);       // "X", "Y", "Z", "W"
juce::String cornerLetter (int corner);   // "W", "X", "Y", "Z"
juce::String driveShapeName (int shape);  // "CIRCLE" .. "DRIFT"
juce::String driveRateName (int rate);    // "1/4" .. "8 BARS"
double driveBeats (int rate);             // beats per DRIVE cycle: 1, 2, 4, 8, 16, 32

/** The DRIVE point of every shape but DRIFT at phase p (in cycles), for a figure spanning `size`
    of the pad around (cx, cy); each coordinate clamped to 0..1. Shapes other than 1..4 draw a
    CIRCLE. */
juce::Point<float> drivePoint (int shape, double p, float size, float cx, float cy);
} // namespace vimo::pad
