// Windows on the test display, for tests that need a peer (mouse gestures through the window,
// timers that run only while a component shows).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vimo::test
{
// Adds the component to the desktop as a plain window, shows it and waits until the display shows it
// and the window has handled what the display sent it on the way (its mapping, its exposure).
void putOnDesktop (juce::Component& component);

// Gives `holder` the keyboard focus and its window the display's, as a click on the window does, and
// waits until the window has handled the display's focus event and `holder` still holds the focus
// after it; false if that took longer than `milliseconds`. The display's answer alone is not enough:
// the focus event it sent before that answer can wait in the X library's queue, and handled later (at
// the editor's next tick) it hands the focus to the window's last focused component, away from
// whatever the test has opened meanwhile.
bool focusWindowOf (juce::Component& holder, int milliseconds = 10000);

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
