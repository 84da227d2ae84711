// Playing the pad square by hand: what a press and drag moves in each mode, what a release leaves
// behind (HOLD, spring-back, DRIVE), the corners' pulls, the drive's drawn path, and a square with
// no room inside.
#include "tests/ui/pad/PadPanelRig.h"

#include "tests/support/UiMouse.h"

#include <cmath>

using vimo::test::PadPanelRig;
using vimo::test::pumpMessagesUntil;

namespace
{
const auto leftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
const auto withAlt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
const auto withShift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

// Until the pad engine's 16 ms timer has run twice since: it has passed the axes on to the targets.
void awaitEngineTicks (const vimo::pad::Engine& engine)
{
    for (int tick = 0; tick < 2; ++tick)
    {
        const double last = engine.lastTickMs;
        EXPECT_TRUE (pumpMessagesUntil ([&engine, last] { return engine.lastTickMs != last; }, 5000));
    }
}
} // namespace

struct PadAxes : PadPanelRig
{
    // AXES mode, X Y Z W on four continuous parameters, the dot in the middle, Z and W at 0.
    void SetUp() override
    {
        targets = continuousTargets (4);
        ASSERT_EQ (targets.size(), 4u);
        engine.set ("corners", false);
        for (int a = 0; a < 4; ++a)
            engine.set ("t" + juce::String (a), idOf (targets[(size_t) a]));
        for (auto* axis : { engine.padX, engine.padY })
            axis->setValueNotifyingHost (0.5f);
        for (auto* axis : { engine.padZ, engine.padW })
            axis->setValueNotifyingHost (0.0f);
        awaitEngineTicks (engine);
        engine.endTouch();   // the set-up's own moves are no part of the test's touch
        panel->refresh();
        settle();
    }

    std::vector<int> targets;
};

TEST_F (PadAxes, ADragMovesXAndYAndTheirTargetsAndWithHoldTheyStayAsOneUndoStep)
{
    engine.set ("hold", true);
    settle();
    const float zTarget = targetValue (targets[2]), wTarget = targetValue (targets[3]);

    processor.undoManager.beginNewTransaction();
    vimo::test::Mouse mouse (*panel);
    mouse.down (at (0.2f, 0.9f));
    awaitEngineTicks (engine);
    EXPECT_TRUE (engine.handOnPad);
    EXPECT_NEAR (engine.padX->getValue(), 0.2f, 1e-4f);
    EXPECT_NEAR (engine.padY->getValue(), 0.9f, 1e-4f);

    mouse.drag (at (0.75f, 0.3f));
    awaitEngineTicks (engine);
    EXPECT_NEAR (targetValue (targets[0]), 0.75f, 1e-3f);
    EXPECT_NEAR (targetValue (targets[1]), 0.3f, 1e-3f);

    mouse.up();
    awaitEngineTicks (engine);
    EXPECT_FALSE (engine.handOnPad);
    EXPECT_FALSE (engine.touching);
    EXPECT_NEAR (engine.padX->getValue(), 0.75f, 1e-4f);
    EXPECT_NEAR (targetValue (targets[0]), 0.75f, 1e-3f);
    EXPECT_NEAR (targetValue (targets[1]), 0.3f, 1e-3f);
    EXPECT_FLOAT_EQ (targetValue (targets[2]), zTarget);
    EXPECT_FLOAT_EQ (targetValue (targets[3]), wTarget);
    for (int t : targets)
        EXPECT_EQ (gestures.open (idOf (t)), 0) << idOf (t);
    for (auto* axis : engine.axisParams)
        EXPECT_EQ (gestures.open (axis->paramID), 0) << axis->paramID;

    juce::ignoreUnused (processor.apvts.copyState());
    EXPECT_EQ (undoSteps(), 1);
    processor.undoManager.undo();
    awaitEngineTicks (engine);
    EXPECT_NEAR (engine.padX->getValue(), 0.5f, 1e-4f);
    EXPECT_NEAR (targetValue (targets[0]), 0.5f, 1e-3f);
    EXPECT_NEAR (targetValue (targets[1]), 0.5f, 1e-3f);
}

