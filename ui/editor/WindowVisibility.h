// Tells the editor whether its window can be seen at all: mapped (not minimised or hidden by the
// desktop) and not fully covered by other windows. JUCE on Linux keeps painting a window nobody can
// see, so the editor stops its frames itself while this says the window is out of sight.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vimo::zemb::ui
{
class WindowVisibility
{
public:
    // Watches the native window of the component's peer; onChange(seen) runs on the message thread
    // each time the answer changes. Without a display connection of its own it always says seen.
    WindowVisibility (juce::ComponentPeer& peer, std::function<void (bool)> onChange);
    ~WindowVisibility();

    bool seen() const { return mapped && ! covered; }

    // On in the standalone app. Off in the tests, whose windows share one display and cover each
    // other at random; the tests of this class switch it on for themselves.
    static bool& enabled();

private:
    void readEvents();

    void* display = nullptr;   // the X display connection of this watcher (Display*)
    unsigned long window = 0;  // the watched X window
    int fd = -1;
    bool mapped = true, covered = false;
    std::function<void (bool)> onChange;

    JUCE_DECLARE_NON_COPYABLE (WindowVisibility)
};
} // namespace vimo::zemb::ui
