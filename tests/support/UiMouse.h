// Synthetic mouse gestures for interface tests. `Mouse` calls one component's own handlers with
// made-up events (its mouse listeners do not hear them); `WindowMouse` feeds a window's desktop
// peer, so the gesture reaches whatever is under the pointer and every mouse listener, as a real
// one does. Positions are in the target component's own coordinates.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vimo::test
{
class Mouse
{
public:
    explicit Mouse (juce::Component& component) : target (component) {}

    // `buttons` holds the pressed button and any of shift, ctrl, alt.
    void down (juce::Point<float> at, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    void drag (juce::Point<float> to);
    void up (juce::Point<float> at);
    void up() { up (last); }
    void move (juce::Point<float> at);

    void click (juce::Point<float> at, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    void rightClick (juce::Point<float> at) { click (at, juce::ModifierKeys::rightButtonModifier); }
    // Press and release twice; the second release also brings mouseDoubleClick, as in JUCE.
    void doubleClick (juce::Point<float> at);
    // Down at `from`, drag in `steps` equal moves to `to`, up there.
    void dragBetween (juce::Point<float> from, juce::Point<float> to, int steps = 8,
                      juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    // One wheel notch is about 0.1 in JUCE's units on Linux.
    void wheel (juce::Point<float> at, float deltaY, float deltaX = 0.0f);

private:
    juce::MouseEvent eventAt (juce::Point<float> at, juce::ModifierKeys mods) const;

    juce::Component& target;
    juce::ModifierKeys held;
    juce::Point<float> downAt, last;
    juce::Time downTime;
    int clicks = 1;
    bool dragged = false;
};

class WindowMouse
{
public:
    // The component must be showing on the desktop (it or one of its parents added to it).
    explicit WindowMouse (juce::Component& target);

    void down (juce::Point<float> at, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    void drag (juce::Point<float> to);
    void up (juce::Point<float> at);
    void move (juce::Point<float> at);
    // Shift, ctrl or alt pressed or let go while the button stays held; the next move tells the window.
    void holdKeys (juce::ModifierKeys keyboard);

    void click (juce::Point<float> at, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    void doubleClick (juce::Point<float> at);
    void dragBetween (juce::Point<float> from, juce::Point<float> to, int steps = 8,
                      juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    void wheel (juce::Point<float> at, float deltaY, float deltaX = 0.0f);

private:
    void send (juce::Point<float> at, juce::ModifierKeys mods);
    juce::Point<float> inPeer (juce::Point<float> at) const;

    juce::Component& target;
    juce::ComponentPeer* peer;
    juce::ModifierKeys held;
    // Event times run on their own clock: far apart between gestures, so two separate clicks
    // never make a double-click, and close inside one.
    juce::int64 clock;
};
} // namespace vimo::test
