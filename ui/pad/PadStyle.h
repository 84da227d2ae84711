// How the pad panel is dressed: its title, six colours, its font maker and its panel painter. The
// panel takes it by value when it is built, so a change of skin reaches it only through a rebuild.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vimo::pad
{
struct Style
{
    juce::String title;
    juce::Colour panelColour;   // the panel ground
    juce::Colour padColour;     // the pad square's ground
    juce::Colour textColour;    // primary text, the dot, value arcs
    juce::Colour dimColour;     // secondary text
    juce::Colour accentColour;  // trail, corner lines, drive path, the dot while held
    juce::Colour lineColour;    // outlines and grid
    std::function<juce::Font (float)> font;
    std::function<void (juce::Graphics&, juce::Rectangle<float>, const juce::String&)> paintPanel;

    // font (height) when there is a font maker, else a plain font of that height.
    juce::Font makeFont (float height) const;
};

// The style of the current skin: "PAD", the palette's colours, the look's font and panel painter.
Style skinStyle();
} // namespace vimo::pad
