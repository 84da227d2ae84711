/*
 * Exercises the knob control against a live processor: mouse drags, double-clicks, alt-clicks and
 * learn clicks, its bipolar flag, MIDI target property and tooltip, the face rectangle, the link
 * badge and the label line. Most tests build a knob with makeKnob, set a parameter through the
 * fixture, drive the slider with mouse events and read back the normalised or plain value and the
 * undo step count. Painting tests count pixels near palette colours inside the label line or the
 * badge corner of a picture painted on the panel. MIDI state is written straight into
 * processor.midiMap, and the painting tests put learnTarget and links back to idle before they
 * end.
 */
#include "ControlFixture.h"

#include "tests/support/UiDesktop.h"
#include "tests/support/UiMouse.h"

#include "engine/ZembParams.h"
#include "ui/look/HelpTexts.h"
#include "ui/look/Knob.h"
#include "ui/look/TextColours.h"

using namespace vimo::test;
using vimo::zemb::getParamSpec;
using vimo::zemb::Skin;
using vimo::zemb::ui::Knob;

namespace
{
// Indices into processor.params; the tests below expect pitch, filterEnv and 43 to be bipolar and
// density, spaceDecay and outputGain not, and treat spaceDecay as skewed.
constexpr int density = 7, spaceDecay = 33, pitch = 4, outputGain = 38, filterEnv = 176;

class KnobTest : public ControlFixture
{
protected:
    // Builds a knob labelled "LABEL" at the origin; at the default 80 x 100 its face reaches the
    // 58-pixel maximum.
    std::unique_ptr<Knob> makeKnob (int index, int w = 80, int h = 100)
    {
        auto knob = std::make_unique<Knob> (processor, index, "LABEL");
        knob->setBounds (0, 0, w, h);
        return knob;
    }

    // The slider's centre in its own coordinates, the frame the drag and click helpers use when
    // given knob->slider.
    static juce::Point<float> centreOf (const Knob& knob) { return knob.slider.getLocalBounds().getCentre().toFloat(); }
};

// Counts the change gestures a parameter begins and ends.
struct GestureCount : juce::AudioProcessorParameter::Listener
{
    // Registers on construction and unregisters in the destructor, so it must not outlive the
    // parameter it watches; value changes are ignored.
    explicit GestureCount (juce::AudioProcessorParameter& p) : param (p) { param.addListener (this); }
    ~GestureCount() override { param.removeListener (this); }
    void parameterValueChanged (int, float) override {}
    // The ternary picks which counter to bump: a gesture start bumps begun, an end bumps ended.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }

    juce::AudioProcessorParameter& param;
    int begun = 0, ended = 0;
};
} // namespace

