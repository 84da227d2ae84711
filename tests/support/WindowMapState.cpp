// Whether the display shows a window yet: a window is mapped some time after JUCE asks for it, later
// still on a busy machine. Asked on a connection of our own (window ids are the display's, not a
// connection's), with the X library loaded as JUCE loads it, so the tests link no X library. The same
// connection unmaps a window behind JUCE's back, for a test that needs an event on its way to a
// window's watchers while no message runs.
#include <X11/Xlib.h>
#include <dlfcn.h>

namespace vimo::test
{
namespace
{
const auto& ownConnection()
{
    using OpenDisplay = Display* (*) (const char*);
    using GetAttributes = Status (*) (Display*, Window, XWindowAttributes*);
    using CloseDisplay = int (*) (Display*);
    using UnmapWindow = int (*) (Display*, Window);
    using Sync = int (*) (Display*, Bool);
    struct Connection
    {
        Connection()
        {
            if (auto* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL))
            {
                auto open = reinterpret_cast<OpenDisplay> (::dlsym (x11, "XOpenDisplay"));
                getAttributes = reinterpret_cast<GetAttributes> (::dlsym (x11, "XGetWindowAttributes"));
                close = reinterpret_cast<CloseDisplay> (::dlsym (x11, "XCloseDisplay"));
                unmap = reinterpret_cast<UnmapWindow> (::dlsym (x11, "XUnmapWindow"));
                sync = reinterpret_cast<Sync> (::dlsym (x11, "XSync"));
                if (open != nullptr && getAttributes != nullptr && close != nullptr && unmap != nullptr && sync != nullptr)
                    display = open (nullptr);
            }
        }
        ~Connection()
        {
            if (display != nullptr)
                close (display);
        }
        Display* display = nullptr;
        GetAttributes getAttributes = nullptr;
        CloseDisplay close = nullptr;
        UnmapWindow unmap = nullptr;
        Sync sync = nullptr;
    };
    static const Connection connection;   // opened on first use, closed at exit
    return connection;
}

Window asWindow (void* nativeHandle) { return (Window) reinterpret_cast<unsigned long> (nativeHandle); }
} // namespace

bool windowIsViewable (void* nativeHandle)
{
    const auto& connection = ownConnection();
    if (connection.display == nullptr || nativeHandle == nullptr)
        return false;
    XWindowAttributes attributes {};
    return connection.getAttributes (connection.display, asWindow (nativeHandle), &attributes) != 0
           && attributes.map_state == IsViewable;
}

bool unmapWindow (void* nativeHandle)
{
    const auto& connection = ownConnection();
    if (connection.display == nullptr || nativeHandle == nullptr)
        return false;
    connection.unmap (connection.display, asWindow (nativeHandle));
    connection.sync (connection.display, False);
    return true;
}
} // namespace vimo::test
