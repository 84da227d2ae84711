/*
 * Tests the two choice controls, Chip (a popup menu) and Segmented (a row of segments), against a
 * real processor. It covers the menu contents, how menu results and segment presses become
 * parameter changes, how many undo steps each records, which mouse modifiers they ignore, their
 * MIDI target property and tooltip, whether they follow outside parameter changes, and how they
 * paint in both skins. Each case sets values with setPlain, which clears the undo history, so
 * undoSteps() counts only what the control itself did.
 */
#include "ControlFixture.h"

#include "engine/ZembParams.h"
#include "tests/support/UiMessages.h"
#include "ui/look/Chip.h"
#include "ui/look/HelpTexts.h"
#include "ui/look/Segmented.h"
#include "ui/look/TextColours.h"

using namespace vimo::test;
using vimo::zemb::getParamSpec;
using vimo::zemb::Skin;
using vimo::zemb::ui::Chip;
using vimo::zemb::ui::Segmented;

namespace
{
// Parameter indices, used both with getParamSpec and as the processor's parameter slots.
constexpr int vimoMode = 0, loopSpeed = 160, loopPlace = 162, loopBars = 164, reach = 167, filterType = 172;

using ChoiceControlsTest = ControlFixture;

struct MenuItem
{
    int id;
    juce::String text;
    bool ticked, enabled;
};

// The iterator is constructed without recursion, so only top-level items are collected.
std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({ item.itemID, item.text, item.isTicked, item.isEnabled });
    }
    return items;
}
} // namespace

TEST_F (ChoiceControlsTest, ChipMenuListsEveryChoiceWithTheCurrentOneTicked)
{
    for (const int index : { vimoMode, filterType, loopBars })
    {
        const auto& choices = getParamSpec (index).choices;
        // The value is set before the chip is constructed, so the chip must take its initial
        // choice from the parameter; each parameter listed needs at least three choices.
        setPlain (index, 2.0f);
        Chip chip (processor, index, 110);
        EXPECT_EQ (chip.getBounds(), juce::Rectangle<int> (0, 0, 110, 22));
        EXPECT_EQ (chip.getChoice(), 2);

        const auto items = itemsOf (chip.buildMenu());
        // ASSERT stops the case before the loop indexes past a short item list.
        ASSERT_EQ ((int) items.size(), choices.size());
        for (int i = 0; i < choices.size(); ++i)
        {
            // Item ids are offset by one so that a menu result of 0 can mean dismissed, as the
            // next test relies on.
            EXPECT_EQ (items[(size_t) i].id, i + 1);
            EXPECT_EQ (items[(size_t) i].text, choices[i]);
            EXPECT_EQ (items[(size_t) i].ticked, i == 2);
            EXPECT_TRUE (items[(size_t) i].enabled);
        }
    }
}

TEST_F (ChoiceControlsTest, ChipPickIsOneUndoStepAndADismissOrTheSamePickIsNone)
{
    const struct
    {
        int result;
        float value;
        int steps;
    } cases[] = {
        { 1, 0.0f, 1 }, { 4, 3.0f, 1 }, { 7, 6.0f, 1 }, // pick item r: choice r - 1
        { 0, 2.0f, 0 },                                 // dismissed
        { 3, 2.0f, 0 },                                 // the ticked one again: nothing changes
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.result);
        setPlain (filterType, 2.0f);
        Chip chip (processor, filterType, 110);
        // The result is fed straight in, without opening a menu.
        chip.handleMenuResult (c.result);
        EXPECT_EQ (plainValue (filterType), c.value);
        EXPECT_EQ (chip.getChoice(), (int) c.value);
        EXPECT_EQ (undoSteps(), c.steps);
    }
}

TEST_F (ChoiceControlsTest, ChipOpensItsMenuOnAPlainPressOnly)
{
    Chip chip (processor, loopBars, 110);
    const juce::Point<float> middle (50.0f, 11.0f);

    for (const auto& mods : { rightClick, ctrlClick })
    {
        chip.mouseDown (mouseAt (chip, middle, mods, middle));
        // dismissAllActiveMenus returns false when no menu was open, which proves right-click and
        // ctrl-click opened nothing.
        EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    }
    chip.mouseDown (mouseAt (chip, middle, plain, middle));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE (vimo::test::pumpPostedMessages());   // the dismissal has reached the chip
    // Opening the menu and dismissing it leaves no undo step.
    EXPECT_EQ (undoSteps(), 0);
}

