#include "ui/editor/StepWatch.h"

namespace vimo::zemb::ui
{
StepWatch::StepWatch (juce::ValueTree& state, juce::UndoManager& undo) : tree (state), undoManager (undo)
{
    tree.addListener (this);
}

StepWatch::~StepWatch() { tree.removeListener (this); }

// Called from inside the undo manager's perform, before it files the action: with no actions in the
// current step, the action starts a new one.
void StepWatch::noteChange()
{
    if (! undoManager.isPerformingUndoRedo() && undoManager.getNumActionsInCurrentTransaction() == 0)
        ++count;
}
} // namespace vimo::zemb::ui
