// Popup menus: a deep ground with a thin frame; items, headers and separators are JUCE's own,
// in the colours applyColours sets.
#include "ui/look/LookAndFeel.h"

namespace vimo::zemb
{
void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto& p = getPalette (currentSkin());
    g.fillAll (p.deep);
    g.setColour (p.headingFace ? p.accent.withAlpha ((juce::uint8) 0x4c) : p.line);
    g.drawRect (0, 0, width, height, 1);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return font (15.0f);
}

int LookAndFeel::getPopupMenuBorderSize()
{
    return 4;
}
} // namespace vimo::zemb
