// Synthetic mouse gestures: straight to a component, or through its window's peer.
#include "UiMouse.h"

namespace vimo::test
{
namespace
{
juce::ModifierKeys withoutButtons (juce::ModifierKeys mods)
{
    return mods.withoutMouseButtons();
}
} // namespace

juce::MouseEvent Mouse::eventAt (juce::Point<float> at, juce::ModifierKeys mods) const
{
    // Every event comes from the main mouse source, with the target as both event and originating
    // component. It carries downAt, downTime, clicks and dragged from the last down, so handlers
    // see one consistent gesture through its down position, click count and drag flag.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target,
                             juce::Time::getCurrentTime(), downAt, downTime, clicks, dragged);
}

void Mouse::down (juce::Point<float> at, juce::ModifierKeys buttons)
{
    // Records the gesture's start; these fields feed every later event until the next down.
    held = buttons;
    downAt = last = at;
    downTime = juce::Time::getCurrentTime();
    dragged = false;
    // The global modifier state is set too, so code reading ModifierKeys::currentModifiers instead
    // of the event sees the same buttons.
    juce::ModifierKeys::currentModifiers = held;
    target.mouseDown (eventAt (at, held));
}

void Mouse::drag (juce::Point<float> to)
{
    last = to;
    // Once set, dragged stays true until the next down, so the following up reports a drag.
    dragged = true;
    target.mouseDrag (eventAt (to, held));
}

void Mouse::up (juce::Point<float> at)
{
    last = at;
    // As in JUCE, the release still carries the buttons that were down.
    const auto event = eventAt (at, held);
    // The global state drops the buttons before mouseUp runs, so a handler that queries the
    // current modifiers sees them released while the event still carries them.
    juce::ModifierKeys::currentModifiers = withoutButtons (held);
    target.mouseUp (event);
    // Only doubleClick's second release has clicks at 2; click and dragBetween set it back to 1
    // first.
    if (clicks >= 2)
        target.mouseDoubleClick (event);
}

void Mouse::move (juce::Point<float> at)
{
    last = at;
    // A move carries the held keyboard modifiers but never a button.
    target.mouseMove (eventAt (at, withoutButtons (held)));
}

void Mouse::click (juce::Point<float> at, juce::ModifierKeys buttons)
{
    // Resetting clicks to 1 keeps a single click's release from ever calling mouseDoubleClick.
    clicks = 1;
    down (at, buttons);
    up (at);
}

void Mouse::doubleClick (juce::Point<float> at)
{
    // The first press and release count as one click. The second down and up run with clicks at 2,
    // both with the left button, so their events report two clicks and the release also calls
    // mouseDoubleClick. Afterwards clicks goes back to 1.
    click (at);
    clicks = 2;
    down (at);
    up (at);
    clicks = 1;
}

void Mouse::dragBetween (juce::Point<float> from, juce::Point<float> to, int steps, juce::ModifierKeys buttons)
{
    clicks = 1;
    down (from, buttons);
    for (int i = 1; i <= steps; ++i)
        drag (from + (to - from) * ((float) i / (float) steps));
    up (to);
}

void Mouse::wheel (juce::Point<float> at, float deltaY, float deltaX)
{
    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    target.mouseWheelMove (eventAt (at, withoutButtons (held)), details);
}

//==============================================================================
WindowMouse::WindowMouse (juce::Component& t)
    : target (t), peer (t.getPeer()), clock (juce::Time::currentTimeMillis())
{
    jassert (peer != nullptr); // put the window on the desktop first
}

juce::Point<float> WindowMouse::inPeer (juce::Point<float> at) const
{
    auto* top = target.getTopLevelComponent();
    // The peer takes positions relative to the top-level component, so the target's point is
    // converted through every parent in between.
    return top->getLocalPoint (&target, at);
}

void WindowMouse::send (juce::Point<float> at, juce::ModifierKeys mods)
{
    // Each event moves the private clock 10 ms on, so times inside a gesture are close and
    // strictly increasing.
    clock += 10;
    juce::ModifierKeys::currentModifiers = mods;
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer (at), mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            clock);
}

void WindowMouse::move (juce::Point<float> at)
{
    send (at, held.withoutMouseButtons());
}

void WindowMouse::down (juce::Point<float> at, juce::ModifierKeys buttons)
{
    clock += 5000; // a new gesture, never part of the last one's clicks
    held = buttons;
    // A buttonless move to the press point comes first, so the peer has the pointer over the right
    // component before the press.
    send (at, held.withoutMouseButtons());
    send (at, held);
}

void WindowMouse::drag (juce::Point<float> to)
{
    send (to, held);
}

void WindowMouse::up (juce::Point<float> at)
{
    // Only the buttons are dropped; keyboard modifiers stay in held for later moves.
    held = held.withoutMouseButtons();
    send (at, held);
}

void WindowMouse::holdKeys (juce::ModifierKeys keyboard)
{
    // Keeps held's mouse-button bits and replaces every other flag with `keyboard`'s. For example,
    // left held with shift, then alt given, leaves left plus alt, and shift is gone.
    held = keyboard.withoutMouseButtons().withFlags (held.getRawFlags() & juce::ModifierKeys::allMouseButtonModifiers);
}

void WindowMouse::click (juce::Point<float> at, juce::ModifierKeys buttons)
{
    down (at, buttons);
    up (at);
}

void WindowMouse::doubleClick (juce::Point<float> at)
{
    click (at);
    // The second press bypasses down(), so no 5000 ms jump separates it from the first click. It
    // comes 10 ms after the first release as a left button with no keyboard modifiers and no hover
    // move first.
    send (at, juce::ModifierKeys::leftButtonModifier);
    up (at);
}

void WindowMouse::dragBetween (juce::Point<float> from, juce::Point<float> to, int steps, juce::ModifierKeys buttons)
{
    down (from, buttons);
    for (int i = 1; i <= steps; ++i)
        drag (from + (to - from) * ((float) i / (float) steps));
    up (to);
}

void WindowMouse::wheel (juce::Point<float> at, float deltaY, float deltaX)
{
    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    // A move to the wheel point goes first, then the wheel itself 10 ms later on the same clock.
    send (at, held.withoutMouseButtons());
    clock += 10;
    peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, inPeer (at), clock, details);
}
} // namespace vimo::test
