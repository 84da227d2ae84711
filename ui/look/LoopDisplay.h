// The tape strip of the LOOP page: the musician sees the loop's peaks, its bars and beats and where it
// plays, drags across it to choose the section that plays (or drags the section's ends), and drags
// the loop out of the program as a WAV file, which is also kept in the product folder's "Loops".
#pragma once

#include "ui/look/TimerWhileShowing.h"
#include "engine/Looper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

class VimoZembProcessor;

namespace vimo::zemb::ui
{
class LoopDisplay : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    enum DragMode : int { nothing = 0, dragOut = 1, moveStart = 2, moveEnd = 3, newSection = 4 };

    static constexpr float handleReach = 7.0f;   // pixels either side of a section end that grab it
    static constexpr int sectionThreshold = 5;   // pixels a new-section drag moves before it counts
    static constexpr int dragOutThreshold = 6;   // pixels a drag-out moves before the file is made
    static constexpr float minimumSection = 0.01f;

    explicit LoopDisplay (VimoZembProcessor& processor);
    ~LoopDisplay() override;

    // The strip shows only the section instead of the whole loop. The LOOP page's keys set it.
    bool zoomed = false;

    void timerCallback() override;
    void paint (juce::Graphics& g) override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    // Loop fraction and strip x, through the view window: the section when zoomed, else the loop.
    float xOf (float fraction) const;
    float fractionAt (float x) const;
    // On the sixteenth notes of a loop that has beats; unchanged when it has none.
    float snapped (float fraction) const;

    // As the last paint laid them out.
    juce::Rectangle<float> getStrip() const noexcept { return strip; }
    juce::Rectangle<float> getDragArea() const noexcept { return dragArea; }
    int getDragMode() const noexcept { return dragMode; }

protected:
    // Hands the written loop to the system as an external file drag. Tests replace it to count offers.
    virtual void offerFile (const juce::File& file);

private:
    struct Section
    {
        float start, end, lo, hi;
        bool whole() const noexcept { return lo <= 0.001f && hi >= 0.999f; }
    };
    Section section() const;
    // The loop fractions at the strip's two ends: the section while zoomed (as it stood at the press
    // while a section drag is on, so the view holds still under the hand), else the whole loop.
    std::pair<float, float> view() const;
    bool sectionDragOn() const noexcept { return dragMode == moveStart || dragMode == moveEnd || dragMode == newSection; }
    float plain (int index) const;
    void setPlain (int index, float value);
    void beginSectionGesture();
    void endSectionGesture();
    bool loopPresent() const;
    bool overDragKey() const;
    void startDragOut();

    void paintHeader (juce::Graphics& g, juce::Rectangle<float> header, int state, juce::Colour c, juce::Colour dimText);
    void paintLoop (juce::Graphics& g, int state, int points, juce::Colour c);
    void paintFooter (juce::Graphics& g, juce::Rectangle<float> footer, int state, int points, juce::Colour dimText);

    VimoZembProcessor& processor;
    bool dragDone = false;
    int dragMode = nothing;
    float anchor = 0.0f;
    float heldLo = 0.0f, heldHi = 1.0f;   // the zoomed view at the press of a section drag
    juce::Rectangle<float> strip, dragArea;

    // What the last paint showed; the timer repaints when any of it moved.
    struct Shown
    {
        int state = -1, points = -1, layers = -1;
        bool blink = false, locked = false, dawStopped = false, hostKnown = false, hover = false, zoomed = false;
        float position = -1.0f, gain = -1.0f, start = -1.0f, end = -1.0f, place = -1.0f, sync = -1.0f;
        double seconds = -1.0, beats = -1.0, tempo = -1.0;
        double peaks = -1.0;   // the overview's peaks weighed by place: it moves while the looper rebuilds them
        bool operator== (const Shown& o) const;
    };
    Shown shown;
    Shown current() const;

    // The refresh timer runs only while this shows.
    std::unique_ptr<TimerWhileShowing> refreshWhileShowing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopDisplay)
};
} // namespace vimo::zemb::ui
