// Gestures through the real window: every press that changes something is one undo step named after
// what changed, a press that changes nothing adds none, and undoing the step gives the values back.
#include "tests/ui/editor/EditorRig.h"

#include "content/FactoryPresets.h"
#include "tests/support/UiDesktop.h"
#include "tests/support/UiMenus.h"
#include "tests/support/UiMouse.h"
#include "ui/editor/HistoryPanel.h"
#include "ui/editor/MidiLearnMenu.h"
#include "ui/editor/PresetMenu.h"
#include "ui/editor/UserPresets.h"
#include "ui/look/Chip.h"
#include "ui/look/Footswitch.h"
#include "ui/look/Knob.h"
#include "ui/look/Segmented.h"
#include "ui/look/StepEditor.h"

#include <cmath>
#include <functional>
#include <iostream>

using vimo::test::WindowMouse;
using vimo::zemb::numParams;
using vimo::zemb::ParamValues;
using vimo::zemb::ui::HistoryPanel;

namespace
{
struct GestureNaming : vimo::test::EditorRig
{
    VimoZembEditor& openOnDesktop()
    {
        auto& e = open();
        vimo::test::putOnDesktop (e);
        settle();
        return e;
    }

    // Lets the late naming run, the parameter state copy its values (as its own timer would, some time
    // later) and the timer keep the resting values after that.
    void settle()
    {
        ASSERT_NE (editor, nullptr);
        auto& e = *editor;
        EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&e] { return ! e.gestureOpen && ! e.buttonHeld; }, 10000))
            << "the released gesture was never named";
        juce::ignoreUnused (processor.apvts.copyState());
        for (int tick = 0; tick < 2; ++tick)
        {
            const double last = e.lastTickMs;
            EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&e, last] { return e.lastTickMs != last; }, 10000));
        }
    }

    static void closeMenus()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (vimo::test::pumpPostedMessages());   // the dismissal reaches the menu's handler
    }

    // The label the history shows for the change from `a` to `b`, as the product names it.
    juce::String expectedLabel (const ParamValues& a, const ParamValues& b) const
    {
        std::vector<int> changed;
        for (int i = 0; i < numParams; ++i)
            if (std::abs (a[(size_t) i] - b[(size_t) i]) > 1.0e-6f)
                changed.push_back (i);
        if (changed.empty())
            return "CHANGE";

        const int first = changed.front();
        const auto name = vimo::zemb::getParamSpec (first).name.toUpperCase();
        if (changed.size() > 1)
            return name + " + " + juce::String ((int) changed.size() - 1) + " MORE";

        const auto& p = *processor.params[(size_t) first];
        auto text = [&p] (float v) { return p.getText (p.convertTo0to1 (v), 24).trim(); };
        return name + "  " + text (a[(size_t) first]) + " > " + text (b[(size_t) first]);
    }

    // Runs a gesture; expects exactly one new step, named `label` (or after the values when empty),
    // whose undo gives back the values from before and whose redo the ones after.
    void expectOneStep (const char* what, const std::function<void()>& gesture, const juce::String& label = {})
    {
        settle();
        const auto before = processor.currentValues();
        const int steps = processor.undoManager.getUndoDescriptions().size();

        gesture();
        settle();

        const auto after = processor.currentValues();
        EXPECT_NE (after, before) << what << ": the gesture changed nothing";
        ASSERT_EQ (processor.undoManager.getUndoDescriptions().size(), steps + 1) << what;
        const auto name = processor.undoManager.getUndoDescription();
        EXPECT_EQ (HistoryPanel::labelOf (name), label.isEmpty() ? expectedLabel (before, after) : label) << what;
        if (label.isEmpty())
        {
            EXPECT_GT (HistoryPanel::timeOf (name), 0) << what << ": named with its time";
        }

        processor.undoManager.undo();
        EXPECT_EQ (processor.currentValues(), before) << what << ": undo";
        processor.undoManager.redo();
        EXPECT_EQ (processor.currentValues(), after) << what << ": redo";
        settle();
    }

    static juce::Point<float> centreOf (const juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); }
};
} // namespace

