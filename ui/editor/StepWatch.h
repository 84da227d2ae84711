// Numbers the undo steps as they open, so the editor can tell one step from another without holding
// on to anything the undo manager owns: its actions are freed when they merge, when old steps are
// dropped and when a state is loaded.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace vimo::zemb::ui
{
class StepWatch : private juce::ValueTree::Listener
{
public:
    // `state` is the tree the undo manager records changes of; it is watched while this lives.
    StepWatch (juce::ValueTree& state, juce::UndoManager& undo);
    ~StepWatch() override;

    // Grows whenever a change reaches the tree while the undo manager waits for a new step: that
    // change opens one. (A change made without the undo manager at such a moment counts as well;
    // a step opened since a count was read is told by a count that differs and a step that exists.)
    juce::uint64 openings() const { return count; }

private:
    void noteChange();
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { noteChange(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { noteChange(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { noteChange(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { noteChange(); }

    juce::ValueTree& tree;
    juce::UndoManager& undoManager;
    juce::uint64 count = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepWatch)
};
} // namespace vimo::zemb::ui