TEST_F (PadAxes, WithHoldOffTheTargetsAndTheDotSpringBackToWhereThePressFoundThem)
{
    const float start0 = targetValue (targets[0]), start1 = targetValue (targets[1]);
    vimo::test::Mouse mouse (*panel);
    mouse.down (at (0.1f, 0.1f));
    mouse.drag (at (0.9f, 0.8f));
    awaitEngineTicks (engine);
    ASSERT_NEAR (targetValue (targets[0]), 0.9f, 1e-3f);

    mouse.up();
    EXPECT_NEAR (engine.padX->getValue(), 0.5f, 1e-4f);
    EXPECT_NEAR (engine.padY->getValue(), 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ (targetValue (targets[0]), start0);
    EXPECT_FLOAT_EQ (targetValue (targets[1]), start1);
    // The spring-back is no move of the pad: the engine neither starts a touch nor writes X's value
    // (0.5) over the target's own.
    awaitEngineTicks (engine);
    EXPECT_FALSE (engine.touching);
    EXPECT_FLOAT_EQ (targetValue (targets[0]), start0);
    for (int t : targets)
        EXPECT_EQ (gestures.open (idOf (t)), 0) << idOf (t);
}

TEST_F (PadAxes, WithTheDriveOnTheDriveTakesUpAroundTheReleasePoint)
{
    engine.set ("size", 0.2);
    engine.set ("shape", vimo::pad::shapeCircle);
    engine.setDrive (true);
    awaitEngineTicks (engine);

    vimo::test::Mouse mouse (*panel);
    mouse.down (at (0.3f, 0.6f));
    awaitEngineTicks (engine);
    // While the hand is on the pad the drive leaves the dot alone.
    EXPECT_NEAR (engine.padX->getValue(), 0.3f, 1e-4f);
    EXPECT_NEAR (engine.padY->getValue(), 0.6f, 1e-4f);

    mouse.up();
    EXPECT_FLOAT_EQ (engine.driveCentre.x, engine.padX->getValue());
    EXPECT_FLOAT_EQ (engine.driveCentre.y, engine.padY->getValue());
    EXPECT_NEAR (engine.driveCentre.x, 0.3f, 1e-4f);
    EXPECT_EQ (engine.driftStep, -1);
    EXPECT_FALSE (engine.touching);

    // A circle of the drive's size around the release point, and X's target goes with it.
    const auto fromRelease = [this] { return std::hypot (engine.padX->getValue() - 0.3f, engine.padY->getValue() - 0.6f); };
    EXPECT_TRUE (pumpMessagesUntil ([&] { return std::abs (fromRelease() - 0.5f * 0.2f) < 2e-3f; }, 10000));
    const float dx = engine.padX->getValue() - 0.3f, dy = engine.padY->getValue() - 0.6f;
    EXPECT_NEAR (std::sqrt (dx * dx + dy * dy), 0.5f * 0.2f, 2e-3f);
    awaitEngineTicks (engine);
    EXPECT_NEAR (targetValue (targets[0]), engine.padX->getValue(), 0.05f);
}

TEST_F (PadAxes, ModifiersAndTheWheelMoveZAndWWithoutTheDot)
{
    struct Case
    {
        juce::ModifierKeys mods;
        bool corners;
        int axis;          // the axis the vertical drag moves, -1 for the dot
    };
    const Case cases[] = { { withAlt, false, 2 }, { withShift, false, 3 }, { withAlt, true, -1 }, { leftButton, false, -1 } };

    for (const auto& c : cases)
    {
        engine.set ("corners", c.corners);
        engine.padZ->setValueNotifyingHost (0.2f);
        engine.padW->setValueNotifyingHost (0.2f);
        const float height = (float) panel->padBounds.getHeight();
        const auto from = at (0.5f, 0.5f);
        const float x = engine.padX->getValue();

        vimo::test::Mouse mouse (*panel);
        mouse.down (from, c.mods);
        mouse.drag (from.translated (0.0f, -0.25f * height));
        if (c.axis >= 0)
        {
            // Whole pixels: the drag is measured from the press's integer y.
            EXPECT_NEAR (engine.axisParams[(size_t) c.axis]->getValue(), 0.45f, 1.0f / height) << c.axis;
            EXPECT_FLOAT_EQ (engine.padX->getValue(), x);
        }
        else
        {
            EXPECT_FLOAT_EQ (engine.padZ->getValue(), 0.2f);
            EXPECT_FLOAT_EQ (engine.padW->getValue(), 0.2f);
            EXPECT_GT (engine.padY->getValue(), 0.7f);
        }
        mouse.up();
    }

    // A wheel notch of 0.1 moves Z by 0.05, W with Shift; in CORNERS mode it does nothing.
    engine.set ("corners", false);
    engine.padZ->setValueNotifyingHost (0.2f);
    vimo::test::Mouse (*panel).wheel (at (0.5f, 0.5f), 0.1f);
    EXPECT_NEAR (engine.padZ->getValue(), 0.25f, 1e-4f);
    engine.set ("corners", true);
    vimo::test::Mouse (*panel).wheel (at (0.5f, 0.5f), 0.1f);
    EXPECT_NEAR (engine.padZ->getValue(), 0.25f, 1e-4f);
}

TEST_F (PadAxes, APressOnAPadThatIsOffSaysSoAndARightClickAsksForTheFourAxes)
{
    engine.set ("on", false);
    const float x = engine.padX->getValue();
    vimo::test::Mouse mouse (*panel);
    mouse.click (at (0.9f, 0.9f));
    EXPECT_FLOAT_EQ (engine.padX->getValue(), x);
    EXPECT_FALSE (engine.handOnPad);
    EXPECT_EQ (said.joinIntoString ("\n"), "PAD IS OFF  |  PRESS ON");

    mouse.rightClick (at (0.9f, 0.9f));
    EXPECT_EQ (learnAxes, (std::vector<int> { 0, 1, 2, 3 }));
    EXPECT_EQ (learnTitle, "THE PAD");
    EXPECT_EQ (learnAt, panel.get());
    EXPECT_FLOAT_EQ (engine.padX->getValue(), x);
}

TEST_F (PadAxes, ClosingThePanelWhileTheHandIsOnThePadEndsTheTouch)
{
    const float start0 = targetValue (targets[0]);
    vimo::test::Mouse mouse (*panel);
    mouse.down (at (0.2f, 0.2f));
    mouse.drag (at (0.8f, 0.7f));
    awaitEngineTicks (engine);
    ASSERT_TRUE (engine.touching);

    panel.reset();
    EXPECT_FALSE (engine.handOnPad);
    EXPECT_FALSE (engine.touching);
    EXPECT_TRUE (engine.touched.empty());
    for (int t : targets)
        EXPECT_EQ (gestures.open (idOf (t)), 0) << idOf (t);
    for (auto* axis : engine.axisParams)
        EXPECT_EQ (gestures.open (axis->paramID), 0) << axis->paramID;

    // As a release would: HOLD is off, so everything is back where the press found it, and the
    // drive-less engine has nothing left to do.
    EXPECT_NEAR (engine.padX->getValue(), 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ (targetValue (targets[0]), start0);
    awaitEngineTicks (engine);
    EXPECT_FALSE (engine.touching);
}

TEST_F (PadAxes, ASquareWithNoRoomInsideNeitherMovesNorWritesNaN)
{
    // Panel sizes whose pad square is empty, or has no inner square once its 8-pixel rim is taken.
    const juce::Point<int> sizes[] = { { 380, 300 }, { 368, 300 }, { 700, 70 }, { 700, 54 }, { 0, 0 } };
    for (const auto size : sizes)
    {
        panel->setSize (size.x, size.y);
        ASSERT_TRUE (panel->innerSquare().isEmpty()) << size.toString();
        const auto centre = panel->padBounds.getCentre().toFloat();

        vimo::test::Mouse mouse (*panel);
        mouse.down (centre);
        mouse.drag (centre.translated (3.0f, -2.0f));
        mouse.up();
        EXPECT_FALSE (engine.touching) << size.toString();
        EXPECT_FLOAT_EQ (engine.padX->getValue(), 0.5f) << size.toString();
        EXPECT_FLOAT_EQ (engine.padY->getValue(), 0.5f) << size.toString();

        // Painting it costs no division either.
        juce::Image image (juce::Image::ARGB, std::max (size.x, 1), std::max (size.y, 1), true);
        juce::Graphics g (image);
        panel->paintEntireComponent (g, true);
    }

    // The panel shrinking under a hand leaves the dot where it was.
    panel->setSize (700, 300);
    vimo::test::Mouse mouse (*panel);
    mouse.down (at (0.25f, 0.25f));
    panel->setSize (380, 300);
    mouse.drag ({ 230.0f, 100.0f });
    EXPECT_NEAR (engine.padX->getValue(), 0.25f, 1e-4f);
    EXPECT_TRUE (std::isfinite (engine.padY->getValue()));
    mouse.up();
}

TEST_F (PadAxes, APressNearTheEdgesReachesTheEndsAndTheCentreIsTheMiddle)
{
    const auto square = panel->padBounds.toFloat();
    struct Case
    {
        juce::Point<float> press;
        float x, y;
    };
    const Case cases[] = { { { square.getX() + 3.0f, square.getY() + 3.0f }, 0.0f, 1.0f },
                           { { square.getRight() - 3.0f, square.getBottom() - 3.0f }, 1.0f, 0.0f },
                           { square.getCentre(), 0.5f, 0.5f } };
    engine.set ("hold", true);
    for (const auto& c : cases)
    {
        vimo::test::Mouse mouse (*panel);
        mouse.down (c.press);
        EXPECT_NEAR (engine.padX->getValue(), c.x, 1e-4f);
        EXPECT_NEAR (engine.padY->getValue(), c.y, 1e-4f);
        mouse.up();
    }
}

//==============================================================================
struct PadCorners : PadPanelRig
{
    // CORNERS mode, four continuous targets at 0.5, corner X pulling down, the dot off every place
    // the test presses, so that each press moves it.
    void SetUp() override
    {
        targets = continuousTargets (4);
        ASSERT_EQ (targets.size(), 4u);
        engine.set ("corners", true);
        for (int i = 0; i < 4; ++i)
        {
            engine.set ("c" + juce::String (i), idOf (targets[(size_t) i]));
            engine.set ("d" + juce::String (i), i == 1);
        }
        engine.padX->setValueNotifyingHost (0.1f);
        engine.padY->setValueNotifyingHost (0.2f);
        awaitEngineTicks (engine);
        engine.endTouch();
        for (int t : targets)
            engine.targetParams[(size_t) t]->setValueNotifyingHost (0.5f);
        panel->refresh();
        settle();
    }

    std::vector<int> targets;
};

TEST_F (PadCorners, TheDotPullsEachCornerByItsWeightAndSpringsBackUntouched)
{
    struct Case
    {
        float u, v;
        std::array<float, 4> weights;   // W top-left, X top-right, Y bottom-left, Z bottom-right
    };
    const Case cases[] = { { 0.0f, 1.0f, { 1, 0, 0, 0 } }, { 1.0f, 1.0f, { 0, 1, 0, 0 } },
                           { 0.0f, 0.0f, { 0, 0, 1, 0 } }, { 1.0f, 0.0f, { 0, 0, 0, 1 } },
                           { 0.5f, 0.5f, { 0.25f, 0.25f, 0.25f, 0.25f } } };
    const float pulls[] = { 1.0f, 0.0f, 1.0f, 1.0f };   // corner X pulls down

    for (const auto& c : cases)
    {
        const auto drawn = vimo::pad::Panel::cornerWeights (c.u, c.v);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ (drawn[(size_t) i], c.weights[(size_t) i]) << c.u << ", " << c.v << " corner " << i;

        vimo::test::Mouse mouse (*panel);
        mouse.down (at (c.u, c.v));
        awaitEngineTicks (engine);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR (targetValue (targets[(size_t) i]), 0.5f + (pulls[i] - 0.5f) * c.weights[(size_t) i], 2e-3f)
                << c.u << ", " << c.v << " corner " << i;

        // HOLD is off: everything goes back, and stays back once the engine has looked again.
        mouse.up();
        awaitEngineTicks (engine);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR (targetValue (targets[(size_t) i]), 0.5f, 1e-4f) << c.u << ", " << c.v << " corner " << i;
        EXPECT_NEAR (engine.padX->getValue(), 0.1f, 1e-4f);
        EXPECT_FALSE (engine.touching);
    }
}

TEST_F (PadCorners, TheDrivePathIsTheEngineFigureOnTheSquareForEveryShape)
{
    engine.set ("size", 0.6);
    engine.driveCentre = { 0.5f, 0.5f };
    const auto inner = panel->innerSquare();

    struct Case
    {
        int shape;
        float width, height;   // of the figure, in drive sizes
    };
    const Case cases[] = { { vimo::pad::shapeCircle, 1, 1 }, { vimo::pad::shapeFigure8, 1, 0.5f },
                           { vimo::pad::shapeSweep, 1, 0 },  { vimo::pad::shapeBounce, 1, 1 },
                           { vimo::pad::shapeSquare, 1, 1 }, { vimo::pad::shapeDrift, 1, 1 } };
    for (const auto& c : cases)
    {
        engine.set ("shape", c.shape);
        const auto path = panel->drivePath();

        std::vector<juce::Point<float>> points;
        for (juce::Path::Iterator it (path); it.next();)
            points.push_back ({ it.x1, it.y1 });
        ASSERT_EQ (points.size(), 97u) << c.shape;
        for (size_t i = 0; i < points.size(); i += 8)
        {
            const int drawnAs = c.shape == vimo::pad::shapeDrift ? vimo::pad::shapeCircle : c.shape;
            const auto p = vimo::pad::drivePoint (drawnAs, (double) i / 96.0, 0.6f, 0.5f, 0.5f);
            EXPECT_NEAR (points[i].x, inner.getX() + p.x * inner.getWidth(), 1e-3f) << c.shape << " point " << i;
            EXPECT_NEAR (points[i].y, inner.getY() + (1.0f - p.y) * inner.getHeight(), 1e-3f) << c.shape << " point " << i;
        }

        const auto box = path.getBounds();
        EXPECT_NEAR (box.getWidth(), c.width * 0.6f * inner.getWidth(), 0.5f) << c.shape;
        EXPECT_NEAR (box.getHeight(), c.height * 0.6f * inner.getHeight(), 0.5f) << c.shape;
        EXPECT_NEAR (box.getCentreX(), inner.getCentreX(), 0.5f) << c.shape;
    }

    // Near an edge the figure is cut at the square.
    engine.set ("shape", vimo::pad::shapeCircle);
    engine.driveCentre = { 0.1f, 0.5f };
    EXPECT_NEAR (panel->drivePath().getBounds().getX(), inner.getX(), 1e-3f);
}
