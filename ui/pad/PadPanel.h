// The pad panel: the overlay in which the user plays the pad with the mouse and sets it up: what
// X, Y, Z and W (or the four corners) move, HOLD, the DRIVE, templates and RANDOM. It owns no pad
// state: it shows what the pad engine holds and changes it only through the engine, so the pad goes
// on working, from MIDI and the host, while the panel is closed.
#pragma once

#include "processor/PadEngine.h"
#include "ui/pad/PadStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace vimo::pad
{
class Panel : public juce::Component, private juce::Timer
{
public:
    using MidiLearn = std::function<void (const std::vector<int>& axes, const juce::String& title, juce::Component*)>;
    using Say = std::function<void (const juce::String&)>;

    static constexpr int timerMs = 33;
    static constexpr int trailLength = 32;

    // Ids of the target menu's own items; the parameter at target position k is item k + 1.
    static constexpr int midiLearnId = 90000, nothingId = 90001;
    // Ids of the templates menu: built-in i is i + 1, yours j is yoursBase + j.
    static constexpr int yoursBase = 1000, deleteBase = 2000, saveId = 3000;

    Panel (Engine& engine, Style style, MidiLearn onMidiLearn, Say onSay);
    // A hand still on the pad is lifted first, so no gesture stays open behind a closed panel.
    ~Panel() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    // Every key's text, tick and tooltip again from the engine, then a repaint.
    void refresh();

    // Each menu in two halves: the build from the current state, and the action for a chosen id.
    juce::PopupMenu targetMenu (int i) const;
    void targetPicked (int i, int result);
    juce::PopupMenu shapeMenu() const;
    void shapePicked (int result);
    juce::PopupMenu rateMenu() const;
    void ratePicked (int result);
    // `yours` is the user's templates as the menu listed them.
    juce::PopupMenu templatesMenu (const std::vector<Template>& yours) const;
    void templatePicked (int result, const std::vector<Template>& yours);

    void showTargetMenu (int i);
    void showChoice (juce::Button& button, juce::PopupMenu menu, std::function<void (int)> onPick);
    void showTemplates();
    // The name dialog; SAVE hands the typed name to saveTemplate.
    void askTemplateName();
    // Saves the pad as a user template under the name (trimmed, in capitals); blank does nothing.
    void saveTemplate (const juce::String& typedName);

    // RESET: the dot to the middle, Z and W to 0, DRIVE off; the targets stay.
    void resetPad();
    // RANDOM: four different continuous parameters as the targets (and random corner directions).
    void randomTargets();

    // The square the dot moves in, where the pad maps 0..1: padBounds less 8 on every side.
    juce::Rectangle<float> innerSquare() const;
    // The screen point of a pad point (u, v); v grows upwards.
    juce::Point<float> onScreen (float u, float v) const;
    // The path the drive follows, as drawn: 97 points of its shape around the drive centre.
    juce::Path drivePath() const;
    // How strongly the dot at (x, y) pulls each corner W, X, Y, Z.
    static std::array<float, 4> cornerWeights (float x, float y);
    // The pad's display name of a target position, "-" for none.
    juce::String targetName (int position) const;

    std::function<void()> onClose;
    Engine& engine;
    const Style style;
    MidiLearn onMidiLearn;
    Say onSay;

    std::array<juce::TextButton, 4> targetKeys, cornerKeys;
    juce::TextButton onKey, modeKey, holdKey, resetKey, templatesKey, randomKey, closeKey, driveKey, shapeKey, rateKey;
    juce::Slider sizeSlider;
    juce::Rectangle<int> padBounds;
    juce::Random random;

    struct TrailPoint
    {
        float x = 0.0f, y = 0.0f, age = 1.0f;   // age 1: faded out
    };

    int dragAxis = -1;   // -1 X and Y, 2 Z, 3 W
    int dragStartY = 0;
    int lastChange = -1;
    float dragStartValue = 0.0f;
    bool lastCorners = false;
    std::array<TrailPoint, trailLength> trail {};
    int trailHead = 0;
    juce::Point<float> lastDot { -1.0f, -1.0f };

private:
    // What the pad square showed at the last tick; the timer repaints it only when this moved.
    struct PadPicture
    {
        std::array<float, 4> axes {};
        std::array<float, 2> readout {};
        bool held = false, driving = false, fading = false;
        bool operator== (const PadPicture& o) const
        {
            return axes == o.axes && readout == o.readout && held == o.held && driving == o.driving && fading == o.fading;
        }
    };

    void timerCallback() override;
    void paintPad (juce::Graphics&);
    // The end of a hand gesture, as a release does it.
    void liftHand();
    void setAxis (int axis, float value);
    float axis (int axis) const;
    void setText (juce::Button& key, const juce::String& text);
    PadPicture padPicture() const;

    PadPicture shownPad;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
};
} // namespace vimo::pad
