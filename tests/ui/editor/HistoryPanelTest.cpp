/*
 * Tests the history panel's naming of undo steps and its list of them. A step's name is its label,
 * the unit separator character and the current time in milliseconds; labelOf and timeOf read these
 * back, giving CHANGE and 0 for what they cannot read. The History fixture makes real undo steps
 * through the processor. The panel lists them newest first, marks the current one with NOW and
 * ends with OPENED. A click on a row undoes or redoes to that row and reports the jump through
 * onSay or the editor's status line.
 */
#include <gtest/gtest.h>

#include "tests/ui/editor/EditorRig.h"
#include "ui/editor/HistoryPanel.h"

TEST (HistoryPanel, NameIsLabelUnitSeparatorAndCurrentMilliseconds)
{
    const auto before = juce::Time::currentTimeMillis();
    const auto name = vimo::zemb::ui::HistoryPanel::name ("PRESET  |  FJORD SWELL");
    const auto after = juce::Time::currentTimeMillis();

    // The separator is character 31, and a position above 0 shows that a non-empty label comes
    // before it.
    const auto separator = name.indexOfChar (static_cast<juce::juce_wchar> (31));
    ASSERT_GT (separator, 0);
    EXPECT_EQ (name.substring (0, separator), "PRESET  |  FJORD SWELL");

    const auto stamp = name.substring (separator + 1);
    EXPECT_TRUE (stamp.containsOnly ("0123456789"));
    // The stamp was taken between the two clock reads, so it must fall within them.
    EXPECT_GE (stamp.getLargeIntValue(), before);
    EXPECT_LE (stamp.getLargeIntValue(), after);
}

TEST (HistoryPanel, LabelOfGivesBackTheLabelOrChange)
{
    using vimo::zemb::ui::HistoryPanel;
    const auto unit = juce::String::charToString (static_cast<juce::juce_wchar> (31));

    struct Case { juce::String name, label; };
    const Case cases[] = {
        { HistoryPanel::name ("CUTOFF  0.40 > 0.62"), "CUTOFF  0.40 > 0.62" },
        { HistoryPanel::name (juce::String (juce::CharPointer_UTF8 ("PRESET  \xc2\xb7  NORD"))),
          juce::String (juce::CharPointer_UTF8 ("PRESET  \xc2\xb7  NORD")) },
        { "PLAIN LABEL", "PLAIN LABEL" },
        { "", "CHANGE" },
        { HistoryPanel::name (""), "CHANGE" },
        { "LEFT" + unit + "RIGHT" + unit + "123", "LEFT" },
    };
    // An empty name and a name with an empty label both give CHANGE. With two separators only the
    // text before the first is the label, and a name with no separator is its own label.
    for (const auto& c : cases)
        EXPECT_EQ (HistoryPanel::labelOf (c.name), c.label) << c.name;
}

TEST (HistoryPanel, TimeOfReadsTheStampOrGivesNone)
{
    using vimo::zemb::ui::HistoryPanel;
    const auto unit = juce::String::charToString (static_cast<juce::juce_wchar> (31));

    const auto before = juce::Time::currentTimeMillis();
    const auto stamped = HistoryPanel::timeOf (HistoryPanel::name ("X"));
    EXPECT_GE (stamped, before);
    EXPECT_LE (stamped, juce::Time::currentTimeMillis());

    // These all read as 0: no separator, nothing after it, letters, a sign, zero, and a stamp too
    // long for a 64-bit count.
    for (const auto& name : { juce::String ("NO TIME"), "X" + unit, "X" + unit + "soon", "X" + unit + "-5",
                              "X" + unit + "0", "X" + unit + "99999999999999999999999" })
        EXPECT_EQ (HistoryPanel::timeOf (name), 0) << name;
}

namespace
{
using vimo::zemb::ui::HistoryPanel;

// A real processor whose undo manager holds named steps, each a change of the echo level.
struct History : vimo::test::EditorRig
{
    void step (const juce::String& label)
    {
        auto values = processor.currentValues();
        // Each step sets value 25 to its own count over ten, so the first, second and third steps
        // leave 0.1, 0.2 and 0.3, and a jump can be checked by the value it leaves.
        values[25] = (float) ++made / 10.0f;
        processor.setValues (values, HistoryPanel::name (label));
    }