TEST_F (KnobTest, DragMovesTheValueByTheDragOverTwoHundredTwentyPixelsAsOneUndoStep)
{
    // Each expected change is (dx - dy) / 220 of the normalised range, so up and right both raise
    // it: dy = -44 gives 0.2, dx = -33 gives -0.15, and dy = -300 would give 1.36 but the value
    // stops at 1.0, a change of 0.5 from the middle.
    const struct
    {
        int index;
        float dx, dy, change; // change in 0..1 of the range
    } cases[] = {
        { density, 0.0f, -44.0f, 0.2f },   // up
        { density, 22.0f, 0.0f, 0.1f },    // right
        { density, 11.0f, -11.0f, 0.1f },  // up and right add up
        { density, -33.0f, 0.0f, -0.15f }, // left
        { density, 0.0f, 66.0f, -0.3f },   // down
        { density, 0.0f, -300.0f, 0.5f },  // stops at the end
        { spaceDecay, 0.0f, -55.0f, 0.25f }, // skewed: along the knob's travel, not in seconds
        { pitch, 0.0f, 22.0f, -0.1f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("index " + std::to_string (c.index) + " drag " + std::to_string (c.dx) + ", " + std::to_string (c.dy));
        // Starting at normalised 0.5 leaves room both ways; converting from 0..1 puts the skewed
        // parameter at mid-travel.
        setPlain (c.index, processor.params[(size_t) c.index]->convertFrom0to1 (0.5f));
        // Stops this case if the value does not round-trip to 0.5, since every expected change is
        // measured from there.
        ASSERT_NEAR (normalised (c.index), 0.5f, 1e-5f);

        auto knob = makeKnob (c.index);
        const auto from = centreOf (*knob);
        drag (knob->slider, from, from + juce::Point<float> (c.dx, c.dy), plain);

        EXPECT_NEAR (normalised (c.index), 0.5f + c.change, 1e-4f);
        // One drag is one undo step, and undoing it must land back on 0.5, so the whole drag was
        // recorded as a single change.
        EXPECT_EQ (undoSteps(), 1);
        processor.undoManager.undo();
        EXPECT_NEAR (normalised (c.index), 0.5f, 1e-5f);
    }
}

TEST_F (KnobTest, DoubleClickAndAltClickReturnToTheDefaultAsOneUndoStep)
{
    for (const int index : { density, spaceDecay, pitch, outputGain })
    {
        const auto& row = getParamSpec (index);
        for (const bool alt : { false, true })
        {
            SCOPED_TRACE (row.id + (alt ? " alt-click" : " double-click"));
            // From the maximum, the click must bring the value to the spec default within a
            // thousandth of the range, as one undo step.
            setPlain (index, row.max);
            auto knob = makeKnob (index);
            if (alt)
                click (knob->slider, centreOf (*knob), altClick);
            else
                doubleClick (knob->slider, centreOf (*knob), plain);

            EXPECT_NEAR (plainValue (index), row.defaultValue, 1e-3f * (row.max - row.min));
            EXPECT_EQ (undoSteps(), 1);
        }
    }
}

TEST_F (KnobTest, LearnClicksNeverMoveTheValue)
{
    setPlain (density, 0.5f);
    auto knob = makeKnob (density);
    const auto c = centreOf (*knob);
    const auto up = c + juce::Point<float> (0.0f, -60.0f);

    // Right-click, ctrl-click and ctrl-alt-click; the last shows a learn click wins over the
    // alt-click reset, since the value stays at 0.5.
    for (const auto& mods : { rightClick, ctrlClick, juce::ModifierKeys (ctrlClick.getRawFlags() | juce::ModifierKeys::altModifier) })
    {
        drag (knob->slider, c, up, mods);
        doubleClick (knob->slider, c, mods);
        click (knob->slider, c, mods);
    }
    EXPECT_FLOAT_EQ (plainValue (density), 0.5f);
    EXPECT_EQ (undoSteps(), 0);

    // A learn press whose ctrl is let go while the mouse moves on still moves nothing.
    knob->slider.mouseDown (mouseAt (knob->slider, c, ctrlClick, c));
    // The press alone decides: the drag and release come without ctrl, yet the value stays put and
    // no undo step appears.
    knob->slider.mouseDrag (mouseAt (knob->slider, up, plain, c));
    knob->slider.mouseUp (mouseAt (knob->slider, up, plain, c));
    EXPECT_FLOAT_EQ (plainValue (density), 0.5f);
    EXPECT_EQ (undoSteps(), 0);
}

TEST_F (KnobTest, AReleaseWithCtrlHeldStillEndsThePlainDragItBelongsTo)
{
    setPlain (density, 0.5f);
    auto knob = makeKnob (density);
    GestureCount gestures (*processor.params[density]);
    const auto c = centreOf (*knob);

    knob->slider.mouseDown (mouseAt (knob->slider, c, plain, c));
    knob->slider.mouseDrag (mouseAt (knob->slider, c.translated (0.0f, -22.0f), plain, c));
    // Ctrl appears only after the plain drag has moved 22 pixels.
    knob->slider.mouseDrag (mouseAt (knob->slider, c.translated (0.0f, -44.0f), ctrlClick, c));
    knob->slider.mouseUp (mouseAt (knob->slider, c.translated (0.0f, -44.0f), ctrlClick, c));

    // 0.6 is 0.5 + 22 / 220: the move made under ctrl is not applied, yet the ctrl release still
    // ends the one gesture and closes one undo step.
    EXPECT_NEAR (normalised (density), 0.6f, 1e-4f);
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (KnobTest, BipolarWhenTheRangeCrossesZeroExceptTheOutputLevel)
{
    const std::pair<int, bool> cases[] = { { pitch, true }, { filterEnv, true }, { 43, true } /* a DIP depth */,
                                           { outputGain, false }, { density, false }, { spaceDecay, false } };
    for (const auto& [index, bipolar] : cases)
    {
        Knob knob (processor, index, "K");
        // The flag lives on the slider's properties; an unset property converts to false.
        EXPECT_EQ ((bool) knob.slider.getProperties()["bipolar"], bipolar) << index;
    }
}

TEST_F (KnobTest, NamesItsParameterAsMidiTargetAndCarriesItsHelp)
{
    for (const int index : { 1, density, outputGain, 168, filterEnv })
    {
        Knob knob (processor, index, "K");
        // midiTarget must be an int on the knob itself, equal to the parameter index; the tooltip
        // sits on the slider and must be non-empty help.
        EXPECT_TRUE (knob.getProperties()["midiTarget"].isInt());
        EXPECT_EQ ((int) knob.getProperties()["midiTarget"], index);
        EXPECT_EQ (knob.slider.getTooltip(), vimo::zemb::getHelp (index));
        EXPECT_FALSE (knob.slider.getTooltip().isEmpty());
    }
}

TEST_F (KnobTest, FaceIsAtMostFiftyEightPixelsCentredAboveTheLabelLine)
{
    // The expected faces fit side = min (58, w - 10, h - 24), x = (w - side) / 2 and y = (h - 18 -
    // side) / 2 with halves dropped: 81 x 101 gives side 58, x 11, y 12.
    const struct
    {
        int w, h;
        juce::Rectangle<int> face;
    } cases[] = {
        { 60, 40, { 22, 3, 16, 16 } },    // h - 24
        { 60, 100, { 5, 16, 50, 50 } },   // w - 10
        { 200, 200, { 71, 62, 58, 58 } }, // the largest face
        { 81, 101, { 11, 12, 58, 58 } },  // halves truncated
    };
    for (const auto& c : cases)
    {
        Knob knob (processor, density, "K");
        knob.setSize (c.w, c.h);
        EXPECT_EQ (knob.slider.getBounds(), c.face) << c.w << " x " << c.h;
    }
}

TEST_F (KnobTest, BadgeNamesTheControllerOfTheLowestLinkSlot)
{
    auto& links = processor.midiMap->links;
    Knob knob (processor, density, "K");
    // -1 means no link slot holds this knob's parameter.
    EXPECT_EQ (knob.firstLinkSlot(), -1);

    // Links store the parameter index plus one, 0 marking an empty slot; the lowest matching slot
    // wins, and slotOf (1, 0) is slot 0.
    links[(size_t) vimo::MidiMap::slotOf (3, 74)] = density + 1;
    EXPECT_EQ (knob.firstLinkSlot(), vimo::MidiMap::slotOf (3, 74));
    links[(size_t) vimo::MidiMap::slotOf (1, 0)] = density + 1;
    EXPECT_EQ (knob.firstLinkSlot(), 0);
    // Once slot 0 belongs to pitch, slotOf (3, 74) is density's lowest link again.
    links[(size_t) vimo::MidiMap::slotOf (1, 0)] = pitch + 1; // another parameter's link
    EXPECT_EQ (knob.firstLinkSlot(), vimo::MidiMap::slotOf (3, 74));
}

TEST_F (KnobTest, LabelLineAsksToMoveAControlWhileLearnWaitsForThisKnob)
{
    for (const auto skin : { Skin::vimo, Skin::space })
    {
        const auto& palette = vimo::zemb::getPalette (skin);
        auto knob = makeKnob (density);
        // The label line: 16 pixels from just under the slider, across the whole knob.
        const juce::Rectangle<int> line (0, knob->slider.getBottom() + 1, knob->getWidth(), 16);

        // -1 means nothing is learning, so the line shows the label colour and no accent.
        processor.midiMap->learnTarget = -1;
        const auto idle = paintOnPanel (*knob, skin);
        EXPECT_GT (pixelsNear (idle, line, vimo::zemb::labelText (palette)), 5);
        EXPECT_EQ (pixelsNear (idle, line, palette.accent), 0);

        processor.midiMap->learnTarget = pitch; // learning another control
        EXPECT_EQ (pixelsNear (paintOnPanel (*knob, skin), line, palette.accent), 0);

        processor.midiMap->learnTarget = density;
        const auto learning = paintOnPanel (*knob, skin);
        EXPECT_GT (pixelsNear (learning, line, palette.accent), 5);
        EXPECT_EQ (pixelsNear (learning, line, vimo::zemb::labelText (palette)), 0);
        // Reset so the next skin pass starts with learn idle.
        processor.midiMap->learnTarget = -1;
    }
}

TEST_F (KnobTest, BadgeShowsInTheTopRightCornerOnlyWhileALinkExists)
{
    for (const auto skin : { Skin::vimo, Skin::space })
    {
        const auto& palette = vimo::zemb::getPalette (skin);
        // What a badge pixel should read as: accent at alpha 0xcc laid over the panel.
        const auto badgeColour = palette.panel.overlaidWith (palette.accent.withAlpha ((juce::uint8) 0xcc));
        auto knob = makeKnob (density, 120, 100);
        // The top-right 34 x 12 corner of the 120-pixel-wide knob.
        const juce::Rectangle<int> badge (120 - 34, 0, 34, 12);

        // 0 leaves the slot unlinked, so no badge; density + 1 links it; the slot is cleared again
        // at the end of each skin pass.
        processor.midiMap->links[(size_t) vimo::MidiMap::slotOf (2, 21)] = 0;
        EXPECT_EQ (pixelsNear (paintOnPanel (*knob, skin), badge, badgeColour), 0);

        processor.midiMap->links[(size_t) vimo::MidiMap::slotOf (2, 21)] = density + 1;
        EXPECT_GT (pixelsNear (paintOnPanel (*knob, skin), badge, badgeColour), 5);
        processor.midiMap->links[(size_t) vimo::MidiMap::slotOf (2, 21)] = 0;
    }
}

// Through the window, as the user plays it: the gesture reaches the slider under the mouse.
TEST_F (KnobTest, OnTheDesktopTheLineShowsTheValueWhileTouchedAndADragIsOneUndoStep)
{
    setPlain (density, 0.5f);
    juce::Component window;
    window.setSize (200, 160);
    auto knob = makeKnob (density);
    knob->setTopLeftPosition (40, 30);
    window.addAndMakeVisible (*knob);
    putOnDesktop (window);
    WindowMouse mouse (*knob);
    const auto& palette = vimo::zemb::getPalette (vimo::zemb::currentSkin());
    const juce::Rectangle<int> line (0, knob->slider.getBottom() + 1, knob->getWidth(), 16);
    const auto c = centreOf (*knob);

    // Records what the knob asks to have repainted.
    struct RepaintSpy : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        // Both calls only widen asked and report success; invalidateAll counts as a rectangle far
        // larger than the knob, so it contains any line.
        bool invalidateAll() override { asked = asked.getUnion ({ 0, 0, 10000, 10000 }); return true; }
        bool invalidate (const juce::Rectangle<int>& area) override { asked = asked.getUnion (area); return true; }
        void releaseResources() override {}
        juce::Rectangle<int> asked;
    };
    auto* spy = new RepaintSpy();
    // The knob takes ownership of the spy and deletes it when the image is set to nullptr below;
    // spy is not used after that.
    knob->setCachedComponentImage (spy);

    // Points are in the knob's coordinates, so (-20, -20) lies outside it and the line shows its
    // label colour.
    mouse.move ({ -20.0f, -20.0f }); // beside the knob
    EXPECT_GT (pixelsNear (paintOnPanel (*knob, vimo::zemb::currentSkin()), line, vimo::zemb::labelText (palette)), 5);

    // Cleared before each move so only that move's repaint requests are checked.
    spy->asked = {};
    mouse.move (c);
    EXPECT_TRUE (spy->asked.contains (line)); // the line changes as the mouse comes onto the face
    spy->asked = {};
    mouse.move ({ -20.0f, -20.0f });
    EXPECT_TRUE (spy->asked.contains (line)); // and back as it leaves
    mouse.move (c);
    knob->setCachedComponentImage (nullptr);
    auto shown = paintOnPanel (*knob, vimo::zemb::currentSkin());
    // While the mouse is on the face the line is drawn in the text colour, with none of the label
    // colour left.
    EXPECT_GT (pixelsNear (shown, line, palette.text), 5);
    EXPECT_EQ (pixelsNear (shown, line, vimo::zemb::labelText (palette)), 0);

    mouse.dragBetween (c, c.translated (0.0f, -44.0f));
    // 44 pixels up through the window: 0.5 + 44 / 220 = 0.7, one undo step.
    EXPECT_NEAR (normalised (density), 0.7f, 1e-4f);
    EXPECT_EQ (undoSteps(), 1);

    // Learn clicks through the window change nothing and add no step.
    mouse.click (c, rightClick);
    mouse.click (c, ctrlClick);
    EXPECT_NEAR (normalised (density), 0.7f, 1e-4f);
    EXPECT_EQ (undoSteps(), 1);

    // A double-click resets to the default as a second undo step.
    mouse.doubleClick (c);
    EXPECT_NEAR (plainValue (density), getParamSpec (density).defaultValue, 1e-4f);
    EXPECT_EQ (undoSteps(), 2);

    mouse.move ({ -20.0f, -20.0f });
    EXPECT_GT (pixelsNear (paintOnPanel (*knob, vimo::zemb::currentSkin()), line, vimo::zemb::labelText (palette)), 5);
}
