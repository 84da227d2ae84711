// Keeps the editor's window inside the screen: whatever size was asked for (the view menu, a drag of
// the corner, a scale stored on a larger screen), the window never opens larger than the usable area
// of the screen it is on.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vimo::zemb::ui::screenFit
{
// The usable area of the display the component is on (the main display while it is not showing);
// empty when no display is known.
juce::Rectangle<int> usableArea (const juce::Component& component);

// What the window adds around the editor (its title bar, borders, a notice bar, the native frame);
// a typical standalone frame while the editor has no window yet.
juce::Point<int> frameAround (const juce::Component& editor);

// The scale within minScale..maxScale and no larger than fits the area with the frame around it;
// on a screen too small even for minScale, minScale. An empty area limits nothing.
float limit (float scale, juce::Rectangle<int> area, juce::Point<int> frame, juce::Point<int> design, float minScale,
             float maxScale);
} // namespace vimo::zemb::ui::screenFit
