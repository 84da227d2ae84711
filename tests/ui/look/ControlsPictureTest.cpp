// Pictures of every parameter-bound control in both skins, in the states a musician meets: idle,
// lit and unlit, learning, linked to a controller, pressed. Written into the build folder for people
// to look at; the only checks are that each picture was written.
#include "ControlFixture.h"

#include "tests/support/UiPictures.h"
#include "tests/support/UiPixels.h"
#include "ui/look/Chip.h"
#include "ui/look/Footswitch.h"
#include "ui/look/Knob.h"
#include "ui/look/Pill.h"
#include "ui/look/Segmented.h"

using namespace vimo::test;
using vimo::zemb::Skin;
namespace ui = vimo::zemb::ui;

namespace
{
// A panel holding one row per kind of control.
class Board : public juce::Component
{
public:
    explicit Board (VimoZembProcessor& p)
    {
        setSize (720, 380);

        const std::tuple<int, const char*, juce::Rectangle<int>> knobs[] = {
            { 7, "DENSITY", { 10, 10, 80, 100 } },    // plain
            { 4, "PITCH", { 100, 10, 80, 100 } },     // bipolar
            { 176, "FILTER ENV", { 190, 10, 80, 100 } },
            { 38, "OUTPUT", { 280, 10, 80, 100 } },   // negative minimum, drawn from the start
            { 33, "DECAY", { 370, 10, 80, 100 } },    // linked to a controller
            { 37, "MIX", { 460, 10, 80, 100 } },      // waiting for MIDI learn
            { 5, "SIZE", { 550, 30, 60, 60 } },       // small
            { 179, "A VERY LONG KNOB NAME", { 620, 10, 90, 100 } },
        };
        for (const auto& [index, label, bounds] : knobs)
            add (std::make_unique<ui::Knob> (p, index, label), bounds);

        add (std::make_unique<ui::Chip> (p, 0, 110), { 10, 130, 110, 22 });
        add (std::make_unique<ui::Chip> (p, 172, 90), { 130, 130, 90, 22 });
        add (std::make_unique<ui::Chip> (p, 2, 70), { 230, 130, 70, 22 });
        add (std::make_unique<ui::Segmented> (p, 160, 120), { 320, 130, 120, 22 });
        add (std::make_unique<ui::Segmented> (p, 164, 260), { 450, 130, 260, 22 });
        add (std::make_unique<ui::Segmented> (p, 194, 300), { 10, 165, 300, 22 });

        add (std::make_unique<ui::Pill> (p, 30, "PING PONG", false), { 320, 165, 90, 22 });
        add (std::make_unique<ui::Pill> (p, 161, "REVERSE", false), { 420, 165, 80, 22 });
        add (std::make_unique<ui::Pill> (p, 36, "FREEZE", true), { 510, 165, 80, 22 });
        add (std::make_unique<ui::Pill> (p, 163, "SYNC", true), { 600, 165, 80, 22 });

        // The first four as the PLAY page sizes them, the last one larger.
        const std::tuple<int, const char*, const char*, bool, juce::Rectangle<int>> switches[] = {
            { 10, "CAPTURE", "freeze the memory", true, { 10, 210, 65, 136 } },
            { 11, "REVERSE", "vimo backwards", false, { 75, 210, 65, 136 } },
            { 36, "FREEZE", "hold the space", false, { 140, 210, 65, 136 } },
            { 39, "BYPASS", "with trails", false, { 205, 210, 65, 136 } },
            { 30, "PING PONG", "side to side", true, { 300, 200, 120, 160 } },
        };
        for (const auto& [index, label, caption, acid, bounds] : switches)
            add (std::make_unique<ui::Footswitch> (p, index, label, caption, acid), bounds);
    }

    void paint (juce::Graphics& g) override { g.fillAll (vimo::zemb::getPalette (vimo::zemb::currentSkin()).panel); }

    std::vector<std::unique_ptr<juce::Component>> controls;

private:
    void add (std::unique_ptr<juce::Component> c, juce::Rectangle<int> bounds)
    {
        c->setBounds (bounds);
        addAndMakeVisible (*c);
        controls.push_back (std::move (c));
    }
};
} // namespace

TEST_F (ControlFixture, ControlsInBothSkinsArePictured)
{
    // Values that show lit and unlit states side by side.
    const std::pair<int, float> values[] = { { 7, 0.7f }, { 4, -7.0f }, { 176, 0.4f }, { 38, -6.0f }, { 33, 9.0f },
                                             { 37, 0.5f }, { 5, 120.0f }, { 179, 0.3f }, { 0, 2.0f }, { 172, 1.0f },
                                             { 2, 10.0f }, { 160, 1.0f }, { 164, 3.0f }, { 194, 4.0f }, { 30, 1.0f },
                                             { 161, 0.0f }, { 36, 1.0f }, { 163, 0.0f }, { 10, 1.0f }, { 11, 0.0f },
                                             { 39, 0.0f } };
    for (const auto& [index, value] : values)
        setPlain (index, value);

    processor.midiMap->links[(size_t) vimo::MidiMap::slotOf (3, 74)] = 33 + 1;
    processor.midiMap->learnTarget = 37;

    Board board (processor);
    // The BYPASS switch held down.
    auto& held = *board.controls[board.controls.size() - 2];
    const auto centre = held.getLocalBounds().getCentre().toFloat();
    held.mouseDown (mouseAt (held, centre, plain, centre));

    for (const auto skin : { Skin::vimo, Skin::space })
    {
        const auto kept = vimo::zemb::currentSkin();
        vimo::zemb::currentSkin() = skin;
        const juce::String name (skin == Skin::vimo ? "controls-vimo" : "controls-space");
        // As drawn at the smallest usual window size, and as on a large one.
        for (const float scale : { 1.0f, 2.0f })
        {
            const auto file = writePicture (snapshot (board, scale), name + (scale > 1.0f ? "-2x" : ""));
            EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
        }
        vimo::zemb::currentSkin() = kept;
    }

    held.mouseUp (mouseAt (held, centre, plain, centre));
    processor.midiMap->learnTarget = -1;
}
