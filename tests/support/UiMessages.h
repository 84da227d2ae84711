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
} // namespace vimo::test
