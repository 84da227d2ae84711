// The label a DIP strip shows: the plain target name, or for the four slot DIPs the knob name of
// the effect the slot holds (DIP 8 reads "CUTOFF" when COLOR runs FILTER). Message thread only.
#pragma once

#include "engine/ParamIndex.h"

#include <juce_core/juce_core.h>

namespace vimo::zemb
{

/** Label of DIP position 0..15; section, when given, becomes "COLOR" or "MOTION" for DIPs 8-11
    and empty otherwise. */
juce::String getDipLabel (const ParamValues& values, int dip, juce::String* section);

} // namespace vimo::zemb
