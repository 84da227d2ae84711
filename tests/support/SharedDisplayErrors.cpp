// Tests running side by side share one X display, and their windows come and go at any moment: JUCE
// asks the display about the window that holds the focus, or about a window's parents, and that
// window may belong to another test process that has just closed it. The display then answers
// BadWindow, and Xlib's default answer to any error ends the process. A JUCE app installs its own
// handler, which a test process is not; this one lets a vanished window pass and leaves every other
// error to Xlib's default, which reports it and ends the run.
#include <X11/Xlib.h>
#include <dlfcn.h>

namespace
{
using ErrorHandler = int (*) (Display*, XErrorEvent*);
ErrorHandler xlibDefault = nullptr;

int passVanishedWindows (Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow || xlibDefault == nullptr)
        return 0;
    return xlibDefault (display, error);
}

struct SharedDisplayErrors
{
    SharedDisplayErrors()
    {
        if (auto* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL))
            if (auto set = reinterpret_cast<ErrorHandler (*) (ErrorHandler)> (::dlsym (x11, "XSetErrorHandler")))
                xlibDefault = set (passVanishedWindows);
    }
};

const SharedDisplayErrors sharedDisplayErrors;
} // namespace
