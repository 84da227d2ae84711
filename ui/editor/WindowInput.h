// The window's input on a busy machine. JUCE's Linux message loop reads the display only between
// batches of posted messages, and only when the display's connection has bytes waiting: while every
// batch of timers and paints runs long (a timer batch slower than 300 ms is posted again before it
// ends) or once the X library has read the events along with a paint's completion, clicks, drags,
// keys and the close box wait for as long as the load lasts. A drag then ends where it was when the
// loop stopped reading, and a menu or a Ctrl+Z comes many seconds late.
#pragma once

namespace vimo::zemb::ui::windowInput
{
// Handles, in order, every display event that has reached the app and was not handled yet. Called
// from the editor's timer, so input waits no longer than one tick however busy the loop is.
void handleWaiting();
} // namespace vimo::zemb::ui::windowInput
