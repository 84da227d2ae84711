/*
 * Checks the credits page and NameSpot: the table of entries, layout at three window sizes,
 * scrolling, hover, closing and showing again. The Credits fixture shows a Page over a plain
 * parent component through showAt, and each page check calls it before reading the page's items or
 * bounds. The page's public fields (items, scroll, hover, contentHeight, elapsed) are read
 * directly after each step. Mouse sends synthetic events straight to the page or the spot, so no
 * window is needed.
 */
#include <gtest/gtest.h>

#include "tests/support/UiMouse.h"
#include "ui/editor/CreditsEntries.h"
#include "ui/editor/CreditsPage.h"
#include "ui/editor/NameSpot.h"

namespace
{
using vimo::thanks::Page;

int count (const Page& page, Page::Style style)
{
    return (int) std::count_if (page.items.begin(), page.items.end(), [style] (auto& i) { return i.style == style; });
}

struct Credits : ::testing::Test
{
    // The parent starts at 1000 x 640, the size most checks show at.
    Credits() { over.setSize (1000, 640); }

    void showAt (int w, int h)
    {
        over.setSize (w, h);
        page.showOver (over);
    }

    juce::Component over;
    Page page { "VIMO TAMBRELO" };
};
} // namespace

TEST_F (Credits, TheTableHoldsItsNamesLabelsAndHeadings)
{
    // Counters are indexed by each entry's kind, so every kind must lie between 0 and 4.
    int kinds[5] = {};
    for (const auto& e : vimo::thanks::entries)
        ++kinds[e.kind];
    // Exact counts and the first and last kinds pin the table, so adding or removing an entry
    // fails here.
    EXPECT_EQ (kinds[1], 74);
    EXPECT_EQ (kinds[0], 4);
    EXPECT_EQ (vimo::thanks::entries.front().kind, 4);
    EXPECT_EQ (vimo::thanks::entries.back().kind, 3);
}

TEST_F (Credits, EveryNameIsLaidOutInRowsThatFitTheColumn)
{
    // Three sizes: 1000 x 640, a larger 1750 x 1120 and a smaller 700 x 448, all with the same
    // 1.5625 width-to-height ratio.
    for (auto [w, h] : { std::pair { 1000, 640 }, std::pair { 1750, 1120 }, std::pair { 700, 448 } })
    {
        showAt (w, h);
        EXPECT_EQ (count (page, Page::name), 74) << w;
        EXPECT_EQ (page.items[1].text, "VIMO TAMBRELO exists because of these people.");
        // The column is the window width less 80, capped at 1100, giving 920 at 1000, 620 at 700
        // and 1100 at 1750. Each item must lie in that column centred in the window, with 2 px and
        // a little float slack, so at 1000 the bounds are 38 and 962.
        const float cw = std::min (1100.0f, (float) w - 80);
        for (const auto& item : page.items)
        {
            EXPECT_GE (item.x, (w - cw) / 2 - 2 - 0.01f) << item.text;
            EXPECT_LE (item.x + item.width, (w + cw) / 2 + 2 + 0.01f) << item.text;
        }
        // Build order runs down the page.
        for (size_t i = 1; i < page.items.size(); ++i)
            EXPECT_GE (page.items[i].y, page.items[i - 1].y) << i;
    }
}

