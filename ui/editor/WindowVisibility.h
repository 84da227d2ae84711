// Tells the editor whether its window can be seen at all: mapped (not minimised or hidden by the
// desktop) and not fully covered by other windows. JUCE on Linux keeps painting a window nobody can
// see, so the editor stops its frames itself while this says the window is out of sight.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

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
    // Held by the descriptor's callback and cleared when this watcher goes. The event loop copies the
    // callbacks of every ready descriptor before it calls any, so one called before ours in the same
    // round (a posted message that deletes the editor) can delete this watcher and ours still runs:
    // it reads nothing once this says the watcher is gone.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (WindowVisibility)
};
} // namespace vimo::zemb::ui
