// The contrast rule every text colour of the interface passes through.
#include "ui/look/Legible.h"

#include <algorithm>
#include <cmath>

namespace vimo::legible
{
namespace
{
float linearChannel (juce::uint8 byte)
{
    const float v = (float) byte / 255.0f;
    return v <= 0.03928f ? v / 12.92f : std::pow ((v + 0.055f) / 1.055f, 2.4f);
}

// Grounds darker than this lift text toward white; lighter ones push it toward black.
constexpr float darkGround = 0.18f;
constexpr int steps = 100;
} // namespace

float luminance (juce::Colour colour)
{
    return 0.2126f * linearChannel (colour.getRed())
         + 0.7152f * linearChannel (colour.getGreen())
         + 0.0722f * linearChannel (colour.getBlue());
}

float contrast (juce::Colour a, juce::Colour b)
{
    const float la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05f) / (std::min (la, lb) + 0.05f);
}

juce::Colour reach (juce::Colour colour, juce::Colour ground, float ratio)
{
    const auto c = colour.withAlpha ((juce::uint8) 0xff);
    if (contrast (c, ground) >= ratio)
        return c;

    const int hi = std::max ({ (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue() });
    const int lo = std::min ({ (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue() });
    const float h = c.getHue();
    // The saturation is max-relative (as in HSB), kept as it is while the lightness walks.
    const float s = hi == 0 ? 0.0f : (float) (hi - lo) / (float) hi;
    const float l = (float) (hi + lo) / 2.0f / 255.0f;

    const bool dark = luminance (ground) < darkGround;
    for (int i = 1; i <= steps; ++i)
    {
        const float step = (float) i / (float) steps;
        const float lightness = dark ? l + (1.0f - l) * step : l * (1.0f - step);
        const auto candidate = juce::Colour::fromHSL (h, s, lightness, 1.0f);
        if (contrast (candidate, ground) >= ratio)
            return candidate;
    }
    return dark ? juce::Colour (0xffffffff) : juce::Colour (0xff000000);
}
} // namespace vimo::legible
