// The eleven colours of a skin and the flag that picks its drawing variant. Painters fetch the
// palette of the current skin at every paint: getPalette (currentSkin()).
#pragma once

#include "ui/look/Skin.h"

#include <juce_graphics/juce_graphics.h>

namespace vimo::zemb
{
struct Palette
{
    juce::Colour background; // 0: window background, the editor's ground
    juce::Colour panel;      // 1: module panels and overlays; the ground secondary text is lifted against
    juce::Colour line;       // 2: outlines of panels, fields, menus, tooltips; knob rims
    juce::Colour deep;       // 3: the darkest fill: menus, tooltips, text boxes; text on an accent fill
    juce::Colour raised;     // 4: fields and buttons, top of the knob body
    juce::Colour bevel;      // 5: light top of footswitch and loop-switch bodies
    juce::Colour track;      // 6: slider tracks, knob arcs, idle ticks, text-box outlines
    juce::Colour dim;        // 7: secondary text and labels, menu headers, disabled values
    juce::Colour text;       // 8: primary text, thumbs, pointers, hovered text
    juce::Colour accent;     // 9: highlights, value arcs, the selected tab, switched-on pills
    juce::Colour acid;       // 10: the second accent
    bool headingFace;        // set: squared frames and the display face for headings (SPACE)

    // Colour number n (0..10) in the order above; out-of-range numbers give transparent black.
    juce::Colour colour (int n) const;
};

// SPACE's palette for Skin::space, VIMO's for every other value. Built once, never changed.
const Palette& getPalette (Skin skin);
} // namespace vimo::zemb
