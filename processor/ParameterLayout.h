// How the parameter table becomes the host-facing parameters: the JUCE parameter class of each row,
// its range and skew, and the value texts the user reads on knobs and in the undo history.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace vimo::zemb
{
// The 197 table parameters in index order, then the four pad axes "padX", "padY", "padZ", "padW".
juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

// Text of a continuous parameter's plain value, by its table row.
juce::String valueToText (int index, float value);

// Group of a parameter ID for the pad: the ID up to its first "_", upper case, with ENV, SEQ,
// WET and OUTPUT renamed ENVELOPE, STEPS, MIX and MIX.
juce::String groupNameOfId (const juce::String& id);

// The parameters the pad may move, by table index: all but the DIPs, the step values and bypass.
std::vector<int> padTargetIndices();

// The four pad axis letters, in target order after the 197 table parameters.
inline constexpr const char* padAxisLetters = "XYZW";
} // namespace vimo::zemb
