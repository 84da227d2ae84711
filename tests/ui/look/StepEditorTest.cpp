/*
 * Tests StepEditor, which shows up to 64 step parameters as bars and writes them with the mouse.
 * The column count (16, 32 or 64) follows the plain value of the pattern length parameter. The
 * fixture sets that length to 15 (16 columns) and every step to 0, so each test starts from a
 * known pattern. A click or drag writes the straight line between its points as one undo
 * transaction, clamped to the edge columns and to values 0 to 1, while learn clicks write nothing.
 * midiTargetAt maps a point to the step parameter under it. Editors too small to hold a bar must
 * still write nothing and paint without failing.
 */
#include "ControlFixture.h"

#include "ui/look/StepEditor.h"

#include <cmath>

using namespace vimo::test;
using vimo::zemb::ui::StepEditor;

namespace
{
// The pattern length parameter's index, set in plain units.
constexpr int seqLength = 75;

// 340 x 172: with 16 columns each is 20 wide from x 10 (column i spans 10 + 20 i .. 30 + 20 i), and
// the bars run from y 10 (value 1) down to y 150 (value 0).
class StepEditorTest : public ControlFixture
{
protected:
    StepEditorTest()
    {
        // A length of 15 gives 16 columns, matching the geometry above the class.
        setPlain (seqLength, 15.0f);
        for (int i = 0; i < 64; ++i)
            setPlain (StepEditor::stepParam (i), 0.0f);
    }

    std::unique_ptr<StepEditor> makeEditor (int w = 340, int h = 172)
    {
        auto editor = std::make_unique<StepEditor> (processor);
        editor->setBounds (0, 0, w, h);
        return editor;
    }

    // Reads the step back as a normalised value.
    float step (int column) const { return normalised (StepEditor::stepParam (column)); }

    // The centre of a column: 10 + 20 i + 10. For example, column 2 is at x 60 and column 9 at x
    // 200.
    static float columnX (int column) { return 20.0f + 20.0f * (float) column; }
};
} // namespace

TEST_F (StepEditorTest, ColumnsAreStepsOneToSixtyFourInTheirParameters)
{
    // The indices are not contiguous. Steps 0 to 15 map to 78 to 93, then step 16 jumps to 110, so
    // step 63 is 110 + 47 = 157.
    EXPECT_EQ (StepEditor::stepParam (0), 78);
    EXPECT_EQ (StepEditor::stepParam (15), 93);
    EXPECT_EQ (StepEditor::stepParam (16), 110);
    EXPECT_EQ (StepEditor::stepParam (63), 157);
}

TEST_F (StepEditorTest, ShowsSixteenThirtyTwoOrSixtyFourColumnsForThePatternLength)
{
    auto editor = makeEditor();
    // Lengths 0 to 15 give 16 columns, 16 to 31 give 32, and 32 to 63 give 64.
    const std::pair<float, int> cases[] = { { 0.0f, 16 }, { 15.0f, 16 }, { 16.0f, 32 }, { 31.0f, 32 }, { 32.0f, 64 }, { 63.0f, 64 } };
    for (const auto& [length, cols] : cases)
    {
        setPlain (seqLength, length);
        EXPECT_EQ (editor->columns(), cols) << length;
    }
}

TEST_F (StepEditorTest, ADragAcrossColumnsDrawsTheStraightLineAsOneUndoStep)
{
    setPlain (StepEditor::stepParam (0), 0.3f);
    setPlain (StepEditor::stepParam (12), 0.6f);
    auto editor = makeEditor();

    // From column 2 at the top of the bars to column 9 at their bottom, in one fast move.
    drag (*editor, { columnX (2), 10.0f }, { columnX (9), 150.0f }, plain);

    // y 10 is value 1 and y 150 is value 0, so column i gets 1 - (i - 2) / 7. For example, column
    // 5 gets 4/7, about 0.571.
    for (int i = 2; i <= 9; ++i)
        EXPECT_NEAR (step (i), 1.0f - (float) (i - 2) / 7.0f, 1e-5f) << i;
    EXPECT_FLOAT_EQ (step (0), 0.3f);
    // Columns outside 2 to 9 are untouched: 1 and 10 stay 0, while 0 and 12 keep their earlier
    // values.
    EXPECT_EQ (step (1), 0.0f);
    EXPECT_EQ (step (10), 0.0f);
    EXPECT_FLOAT_EQ (step (12), 0.6f);
    // The drawing flag is cleared once the button is released.
    EXPECT_FALSE (editor->drawing);

    EXPECT_EQ (undoSteps(), 1);
    // A single undo restores all eight columns at once, which shows the drag was one transaction.
    processor.undoManager.undo();
    for (int i = 2; i <= 9; ++i)
        EXPECT_EQ (step (i), 0.0f) << i;
    EXPECT_FLOAT_EQ (step (0), 0.3f);
}

