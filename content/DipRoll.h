// The DIP roll: a random modulation set of two to five DIPs with random depths, directions and
// sources, a RAMP shape and rate, wake settings for the silent effects it moves and, when a DIP
// follows STEPS, a random step pattern; plus one line of text saying what it did.
// Every draw comes from the caller's generator in a fixed order, so a seed always gives the same roll.
#pragma once

#include "engine/ZembParams.h"

#include <juce_core/juce_core.h>

namespace vimo::zemb
{

/** Rolls a new DIP set over values; description is replaced by the roll's text. */
ParamValues randomizeDips (ParamValues values, juce::Random& random, juce::String& description);

} // namespace vimo::zemb
