// Closes a top-level window the way a window manager does when the user clicks its close box: a
// WM_DELETE_WINDOW message to the windows with exactly the given title that belong to one process
// (_NET_WM_PID), so other apps on a shared test display are left alone. The test display runs no
// window manager, and JUCE looks up the window-manager atoms only if they already exist when the app
// starts, so this helper interns them first, says so through the ready file, stays connected (an X
// server may reset when its last client leaves) and closes the window once the go file appears,
// holding the process id.
//
// Usage: close_window <title> <ready file> <go file> <timeout seconds>
// Exit 0 when at least one window was asked to close, 1 when none matched or time ran out.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace
{
long windowPid (Display* display, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty (display, window, XInternAtom (display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                            &type, &format, &items, &after, &data) == Success
        && data != nullptr && format == 32 && items == 1)
        pid = (long) *reinterpret_cast<unsigned long*> (data);
    if (data != nullptr)
        XFree (data);
    return pid;
}

bool hasTitle (Display* display, Window window, const char* title)
{
    XTextProperty property {};
    if (XGetWMName (display, window, &property) == 0 || property.value == nullptr)
        return false;
    const bool same = std::string (reinterpret_cast<const char*> (property.value), property.nitems) == title;
    XFree (property.value);
    return same;
}

int askToClose (Display* display, Window window, const char* title, long pid, Atom protocols, Atom deleteWindow)
{
    int asked = 0;
    if (hasTitle (display, window, title) && windowPid (display, window) == pid)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) deleteWindow;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent (display, window, False, NoEventMask, &event);
        ++asked;
    }

    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) != 0)
    {
        for (unsigned i = 0; i < count; ++i)
            asked += askToClose (display, children[i], title, pid, protocols, deleteWindow);
        if (children != nullptr)
            XFree (children);
    }
    return asked;
}

long readPid (const char* path)
{
    long pid = -1;
    std::ifstream in (path);
    return (in >> pid) ? pid : -1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf (stderr, "usage: close_window <title> <ready file> <go file> <timeout seconds>\n");
        return 64;
    }
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "close_window: no display\n");
        return 69;
    }
    const Atom protocols = XInternAtom (display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);
    XSync (display, False);
    std::ofstream (argv[2]) << "ready\n";

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (std::atoi (argv[4]));
    long pid = -1;
    while ((pid = readPid (argv[3])) <= 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));

    const int asked = pid > 0 ? askToClose (display, DefaultRootWindow (display), argv[1], pid, protocols, deleteWindow) : 0;
    XSync (display, False);
    XCloseDisplay (display);
    if (asked == 0)
        std::fprintf (stderr, "close_window: no window titled \"%s\" of process %ld was asked to close\n", argv[1], pid);
    return asked > 0 ? 0 : 1;
}