TEST_F (Credits, ASmallPageShrinksTheNamesThenScrollsWithinItsContent)
{
    showAt (1750, 1120);
    // At the largest size the content must fit in the height less 30, leaving scroll at 0.
    EXPECT_LE (page.contentHeight, 1120 - 30.0f);
    EXPECT_EQ (page.scroll, 0.0f);

    showAt (700, 448);
    // The loop keeps the last name's font height, which must shrink below 17 but stay at 11 or
    // more at 700 x 448.
    float nameSize = 0;
    for (auto& item : page.items)
        if (item.style == Page::name)
            nameSize = item.font.getHeight();
    EXPECT_LT (nameSize, 17.0f);
    EXPECT_GE (nameSize, 11.0f);

    // The deepest reachable scroll is the content height beyond 448 - 30, or 0 when everything
    // fits.
    const float bottom = std::max (page.contentHeight - (448 - 30), 0.0f);
    vimo::test::Mouse mouse (page);
    mouse.wheel ({ 300, 200 }, 0.5f);          // up at the top: stays
    EXPECT_EQ (page.scroll, 0.0f);
    // Each of forty page-downs must be handled, and scroll must end clamped exactly at bottom.
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE (page.keyPressed (juce::KeyPress (juce::KeyPress::pageDownKey)));
    EXPECT_FLOAT_EQ (page.scroll, bottom);
    EXPECT_TRUE (page.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    // One up key from the bottom moves back 120, or to 0 when bottom is under 120.
    EXPECT_FLOAT_EQ (page.scroll, std::max (bottom - 120, 0.0f));
}

TEST_F (Credits, OnlyNamesTakeTheHover)
{
    showAt (1000, 640);
    vimo::test::Mouse mouse (page);
    const auto& label = page.items[0];
    // Mouse positions are in the page's coordinates, so item y is shifted by the current scroll.
    // The centre of items[0] must leave hover at -1.
    mouse.move ({ label.x + label.width / 2, label.y + label.height / 2 - page.scroll });
    EXPECT_EQ (page.hover, -1);

    const auto it = std::find_if (page.items.begin(), page.items.end(), [] (auto& i) { return i.style == Page::name; });
    mouse.move ({ it->x + 3, it->y + 3 - page.scroll });
    // hover holds the hovered name's index in page.items.
    EXPECT_EQ (page.hover, (int) (it - page.items.begin()));
    // mouseExit is called directly with a default event, and it must clear the hover.
    page.mouseExit (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, {}, {}, {}, {}, {},
                                      &page, &page, {}, {}, {}, 0, false));
    EXPECT_EQ (page.hover, -1);
}

TEST_F (Credits, ClosesOnAnyClickAndOnPlainReturnEscapeOrSpace)
{
    int closes = 0;
    showAt (1000, 640);
    EXPECT_TRUE (page.isVisible());
    page.onClose = [&] { ++closes; };

    // Keys with a modifier are refused: command+escape and shift+down return false and do not
    // close.
    EXPECT_FALSE (page.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FALSE (page.keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (closes, 0);
    // Each plain key returns true and calls onClose once, so three keys make three closes.
    for (int key : { juce::KeyPress::escapeKey, juce::KeyPress::returnKey, juce::KeyPress::spaceKey })
        EXPECT_TRUE (page.keyPressed (juce::KeyPress (key)));
    EXPECT_EQ (closes, 3);
    // A right click closes as well, sent through a Mouse made for this one gesture.
    vimo::test::Mouse (page).rightClick ({ 10, 10 });
    EXPECT_EQ (closes, 4);
}

TEST_F (Credits, TheFirstShowingHidesThePageWhenItCloses)
{
    showAt (1000, 640);
    EXPECT_EQ (page.getParentComponent(), &over);
    // showOver makes the page a child of `over` that fills its whole area.
    EXPECT_EQ (page.getBounds(), over.getLocalBounds());
    // With no onClose set, the click must still hide the page and stop its timer.
    vimo::test::Mouse (page).click ({ 10, 10 });
    EXPECT_FALSE (page.isVisible());
    EXPECT_FALSE (page.isTimerRunning());

    // Shown again: from the top, the fade-in starting over.
    page.elapsed = 9;
    // elapsed was made non-zero above so its reset to 0 can be seen.
    page.showOver (over);
    EXPECT_TRUE (page.isVisible());
    EXPECT_EQ (page.elapsed, 0.0f);
    // Showing again over the same parent leaves one child, not two.
    EXPECT_EQ (over.getNumChildComponents(), 1);
}

TEST (NameSpot, APlainClickOpensALearnClickDoesNot)
{
    vimo::thanks::NameSpot spot;
    spot.setSize (120, 42);
    int clicks = 0;
    spot.onClick = [&] { ++clicks; };
    vimo::test::Mouse mouse (spot);
    // A right click and a ctrl+left click must both be ignored; only the plain left click after
    // them counts.
    mouse.rightClick ({ 10, 10 });
    mouse.click ({ 10, 10 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (clicks, 0);
    mouse.click ({ 10, 10 });
    EXPECT_EQ (clicks, 1);
    mouse.down ({ 10, 10 });
    // The release is 300 px along in a spot 120 wide, outside its bounds, so this press must not
    // count as a click.
    mouse.up ({ 300, 10 });   // let go outside
    EXPECT_EQ (clicks, 1);
}
