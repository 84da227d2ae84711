// DIP templates: ready-made modulation sets (which DIPs move, how deep, from which source, the RAMP,
// optionally a step pattern) plus the settings that wake the effects they move. This file holds the
// record and the thirty factory templates; applying one is DipApply's job. Message thread only.
#pragma once

#include "content/StepPatterns.h"

#include <juce_core/juce_core.h>

#include <array>
#include <utility>
#include <vector>

namespace vimo::zemb
{

struct DipTemplate
{
    juce::String name;
    int shape = 1;                              // RAMP shape: 0 OFF, 1 BOUNCE ... 5 RANDOM
    int rate = 8;                               // RAMP rate, index into rampNames
    std::array<float, numDips> dips {};         // depth per DIP, -1..1; 0 = off
    std::array<bool, numDips> srcSteps {};      // follows STEPS
    std::array<bool, numDips> srcEnv {};        // follows ENV (wins over srcSteps); neither = RAMP
    std::vector<std::pair<int, float>> wake;    // (parameter index, plain value) that wake silent effects
    bool hasSteps = false;
    std::array<float, numSteps> steps {};
    int stepLength = 16;
    int stepRate = 2;                           // index into rampNames
    float stepGlide = 0.0f;
    float stepGate = 0.0f;
};

/** The thirty factory templates, built once on first use. */
const std::vector<DipTemplate>& getFactoryDipTemplates();

} // namespace vimo::zemb
