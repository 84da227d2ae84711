// The page the musician plays from: the mirage scene with the vimo's mode, reach and knobs around it,
// the haze's knobs, the four footswitches and the loop switch, and the mix and output level. Its
// timer keeps the knobs in step with the vimo's mode: the one reach knob that applies shows, three
// knobs take the names of what they do in the mode, and the knobs that do nothing dim.
#pragma once

#include "ui/look/TimerWhileShowing.h"
#include "ui/look/BandChip.h"
#include "ui/look/Chip.h"
#include "ui/look/Footswitch.h"
#include "ui/look/Knob.h"
#include "ui/look/LoopSwitch.h"
#include "ui/pages/MirageView.h"
#include "ui/pages/Section.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VimoZembProcessor;

namespace vimo::zemb::ui
{
class PlayPage : public juce::Component, private juce::Timer
{
public:
    static constexpr int timerMs = 125;

    explicit PlayPage (VimoZembProcessor& processor);
    ~PlayPage() override;

    void resized() override;
    void timerCallback() override;

    VimoZembProcessor& processor;
    Section mirage { "01 THE MIRAGE" }, haze { "02 THE HAZE" }, footswitches { "03 FOOTSWITCHES" },
        output { "04 OUTPUT" };
    MirageView scene;
    Chip modeChip, reachChip;
    Footswitch captureSwitch, reverseSwitch, freezeSwitch, bypassSwitch;
    LoopSwitch loopSwitch;
    BandChip fromChip, trackChip;
    std::unique_ptr<Knob> focusKnob, barsAgoKnob, songBarKnob, lengthKnob, speedKnob, pitchKnob, blurKnob, mixKnob;
    Knob* sizeKnob = nullptr;
    Knob* densityKnob = nullptr;

private:
    float plain (int index) const;

    // The refresh timer runs only while this shows.
    std::unique_ptr<TimerWhileShowing> refreshWhileShowing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayPage)
};
} // namespace vimo::zemb::ui
