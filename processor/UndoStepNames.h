// The one naming convention of undo steps: a label stamped with the time it was made, so the
// history can show both. Every floor that names or reads a step uses these; they need no window.
#pragma once

#include <juce_core/juce_core.h>

namespace vimo::zemb::undostep
{
// label, the unit separator (character 31), then the wall-clock milliseconds since 1970.
juce::String name (const juce::String& label);

// The label a name carries: the text before the first unit separator, "CHANGE" when empty.
juce::String labelOf (const juce::String& name);

// The milliseconds since 1970 a name was stamped with, or 0 when it has no readable time.
juce::int64 timeOf (const juce::String& name);
} // namespace vimo::zemb::undostep
