// The loop display as drawn: a recorded loop with its section, grid, handles and play position in
// both skins, probed at a few pixels and written as pictures for people to look at.
#include "tests/support/LoopRecording.h"
#include "tests/support/UiPictures.h"
#include "tests/support/UiPixels.h"
#include "tests/ui/look/LookFixture.h"

#include "ui/look/LoopDisplay.h"
#include "ui/look/LoopSwitch.h"

using vimo::zemb::Looper;
using vimo::zemb::Skin;
using vimo::zemb::ui::LoopDisplay;

namespace
{
constexpr int loopStart = 170, loopEnd = 171;

class LoopDisplayLook : public vimo::test::LookInEachSkin
{
protected:
    ~LoopDisplayLook() override { processor.releaseResources(); }

    void setPlain (int index, float value) { processor.setParameterPlain (index, value); }

    // On the panel it sits on in the page. Twice: the first paint lays out the strip.
    juce::Image render()
    {
        juce::Image image (juce::Image::ARGB, display.getWidth(), display.getHeight(), true);
        for (int pass = 0; pass < 2; ++pass)
        {
            juce::Graphics g (image);
            g.fillAll (p.panel);
            display.paintEntireComponent (g, true);
        }
        return image;
    }

    VimoZembProcessor processor;
    LoopDisplay display { processor };
};
} // namespace

TEST_P (LoopDisplayLook, ShowsTheSectionItsEndsAndThePlayPositionInTheStateColour)
{
    ASSERT_TRUE (vimo::test::recordLoop (processor, 2.0));
    // Readouts as a locked eight-beat loop in two layers shows them.
    auto& r = processor.engine.readouts;
    r.loopBeats.store (8.0);
    r.loopLocked.store (true);
    r.loopLayers.store (2);
    r.loopPosition.store (0.5f);
    setPlain (loopStart, 0.25f);
    setPlain (loopEnd, 0.75f);

    display.setSize (600, 200);
    auto image = render();
    const auto strip = display.getStrip();
    EXPECT_EQ (strip, juce::Rectangle<float> (16.0f, 36.0f, 568.0f, 128.0f));
    const auto c = vimo::zemb::ui::LoopSwitch::stateColour (Looper::playing);
    EXPECT_EQ (c, p.accent);

    // The start handle's cap and bar at 0.25 of 568 from x 16, the play position's line at 0.5.
    EXPECT_TRUE (vimo::test::colourNear (vimo::test::pixelAt (image, 158, 36), c, 3));
    EXPECT_TRUE (vimo::test::colourNear (vimo::test::pixelAt (image, 158, 120), c, 3));
    EXPECT_TRUE (vimo::test::colourNear (vimo::test::pixelAt (image, 300, 60), p.text, 3));
    // The key sits at the bottom right.
    EXPECT_FALSE (display.getDragArea().isEmpty());
    EXPECT_NEAR (display.getDragArea().getRight(), 584.0f, 0.01f);

    const auto name = juce::String (GetParam() == Skin::space ? "space" : "vimo");
    vimo::test::writePicture (image, "loop-display-section-" + name);

    display.zoomed = true;
    image = render();
    // Zoomed, the section fills the strip: its ends sit at the strip's edges.
    EXPECT_NEAR (display.xOf (0.25f), 16.0f, 0.01f);
    EXPECT_NEAR (display.xOf (0.75f), 584.0f, 0.01f);
    vimo::test::writePicture (image, "loop-display-zoomed-" + name);

    display.zoomed = false;
    r.looperState.store (Looper::overdubbing);
    vimo::test::writePicture (render(), "loop-display-dub-" + name);
}

TEST_P (LoopDisplayLook, WithoutALoopTheStripHoldsTheHintAndNoKey)
{
    display.setSize (600, 200);
    const auto name = juce::String (GetParam() == Skin::space ? "space" : "vimo");
    vimo::test::writePicture (render(), "loop-display-empty-" + name);
    EXPECT_TRUE (display.getDragArea().isEmpty());

    processor.engine.readouts.looperState.store (Looper::recording);
    processor.engine.readouts.loopPoints.store (100);
    processor.engine.readouts.loopSeconds.store (5.0);
    for (int i = 0; i < 100; ++i)
        processor.engine.readouts.loopOverview[(size_t) i].store (0.5f * (float) (i % 10) / 10.0f);
    const auto image = render();
    vimo::test::writePicture (image, "loop-display-recording-" + name);
    EXPECT_TRUE (display.getDragArea().isEmpty());
    // Recording: 100 of 160 fixed-width bars from the left edge, none beyond.
    const auto red = vimo::zemb::ui::LoopSwitch::stateColour (Looper::recording);
    const float step = 568.0f / 160.0f;
    const auto ground = vimo::test::pixelAt (image, 16 + (int) (101.0f * step), 100);
    EXPECT_GT (vimo::test::channelDistance (ground, red), 100);
    EXPECT_TRUE (vimo::test::colourNear (vimo::test::pixelAt (image, 16 + (int) (9.5f * step), 100),
                                         ground.overlaidWith (red.withAlpha ((juce::uint8) 0xe6)), 4));
}

INSTANTIATE_TEST_SUITE_P (Skins, LoopDisplayLook, ::testing::Values (Skin::vimo, Skin::space), vimo::test::skinName);
