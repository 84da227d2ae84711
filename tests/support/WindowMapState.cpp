// Whether the display shows a window yet: a window is mapped some time after JUCE asks for it, later
// still on a busy machine. Asked on a connection of our own (window ids are the display's, not a
// connection's), with the X library loaded as JUCE loads it, so the tests link no X library.
#include <X11/Xlib.h>
#include <dlfcn.h>

namespace vimo::test
{
bool windowIsViewable (void* nativeHandle)
{
    using OpenDisplay = Display* (*) (const char*);
    using GetAttributes = Status (*) (Display*, Window, XWindowAttributes*);
    using CloseDisplay = int (*) (Display*);
    struct Connection
    {
        Connection()
        {
            if (auto* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL))
            {
                auto open = reinterpret_cast<OpenDisplay> (::dlsym (x11, "XOpenDisplay"));
                getAttributes = reinterpret_cast<GetAttributes> (::dlsym (x11, "XGetWindowAttributes"));
                close = reinterpret_cast<CloseDisplay> (::dlsym (x11, "XCloseDisplay"));
                if (open != nullptr && getAttributes != nullptr && close != nullptr)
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
    };
    static const Connection connection;   // opened on first use, closed at exit

    if (connection.display == nullptr || nativeHandle == nullptr)
        return false;
    XWindowAttributes attributes {};
    return connection.getAttributes (connection.display, (Window) reinterpret_cast<unsigned long> (nativeHandle), &attributes) != 0
           && attributes.map_state == IsViewable;
}
} // namespace vimo::test
