// A view that offers several MIDI learn targets (a strip of switches, a step row, a scene of zones)
// answers, point by point, which control target lies under the mouse, so that the editor's right-click
// menu learns the one the user clicked rather than one target for the whole view.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vimo::zemb::ui
{

class MidiTargetAt
{
public:
    virtual ~MidiTargetAt() = default;

    /** The control target number (a parameter index 0..196, or another number of the target table)
        under p, which is in this component's own coordinates; -1 when nothing under p is a target.

        The editor walks from the clicked component up through its parents and takes the first
        answer of 0 or more that this gives, else the component's "midiTarget" property; a negative
        property ends the walk without a target. */
    virtual int midiTargetAt (juce::Point<int> p) const = 0;
};

} // namespace vimo::zemb::ui
