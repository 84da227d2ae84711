// Reaches JUCE's own display connection (its X headers are opt-in) and runs the loop's handler for
// it, the one the loop runs when the connection has bytes waiting: it handles queued events until
// none is left, and returns at once when there is none.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/editor/WindowInput.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace vimo::zemb::ui::windowInput
{
void handleWaiting()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return;
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (windowSystem->getDisplay()));
}
} // namespace vimo::zemb::ui::windowInput
