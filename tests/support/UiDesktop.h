// Windows on the test display, for tests that need a peer (mouse gestures through the window,
// timers that run only while a component shows).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vimo::test
{
// Adds the component to the desktop as a plain window, shows it and waits until the display shows it.
void putOnDesktop (juce::Component& component);

// Whether the display shows the window with this native handle (a peer's `getNativeHandle()`).
bool windowIsViewable (void* nativeHandle);

// Unmaps the window with this native handle from a connection of the test's own and returns once the
// display has done it, so the event is on its way to whoever watches the window while no message
// has run; false without a display.
bool unmapWindow (void* nativeHandle);

// Handles now every window event the display has sent so far (a window's exposure when it is shown).
// JUCE reads the display's events when its connection has bytes waiting; an event the X library read
// along with a paint's completion waits in its queue until more bytes come, which on a busy machine
// can be in the middle of a later step of the test, where its repaint is counted for that step.
void handleWindowEventsSentSoFar();
} // namespace vimo::test
