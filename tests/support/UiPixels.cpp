// Rendering and pixel probes for interface tests.
#include "UiPixels.h"

#include <algorithm>
#include <cstdlib>

namespace vimo::test
{
juce::Image snapshot (juce::Component& component, float scale)
{
    // Captures the whole local bounds, so the image is scale times the component's size.
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

juce::Image paintImage (int width, int height, const std::function<void (juce::Graphics&)>& paint,
                        juce::Colour ground, float scale)
{
    // The pixel size is the design size times scale, rounded, with at least one pixel each way.
    // For example, 100 x 40 at scale 1.5 gives 150 x 60, and 0 x 0 still gives 1 x 1.
    juce::Image image (juce::Image::ARGB, std::max (1, juce::roundToInt ((float) width * scale)),
                       std::max (1, juce::roundToInt ((float) height * scale)), true);
    juce::Graphics g (image);
    g.fillAll (ground);
    // The transform is added after the fill, so the ground covers every pixel while `paint` works
    // in design units.
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}

juce::Colour pixelAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

int channelDistance (juce::Colour a, juce::Colour b)
{
    // Each channel's absolute difference is taken, and the largest wins: (255,0,0,255) against
    // (250,3,0,255) gives 5.
    return std::max ({ std::abs ((int) a.getRed() - (int) b.getRed()), std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()),
                       std::abs ((int) a.getAlpha() - (int) b.getAlpha()) });
}

::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    const int d = channelDistance (actual, expected);
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true) << " is " << d
                                         << " away from " << expected.toDisplayString (true)
                                         << " (tolerance " << tolerance << ")";
}

juce::Colour strongestInk (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ground)
{
    // Clipped to the image, so an area running off the edge reads only real pixels. An area wholly
    // outside never enters the loop and returns `ground`.
    area = area.getIntersection (image.getBounds());
    juce::Colour best = ground;
    // Starting at -1 makes the first pixel replace `ground` even when it matches exactly; ties
    // keep the earliest pixel in row order.
    int bestDistance = -1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const int d = channelDistance (c, ground);
            if (d > bestDistance)
            {
                best = c;
                bestDistance = d;
            }
        }
    return best;
}

bool isPlain (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ground, int tolerance)
{
    // Clipped as in strongestInk; an empty or wholly outside area counts as plain.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (channelDistance (image.getPixelAt (x, y), ground) > tolerance)
                return false;
    return true;
}

::testing::AssertionResult drawnAtHalfStrength (const juce::Image& dimmed, const juce::Image& full, juce::Colour ground,
                                                int tolerance)
{
    // Set when any pixel of `dimmed` is visibly apart from `full`. Without it, a painting that
    // leaves everything at ground would pass, since ground halfway to itself is ground.
    bool differ = false;
    for (int y = 0; y < full.getHeight(); ++y)
        for (int x = 0; x < full.getWidth(); ++x)
        {
            // Each pixel's target is the midpoint of ground and full. With a black ground and a
            // full pixel of (200,100,0), the target is about (100,50,0); alpha is interpolated
            // too.
            const auto expected = ground.interpolatedWith (full.getPixelAt (x, y), 0.5f);
            const auto actual = dimmed.getPixelAt (x, y);
            // Fails at the first pixel beyond tolerance, naming its position; rows run top to
            // bottom over `full`'s size.
            if (channelDistance (actual, expected) > tolerance)
                return ::testing::AssertionFailure() << "at " << x << ", " << y << ": "
                                                     << actual.toDisplayString (true) << " is not halfway to "
                                                     << expected.toDisplayString (true);
            differ = differ || channelDistance (actual, full.getPixelAt (x, y)) > tolerance;
        }
    if (! differ)
        return ::testing::AssertionFailure() << "nothing dimmed: the painting has no ink";
    return ::testing::AssertionSuccess();
}
} // namespace vimo::test
