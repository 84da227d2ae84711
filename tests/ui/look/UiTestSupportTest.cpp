// The helpers every interface test leans on do what they say.
#include "tests/support/UiDesktop.h"
#include "tests/support/UiMenus.h"
#include "tests/support/UiMessages.h"
#include "tests/support/UiMouse.h"
#include "tests/support/UiPictures.h"
#include "tests/support/UiPixels.h"

#include <gtest/gtest.h>

using namespace vimo;

namespace
{
// Writes down every mouse event it gets, as text.
struct Recorder : juce::Component
{
    // Each handler passes through note, so the log keeps the order of events, while last, clicks,
    // popup, ctrl and dragged hold only the latest event's values.
    void mouseDown (const juce::MouseEvent& e) override { note ("down", e); }
    void mouseDrag (const juce::MouseEvent& e) override { note ("drag", e); }
    void mouseUp (const juce::MouseEvent& e) override { note ("up", e); }
    void mouseDoubleClick (const juce::MouseEvent& e) override { note ("double", e); }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w) override
    {
        note ("wheel", e);
        // Adds to the running total rather than replacing it, and clearing the log does not reset
        // it, so the 0.25 checked later is the sum of every wheel move since construction.
        wheel += w.deltaY;
    }

    void note (const char* what, const juce::MouseEvent& e)
    {
        log.add (what);
        last = e.position;
        clicks = e.getNumberOfClicks();
        popup = e.mods.isPopupMenu();
        ctrl = e.mods.isCtrlDown();
        // Read on every event, so after a drag the closing up event still reports true, which the
        // drag check relies on.
        dragged = e.mouseWasDraggedSinceMouseDown();
    }

    juce::StringArray log;
    juce::Point<float> last;
    int clicks = 0;
    bool popup = false, ctrl = false, dragged = false;
    float wheel = 0.0f;
};

// Hears what happens to the children of the component it listens to.
struct Listener : juce::MouseListener
{
    // The mouse listener is added with its children included, so eventComponent is the child that
    // was hit and its name tells which one heard the release.
    void mouseUp (const juce::MouseEvent& e) override { ups.add (e.eventComponent->getName()); }
    juce::StringArray ups;
};
} // namespace

