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

    // The label a name carries: the text before the first unit separator, "CHANGE" when empty.
    static juce::String labelOf (const juce::String& name);

    // The milliseconds since 1970 a name was stamped with, or 0 when it has no readable time.
    static juce::int64 timeOf (const juce::String& name);
};
} // namespace vimo::zemb::ui
