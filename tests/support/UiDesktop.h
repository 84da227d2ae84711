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
} // namespace vimo::test
