/*
 * Shows the undo manager's history as a list. Redo steps come first, then undo steps, then a final
 * OPENED row. Clicking a row undoes or redoes as many steps as separate it from the current row. A
 * timer compares the undo and redo descriptions every reloadMs and rebuilds the rows only when
 * they differ. Results go out through onSay, and closing, by the close key or a plain Escape,
 * through onClose.
 */
#include "ui/editor/HistoryPanel.h"

#include "processor/UndoStepNames.h"
#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/TextColours.h"

namespace vimo::zemb::ui
{
namespace
{
juce::String stepCount (int n) { return juce::String (n) + (n == 1 ? " STEP" : " STEPS"); }
} // namespace

// Step names carry a label and a time, read back by labelOf and timeOf; all three delegate to the
// undostep helpers.
juce::String HistoryPanel::name (const juce::String& label) { return undostep::name (label); }
juce::String HistoryPanel::labelOf (const juce::String& name) { return undostep::labelOf (name); }
juce::int64 HistoryPanel::timeOf (const juce::String& name) { return undostep::timeOf (name); }

//==============================================================================
HistoryPanel::HistoryPanel (juce::UndoManager& undoManager) : undo (undoManager)
{
    list.setModel (this);
    list.setRowHeight (24);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (list);

    close.getProperties().set ("style", "pill");
    close.setTooltip ("Close HISTORY (ESC)");
    close.onClick = [this] { if (onClose) onClose(); };
    addAndMakeVisible (close);

    setWantsKeyboardFocus (true);

    // Filled at once rather than after the first timer tick.
    show (undo.getUndoDescriptions(), undo.getRedoDescriptions());
    startTimer (reloadMs);
}

HistoryPanel::~HistoryPanel()
{
    stopTimer();
    // Detached before the members go, so the list holds no model pointing at a panel being torn
    // down.
    list.setModel (nullptr);
}

void HistoryPanel::timerCallback() { reload(); }

void HistoryPanel::reload()
{
    const auto undos = undo.getUndoDescriptions();
    const auto redos = undo.getRedoDescriptions();
    // An unchanged history skips updateContent and the scroll in show. Otherwise every tick would
    // pull the view back to the current row.
    if (undos != undoNames || redos != redoNames)
        show (undos, redos);
}

void HistoryPanel::show (const juce::StringArray& undos, const juce::StringArray& redos)
{
    undoNames = undos;
    redoNames = redos;
    list.updateContent();
    list.scrollToEnsureRowIsOnscreen (currentRow());
    list.repaint();
}

juce::String HistoryPanel::nameOf (int row) const
{
    // Example with 2 redo and 3 undo names: row 0 is redoNames[1], row 1 is redoNames[0], rows 2
    // to 4 are undoNames[0..2], and row 5, OPENED, gets an empty name.
    const int R = redoNames.size(), U = undoNames.size();
    if (row >= 0 && row < R)
        return redoNames[R - 1 - row];
    if (row >= R && row < R + U)
        return undoNames[row - R];
    return {};
}

juce::String HistoryPanel::rowText (int row) const
{
    // The row one past every step is the OPENED row.
    const bool opened = row == redoNames.size() + undoNames.size();
    const auto label = opened ? juce::String ("OPENED") : labelOf (nameOf (row)).toUpperCase();
    return (row == currentRow() ? "NOW   " : "") + label;
}

juce::String HistoryPanel::rowTime (int row) const
{
    // A time of zero or less leaves the time column blank.
    const auto ms = timeOf (nameOf (row));
    return ms > 0 ? juce::Time (ms).formatted ("%H:%M:%S") : juce::String();
}

// The extra row is OPENED.
int HistoryPanel::getNumRows() { return redoNames.size() + undoNames.size() + 1; }

void HistoryPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    const auto& p = getPalette (currentSkin());
    const int R = currentRow();
    // Inset by 2 px at the sides and 1 px at top and bottom, clamped to zero for rows too small to
    // inset.
    const auto area = juce::Rectangle<int> (2, 1, std::max (0, width - 4), std::max (0, height - 2)).toFloat();

    if (row == R)
    {
        g.setColour (p.accent.withAlpha ((juce::uint8) (p.headingFace ? 0x29 : 0x38)));
        g.fillRoundedRectangle (area, 3.0f);
        g.setColour (p.accent.withAlpha (1.0f));
        // A solid accent bar at the left edge marks the current row.
        g.fillRect (2, 5, 2, height - 10);
    }

    // Steps ahead (redo) fade toward the panel; older steps stay readable but quieter than now.
    const auto ahead = vimo::legible::reach (p.dim.withAlpha (1.0f).interpolatedWith (p.panel, 0.35f), p.panel, 3.0f);
    const auto label = row == R ? p.text : row < R ? ahead : p.text.withAlpha ((juce::uint8) 0xcc);

    g.setFont (LookAndFeel::font (13.5f));
    g.setColour (label);
    // The label stops 88 px short of the right edge, leaving room for the time drawn right-aligned
    // there.
    g.drawText (rowText (row), 12, 1, std::max (0, width - 88), height - 2, juce::Justification::centredLeft, true);

    g.setFont (LookAndFeel::font (12.0f));
    g.setColour (row < R ? ahead : labelText (p));
    g.drawText (rowTime (row), 10, 1, std::max (0, width - 20), height - 2, juce::Justification::centredRight, true);
}

void HistoryPanel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    const int R = currentRow();
    juce::String text;
    // Example with current row 3: clicking row 1 redoes twice and says "REDO  |  FORWARD 2 STEPS".
    // Clicking row 5 undoes twice. Clicking row 3 does nothing and says nothing.
    if (row < R)
    {
        for (int i = 0; i < R - row; ++i)
            undo.redo();
        text = "REDO  |  FORWARD " + stepCount (R - row);
    }
    else
    {
        for (int i = 0; i < row - R; ++i)
            undo.undo();
        if (row != R)
            text = "UNDO  |  BACK " + stepCount (row - R);
    }

    // Reloaded right away so the list shows the new position without waiting for the timer.
    reload();
    if (text.isNotEmpty() && onSay)
        onSay (text);
}

bool HistoryPanel::keyPressed (const juce::KeyPress& key)
{
    // Only Escape with no modifier closes the panel; any other key returns false and goes on to
    // the parent.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || key.getModifiers().isAnyModifierKeyDown())
        return false;
    if (onClose)
        onClose();
    return true;
}

void HistoryPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    // The list leaves 40 px above for the panel's heading and 44 px below for the close key and
    // the hint (40 + 44 = 84).
    list.setBounds (12, 40, std::max (0, w - 24), std::max (0, h - 84));
    close.setBounds (w - 92, h - 36, 76, 24);
    // The list was scrolled while it had no height yet (the panel is built before it is laid out),
    // which leaves NOW one row above the top: scroll again now that the rows have room.
    list.scrollToEnsureRowIsOnscreen (currentRow());
}

void HistoryPanel::paint (juce::Graphics& g)
{
    const auto& p = getPalette (currentSkin());
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (p.background.withAlpha ((juce::uint8) 0xf5));
    g.fillRoundedRectangle (bounds, 3.0f);
    LookAndFeel::drawPanel (g, bounds, 3.0f, "HISTORY", -1);

    g.setColour (labelText (p));
    g.setFont (LookAndFeel::font (12.0f));
    // The hint shares the bottom strip with the close key, and width minus 120 keeps it clear of
    // that key.
    g.drawText ("CLICK A STEP TO GO THERE", 16, getHeight() - 36, getWidth() - 120, 24,
                juce::Justification::centredLeft, true);
}
} // namespace vimo::zemb::ui