TEST_F (ChoiceControlsTest, SegmentPressChoosesTheSegmentUnderTheMouseAsOneUndoStep)
{
    const struct
    {
        int index, width, x, choice;
    } cases[] = {
        // three segments of 30
        { loopSpeed, 90, 0, 0 }, { loopSpeed, 90, 29, 0 }, { loopSpeed, 90, 30, 1 },
        { loopSpeed, 90, 59, 1 }, { loopSpeed, 90, 60, 2 }, { loopSpeed, 90, 89, 2 },
        // five segments of 20.2: a border falls where 5 x / 101 reaches the next whole number
        { loopBars, 101, 20, 0 }, { loopBars, 101, 21, 1 }, { loopBars, 101, 40, 1 }, { loopBars, 101, 41, 2 },
        { loopBars, 101, 60, 2 }, { loopBars, 101, 61, 3 }, { loopBars, 101, 80, 3 }, { loopBars, 101, 81, 4 },
        { loopBars, 101, 100, 4 },
        // outside the row: the nearest end
        { loopBars, 101, 140, 4 }, { loopBars, 101, -6, 0 },
        // two segments of 37.5
        { loopPlace, 75, 37, 0 }, { loopPlace, 75, 38, 1 },
        { reach, 120, 40, 1 }, { vimoMode, 200, 150, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (getParamSpec (c.index).id + " width " + juce::String (c.width) + " x " + juce::String (c.x));
        const int n = getParamSpec (c.index).choices.size();
        // The start value is always a different choice from the target, with wrap-around at n, so
        // the press changes the value and records exactly one step.
        setPlain (c.index, (float) ((c.choice + 1) % n));
        Segmented row (processor, c.index, c.width);
        ASSERT_EQ (row.getWidth(), c.width);

        const juce::Point<float> at ((float) c.x, 11.0f);
        // mouseUp follows the press to mirror a real click, but the choice is checked only after
        // both.
        row.mouseDown (mouseAt (row, at, plain, at));
        row.mouseUp (mouseAt (row, at, plain, at));
        EXPECT_EQ (plainValue (c.index), (float) c.choice);
        EXPECT_EQ (row.getChoice(), c.choice);
        EXPECT_EQ (undoSteps(), 1);

        // The same segment again changes nothing and records nothing.
        row.mouseDown (mouseAt (row, at, plain, at));
        EXPECT_EQ (undoSteps(), 1);
    }
}

TEST_F (ChoiceControlsTest, SegmentsIgnoreLearnClicksAndDrags)
{
    setPlain (loopBars, 1.0f);
    Segmented row (processor, loopBars, 100);
    const juce::Point<float> last (95.0f, 11.0f), first (5.0f, 11.0f);
    for (const auto& mods : { rightClick, ctrlClick })
        click (row, last, mods);
    EXPECT_EQ (plainValue (loopBars), 1.0f);

    // Only the press chooses: dragging across the row takes nothing along.
    row.mouseDown (mouseAt (row, first, plain, first));
    // The drag event keeps its press point at first, as a real drag would; the value ends at the
    // first segment's 0 with one step.
    row.mouseDrag (mouseAt (row, last, plain, first));
    row.mouseUp (mouseAt (row, last, plain, first));
    EXPECT_EQ (plainValue (loopBars), 0.0f);
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (ChoiceControlsTest, ChoiceControlsNameTheirParameterAndCarryItsHelp)
{
    for (const int index : { vimoMode, loopSpeed, loopBars, filterType })
    {
        Chip chip (processor, index, 100);
        Segmented row (processor, index, 100);
        // The casts give the initializer list a single element type.
        for (juce::Component* c : { (juce::Component*) &chip, (juce::Component*) &row })
        {
            // The property must hold an int itself, not merely a value that converts to one.
            EXPECT_TRUE (c->getProperties()["midiTarget"].isInt());
            EXPECT_EQ ((int) c->getProperties()["midiTarget"], index);
        }
        EXPECT_EQ (chip.getTooltip(), vimo::zemb::getHelp (index));
        EXPECT_EQ (row.getTooltip(), vimo::zemb::getHelp (index));
    }
}

TEST_F (ChoiceControlsTest, ChoiceControlsFollowTheirParameter)
{
    Chip chip (processor, loopBars, 100);
    Segmented row (processor, loopBars, 100);
    for (const float value : { 3.0f, 0.0f, 4.0f })
    {
        // No settle or message pump comes between the set and the checks, so both controls must
        // update synchronously.
        processor.setParameterPlain (loopBars, value);
        EXPECT_EQ (chip.getChoice(), (int) value);
        EXPECT_EQ (row.getChoice(), (int) value);
    }
}

TEST_F (ChoiceControlsTest, SegmentedLightsTheCurrentSegmentInBothSkins)
{
    setPlain (loopSpeed, 2.0f);
    Segmented row (processor, loopSpeed, 150); // segments of about 50: 0..50, 50..100, 100..150
    const juce::Point<int> lit (106, 11), unlit (56, 11);

    const auto vimo = paintOnPanel (row, Skin::vimo);
    const auto& vimoPalette = vimo::zemb::getPalette (Skin::vimo);
    EXPECT_LE (colourDistance (vimo.getPixelAt (lit.x, lit.y), vimoPalette.accent), 2);
    EXPECT_LE (colourDistance (vimo.getPixelAt (unlit.x, unlit.y), vimoPalette.raised), 2);

    // SPACE tints the current segment with the accent over the field.
    const auto space = paintOnPanel (row, Skin::space);
    const auto& spacePalette = vimo::zemb::getPalette (Skin::space);
    const auto litPixel = space.getPixelAt (lit.x, lit.y), unlitPixel = space.getPixelAt (unlit.x, unlit.y);
    // The lit segment must be more than 10 closer to the accent than the unlit one.
    EXPECT_LT (colourDistance (litPixel, spacePalette.accent), colourDistance (unlitPixel, spacePalette.accent) - 10);
    // The lit pixel is expected to equal the unlit field with the accent at alpha 0x2e painted
    // over it, within 3.
    EXPECT_LE (colourDistance (litPixel, unlitPixel.overlaidWith (spacePalette.accent.withAlpha ((juce::uint8) 0x2e))), 3);
}

TEST_F (ChoiceControlsTest, ChipShowsItsChoiceAndMenuMarkInBothSkins)
{
    setPlain (loopBars, 3.0f);
    Chip chip (processor, loopBars, 110);
    for (const auto skin : { Skin::vimo, Skin::space })
    {
        const auto& palette = vimo::zemb::getPalette (skin);
        const auto image = paintOnPanel (chip, skin);
        // More than five pixels between x 10 and 90 must be close to the text colour, showing that
        // the choice label is drawn.
        EXPECT_GT (pixelsNear (image, { 10, 0, 80, 22 }, palette.text), 5);
        // Pixel (97, 10), 13 pixels in from the right edge, must carry the dim colour of the menu
        // mark.
        EXPECT_LE (colourDistance (image.getPixelAt (110 - 13, 10), palette.dim), 2); // inside the triangle
    }
}