    // The rows' texts, joined so a failure prints them.
    static juce::String rows (HistoryPanel& panel)
    {
        juce::StringArray texts;
        for (int row = 0; row < panel.getNumRows(); ++row)
            texts.add (panel.rowText (row));
        return texts.joinIntoString (" / ");
    }
    static juce::String rowsOf (std::initializer_list<const char*> texts)
    {
        return juce::StringArray (texts).joinIntoString (" / ");
    }

    void click (HistoryPanel& panel, int row)
    {
        // The event only carries the click, which goes straight to listBoxItemClicked with no hit
        // test on the list.
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                      0.0f, 0.0f, &panel.list, &panel.list, juce::Time::getCurrentTime(), {},
                                      juce::Time::getCurrentTime(), 1, false);
        panel.listBoxItemClicked (row, event);
    }

    int made = 0;
};
} // namespace

TEST_F (History, AnEmptyHistoryShowsOpenedAsTheCurrentRow)
{
    HistoryPanel panel (processor.undoManager);
    // With no steps the only row is OPENED, and it is current and has no time.
    EXPECT_EQ (rows (panel), rowsOf ({ "NOW   OPENED" }));
    EXPECT_EQ (panel.currentRow(), 0);
    EXPECT_EQ (panel.rowTime (0), "");
}

TEST_F (History, StepsShowNewestFirstWithTheirTimesAndAClickJumpsThere)
{
    const auto start = juce::Time::getCurrentTime();
    step ("PRESET  FJORD");
    step ("CUTOFF");
    step ("");
    HistoryPanel panel (processor.undoManager);
    juce::StringArray said;
    panel.onSay = [&said] (const juce::String& text) { said.add (text); };

    // The third step had an empty label, so it shows as CHANGE.
    EXPECT_EQ (rows (panel), rowsOf ({ "NOW   CHANGE", "CUTOFF", "PRESET  FJORD", "OPENED" }));
    for (int row = 0; row < 3; ++row)
    {
        // Named a moment ago: the clock now or a second earlier.
        const auto shown = panel.rowTime (row);
        // The seconds may tick over between the steps and this check, so either clock reading
        // passes.
        EXPECT_TRUE (shown == start.formatted ("%H:%M:%S") || shown == juce::Time::getCurrentTime().formatted ("%H:%M:%S"))
            << shown;
    }
    EXPECT_EQ (panel.rowTime (3), "");

    // Going from row 0 to row 2 is two undos, back to the first step, whose value is 0.1.
    click (panel, 2);   // two rows down
    EXPECT_EQ (rows (panel), rowsOf ({ "CHANGE", "CUTOFF", "NOW   PRESET  FJORD", "OPENED" }));
    EXPECT_NEAR (processor.currentValues()[25], 0.1f, 1e-5f);
    click (panel, 0);   // two rows up
    EXPECT_EQ (rows (panel), rowsOf ({ "NOW   CHANGE", "CUTOFF", "PRESET  FJORD", "OPENED" }));
    EXPECT_NEAR (processor.currentValues()[25], 0.3f, 1e-5f);
    // Row 1 and then row 0 are one step back and then one step forward.
    click (panel, 1);
    click (panel, 0);
    click (panel, 0);   // the current row: nothing, and nothing said
    click (panel, 3);   // OPENED: every step undone
    EXPECT_EQ (rows (panel), rowsOf ({ "CHANGE", "CUTOFF", "PRESET  FJORD", "NOW   OPENED" }));
    // From the newest step, OPENED is three undos away, which leaves value 25 at its default.
    EXPECT_NEAR (processor.currentValues()[25], vimo::zemb::getParamSpec (25).defaultValue, 1e-5f);

    // Each jump says one text, with STEP or STEPS by its count; the click on the current row adds
    // none.
    EXPECT_EQ (said, juce::StringArray ({ "UNDO  |  BACK 2 STEPS", "REDO  |  FORWARD 2 STEPS", "UNDO  |  BACK 1 STEP",
                                          "REDO  |  FORWARD 1 STEP", "UNDO  |  BACK 3 STEPS" }));
}

