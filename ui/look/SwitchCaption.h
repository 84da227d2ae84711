// The small caption under a footswitch or the loop switch: it stays inside its own switch's width,
// so the captions of switches side by side never run into each other.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vimo::zemb::ui
{
// The caption set centred from the top of `area` (the switch's width, from the caption's line down to
// the switch's bottom), a few units in from either side: one line when it fits, squeezed a little at
// most; else two lines, split at the blank nearest the middle, when the area is high enough; else one
// line, squeezed and set smaller, cut with an ellipsis only when even that is too wide.
juce::GlyphArrangement switchCaption (const juce::String& caption, const juce::Font& font, juce::Rectangle<float> area);

// Draws switchCaption in the current colour.
void drawSwitchCaption (juce::Graphics& g, const juce::String& caption, const juce::Font& font, juce::Rectangle<float> area);
} // namespace vimo::zemb::ui