TEST (UiTestSupport, MouseSendsGesturesStraightToAComponent)
{
    Recorder r;
    r.setBounds (0, 0, 100, 100);
    test::Mouse mouse (r);

    // Positions are in the component's own coordinates, and one click gives exactly one down and
    // one up.
    mouse.click ({ 10, 20 });
    EXPECT_EQ (r.log.joinIntoString (" "), "down up");
    EXPECT_EQ (r.last, juce::Point<float> (10, 20));
    EXPECT_FALSE (r.popup);

    // Only the log is cleared; the other fields keep their values until the next event overwrites
    // them.
    r.log.clear();
    mouse.rightClick ({ 5, 5 });
    EXPECT_TRUE (r.popup);
    // The explicit left-button-plus-ctrl modifiers must reach the component as ctrl without
    // counting as a popup-menu click.
    mouse.click ({ 5, 5 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_TRUE (r.ctrl);
    EXPECT_FALSE (r.popup);

    r.log.clear();
    // Four steps give four drag events between the down and the up, and the last position is the
    // end point.
    mouse.dragBetween ({ 10, 10 }, { 50, 90 }, 4);
    EXPECT_EQ (r.log.joinIntoString (" "), "down drag drag drag drag up");
    EXPECT_EQ (r.last, juce::Point<float> (50, 90));
    EXPECT_TRUE (r.dragged);

    r.log.clear();
    mouse.doubleClick ({ 30, 30 });
    // A double-click arrives as two down/up pairs followed by the double event, and the click
    // count of that last event is 2.
    EXPECT_EQ (r.log.joinIntoString (" "), "down up down up double");
    EXPECT_EQ (r.clicks, 2);

    mouse.wheel ({ 30, 30 }, 0.25f);
    EXPECT_FLOAT_EQ (r.wheel, 0.25f);
}

TEST (UiTestSupport, WindowMouseReachesTheComponentUnderThePointerAndItsListeners)
{
    juce::Component window;
    Recorder left, right;
    left.setName ("left");
    right.setName ("right");
    // The window sits at (100, 100) on screen, and its two children split it into halves 100
    // pixels wide.
    window.setBounds (100, 100, 200, 100);
    left.setBounds (0, 0, 100, 100);
    right.setBounds (100, 0, 100, 100);
    window.addAndMakeVisible (left);
    window.addAndMakeVisible (right);
    Listener listener;
    window.addMouseListener (&listener, true);
    // The window goes on the desktop before the WindowMouse is made, and it is taken off again at
    // the end of the test.
    test::putOnDesktop (window);

    test::WindowMouse mouse (window);
    // (150, 50) is in the window's coordinates and falls in the right child (x 100 to 200), which
    // sees it as (150 - 100, 50) = (50, 50).
    mouse.click ({ 150, 50 });
    EXPECT_EQ (right.log.joinIntoString (" "), "down up");
    EXPECT_EQ (right.last, juce::Point<float> (50, 50));
    EXPECT_TRUE (left.log.isEmpty());
    EXPECT_EQ (listener.ups.joinIntoString (" "), "right");

    // Two separate clicks on the same spot are not a double-click; doubleClick is.
    mouse.click ({ 150, 50 });
    // Two plain clicks on the same spot must not add a double event.
    EXPECT_FALSE (right.log.contains ("double"));
    mouse.doubleClick ({ 150, 50 });
    EXPECT_EQ (right.log.strings.getLast(), "double");

    // Positions may be given in a child's coordinates too.
    test::WindowMouse inLeft (left);
    // Positions here are in left's own coordinates, and left's origin is the window's origin.
    inLeft.dragBetween ({ 10, 10 }, { 40, 60 }, 3);
    EXPECT_EQ (left.log.joinIntoString (" "), "down drag drag drag up");
    EXPECT_EQ (left.last, juce::Point<float> (40, 60));

    inLeft.wheel ({ 20, 20 }, -0.5f);
    EXPECT_FLOAT_EQ (left.wheel, -0.5f);

    // The listener is removed and the window taken off the desktop while all of these locals are
    // still alive.
    window.removeMouseListener (&listener);
    window.removeFromDesktop();
}

TEST (UiTestSupport, MenuEntriesListEveryItemWithItsState)
{
    juce::PopupMenu sub;
    sub.addItem (20, "INNER", true, true);
    juce::PopupMenu menu;
    menu.addSectionHeader ("HEAD");
    menu.addItem (1, "ONE");
    menu.addItem (2, "TWO", false, true);
    menu.addSeparator();
    menu.addSubMenu ("MORE", sub);

    const auto entries = test::menuEntries (menu);
    // Only top-level items count: header, ONE, TWO, separator and MORE; INNER sits inside MORE's
    // submenu.
    ASSERT_EQ (entries.size(), 5u);
    EXPECT_TRUE (entries[0].header);
    EXPECT_EQ (entries[1].id, 1);
    EXPECT_TRUE (entries[1].enabled);
    EXPECT_FALSE (entries[1].ticked);
    EXPECT_FALSE (entries[2].enabled);
    EXPECT_TRUE (entries[2].ticked);
    EXPECT_TRUE (entries[3].separator);
    ASSERT_EQ (entries[4].submenu.size(), 1u);
    // menuTexts leaves out the separator and the submenu's items, so five entries give four texts.
    EXPECT_EQ (test::menuTexts (entries), juce::StringArray ({ "HEAD", "ONE", "TWO", "MORE" }));

    // INNER exists only inside the submenu, so findEntry must search nested entries as well.
    const auto* inner = test::findEntry (entries, "INNER");
    ASSERT_NE (inner, nullptr);
    EXPECT_EQ (inner->id, 20);
    EXPECT_TRUE (inner->ticked);
    EXPECT_EQ (test::findEntry (entries, "NONE"), nullptr);
}

TEST (UiTestSupport, PicturesAreWrittenAsPngIntoTheBuildFolder)
{
    // A 10 by 6 image painted at scale 2.0 comes out 20 by 12 pixels, which the checks after
    // reloading expect.
    const auto image = test::paintImage (10, 6, [] (juce::Graphics& g) { g.fillAll (juce::Colours::red); }, {}, 2.0f);
    const auto file = test::writePicture (image, "support-check");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getParentDirectory(), test::picturesFolder());
    const auto back = juce::ImageFileFormat::loadFrom (file);
    EXPECT_EQ (back.getWidth(), 20);
    EXPECT_EQ (back.getHeight(), 12);
    EXPECT_EQ (back.getPixelAt (3, 3), juce::Colours::red);
    // The picture is removed so the check leaves nothing behind in the pictures folder.
    file.deleteFile();
}
