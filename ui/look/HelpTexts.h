// The tooltip of every parameter-bound control: one or two plain sentences that name the control in
// capitals and say what it does to the sound.
#pragma once

#include <juce_core/juce_core.h>

namespace vimo::zemb
{

/** The help text of the parameter at a table index; "" for an index outside 0..196. Builds a new
    string on every call and keeps no state. */
juce::String getHelp (int index);

} // namespace vimo::zemb