TEST_F (GestureNaming, EveryKindOfControlGivesOneNamedStep)
{
    auto& e = openOnDesktop();

    // A knob dragged upwards.
    e.showPage (2);
    auto& knob = *e.fxPage.filter.knobs.front();
    expectOneStep ("knob", [&knob]
    {
        WindowMouse mouse (knob.slider);
        mouse.dragBetween (centreOf (knob.slider), centreOf (knob.slider) - juce::Point<float> (0.0f, 40.0f));
    });

    // A footswitch latches on its press.
    e.showPage (0);
    expectOneStep ("footswitch", [&e] { WindowMouse (e.playPage.reverseSwitch).click (centreOf (e.playPage.reverseSwitch)); });

    // A chip's press opens its choices; the pick made there belongs to the press.
    expectOneStep ("chip", [&e]
    {
        auto& chip = e.playPage.modeChip;
        const int next = (chip.getChoice() + 1) % (int) chip.param->getNumSteps();
        // The musician reads the choices for a while, past the release's late naming; the pick made
        // then still belongs to the press.
        WindowMouse (chip).click (centreOf (chip));
        // Held open until the timer has run past the late naming's time.
        ASSERT_TRUE (vimo::test::pumpMessagesUntil ([&e] { return e.lastTickMs > (double) e.lateNamingAt + 50.0; }, 10000));
        ASSERT_TRUE (vimo::test::pickFromShowingMenu (next + 1));
        EXPECT_EQ (chip.getChoice(), next);
    });

    // The mirage scene moves its parameters in one drag.
    expectOneStep ("scene", [&e]
    {
        auto& scene = e.playPage.scene;
        WindowMouse (scene).dragBetween (centreOf (scene), centreOf (scene) + juce::Point<float> (60.0f, -30.0f));
    });

    // A segmented row chooses the segment under the press.
    e.showPage (1);
    expectOneStep ("segmented", [&e]
    {
        auto& row = e.loopPage.speedChoice;
        const int x = row.segmentAt (2) == row.getChoice() ? row.getWidth() - 3 : 2;
        WindowMouse (row).click ({ (float) x, row.getHeight() / 2.0f });
    });

    // The step editor draws a line over several steps in one drag.
    e.showPage (3);
    expectOneStep ("steps", [&e]
    {
        auto& steps = e.dipsPage.stepEditor;
        const auto b = steps.getLocalBounds().toFloat();
        WindowMouse (steps).dragBetween ({ b.getX() + 4, b.getBottom() - 6 }, { b.getRight() - 4, b.getY() + 6 });
    });
}

