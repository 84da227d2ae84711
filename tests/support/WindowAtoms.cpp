// A bare X server (Xvfb without a window manager) starts without the window-manager atoms, and JUCE
// looks them up without creating them: its first window would then set a property named by atom 0
// and the X error would end the test run. Creating them before JUCE opens its own connection makes a
// fresh test display behave like a desktop. The connection stays open for the whole run (a bare
// server resets, and forgets its atoms, when its last client leaves) and is closed at exit, so the
// leak checker of the sanitizer build sees nothing held.
#include <dlfcn.h>
#include <initializer_list>

namespace
{
struct WindowAtoms
{
    WindowAtoms()
    {
        auto* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (x11 == nullptr)
            return;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        auto open = reinterpret_cast<OpenDisplay> (::dlsym (x11, "XOpenDisplay"));
        auto intern = reinterpret_cast<InternAtom> (::dlsym (x11, "XInternAtom"));
        closeDisplay = reinterpret_cast<CloseDisplay> (::dlsym (x11, "XCloseDisplay"));

        if (open != nullptr && intern != nullptr && closeDisplay != nullptr)
        {
            display = open (nullptr);
            if (display != nullptr)
            {
                for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                          "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                          "_NET_WM_STATE_HIDDEN" })
                    intern (display, name, 0);
            }
        }
    }

    ~WindowAtoms()
    {
        if (display != nullptr)
            closeDisplay (display);
    }

    using CloseDisplay = int (*) (void*);
    CloseDisplay closeDisplay = nullptr;
    void* display = nullptr;
};

const WindowAtoms windowAtoms;
} // namespace
