// A window out of sight paints nothing: the watcher follows the window being unmapped and shown
// again and being fully covered by another window, and the editor hides its content (and with it
// every page timer and the scene's frames) while its window cannot be seen.
#include "EditorRig.h"

#include "tests/support/UiDesktop.h"
#include "ui/editor/WindowVisibility.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <poll.h>

#include <algorithm>
#include <memory>
#include <vector>

using vimo::test::pumpMessagesUntil;
using vimo::zemb::ui::WindowVisibility;

namespace
{
// A place of its own on the screen, away from where windows open.
const juce::Rectangle<int> quietCorner { 1150, 930, 60, 40 };
} // namespace

TEST (WindowVisibility, FollowsTheWindowBeingUnmappedShownCoveredAndUncovered)
{
    // Opaque windows, as the app's is: the server composites see-through ones and never calls them
    // covered.
    juce::Component window;
    window.setOpaque (true);
    window.setBounds (quietCorner);
    vimo::test::putOnDesktop (window);
    ASSERT_NE (window.getPeer(), nullptr);

    std::vector<bool> changes;
    WindowVisibility watcher (*window.getPeer(), [&] (bool seen) { changes.push_back (seen); });
    EXPECT_TRUE (watcher.seen());

    window.setVisible (false);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! watcher.seen(); }, 5000));
    window.setVisible (true);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return watcher.seen(); }, 5000));

    {
        juce::Component cover;
        cover.setOpaque (true);
        cover.setBounds (quietCorner.expanded (10));
        vimo::test::putOnDesktop (cover);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return ! watcher.seen(); }, 5000));
    }
    EXPECT_TRUE (pumpMessagesUntil ([&] { return watcher.seen(); }, 5000));

    // The display is this test's own: no other window covers this one meanwhile.
    const std::vector<bool> expected { false, true, false, true };
    EXPECT_EQ (changes, expected);
    window.removeFromDesktop();
}

TEST (WindowVisibility, ADeletedWatcherReadsNothingThoughItsEventsWereReadyInTheSameRound)
{
    // The event loop polls every descriptor, copies the callbacks of all that are ready, then calls
    // them in order: the message queue's (opened first) before the watcher's connection. A posted
    // message that deletes the watcher (the editor closed, or reset from the app's menu) while an
    // event waits on that connection is followed, in the same round, by the watcher's callback.
    juce::Component window;
    window.setOpaque (true);
    window.setBounds (quietCorner);
    vimo::test::putOnDesktop (window);
    ASSERT_NE (window.getPeer(), nullptr);

    const auto fdsBefore = juce::LinuxEventLoopInternal::getRegisteredFds();
    std::vector<bool> changes;
    auto watcher = std::make_unique<WindowVisibility> (*window.getPeer(), [&] (bool seen) { changes.push_back (seen); });
    int watcherFd = -1;
    for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        if (std::find (fdsBefore.begin(), fdsBefore.end(), fd) == fdsBefore.end())
            watcherFd = fd;
    ASSERT_GE (watcherFd, 0) << "the watcher has no connection of its own";

    // An unmap waits on the watcher's connection, and no message has run since it was made.
    ASSERT_TRUE (vimo::test::unmapWindow (window.getPeer()->getNativeHandle()));
    pollfd ready { watcherFd, POLLIN, 0 };
    ASSERT_EQ (::poll (&ready, 1, 5000), 1) << "the unmap never reached the watcher";

    juce::MessageManager::callAsync ([&watcher] { watcher.reset(); });
    EXPECT_TRUE (pumpMessagesUntil ([&] { return watcher == nullptr; }, 5000));
    EXPECT_TRUE (vimo::test::pumpPostedMessages());
    // Gone before it read the unmap: it tells nobody about it.
    EXPECT_TRUE (changes.empty());
    window.removeFromDesktop();
}

struct WindowOutOfSight : vimo::test::EditorRig
{
    WindowOutOfSight() { WindowVisibility::enabled() = true; }
    ~WindowOutOfSight() override { WindowVisibility::enabled() = false; }
};

TEST_F (WindowOutOfSight, TheEditorStopsItsPagesAndTheSceneUntilTheWindowShowsAgain)
{
    auto& e = open();
    e.setTopLeftPosition (quietCorner.getPosition() - juce::Point<int> (600, 500));
    vimo::test::putOnDesktop (e);
    auto& scene = e.playPage.scene;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return scene.isTimerRunning(); }, 5000));

    e.setVisible (false);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! e.content.isVisible(); }, 5000));
    EXPECT_FALSE (scene.isTimerRunning());

    e.setVisible (true);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return e.content.isVisible(); }, 5000));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return scene.isTimerRunning(); }, 5000));
    e.removeFromDesktop();
}


TEST_F (WindowOutOfSight, TheEditorFollowsTheNewWindowWhenItIsPutOnAnotherAtOnce)
{
    // Taken off its window and put on a new one before its next tick: the new peer may sit where the
    // old one did in memory, and the editor must still watch the new window, not the one that is gone.
    auto& e = open();
    e.setTopLeftPosition (quietCorner.getPosition() - juce::Point<int> (600, 500));
    vimo::test::putOnDesktop (e);
    const auto hideAndShow = [&e]
    {
        e.setVisible (false);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return ! e.content.isVisible(); }, 5000));
        e.setVisible (true);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return e.content.isVisible(); }, 5000));
    };
    hideAndShow();   // the editor watches its first window

    e.removeFromDesktop();
    vimo::test::putOnDesktop (e);
    hideAndShow();
    e.removeFromDesktop();
}
