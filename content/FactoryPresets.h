// The factory sounds that ship with the product: 212 named sparse value sets laid over the parameter
// defaults, grouped by category. Built once on first use and read-only afterwards; message thread or
// any host thread may read it, nothing here runs on the audio thread.
#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace vimo::zemb
{

struct FactoryPreset
{
    juce::String name;
    juce::String category;
    // (parameter index, plain value) in the order written; unnamed parameters keep their defaults.
    std::vector<std::pair<int, float>> values;
};

// The finished list, sorted by category; a preset's position is its program number.
const std::vector<FactoryPreset>& getFactoryPresets();

} // namespace vimo::zemb
