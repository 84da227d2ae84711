// Named step patterns for STEPS: the eighteen factory shapes the DIPS page offers, a random pattern
// maker for the rolls, and the one routine that writes a pattern into a value set.
// Message thread only; nothing here touches the audio thread.
#pragma once

#include "engine/ParamIndex.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace vimo::zemb
{

constexpr int numSteps = 64;

struct StepPattern
{
    juce::String name;
    std::array<float, numSteps> steps {};  // all 64 values, 0..1, also those beyond length
    int length = 16;                        // steps in use, 1..64
};

/** The eighteen factory patterns, built once on first use. */
const std::vector<StepPattern>& getStepPatterns();

/** A pattern named "RANDOM": length and style, then all 64 steps, drawn from the caller's generator. */
StepPattern randomStepPattern (juce::Random& random);

/** Writes the 64 steps and seq_length; rate, glide and gate keep their values. */
ParamValues applyStepPattern (ParamValues values, const StepPattern& pattern);

} // namespace vimo::zemb