TEST_F (History, ANewStepShowsWithinItsReloadAndEscapeClosesOnlyWithoutModifiers)
{
    // The panel exists before the step, so only its reload timer can bring the new row in; the
    // wait gives up after 10000.
    HistoryPanel panel (processor.undoManager);
    int closes = 0;
    panel.onClose = [&closes] { ++closes; };
    step ("ECHO");
    const auto shown = rowsOf ({ "NOW   ECHO", "OPENED" });
    EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&] { return rows (panel) == shown; }, 10000));   // the panel's reload timer
    EXPECT_EQ (rows (panel), shown);

    using juce::ModifierKeys;
    // Escape held with shift, ctrl or alt is not handled and does not close the panel.
    for (int mods : { ModifierKeys::shiftModifier, ModifierKeys::ctrlModifier, ModifierKeys::altModifier })
        EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, mods, 0)));
    EXPECT_EQ (closes, 0);
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // Plain escape is handled and calls onClose once; other keys stay unhandled.
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (closes, 1);
}

TEST_F (History, TheHistoryKeyOpensThePanelBesideTheOtherOverlaysAndItsCloseIsPosted)
{
    auto& e = open();
    // The random dock is opened first to show that the history panel opens beside it and does not
    // replace it.
    e.toggleRandomDock();
    e.historyIcon.triggerClick();
    // The click opens the panel through the message loop, so messages are pumped until it appears.
    EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&e] { return e.historyPanel != nullptr; }, 5000));
    ASSERT_NE (e.historyPanel, nullptr);
    EXPECT_EQ (e.historyPanel->getBounds(), juce::Rectangle<int> (656, 64, 320, 400));
    EXPECT_TRUE (e.historyIcon.getToggleState());
    EXPECT_NE (e.randomDock, nullptr);

    // A jump says where it went on the status line.
    step ("A");
    step ("B");
    // The steps came after the panel opened, so reload brings them in without waiting for the
    // timer.
    e.historyPanel->reload();
    // The rows are B as NOW, then A, then OPENED, so row 1 is one undo back.
    click (*e.historyPanel, 1);
    EXPECT_EQ (e.status, "UNDO  |  BACK 1 STEP");

    // The close is posted as well, so the panel pointer clears only once messages are pumped.
    e.historyPanel->close.triggerClick();
    EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&e] { return e.historyPanel == nullptr; }, 5000));
    EXPECT_EQ (e.historyPanel, nullptr);
    EXPECT_FALSE (e.historyIcon.getToggleState());
    EXPECT_NE (e.randomDock, nullptr);
}

// A long history opens showing the row of NOW, wherever it lies.
TEST_F (History, ALongHistoryOpensWithNowOnScreen)
{
    auto& e = open();
    for (int i = 0; i < 60; ++i)
        step ("STEP " + juce::String (i));

    // NOW is checked at the top and 5 and 40 rows down in a list of 61 rows, each time in a
    // freshly opened panel.
    for (const int undone : { 0, 5, 40 })
    {
        for (int i = 0; i < undone; ++i)
            processor.undoManager.undo();
        e.toggleHistory();
        auto& panel = *e.historyPanel;
        const int now = panel.currentRow();
        ASSERT_TRUE (panel.rowText (now).startsWith ("NOW   ")) << undone;
        const auto shown = panel.list.getViewport()->getViewArea();
        // Row r spans from r row heights to the next row, in the same content coordinates as the
        // viewport's view area.
        const int top = now * panel.list.getRowHeight(), bottom = top + panel.list.getRowHeight();
        EXPECT_TRUE (top >= shown.getY() && bottom <= shown.getBottom())
            << undone << " undone: NOW's row " << top << ".." << bottom << " outside " << shown.toString().toStdString();
        e.toggleHistory();
        // Redoing restores all 60 steps, so the next round starts again from the newest.
        for (int i = 0; i < undone; ++i)
            processor.undoManager.redo();
    }
}
