// The two text colours that follow from a palette rather than being entries of it: the usual
// label colour, and the muted colour of a label whose module or control is switched off.
#pragma once

#include "ui/look/Palette.h"

namespace vimo::zemb
{
// Secondary text lifted to read on a panel: reach (dim, panel, 5).
juce::Colour labelText (const Palette& palette);

// Dim text faded 0.35 of the way into the panel, lifted back to a contrast of 3 if it fell below.
juce::Colour mutedText (const Palette& palette);
} // namespace vimo::zemb
