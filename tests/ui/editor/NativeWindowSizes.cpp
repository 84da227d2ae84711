/*
 * Opens a display connection of its own and listens for structure changes under the root window,
 * so it sees top-level windows made after construction. Each call to of syncs, drains the queued
 * events, and records each window's made size and every later distinct size. It then returns the
 * sizes recorded for the given handle. With no display, every call returns an empty list.
 */
#include "NativeWindowSizes.h"

#include <X11/Xlib.h>

namespace vimo::test
{
NativeWindowSizes::NativeWindowSizes()
{
    auto* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return;
    display = d;
    XSelectInput (d, DefaultRootWindow (d), SubstructureNotifyMask);
    XSync (d, False);
}

NativeWindowSizes::~NativeWindowSizes()
{
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
}

std::vector<juce::Point<int>> NativeWindowSizes::of (void* nativeHandle)
{
    auto* d = static_cast<Display*> (display);
    if (d == nullptr)
        return {};
    // Waits for the server so events from changes already requested are queued before the drain.
    XSync (d, False);
    while (XPending (d) > 0)
    {
        XEvent event {};
        XNextEvent (d, &event);
        if (event.type == CreateNotify)
        {
            windows[event.xcreatewindow.window] = { { event.xcreatewindow.width, event.xcreatewindow.height }, {} };
        }
        else if (event.type == ConfigureNotify)
        {
            auto found = windows.find (event.xconfigure.window);
            if (found == windows.end())
                continue;
            auto& w = found->second;
            const juce::Point<int> size { event.xconfigure.width, event.xconfigure.height };
            // A size equal to the last one kept (a move, say) adds nothing.
            if (size != (w.taken.empty() ? w.made : w.taken.back()))
                w.taken.push_back (size);
        }
    }
    const auto found = windows.find ((unsigned long) (juce::pointer_sized_uint) nativeHandle);
    return found != windows.end() ? found->second.taken : std::vector<juce::Point<int>>();
}
} // namespace vimo::test
