// Names of undo steps: a label stamped with the time it was made, so the history can show both.
#pragma once

#include <juce_core/juce_core.h>

namespace vimo::zemb::ui
{
class HistoryPanel
{
public:
    // label, the unit separator (character 31), then the wall-clock milliseconds since 1970.
    static juce::String name (const juce::String& label);
};
} // namespace vimo::zemb::ui
