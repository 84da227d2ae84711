// The dark ground the step editor and the ramp display draw their traces on: a field in SPACE, a
// deep rounded panel with a light rim in VIMO.
#pragma once

#include "ui/look/LookAndFeel.h"

#include <algorithm>

namespace vimo::zemb::ui
{
inline void drawDisplayGround (juce::Graphics& g, juce::Rectangle<int> bounds, const Palette& palette)
{
    constexpr float corner = 8.0f;
    if (palette.headingFace)
    {
        LookAndFeel::drawField (g, bounds.toFloat(), false);
        return;
    }
    g.setColour (palette.deep);
    g.fillRoundedRectangle (bounds.toFloat(), corner);
    g.setColour (palette.line.brighter (0.1f));
    g.drawRoundedRectangle ((float) bounds.getX() + 0.5f, (float) bounds.getY() + 0.5f,
                            (float) std::max (bounds.getWidth() - 1, 0), (float) std::max (bounds.getHeight() - 1, 0),
                            corner, 1.0f);
}
} // namespace vimo::zemb::ui