TEST_F (GestureNaming, MenuActionsNameTheirOwnSteps)
{
    auto& e = openOnDesktop();
    e.showPage (2);
    auto& section = e.fxPage.filter;
    ASSERT_FALSE (section.params.empty());

    // Away from the defaults first, so the reset has something to do.
    for (const int index : section.params)
        processor.setParameterPlain (index, vimo::zemb::getParamSpec (index).max);

    expectOneStep ("section reset", [&section]
    {
        WindowMouse (section).click ({ section.getWidth() / 2.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier);
        section.handleModuleMenu (vimo::zemb::ui::Section::resetModule);
        closeMenus();
    }, "RESET " + section.shortTitle());

    expectOneStep ("preset menu", [this, &e]
    {
        WindowMouse (e.presetKey).click (centreOf (e.presetKey));
        vimo::zemb::ui::presetmenu::handle (processor, 40, {});
        closeMenus();
    }, "PRESET  " + vimo::zemb::getFactoryPresets()[39].name);
}

TEST_F (GestureNaming, APressThatChangesNothingAddsNoStep)
{
    auto& e = openOnDesktop();
    const auto before = processor.currentValues();
    const auto steps = processor.undoManager.getUndoDescriptions();

    // The ground of the header, a page tab already shown, and a dismissed chip menu.
    const juce::Point<float> ground { 650.0f, 58.0f };
    ASSERT_EQ (e.content.getComponentAt (ground.toInt()), &e.content);
    WindowMouse (e.content).click (ground);
    WindowMouse (e.tabs[0]).click (centreOf (e.tabs[0]));
    WindowMouse (e.playPage.modeChip).click (centreOf (e.playPage.modeChip));
    closeMenus();
    settle();

    EXPECT_EQ (processor.currentValues(), before);
    EXPECT_EQ (processor.undoManager.getUndoDescriptions(), steps);
}

TEST_F (GestureNaming, AGestureOverTwoParametersIsNamedAfterTheLowest)
{
    auto& e = openOnDesktop();
    const auto before = processor.currentValues();
    WindowMouse mouse (e.content);
    mouse.down ({ 650.0f, 58.0f });
    for (int index : { 12, 5 })
    {
        auto* p = processor.params[(size_t) index];
        p->setValueNotifyingHost (p->getValue() > 0.5f ? 0.1f : 0.9f);
    }
    mouse.up ({ 650.0f, 58.0f });
    settle();

    EXPECT_EQ (HistoryPanel::labelOf (processor.undoManager.getUndoDescription()),
               vimo::zemb::getParamSpec (5).name.toUpperCase() + " + 1 MORE");
    processor.undoManager.undo();
    EXPECT_EQ (processor.currentValues(), before);
}

// A change that comes after the release, within the late naming, merges with the step's one action:
// the undo manager frees that action then, and the step is still this gesture's to rename.
TEST_F (GestureNaming, AChangeMergedIntoTheStepAfterTheReleaseIsStillNamed)
{
    auto& e = openOnDesktop();
    const int steps = processor.undoManager.getUndoDescriptions().size();
    auto& p = *processor.params[5];
    const auto before = processor.currentValues()[5];

    WindowMouse mouse (e.content);
    mouse.down ({ 650.0f, 58.0f });
    p.setValueNotifyingHost (0.3f);
    juce::ignoreUnused (processor.apvts.copyState());
    mouse.up ({ 650.0f, 58.0f });
    ASSERT_TRUE (e.gestureOpen);
    p.setValueNotifyingHost (0.7f);
    juce::ignoreUnused (processor.apvts.copyState());
    ASSERT_EQ (processor.undoManager.getNumActionsInCurrentTransaction(), 1) << "the two changes did not merge";
    ASSERT_TRUE (vimo::test::pumpMessagesUntil ([&e] { return ! e.gestureOpen; }, 5000));

    auto text = [&p] (float v) { return p.getText (p.convertTo0to1 (v), 24).trim(); };
    EXPECT_EQ (processor.undoManager.getUndoDescriptions().size(), steps + 1);
    EXPECT_EQ (HistoryPanel::labelOf (processor.undoManager.getUndoDescription()),
               vimo::zemb::getParamSpec (5).name.toUpperCase() + "  " + text (before) + " > " + text (processor.currentValues()[5]));
}

TEST_F (GestureNaming, ARightClickLearnsTheControlUnderItAndTheNextControllerLinksIt)
{
    auto& e = openOnDesktop();
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    e.showPage (2);
    auto& knob = *e.fxPage.filter.knobs.front();
    const auto steps = processor.undoManager.getUndoDescriptions();

    // The press opens the learn menu and begins no gesture.
    WindowMouse (knob.slider).click (centreOf (knob.slider), juce::ModifierKeys::rightButtonModifier);
    EXPECT_GT (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << "the menu is open";
    EXPECT_EQ (vimo::zemb::ui::findMidiTarget (&knob.slider, centreOf (knob.slider)), knob.index);
    closeMenus();
    vimo::zemb::ui::handleMidiMenu (processor, knob.index, vimo::zemb::ui::midimenu::learnId,
                                    [&e] (const juce::String& t) { e.say (t); });
    EXPECT_EQ (processor.midiMap->learnTarget.load(), knob.index);
    EXPECT_TRUE (e.status.startsWith ("MIDI LEARN  |  ")) << e.status;

    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 21, 90), 0);
    block.clear();
    processor.processBlock (block, midi);
    processor.runMidi();
    settle();

    EXPECT_EQ (processor.midiMap->learnTarget.load(), -1);
    EXPECT_EQ (knob.firstLinkSlot(), 128 + 21) << "the knob shows its CC badge";
    EXPECT_EQ (e.status, "MIDI  |  " + processor.describeMidiTarget (knob.index) + "  <  CC 21, CHANNEL 2");
    EXPECT_EQ (processor.undoManager.getUndoDescriptions(), steps);
    processor.releaseResources();
}

