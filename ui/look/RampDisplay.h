// The running trace of the RAMP in the DIPS page's RAMP panel: the last three seconds or so of the
// sweep, with the value it holds now as a dot and a percentage, or "RAMP OFF" while no shape is
// chosen. It only shows; clicks go through it to the panel behind.
#pragma once

#include "ui/look/TimerWhileShowing.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class VimoZembProcessor;

namespace vimo::zemb::ui
{

class RampDisplay : public juce::Component, public juce::SettableTooltipClient, private juce::Timer
{
public:
    static constexpr int historySize = 96;

    explicit RampDisplay (VimoZembProcessor& processor);
    ~RampDisplay() override;

    void paint (juce::Graphics& g) override;

    // One tick: keeps the RAMP's readout in the ring and repaints while there is a trace to move.
    void timerCallback() override;

    // The readout as a percentage, halves away from zero: "50%".
    static juce::String percentText (float value);

    VimoZembProcessor& processor;
    std::array<float, historySize> history;   // the last readouts, oldest at writeIndex; below 0 = off
    int writeIndex = 0;

private:
    bool showedOff = false;

    // The refresh timer runs only while this shows.
    std::unique_ptr<TimerWhileShowing> refreshWhileShowing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RampDisplay)
};

} // namespace vimo::zemb::ui
