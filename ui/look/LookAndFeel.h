// The one look and feel of the interface: every JUCE button, menu, slider and tooltip of the
// program is drawn by it, in the palette of the current skin, and its static painters draw the
// fields, module panels and ON/OFF keys of the pages and overlays.
#pragma once

#include "ui/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vimo::zemb
{
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Dark V4 scheme, the embedded Saira Condensed as the default face, then the current palette.
    LookAndFeel();
    ~LookAndFeel() override;

    // The default face at max (14, height) with a little extra spacing: nothing is drawn smaller.
    static juce::Font font (float height);
    // Syncopate Bold at max (8.658009, 0.72 height), widely spaced, when the palette asks for the
    // display face; otherwise font (height).
    static juce::Font heading (float height);

    // Puts the current palette into JUCE's colour ids, so JUCE's own components follow the skin.
    // Does not repaint.
    void applyColours();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace vimo::zemb