TEST_F (StepEditorTest, AClickWithoutMovingSetsOneStepFromItsHeight)
{
    auto editor = makeEditor();
    // y 45 lies a quarter of the 140-pixel bar height below the top, so the value is 0.75.
    click (*editor, { columnX (5), 10.0f + 0.25f * 140.0f }, plain);
    EXPECT_NEAR (step (5), 0.75f, 1e-5f);
    for (int i = 0; i < 16; ++i)
    {
        if (i != 5)
        {
            EXPECT_EQ (step (i), 0.0f) << i;
        }
    }
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (StepEditorTest, PositionsBeyondTheBarsKeepToTheEdgeColumnsAndTheEndValues)
{
    struct Case
    {
        juce::Point<float> at;
        int column;
        float value;
    };
    const Case cases[] = {
        { { -50.0f, 80.0f }, 0, 0.5f },    // left of the editor: first column
        { { 5.0f, -40.0f }, 0, 1.0f },     // above the bars: 1
        { { 900.0f, 300.0f }, 15, 0.0f },  // right and below: last column, 0
        { { 329.0f, 10.0f }, 15, 1.0f },
    };
    for (const auto& c : cases)
    {
        auto editor = makeEditor();
        // A preset of 0.25 makes any write visible, even one of 0 or 1.
        setPlain (StepEditor::stepParam (c.column), 0.25f);
        click (*editor, c.at, plain);
        EXPECT_NEAR (step (c.column), c.value, 1e-5f) << c.at.toString();
    }

    // A drag that runs out to the right keeps writing the last column.
    settle();
    auto editor = makeEditor();
    // The press at column 14's bottom writes 0. The drags beyond x 330 then keep writing column
    // 15: first 1 at y 10, then (150 - 80) / 140 = 0.5 at y 80.
    editor->mouseDown (mouseAt (*editor, { columnX (14), 150.0f }, plain, { columnX (14), 150.0f }));
    editor->mouseDrag (mouseAt (*editor, { 600.0f, 10.0f }, plain, { columnX (14), 150.0f }));
    editor->mouseDrag (mouseAt (*editor, { 700.0f, 80.0f }, plain, { columnX (14), 150.0f }));
    editor->mouseUp (mouseAt (*editor, { 700.0f, 80.0f }, plain, { columnX (14), 150.0f }));
    EXPECT_NEAR (step (15), 0.5f, 1e-5f);
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (StepEditorTest, LearnClicksNeitherDrawNorOpenATransaction)
{
    auto editor = makeEditor();
    // Taken before the learn drags so the check below proves that they added no actions.
    const int before = processor.undoManager.getNumActionsInCurrentTransaction();
    for (const auto& mods : { rightClick, ctrlClick })
        drag (*editor, { columnX (3), 20.0f }, { columnX (8), 20.0f }, mods);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (step (i), 0.0f);
    EXPECT_FALSE (editor->drawing);
    EXPECT_EQ (undoSteps(), 0);
    EXPECT_EQ (processor.undoManager.getNumActionsInCurrentTransaction(), before);
}

TEST_F (StepEditorTest, MidiLearnOffersTheStepUnderThePointer)
{
    auto editor = makeEditor();
    // Anything left of x 30 maps to step 0 (78), x 30 starts step 1 (79), and anything from x 310
    // on, including 500, maps to the last step (93).
    const std::pair<int, int> sixteen[] = { { -30, 78 }, { 10, 78 }, { 29, 78 }, { 30, 79 }, { 329, 93 }, { 500, 93 } };
    for (const auto& [x, target] : sixteen)
        EXPECT_EQ (editor->midiTargetAt ({ x, 60 }), target) << x;

    // 32 columns of 10: column 16 is step 17, parameter 110.
    setPlain (seqLength, 20.0f);
    // With 32 columns of 10, x 170 = 10 + 16 x 10 starts column 16 (110), x 169 is column 15 (93),
    // and x 900 clamps to column 31, which is 110 + 15 = 125.
    EXPECT_EQ (editor->midiTargetAt ({ 170, 60 }), 110);
    EXPECT_EQ (editor->midiTargetAt ({ 169, 60 }), 93);
    EXPECT_EQ (editor->midiTargetAt ({ 900, 60 }), 125);
}

TEST_F (StepEditorTest, TooSmallToHoldABarItDrawsNothingAndNeverSendsNaN)
{
    const juce::Point<float> points[] = { { -5.0f, -5.0f }, { 0.0f, 0.0f }, { 3.0f, 7.0f }, { 10.0f, 10.0f }, { 40.0f, 90.0f } };
    std::vector<std::pair<int, int>> sizes;
    // Widths 0 to 20 at the normal height, then heights 0, 10 and 32 at the normal width.
    for (int w = 0; w <= 20; ++w)
        sizes.emplace_back (w, 172);
    for (const int h : { 0, 10, 32 })
        sizes.emplace_back (340, h);

    for (const auto& [w, h] : sizes)
    {
        SCOPED_TRACE (juce::String (w) + " x " + juce::String (h));
        auto editor = makeEditor (w, h);
        for (const auto& a : points)
            for (const auto& b : points)
                drag (*editor, a, b, plain);

        // ASSERT ends this size at the first step that is not 0.
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (step (i), 0.0f) << i;

        const int target = editor->midiTargetAt ({ 5, 5 });
        // At every tested size, the point (5, 5) still maps to the first step's parameter.
        EXPECT_TRUE (target == 78) << target;

        // Painting at that size neither throws nor draws outside the image.
        juce::Image image (juce::Image::ARGB, std::max (w, 1), std::max (h, 1), true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }
}
