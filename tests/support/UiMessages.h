// Lets timers, async updates and posted messages run in a test, which otherwise never returns to
// the message loop.
#pragma once

#include <juce_events/juce_events.h>

namespace vimo::test
{
inline void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Runs the message loop until `done` holds or `milliseconds` have passed; true when it held. A loaded
// machine can take many times longer than usual to deliver a timer tick or a paint, so a test that
// waits for something to happen waits for it, not for a fixed time.
template <typename Condition>
bool pumpMessagesUntil (Condition done, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        pumpMessages (10);
    }
    return true;
}
} // namespace vimo::test
