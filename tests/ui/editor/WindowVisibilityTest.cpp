// A window out of sight paints nothing: the watcher follows the window being unmapped and shown
// again and being fully covered by another window, and the editor hides its content (and with it
// every page timer and the scene's frames) while its window cannot be seen.
#include "EditorRig.h"

#include "tests/support/UiDesktop.h"
#include "ui/editor/WindowVisibility.h"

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

struct WindowOutOfSight : vimo::test::EditorRig
{
    WindowOutOfSight() { WindowVisibility::enabled() = true; }
    ~WindowOutOfSight() override { WindowVisibility::enabled() = false; }
};

TEST_F (WindowOutOfSight, TheEditorStopsItsPagesAndTheSceneUntilTheWindowShowsAgain)
{
    auto& editor = open();
    editor.setTopLeftPosition (quietCorner.getPosition() - juce::Point<int> (600, 500));
    vimo::test::putOnDesktop (editor);
    auto& scene = editor.playPage.scene;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return scene.isTimerRunning(); }, 5000));

    editor.setVisible (false);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! editor.content.isVisible(); }, 5000));
    EXPECT_FALSE (scene.isTimerRunning());

    editor.setVisible (true);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return editor.content.isVisible(); }, 5000));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return scene.isTimerRunning(); }, 5000));
    editor.removeFromDesktop();
}

