// Pictures of the interface for tests: render a component or a painter into an image, read its
// pixels and compare colours with a tolerance fit for anti-aliased drawing.
#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vimo::test
{
// The component as it paints itself (children included), at the given scale.
juce::Image snapshot (juce::Component& component, float scale = 1.0f);

// A width x height design area (times scale in pixels) filled with `ground`, then painted by
// `paint` in design units.
juce::Image paintImage (int width, int height, const std::function<void (juce::Graphics&)>& paint,
                        juce::Colour ground = juce::Colours::black, float scale = 1.0f);

// The pixel at (x, y) in image pixels.
juce::Colour pixelAt (const juce::Image& image, int x, int y);

// The largest difference of one channel (alpha included) between two colours.
int channelDistance (juce::Colour a, juce::Colour b);

// Passes when each channel of `actual` is within `tolerance` of `expected`; prints both in hex.
::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance = 3);

// The pixel in `area` that differs most from `ground`: the full-strength ink of text or a thin mark,
// whatever the anti-aliasing does at its edges.
juce::Colour strongestInk (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ground);

// True when no pixel of `area` differs from `ground` by more than `tolerance`.
bool isPlain (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ground, int tolerance = 0);

// Passes when every pixel of `dimmed` lies halfway between `ground` and the same pixel of `full`
// (the same painting at half strength over the ground), and the two differ somewhere.
::testing::AssertionResult drawnAtHalfStrength (const juce::Image& dimmed, const juce::Image& full, juce::Colour ground,
                                                int tolerance = 2);
} // namespace vimo::test
