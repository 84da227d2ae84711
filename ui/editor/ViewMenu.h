// The view menu behind the skin key: skin, window size, how often the scene draws, whether names
// decipher, and the fonts' licences. Built anew from the current state at every click; its
// choices are remembered in the editor's settings file.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class VimoZembEditor;

namespace vimo::zemb::ui::viewMenu
{
enum Id
{
    space = 1,
    vimo = 2,
    firstSize = 10,   // 10..16: the sizes in sizes() order
    fontLicences = 33,
    rate30 = 40,
    rate15 = 41,
    still = 42,
    descifre = 43
};

// The seven window sizes, 70 to 175 %.
const std::array<float, 7>& sizes();

juce::PopupMenu build (const VimoZembEditor& editor);
// Acts on a chosen id; 0 (dismissed) and unknown ids do nothing.
void handle (VimoZembEditor& editor, int id);
} // namespace vimo::zemb::ui::viewMenu
