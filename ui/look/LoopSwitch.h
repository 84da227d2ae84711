// The looper's footswitch: one press records, the next plays, the next overdubs; a lamp above it and
// the state word under it say what the looper does now, a caption what the next press will do.
#pragma once

#include "ui/look/TimerWhileShowing.h"
#include "engine/Looper.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VimoZembProcessor;

namespace vimo::zemb::ui
{
class LoopSwitch : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    // The MIDI action "LOOP  (REC / PLAY / DUB)" is what the editor's learn menu offers for the switch.
    static constexpr int midiTarget = 100005;
    static constexpr int blinkMs = 250;   // the armed lamp: 250 ms on, 250 ms off

    // big is the LOOP page's large switch; the PLAY page shows the small one.
    LoopSwitch (VimoZembProcessor& processor, bool big);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void timerCallback() override;
    void paint (juce::Graphics& g) override;

    // What the switch shows for a looper state, also drawn by the loop display.
    static juce::Colour stateColour (Looper::State state);
    static juce::String stateWord (Looper::State state);
    // What the next press will do; sync is the loop's SYNC switch.
    static juce::String caption (Looper::State state, bool sync);
    // Whether the lamp is lit in a state at a millisecond counter value.
    static bool lampOn (Looper::State state, juce::uint32 nowMs);

    bool isPressed() const noexcept { return pressed; }

private:
    Looper::State readState() const;
    bool syncOn() const;

    VimoZembProcessor& processor;
    const bool big;
    bool pressed = false;

    // What the last paint showed from outside the switch; the timer repaints when it changes.
    struct Shown
    {
        int state = -1;
        bool lamp = false, sync = false;
        bool operator== (const Shown& o) const { return state == o.state && lamp == o.lamp && sync == o.sync; }
    };
    Shown shown;
    Shown current() const;

    // The refresh timer runs only while this shows.
    std::unique_ptr<TimerWhileShowing> refreshWhileShowing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopSwitch)
};
} // namespace vimo::zemb::ui
