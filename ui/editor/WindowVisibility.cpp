#include "ui/editor/WindowVisibility.h"

#include <X11/Xlib.h>

namespace vimo::zemb::ui
{
namespace
{
Display* asDisplay (void* d) { return static_cast<Display*> (d); }
} // namespace

bool& WindowVisibility::enabled()
{
    static bool on = false;
    return on;
}

WindowVisibility::WindowVisibility (juce::ComponentPeer& peer, std::function<void (bool)> changed)
    : window ((unsigned long) (juce::pointer_sized_uint) peer.getNativeHandle()), onChange (std::move (changed))
{
    // A connection of our own: JUCE's event loop drops the map and visibility events of its own
    // connection, and events selected here come only to this one.
    auto* d = XOpenDisplay (nullptr);
    if (d == nullptr || window == 0)
    {
        if (d != nullptr)
            XCloseDisplay (d);
        return;
    }
    display = d;

    // Events first, then the state: a map between the two still arrives as an event.
    XSelectInput (d, window, StructureNotifyMask | VisibilityChangeMask);
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (d, window, &attributes) != 0)
        mapped = attributes.map_state != IsUnmapped;

    fd = ConnectionNumber (d);
    juce::LinuxEventLoop::registerFdCallback (fd, [this, stillAlive = alive] (int)
    {
        if (*stillAlive)
            readEvents();
    });
}

WindowVisibility::~WindowVisibility()
{
    *alive = false;
    if (display == nullptr)
        return;
    juce::LinuxEventLoop::unregisterFdCallback (fd);
    XCloseDisplay (asDisplay (display));
}

void WindowVisibility::readEvents()
{
    auto* d = asDisplay (display);
    const bool before = seen();
    while (XPending (d) > 0)
    {
        XEvent event;
        XNextEvent (d, &event);
        if (event.xany.window != window)
            continue;
        if (event.type == MapNotify)
            mapped = true;
        else if (event.type == UnmapNotify)
            mapped = false;
        else if (event.type == VisibilityNotify)
            covered = event.xvisibility.state == VisibilityFullyObscured;
    }

    if (seen() != before && onChange != nullptr)
        onChange (seen());
}
} // namespace vimo::zemb::ui
