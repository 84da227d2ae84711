/*
 * Builds the pad panel's Style from the current skin: its palette supplies the six colours, and
 * the look-and-feel supplies the font and the panel painter. Style::makeFont uses that font maker
 * when one is set and otherwise falls back to a plain font.
 */
#include "ui/pad/PadStyle.h"

#include "ui/look/LookAndFeel.h"
#include "ui/look/TextColours.h"

namespace vimo::pad
{
juce::Font Style::makeFont (float height) const
{
    // An empty std::function tests false, so a Style with no font maker still gives a usable font
    // of the requested height.
    return font ? font (height) : juce::Font (height);
}

Style skinStyle()
{
    const auto& palette = zemb::getPalette (zemb::currentSkin());

    Style style;
    style.title = "PAD";
    style.panelColour = palette.background;
    style.padColour = palette.deep;
    style.textColour = palette.text;
    style.dimColour = zemb::labelText (palette);
    style.accentColour = palette.accent;
    style.lineColour = palette.track;
    style.font = [] (float height) { return zemb::LookAndFeel::font (height); };
    // Corner 3 and no ON/OFF key: the pad's own ON sits among its keys.
    style.paintPanel = [] (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title)
    {
        zemb::LookAndFeel::drawPanel (g, area, 3.0f, title, -1);
    };
    return style;
}
} // namespace vimo::pad
