// The bars of the 64-step sequencer: the user draws the steps with the mouse (a drag across the bars
// draws a straight line through them, one undo step per press) and sees the step that plays now lit.
// It shows 16, 32 or 64 columns, whichever holds the pattern's length.
#pragma once

#include "ui/look/TimerWhileShowing.h"
#include "ui/look/MidiTargetAt.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

class VimoZembProcessor;

namespace vimo::zemb::ui
{

class StepEditor : public juce::Component,
                   public MidiTargetAt,
                   public juce::SettableTooltipClient,
                   private juce::Timer
{
public:
    explicit StepEditor (VimoZembProcessor& processor);
    ~StepEditor() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    // Sets every column between the two mouse positions from the straight line joining them.
    // An editor too small to hold a bar (20 wide or less, 32 high or less) changes nothing.
    void drawAt (juce::Point<float> a, juce::Point<float> b);

    // The step parameter of the column under p; never -1.
    int midiTargetAt (juce::Point<int> p) const override;

    // The columns shown for the current pattern length: 16, 32 or 64.
    int columns() const;

    // The parameter index of column i (0..63).
    static int stepParam (int column) noexcept { return column < 16 ? 78 + column : 94 + column; }

    VimoZembProcessor& processor;
    juce::Point<float> lastPoint;
    bool drawing = false;

private:
    void timerCallback() override;
    int lastStepInUse() const;
    float columnWidth (int cols) const;
    float barHeight() const;
    int columnAt (float x, int cols) const;

    // What the last paint showed, so the timer repaints only on a change.
    struct Shown
    {
        int current = -1, last = -1;
        std::array<float, 64> steps {};
        bool operator== (const Shown& o) const { return current == o.current && last == o.last && steps == o.steps; }
    };
    Shown now() const;
    Shown shown;

    // The refresh timer runs only while this shows.
    std::unique_ptr<TimerWhileShowing> refreshWhileShowing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepEditor)
};

} // namespace vimo::zemb::ui
