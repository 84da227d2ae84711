// The randomiser: re-rolls chosen parts of the sound by an amount. Continuous controls move toward a
// random candidate by the amount; switches and choices jump to theirs with that probability. DIPS
// hands over to the DIP roll, STEPS blends in a random pattern. Draws come from the caller's
// generator in a fixed order, so a seed always gives the same result. Message thread only.
#pragma once

#include "engine/ZembParams.h"

#include <juce_core/juce_core.h>

namespace vimo::zemb
{

/** Rolls the parts whose keys are listed (exact, as in getRandomParts) by amount 0..1; description
    becomes the rolled part names joined with " + ". */
ParamValues randomizeParts (ParamValues values, const juce::StringArray& parts, float amount,
                            juce::Random& random, juce::String& description);

} // namespace vimo::zemb
