// MIDI learn from every kind of target in the real window: a right-click opens the target's menu,
// its first item (picked with the menu's own keys) arms the learn, and the next controller through
// processBlock links that target and says so on the status line. No click here adds an undo step.
#include "tests/ui/editor/EditorRig.h"

#include "engine/ParamIndex.h"
#include "engine/ZembParams.h"
#include "tests/support/UiDesktop.h"
#include "tests/support/UiMenus.h"
#include "tests/support/UiMouse.h"
#include "ui/editor/MidiLearnMenu.h"
#include "ui/look/Dip.h"
#include "ui/look/Knob.h"
#include "ui/look/StepEditor.h"
#include "ui/look/MidiTargetAt.h"
#include "ui/pad/PadPanel.h"

#include <functional>
#include <optional>

using vimo::test::WindowMouse;
namespace param = vimo::zemb::param;

namespace
{
struct MidiLearnTargets : vimo::test::EditorRig
{
    MidiLearnTargets()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 256);
        processor.prepareToPlay (48000.0, 256);
    }
    ~MidiLearnTargets() override { processor.releaseResources(); }

    // The controller's message through the audio path, then the editor's timer showing what came of it.
    void moveController (VimoZembEditor& e, int channel, int cc)
    {
        juce::AudioBuffer<float> block (2, 256);
        block.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, cc, 90), 17);
        processor.processBlock (block, midi);
        processor.runMidi();
        EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&e] { return ! e.status.startsWith ("MIDI LEARN"); }, 10000));
    }

    // The first point of `c` itself (scanned on a 4-pixel grid, no child on top) whose target is `wanted`.
    static std::optional<juce::Point<float>> pointWithTarget (juce::Component& c, int wanted)
    {
        for (int y = 2; y < c.getHeight(); y += 4)
            for (int x = 2; x < c.getWidth(); x += 4)
                if (c.getComponentAt (x, y) == &c && vimo::zemb::ui::findMidiTarget (&c, { (float) x, (float) y }) == wanted)
                    return juce::Point<float> ((float) x, (float) y);
        return std::nullopt;
    }
};

TEST_F (MidiLearnTargets, EveryKindOfTargetLearnsFromItsRightClickAndLinksTheNextController)
{
    auto& e = open();
    vimo::test::putOnDesktop (e);
    EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&e] { return e.lastTickMs > 0; }, 10000));   // the editor's timer runs

    struct Case
    {
        const char* what;
        int page;
        std::function<juce::Component&()> component;
        int target;
        int downs;   // to the learn item in the menu the click opens
    };

    auto& dip = *e.dipsPage.dipStrips[2];
    const Case cases[] = {
        { "knob",           2, [&e]() -> juce::Component& { return e.fxPage.filter.knobs.front()->slider; },
          e.fxPage.filter.knobs.front()->index, 1 },
        { "DIP switch",     3, [&dip]() -> juce::Component& { return dip; }, vimo::zemb::dipOnIndex (3), 1 },
        { "DIP source",     3, [&dip]() -> juce::Component& { return dip; }, vimo::zemb::dipSourceIndex (3), 1 },
        { "DIP depth",      3, [&dip]() -> juce::Component& { return dip.depthSlider; }, vimo::zemb::dipDepthIndex (3), 1 },
        { "step",           3, [&e]() -> juce::Component& { return e.dipsPage.stepEditor; }, vimo::zemb::stepIndex (1), 1 },
        { "scene sun",      0, [&e]() -> juce::Component& { return e.playPage.scene; }, param::filterCutoff, 1 },
        { "scene haze",     0, [&e]() -> juce::Component& { return e.playPage.scene; }, param::vimoBlur, 1 },
        { "pad axis Y",     0, [&e]() -> juce::Component& { return *e.padPanel; }, vimo::zemb::numParams + 1, 2 },
    };

    int cc = 20;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        e.showPage (c.page);
        if (juce::String (c.what).startsWith ("pad") && e.padPanel == nullptr)
            e.togglePad();
        EXPECT_TRUE (vimo::test::pumpPostedMessages());

        auto& component = c.component();
        const auto at = juce::String (c.what).startsWith ("pad")
                            ? std::optional (e.padPanel->padBounds.getCentre().toFloat())
                            : pointWithTarget (component, c.target);
        ASSERT_TRUE (at.has_value()) << "no point of the component answers for target " << c.target;

        const auto steps = processor.undoManager.getUndoDescriptions();
        const auto values = processor.currentValues();
        WindowMouse (component).click (*at, juce::ModifierKeys::rightButtonModifier);
        ASSERT_TRUE (vimo::test::pickFromShowingMenu (c.downs)) << "the right-click opened no menu";

        EXPECT_EQ (processor.midiMap->learnTarget.load(), c.target);
        EXPECT_EQ (e.status, "MIDI LEARN  |  " + processor.describeMidiTarget (c.target)
                                 + "  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");

        ++cc;
        moveController (e, 5, cc);
        EXPECT_EQ (processor.midiMap->learnTarget.load(), -1);
        EXPECT_EQ (processor.midiMap->links[(size_t) (4 * 128 + cc)].load(), c.target + 1);
        EXPECT_EQ (e.status, "MIDI  |  " + processor.describeMidiTarget (c.target) + "  <  CC "
                                 + juce::String (cc) + ", CHANNEL 5");

        // Proves no undo step comes late, from the editor's timer or the parameters' state: a fixed time.
        vimo::test::pumpMessages (450);
        EXPECT_EQ (processor.undoManager.getUndoDescriptions(), steps) << "a learn is no undo step";
        EXPECT_EQ (processor.currentValues(), values) << "the click moved nothing";
    }
}
} // namespace
