// The sizes the display gives top-level windows, as another program on the display sees them: a
// window manager acts on each size a window asks for, so each one it was given is one it may report
// back, in its own time.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

namespace vimo::test
{
class NativeWindowSizes
{
public:
    NativeWindowSizes();   // watches windows made from now on
    ~NativeWindowSizes();

    // Each size the window took after it was made, in order; none while it keeps the size it was
    // made with.
    std::vector<juce::Point<int>> of (void* nativeHandle);

private:
    void* display = nullptr;   // a connection of our own (Display*)
    struct Window { juce::Point<int> made; std::vector<juce::Point<int>> taken; };
    std::map<unsigned long, Window> windows;

    JUCE_DECLARE_NON_COPYABLE (NativeWindowSizes)
};
} // namespace vimo::test
