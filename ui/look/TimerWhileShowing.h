// Runs a component's refresh timer only while the component is showing: its page is the one in
// front, every parent is visible and the window is on screen. An idle editor then wakes only for
// what it can show, and a page brought back to the front refreshes at once instead of a tick later.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vimo::zemb::ui
{
class TimerWhileShowing : private juce::ComponentMovementWatcher
{
public:
    // timer is the owner's own (usually the owner itself); the interval is the one it ran at before.
    TimerWhileShowing (juce::Component& owner, juce::Timer& timer, int intervalMs);
    ~TimerWhileShowing() override;

    // Starts or stops the timer to match whether the owner is showing; a start ticks at once.
    void update();

private:
    // visibilityChanged() alone misses a parent being shown, hidden or put on the desktop: the
    // watcher listens to every parent.
    void componentPeerChanged() override { update(); }
    void componentVisibilityChanged() override { update(); }
    void componentMovedOrResized (bool, bool) override {}
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    juce::Component& owner;
    juce::Timer& timer;
    const int intervalMs;
};
} // namespace vimo::zemb::ui
