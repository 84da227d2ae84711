// The pad's DRIVE plays, as a host's automation does: while it runs, the undo history holds only what
// the user did through the real window. A press that changes nothing adds no step, a knob turned is
// one step named after the knob whose undo gives back only the knob, and DRIVE on and off are a step each.
#include "tests/ui/editor/EditorRig.h"

#include "tests/support/UiDesktop.h"
#include "tests/support/UiMouse.h"
#include "ui/editor/HistoryPanel.h"
#include "ui/look/Knob.h"

#include <cmath>

using vimo::test::pumpMessagesUntil;
using vimo::test::WindowMouse;
using vimo::zemb::ui::HistoryPanel;

namespace
{
struct PadDriveGestures : vimo::test::EditorRig
{
    VimoZembEditor& openDriving()
    {
        auto& e = open();
        vimo::test::putOnDesktop (e);
        e.togglePad();
        EXPECT_TRUE (pumpMessagesUntil ([&e] { return e.padPanel != nullptr && e.padPanel->driveKey.isShowing(); }, 5000));
        stepsAtStart = steps();

        auto& drive = e.padPanel->driveKey;
        WindowMouse (drive).click (drive.getLocalBounds().getCentre().toFloat());
        EXPECT_TRUE (processor.padEngine->isDriveOn());
        e.togglePad();   // the pad keeps driving with its panel closed, and the pages are free again
        return e;
    }

    int stepsAtStart = 0;

    int steps() const { return processor.undoManager.getUndoDescriptions().size(); }
    juce::String history() const { return processor.undoManager.getUndoDescriptions().joinIntoString (" | "); }

    // Until DRIVE has moved on, the released gesture is done, the parameter state has copied every
    // value into its tree (and so, if anything recorded them, into the undo history) and the editor's
    // timer has run over that.
    void letDriveMoveOn (VimoZembEditor& e)
    {
        const auto plays = processor.padEngine->plays;
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! e.gestureOpen && processor.padEngine->plays > plays + 6; }, 5000));
        juce::ignoreUnused (processor.apvts.copyState());
        const double tick = e.lastTickMs;
        ASSERT_TRUE (pumpMessagesUntil ([&] { return e.lastTickMs > tick; }, 5000));
    }
};
} // namespace

TEST_F (PadDriveGestures, DrivesMotionIsNeverAnUndoStep)
{
    auto& e = openDriving();
    const float x = processor.padEngine->padX->getValue();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (processor.padEngine->padX->getValue() - x) > 0.01f; }, 5000))
        << "DRIVE does not move X";
    letDriveMoveOn (e);
    ASSERT_EQ (steps(), stepsAtStart + 1) << history();
    EXPECT_EQ (HistoryPanel::labelOf (processor.undoManager.getUndoDescription()), "CHANGE");

    // Four clicks on the ground of the header, each given time to be named.
    const juce::Point<float> ground { 650.0f, 58.0f };
    ASSERT_EQ (e.content.getComponentAt (ground.toInt()), &e.content);
    for (int i = 0; i < 4; ++i)
    {
        WindowMouse (e.content).click (ground);
        letDriveMoveOn (e);
    }
    EXPECT_EQ (steps(), stepsAtStart + 1) << history();
}

TEST_F (PadDriveGestures, AKnobTurnedWhileDriveRunsIsOneStepOfItsOwn)
{
    auto& e = openDriving();
    letDriveMoveOn (e);
    e.showPage (2);
    auto& knob = *e.fxPage.filter.knobs.front();
    ASSERT_TRUE (knob.slider.isShowing());
    const int index = knob.index;
    ASSERT_FALSE (processor.padEngine->playedSince (*processor.params[(size_t) index], 0)) << "the knob is one DRIVE plays";

    const auto before = processor.currentValues();
    const int stepsBefore = steps();
    const auto centre = knob.slider.getLocalBounds().getCentre().toFloat();
    WindowMouse (knob.slider).dragBetween (centre, centre - juce::Point<float> (0.0f, 40.0f));
    letDriveMoveOn (e);
    letDriveMoveOn (e);

    const auto turned = processor.currentValues();
    ASSERT_NE (turned[(size_t) index], before[(size_t) index]);
    ASSERT_EQ (steps(), stepsBefore + 1) << history();
    const auto& p = *processor.params[(size_t) index];
    auto text = [&p] (float v) { return p.getText (p.convertTo0to1 (v), 24).trim(); };
    EXPECT_EQ (HistoryPanel::labelOf (processor.undoManager.getUndoDescription()),
               vimo::zemb::getParamSpec (index).name.toUpperCase() + "  " + text (before[(size_t) index]) + " > "
                   + text (turned[(size_t) index]));

    // Nothing runs between these reads and the undo: DRIVE cannot move in between.
    processor.undoManager.undo();
    const auto undone = processor.currentValues();
    for (int i = 0; i < vimo::zemb::numParams; ++i)
        EXPECT_EQ (undone[(size_t) i], i == index ? before[(size_t) i] : turned[(size_t) i])
            << processor.params[(size_t) i]->getName (40);
}

TEST_F (PadDriveGestures, DriveOffIsOneStepThatUndoesBackToDriving)
{
    auto& e = openDriving();
    letDriveMoveOn (e);
    e.togglePad();
    ASSERT_TRUE (pumpMessagesUntil ([&e] { return e.padPanel != nullptr && e.padPanel->driveKey.isShowing(); }, 5000));

    const int stepsBefore = steps();
    auto& drive = e.padPanel->driveKey;
    WindowMouse (drive).click (drive.getLocalBounds().getCentre().toFloat());
    ASSERT_FALSE (processor.padEngine->isDriveOn());
    ASSERT_TRUE (pumpMessagesUntil ([&e] { return ! e.gestureOpen; }, 5000));
    juce::ignoreUnused (processor.apvts.copyState());

    ASSERT_EQ (steps(), stepsBefore + 1) << history();
    processor.undoManager.undo();
    EXPECT_TRUE (processor.padEngine->isDriveOn());
    EXPECT_EQ (steps(), stepsAtStart + 1) << "DRIVE on stays the one step before: " << history();
}
