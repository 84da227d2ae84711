/*
 * Paints a 14-unit circle centred in the key, outlined and half filled. It uses the text colour
 * when highlighted and the dim colour otherwise, from the current skin's palette at each paint.
 */
#include "ui/look/ZembSkinButton.h"

#include "ui/look/LookAndFeel.h"

ZembSkinButton::ZembSkinButton() : juce::Button (juce::String()) {}

void ZembSkinButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto& palette = vimo::zemb::getPalette (vimo::zemb::currentSkin());
    constexpr float box = 14.0f;
    // Centred whatever the key's size; on a key smaller than 14 it spills over the edges.
    const juce::Rectangle<float> area (((float) getWidth() - box) / 2.0f, ((float) getHeight() - box) / 2.0f, box, box);

    g.setColour (highlighted ? palette.text : palette.dim);
    g.drawEllipse (area, 1.3f);

    juce::Path half;
    // Angles run clockwise from twelve o'clock, so 0 to pi covers the right half. An inner
    // proportion of 0 makes a solid wedge.
    half.addPieSegment (area, 0.0f, juce::MathConstants<float>::pi, 0.0f);
    g.fillPath (half);
}
