// The looper's page: the musician sees the recorded loop on its tape strip and chooses the section
// that plays, records, plays and dubs with the big loop switch, stops, clears and takes dubs back
// with the transport keys, and sets how the loop plays back (where in the chain, bar sync and length,
// speed, reverse, tempo behaviour, pitch, level and fade).
#pragma once

#include "ui/look/TimerWhileShowing.h"
#include "ui/look/LearnableButton.h"
#include "ui/look/LoopDisplay.h"
#include "ui/look/LoopSwitch.h"
#include "ui/look/Pill.h"
#include "ui/look/Segmented.h"
#include "ui/pages/Section.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VimoZembProcessor;

namespace vimo::zemb::ui
{
class LoopPage : public juce::Component, private juce::Timer
{
public:
    static constexpr int timerMs = 125;

    explicit LoopPage (VimoZembProcessor& processor);
    ~LoopPage() override;

    // When the strip is zoomed: back to the whole loop's view, the ZOOM key off, true. Otherwise false.
    bool leaveZoom();

    void resized() override;
    void timerCallback() override;

    VimoZembProcessor& processor;
    Section looper { "LOOPER" }, transport { "TRANSPORT" }, playback { "PLAYBACK" };
    LoopDisplay display;
    LoopSwitch loopSwitch;
    juce::TextButton* zoomButton = nullptr;
    LearnableButton stopKey { "STOP" }, undoKey { "UNDO" }, redoKey { "REDO" }, clearKey { "CLEAR" };
    juce::Component playbackSide;
    Segmented speedChoice, tempoChoice;
    Pill reverseKey;

private:
    void layOutPlaybackSide();
    void request (int bits);
    void wholeLoop();

    // The refresh timer runs only while this shows.
    std::unique_ptr<TimerWhileShowing> refreshWhileShowing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopPage)
};
} // namespace vimo::zemb::ui
