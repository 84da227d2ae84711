// The PLAY page's painted scene, played with the mouse: a road runs from the listener to a horizon under
// a sun, the memory lies along the road bar by bar, and a lit window on the road shows where the vimo
// listens. Dragging the sun turns the filter cutoff, the mirage on the horizon the vimo mix, the window
// where and how long the vimo listens, and the haze off the road the blur; a double-click holds or lets
// go of the memory (CAPTURE).
#pragma once

#include "ui/look/Descifre.h"
#include "ui/look/MidiTargetAt.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>

class VimoZembProcessor;

namespace vimo::zemb::ui
{
class MirageView : public juce::Component, public MidiTargetAt, public juce::Timer
{
public:
    enum Zone : int { none = 0, window = 1, haze = 2, mirage = 3, sun = 4 };

    // What the scene draws and hit-tests, copied from the processor by read(); replaced whole, so a
    // paint never sees half of one reading and half of the next.
    struct Reading
    {
        std::array<float, 36> farPeaks {};       // loudness 0..1 of the last 36 bars, 0 = the bar just played
        std::array<float, 72> windowPeaks {};    // loudness 0..1 from beyond the window's far end to before its near end
        float windowFar = 4.0f;                  // bars back from now of the window's far (older) end
        float windowLength = 1.0f;               // bars
        std::array<float, 16> grainDistances {}; // bars back of each sounding grain, -1 = none
        float inLevel = 0.0f, outLevel = 0.0f;
        float blur = 0.2f, mix = 1.0f, cutoff = 2000.0f;
        bool filterActive = false, capturing = false, vimoOn = true;
        int mode = 0;                            // 0 VIMO OFF, 1 REPEAT, 2 GRAIN, 3 PULSE
        int reach = 0;                           // 0 NOW, 1 BARS AGO, 2 SONG BAR
        int songBar = 0;                         // current song bar of the memory read, 1-based, 0 = none
        int windowBar = 0;                       // song bar the sounding window's far end lies in, from the
                                                 // memory's bar lines; 0 = not known
        double secondsPerBar = 2.0;              // one 4/4 bar at the current tempo
    };

    explicit MirageView (VimoZembProcessor&);
    ~MirageView() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // The zone's own control under p (the sun's cutoff, the window's reach control...); 9 (the vimo mix)
    // outside the scene. Never -1.
    int midiTargetAt (juce::Point<int> p) const override;

    void timerCallback() override;

    // Copies the reading from the processor: readouts, memory overview and parameter values, no locks.
    void read();
    void paintScene (juce::Graphics&, juce::Rectangle<float> area);
    static void plate (juce::Graphics&, const juce::String& text, juce::Rectangle<float> area,
                       juce::Justification, juce::Colour, juce::Font);
    // Applies a drag or wheel movement (pixels since the press; y the pointer's y now) to the zone's control.
    void turn (Zone, float dx, float dy, float y);
    // Sets a parameter inside this scene's gesture, beginning its change gesture on the first touch.
    void set (int index, float value);
    // The status line: mode, where the window looks, how long it is.
    juce::String caption() const;
    // The tag beside the window: the song bar it stands at, when the song's bars are known, and how
    // far back it lies.
    juce::String windowTag() const;
    // The process-wide draw rate: 0 30 FPS, 1 15 FPS, 2 STILL. The editor writes it.
    static int& viewRate();

    // The perspective: screen y to road distance in bars, the road's half-width at a distance, the zone
    // under a point, all in the scene's own coordinates.
    float distanceAt (float y) const;
    float halfWidthAt (float d) const;
    Zone zoneAt (float x, float y) const;

    // A fixed scatter 0..1 per element index i and use c: the same values every frame, no state.
    static float sceneHash (std::uint32_t i, std::uint32_t c) noexcept;

    //==============================================================================
    VimoZembProcessor& processor;
    Reading reading;

    // The gesture.
    Zone hover = none;
    bool pressed = false;
    int dragMode = 0;               // 0 undecided, 1 along (vertical), 2 sideways (window length)
    float startDistance = 0.0f;
    float startValue = 0.0f;
    float startPlace = 0.0f;        // the reach control's value at the press: FOCUS, BARS AGO or SONG BAR
    juce::Array<int> begun;         // parameters whose change gesture is open, in the order begun

    // The head-up display of the control being turned.
    juce::String hudLabel, hudValue;
    vimo::descifre::Text hudTitle;

    // The animation.
    int rate = 0;
    double lastTick = 0.0;          // ms, 0 = no tick yet
    float dt = 0.0f;
    int ticks = 0;
    juce::String signature;
    float travel = 0.0f, fade = 0.0f;
    float flash = 0.0f, flashX = 0.5f, flashHeight = 0.08f, flashSign = 1.0f;
    float clock = 0.0f, outEnvelope = 0.0f;
    float prevIn = 0.0f, prevOut = 0.0f;
    float sinceRipple = 1.0f;
    std::array<float, 4> ripples { -1.0f, -1.0f, -1.0f, -1.0f };
    double paintMs = 0.0;
    double paintEnd = 0.0;          // ms when the last paint ended, 0 = none yet
    int skipCount = 0;
    float pixelScale = 1.0f;
    juce::Random random { 11 };

    // The picture: drawn into sceneImage at the display's pixel scale, over a backdrop of sky, glow and
    // ground that is rendered again only when its key changes.
    juce::Image sceneImage, backdrop;
    juce::String backdropKey;

private:
    Zone zoneAt (juce::Point<float> p) const { return zoneAt (p.x, p.y); }
    int parameterOf (Zone) const;
    int placeParameter() const;     // the control that places the window in the reading's reach
    int windowSongBar() const;      // the song bar the window stands at, when the reading has a song bar
    float plainValue (int index) const;
    void endGestures();
    void clearHud();
    void runTimerWhileShowing();
    bool animate();   // advances the animation by dt; whether this tick repaints

    // Reusable geometry for the many short strokes of a paint, so a frame allocates next to nothing.
    void strokeLine (juce::Graphics&, float x1, float y1, float x2, float y2, float thickness = 0.6f);
    void strokeScratch (juce::Graphics&);
    juce::Path scratch, stroked;

    // visibilityChanged() alone misses a parent being shown, hidden or put on the desktop; this watches
    // every parent so the timer runs exactly while the scene is showing.
    struct ShowingWatcher : juce::ComponentMovementWatcher
    {
        explicit ShowingWatcher (MirageView& v) : juce::ComponentMovementWatcher (&v), view (v) {}
        void componentMovedOrResized (bool, bool) override {}
        void componentPeerChanged() override { view.runTimerWhileShowing(); }
        void componentVisibilityChanged() override { view.runTimerWhileShowing(); }
        using juce::ComponentMovementWatcher::componentVisibilityChanged;
        using juce::ComponentMovementWatcher::componentMovedOrResized;
        MirageView& view;
    };
    ShowingWatcher showingWatcher { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MirageView)
};
} // namespace vimo::zemb::ui
