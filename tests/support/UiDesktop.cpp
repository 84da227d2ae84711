// Desktop windows for tests.
#include "UiDesktop.h"

#include "UiMessages.h"

#include <gtest/gtest.h>

#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace vimo::test
{
void putOnDesktop (juce::Component& component)
{
    component.addToDesktop (0);
    component.setVisible (true);
    auto* peer = component.getPeer();
    EXPECT_TRUE (peer != nullptr
                 && pumpMessagesUntil ([peer] { return windowIsViewable (peer->getNativeHandle()); }, 10000))
        << "the window never appeared";
    handleWindowEventsSentSoFar();
    pumpPostedMessages();   // what showing it set going
}

bool focusWindowOf (juce::Component& holder, int milliseconds)
{
    auto* peer = holder.getPeer();
    if (peer == nullptr)
        return false;
    return pumpMessagesUntil ([&]
    {
        if (! holder.hasKeyboardFocus (false) || ! peer->isFocused())
        {
            holder.grabKeyboardFocus();
            return false;
        }
        // The display sent the window its focus event before the answer that says it has the focus.
        handleWindowEventsSentSoFar();
        return holder.hasKeyboardFocus (false) && peer->isFocused();
    }, milliseconds);
}

void handleWindowEventsSentSoFar()
{
    // A round trip on JUCE's own display connection (it asks for the pointer's buttons): every event
    // the display sent before its answer has been read by then.
    juce::ignoreUnused (juce::ComponentPeer::getCurrentModifiersRealtime());
    for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}
} // namespace vimo::test
