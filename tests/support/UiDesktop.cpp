// Desktop windows for tests.
#include "UiDesktop.h"

#include "UiMessages.h"

#include <gtest/gtest.h>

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
    pumpPostedMessages();   // what showing it set going
}
} // namespace vimo::test
