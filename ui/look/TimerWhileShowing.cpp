/*
 * Watches the owner and every parent for visibility and peer changes and starts or stops the given
 * timer to match the owner's isShowing().
 */
#include "ui/look/TimerWhileShowing.h"

namespace vimo::zemb::ui
{
TimerWhileShowing::TimerWhileShowing (juce::Component& c, juce::Timer& t, int ms)
    : juce::ComponentMovementWatcher (&c), owner (c), timer (t), intervalMs (ms)
{
    update();
}

TimerWhileShowing::~TimerWhileShowing()
{
    timer.stopTimer();
}

void TimerWhileShowing::update()
{
    const bool showing = owner.isShowing();
    // Nothing to do when the timer already matches.
    if (showing == timer.isTimerRunning())
        return;

    if (showing)
    {
        timer.startTimer (intervalMs);
        // One tick at once, so a page that comes back shows current values without waiting an
        // interval.
        timer.timerCallback();
    }
    else
    {
        timer.stopTimer();
    }
}
} // namespace vimo::zemb::ui
