// The HISTORY overlay: every undo step with its name and the time it was made, the step the sound
// is at now marked, and any step reached with one click (as many undos or redos as it takes).
// Its static naming functions forward to processor/UndoStepNames.h, the one convention of undo
// step names in the whole program.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vimo::zemb::ui
{
class HistoryPanel : public juce::Component, public juce::ListBoxModel, private juce::Timer
{
public:
    // label, the unit separator (character 31), then the wall-clock milliseconds since 1970.
    static juce::String name (const juce::String& label);

    // The label a name carries: the text before the first unit separator, "CHANGE" when empty.
    static juce::String labelOf (const juce::String& name);

    // The milliseconds since 1970 a name was stamped with, or 0 when it has no readable time.
    static juce::int64 timeOf (const juce::String& name);

    static constexpr int reloadMs = 200;

    explicit HistoryPanel (juce::UndoManager& undoManager);
    ~HistoryPanel() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    // Undoes or redoes as many steps as lie between the current row and the clicked one.
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    // Reads the undo manager's steps again; changes the list only when they differ.
    void reload();

    // The row the sound is at now: the newest undo step, or "OPENED" when there is none.
    int currentRow() const { return redoNames.size(); }
    // The name a row stands for; empty for "OPENED".
    juce::String nameOf (int row) const;
    // What a row shows: "NOW   " before the current row's label, the label in capitals.
    juce::String rowText (int row) const;
    // The row's time as "%H:%M:%S" in local time, or empty when its name carries none.
    juce::String rowTime (int row) const;

    std::function<void()> onClose;
    std::function<void (const juce::String&)> onSay;

    juce::UndoManager& undo;
    juce::ListBox list;
    juce::TextButton close { "CLOSE" };
    juce::StringArray undoNames;   // newest first
    juce::StringArray redoNames;   // the next redo first

private:
    void timerCallback() override;
    // Takes these steps as the list, scrolled so the current row shows.
    void show (const juce::StringArray& undos, const juce::StringArray& redos);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryPanel)
};
} // namespace vimo::zemb::ui
