// Lets timers, async updates and posted messages run in a test, which otherwise never returns to
// the message loop.
#pragma once

#include <juce_events/juce_events.h>

#include <memory>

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

// Runs the message loop until `counter` (paints, ticks) has stood still for `quietMilliseconds`; false
// if it still moved after `milliseconds`. For a test about to prove that nothing more happens, once
// what was already on its way has happened.
inline bool pumpMessagesUntilQuiet (const int& counter, int quietMilliseconds, int milliseconds)
{
    int seen = counter;
    auto quietSince = juce::Time::getMillisecondCounter();
    return pumpMessagesUntil ([&]
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (counter != seen)
        {
            seen = counter;
            quietSince = now;
        }
        return now - quietSince >= (juce::uint32) quietMilliseconds;
    }, milliseconds);
}

// Runs the message loop until every message posted before this call has been handled (the queue is
// first in, first out); false if that took longer than `milliseconds`. For a test that proves a posted
// message changes nothing, without guessing how long the message takes to arrive.
inline bool pumpPostedMessages (int milliseconds = 10000)
{
    auto handled = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([handled] { *handled = true; });
    return pumpMessagesUntil ([&handled] { return *handled; }, milliseconds);
}
} // namespace vimo::test
