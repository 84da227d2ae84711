// The window's input reaches the editor however busy its message loop is: a key the X library has
// already read (along with another answer from the display) is handled at the editor's next tick,
// though no further byte comes from the display to wake JUCE's loop for it.
#include "EditorRig.h"

#include "tests/support/UiDesktop.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>

namespace
{
// A key press and release sent to a window from a display connection of the test's own, with the
// X library loaded as JUCE loads it, so the tests link no X library.
struct KeySender
{
    KeySender()
    {
        if (auto* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL))
        {
            auto open = reinterpret_cast<Display* (*) (const char*)> (::dlsym (x11, "XOpenDisplay"));
            sendEvent = reinterpret_cast<Status (*) (Display*, Window, Bool, long, XEvent*)> (::dlsym (x11, "XSendEvent"));
            sync = reinterpret_cast<int (*) (Display*, Bool)> (::dlsym (x11, "XSync"));
            keycode = reinterpret_cast<KeyCode (*) (Display*, KeySym)> (::dlsym (x11, "XKeysymToKeycode"));
            close = reinterpret_cast<int (*) (Display*)> (::dlsym (x11, "XCloseDisplay"));
            if (open != nullptr && sendEvent != nullptr && sync != nullptr && keycode != nullptr && close != nullptr)
                display = open (nullptr);
        }
    }
    ~KeySender()
    {
        if (display != nullptr)
            close (display);
    }

    // Returns once the display has taken both events for the window.
    bool send (void* nativeHandle, KeySym key)
    {
        if (display == nullptr)
            return false;
        const auto window = (Window) reinterpret_cast<unsigned long> (nativeHandle);
        for (const int type : { KeyPress, KeyRelease })
        {
            XEvent event {};
            event.xkey.type = type;
            event.xkey.display = display;
            event.xkey.window = window;
            event.xkey.root = DefaultRootWindow (display);
            event.xkey.same_screen = True;
            event.xkey.keycode = keycode (display, key);
            if (sendEvent (display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event) == 0)
                return false;
        }
        sync (display, False);
        return true;
    }

    Display* display = nullptr;
    Status (*sendEvent) (Display*, Window, Bool, long, XEvent*) = nullptr;
    int (*sync) (Display*, Bool) = nullptr;
    KeyCode (*keycode) (Display*, KeySym) = nullptr;
    int (*close) (Display*) = nullptr;
};
} // namespace

using WindowInput = vimo::test::EditorRig;

TEST_F (WindowInput, AKeyTheXLibraryHasReadIsHandledAtTheNextTick)
{
    // STILL, so nothing paints and no byte from the display wakes the loop but the key's own; the
    // learn is armed before the window shows, so its lit MIDI key is painted with the start.
    store ({ { "animaRate", "2" } });
    processor.midiMap->learnTarget.store (9);
    auto& opened = open();
    vimo::test::putOnDesktop (opened);
    opened.grabKeyboardFocus();
    ASSERT_TRUE (vimo::test::pumpMessagesUntil ([&] { return opened.midiIcon.getToggleState(); }, 5000));
    // The start's last paints land (a fixed time: only to reach a window that stands still).
    vimo::test::pumpMessages (1500);

    KeySender keys;
    ASSERT_TRUE (keys.send (opened.getPeer()->getNativeHandle(), XK_Escape)) << "no display connection of our own";
    // A round trip on JUCE's connection (it asks for the pointer's buttons) reads the key into the X
    // library's queue, as a paint's completion or a size query does in a busy loop.
    juce::ignoreUnused (juce::ComponentPeer::getCurrentModifiersRealtime());

    EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&] { return processor.midiMap->learnTarget.load() < 0; }, 5000))
        << "Escape was read from the display but never handled: the MIDI learn is still armed";
    opened.removeFromDesktop();
}
