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

    // Buttons look after their "style" property: "pill" (also when absent or unknown), "acid",
    // "tab", "preset" or "icon". The colour argument is not used: colours come from the palette.
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& colour, bool highlighted,
                               bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    int getPopupMenuBorderSize() override;

    // A horizontal track whatever the slider's style, filled from its middle when it goes below 0.
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    // The knob face: a ring of ticks round a dark disc (SPACE) or a knob body inside a coloured
    // arc (VIMO). The slider's "bipolar" property starts the value arc at the middle.
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    // Beside the mouse, on the side away from the nearer edges of the area, kept inside it.
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> mousePos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    // JUCE's alert box, its icon drawn in proportion to the text inside the column the box keeps for
    // it (JUCE's own draws it 130 pixels high, partly outside the box).
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    // Tooltip text in font (13.5) and the text colour, wrapped by word into balanced lines.
    juce::TextLayout tooltipLayout (const juce::String& text, float maxWidth) const;

    // The ground of chips, displays and untoggled pills.
    static void drawField (juce::Graphics&, juce::Rectangle<float> area, bool hover);
    // A module panel. An empty title draws the ground only; power < 0 means no ON/OFF key, 0 a
    // module that is off. A title such as "01 THE MIRAGE" shows its number in a badge.
    static void drawPanel (juce::Graphics&, juce::Rectangle<float> area, float corner, const juce::String& title,
                           int power);
    // The ON/OFF key of a module.
    static void drawPowerKey (juce::Graphics&, juce::Rectangle<float> area, bool on, bool hover);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace vimo::zemb
