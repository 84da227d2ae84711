// Text that reads: WCAG 2 luminance and contrast, and the lift of a text colour along its own
// lightness until it reaches a contrast ratio against its ground.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vimo::legible
{
// WCAG 2 relative luminance of a colour's red, green and blue (alpha ignored), 0..1.
float luminance (juce::Colour colour);

// WCAG 2 contrast ratio of two colours, 1..21.
float contrast (juce::Colour a, juce::Colour b);

// The colour itself when it already reaches `ratio` against `ground`, else the first colour of the
// same hue and saturation, one per cent of lightness at a time, that does: lighter on a dark
// ground, darker on a light one; white or black when none does. Always opaque.
juce::Colour reach (juce::Colour colour, juce::Colour ground, float ratio);
} // namespace vimo::legible
