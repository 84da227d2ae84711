// The RESET panel: the user ticks parts of the sound (or the recorded loop) and sends them back to
// where they start, all at once, as one undo step. It is the random dock with other words and
// chips; this file holds its parts, how it is built and what its RESET button does.
#pragma once

#include "ui/editor/RandomDock.h"

#include <memory>
#include <vector>

class VimoZembProcessor;

namespace vimo::zemb::ui
{
struct ResetPart
{
    juce::String name;          // the chip's key and label, and the name in the undo step
    juce::String description;   // the chip's tooltip
    std::vector<int> indices;   // the parameters it puts back; LOOP has none
};

// first..last ascending (nothing when last < first), then the extras in the order given.
std::vector<int> paramRange (int first, int last, std::initializer_list<int> extras = {});

// The fourteen parts in chip order, from the memory vimo to the recorded loop; built once.
const std::vector<ResetPart>& getResetParts();

// The panel with the parts as chips, its three quick picks, SOUND ONLY ticked and no AMOUNT.
std::unique_ptr<RandomDock> makeResetPanel();

// Puts every ticked part (exact names) back to its defaults as one undo step and clears the loop
// when LOOP is ticked and the looper holds something; returns what happened, for the panel's line
// and the status line.
juce::String resetParts (VimoZembProcessor& processor, const juce::StringArray& ticked);
} // namespace vimo::zemb::ui