// Hands are quick: the next press often lands before the last one's late naming. Controls that act
// in their own mouseDown (a bar slider jumping to the pointer, the step editor) change things before
// the editor hears of the press; each press must still be one step of its own, or none.
TEST_F (GestureNaming, APressRightAfterAnEmptyOneIsOneStepOfItsOwn)
{
    auto& e = openOnDesktop();
    const juce::Point<float> ground { 650.0f, 58.0f };

    struct Case
    {
        const char* what;
        int page;
        std::function<void()> gesture;
    };
    const Case cases[] = {
        { "knob", 2, [&e]
          {
              auto& knob = *e.fxPage.filter.knobs.front();
              WindowMouse (knob.slider).dragBetween (centreOf (knob.slider), centreOf (knob.slider) - juce::Point<float> (0.0f, 40.0f));
          } },
        { "steps", 3, [&e]
          {
              auto& steps = e.dipsPage.stepEditor;
              const auto b = steps.getLocalBounds().toFloat();
              WindowMouse (steps).dragBetween ({ b.getX() + 4, b.getY() + 6 }, { b.getRight() - 4, b.getBottom() - 6 });
          } },
        { "DIP depth back to zero with a double-click", 3, [&e]
          {
              auto& depth = e.dipsPage.dipStrips[2]->depthSlider;
              WindowMouse (depth).doubleClick (centreOf (depth));
          } },
        { "whole loop with a double-click", 1, [&e]
          {
              auto& display = e.loopPage.display;
              WindowMouse (display).doubleClick ({ display.getWidth() * 0.5f, display.getHeight() * 0.5f });
          } },
    };

    // Away from the values the gestures lead to, so each has something to change.
    constexpr int loopStart = 170, loopEnd = 171;
    processor.setParameterPlain (loopStart, 0.25f);
    processor.setParameterPlain (loopEnd, 0.75f);
    auto& dip = *e.dipsPage.dipStrips[2];
    processor.setParameterPlain ((int) dip.getProperties()["midiTarget"], 1.0f);   // a DIP that is off holds its depth
    dip.depthSlider.setValue (0.5);
    settle();

    for (const auto& c : cases)
    {
        e.showPage (c.page);
        settle();
        const auto before = processor.currentValues();
        const int steps = processor.undoManager.getUndoDescriptions().size();

        WindowMouse (e.content).click (ground);   // changes nothing, and is not yet named when ...
        c.gesture();                              // ... this press lands
        settle();

        const auto after = processor.currentValues();
        const int added = processor.undoManager.getUndoDescriptions().size() - steps;
        ASSERT_NE (after, before) << c.what << ": changed nothing";
        ASSERT_EQ (added, 1) << c.what << ": " << processor.undoManager.getUndoDescriptions().joinIntoString (" | ");
        EXPECT_EQ (HistoryPanel::labelOf (processor.undoManager.getUndoDescription()), expectedLabel (before, after)) << c.what;
        processor.undoManager.undo();
        EXPECT_EQ (processor.currentValues(), before) << c.what << ": undo";
        processor.undoManager.redo();
        settle();
    }
}

// The pad's settings are no parameters: its DRIVE size slider writes the pad's own state the moment
// it is pressed, through the same undo history.
TEST_F (GestureNaming, ThePadsSizeSliderPressedRightAfterAnEmptyPressIsOneStep)
{
    auto& e = openOnDesktop();
    e.togglePad();
    settle();
    ASSERT_NE (e.padPanel, nullptr);
    auto& size = e.padPanel->sizeSlider;
    ASSERT_TRUE (size.isShowing());

    const auto sizeBefore = processor.padEngine->driveSize();
    const int steps = processor.undoManager.getUndoDescriptions().size();
    WindowMouse (e.content).click ({ 650.0f, 58.0f });
    WindowMouse (size).dragBetween ({ size.getWidth() * 0.9f, size.getHeight() * 0.5f },
                                    { size.getWidth() * 0.8f, size.getHeight() * 0.5f });
    settle();

    ASSERT_NE (processor.padEngine->driveSize(), sizeBefore);
    EXPECT_EQ (processor.undoManager.getUndoDescriptions().size(), steps + 1)
        << processor.undoManager.getUndoDescriptions().joinIntoString (" | ");
    processor.undoManager.undo();
    EXPECT_FLOAT_EQ (processor.padEngine->driveSize(), sizeBefore);
}

// A pick from a chip's menu, and a knob grabbed at once after it: two steps, each named after its own
// change, even though the next press lands before the editor's timer ticks again.
TEST_F (GestureNaming, AKnobGrabbedRightAfterAMenuPickIsAStepOfItsOwn)
{
    auto& e = openOnDesktop();
    auto& chip = e.playPage.modeChip;
    auto& knob = *e.playPage.mixKnob;
    const auto start = processor.currentValues();
    const int steps = processor.undoManager.getUndoDescriptions().size();

    const int next = (chip.getChoice() + 1) % (int) chip.param->getNumSteps();
    WindowMouse (chip).click (centreOf (chip));
    ASSERT_TRUE (vimo::test::pickFromShowingMenu (next + 1));
    // The hand goes straight from the menu to the knob: no tick of the editor's timer comes between.
    const auto picked = processor.currentValues();
    ASSERT_NE (picked, start);

    WindowMouse (knob.slider).dragBetween (centreOf (knob.slider), centreOf (knob.slider) + juce::Point<float> (0.0f, 40.0f));
    settle();
    const auto end = processor.currentValues();
    ASSERT_NE (end, picked) << "the knob moved nothing";

    ASSERT_EQ (processor.undoManager.getUndoDescriptions().size(), steps + 2)
        << processor.undoManager.getUndoDescriptions().joinIntoString (" | ");
    EXPECT_EQ (HistoryPanel::labelOf (processor.undoManager.getUndoDescription()), expectedLabel (picked, end));
    processor.undoManager.undo();
    EXPECT_EQ (processor.currentValues(), picked);
    EXPECT_EQ (HistoryPanel::labelOf (processor.undoManager.getUndoDescription()), expectedLabel (start, picked));
    processor.undoManager.undo();
    EXPECT_EQ (processor.currentValues(), start);
}
