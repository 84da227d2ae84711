/*
 * Drives a Dip strip for DIP 5 through the ControlFixture processor. Clicks, learn clicks and
 * double-clicks go to the component, and the tests read back the on, depth and source parameters,
 * the number of undo steps and the strip's own on and source fields. Each case sets its parameters
 * with setPlain before building a fresh strip. The painting tests render the strip on a panel in
 * each skin and sample pixels of the lever and of the selector.
 */
#include "ControlFixture.h"

#include "tests/support/UiPixels.h"
#include "ui/look/Dip.h"
#include "ui/look/TextColours.h"

using namespace vimo::test;
using vimo::zemb::Skin;
using vimo::zemb::ui::Dip;

namespace
{
// DIP 5 (k = 4): on switch 50, depth 51, source 98. At the page's 116 x 144 the switch is
// (47, 16, 22, 40), the selector (8, 93, 100, 15) and the slider (8, 116, 100, 22).
constexpr int k = 4, onParam = 50, depthParam = 51, sourceParam = 98;

class DipTest : public ControlFixture
{
protected:
    // Builds, sizes and shows a strip for DIP k. The default size is the page size that the layout
    // figures above assume.
    std::unique_ptr<Dip> makeStrip (int w = 116, int h = 144)
    {
        auto dip = std::make_unique<Dip> (processor, k);
        dip->setBounds (0, 0, w, h);
        dip->setVisible (true);
        return dip;
    }
};
} // namespace

TEST_F (DipTest, LaysOutSwitchSelectorAndSliderAtThePageSize)
{
    auto dip = makeStrip();
    EXPECT_EQ (dip->switchArea, juce::Rectangle<int> (47, 16, 22, 40));
    EXPECT_EQ (dip->sourceArea, juce::Rectangle<int> (8, 93, 100, 15));
    EXPECT_EQ (dip->depthSlider.getBounds(), juce::Rectangle<int> (8, 116, 100, 22));
}

TEST_F (DipTest, AClickActsOnWhatLiesUnderIt)
{
    struct Case
    {
        const char* what;
        juce::Point<float> at;
        float on, source;   // the values after the click, from off and STEPS
    };
    // Every case starts from off with STEPS (1) selected. The switch, its number, its label and
    // the gap just above the slider turn it on. The selector's thirds pick RAMP, STEPS or ENV, and
    // clicks up to 2 px beyond its sides still count. A click 3 px past the side turns the switch
    // on, while the slider's edge and the area below it change nothing.
    const Case cases[] = {
        { "switch", { 58.0f, 30.0f }, 1.0f, 1.0f },
        { "number", { 58.0f, 8.0f }, 1.0f, 1.0f },
        { "label", { 58.0f, 70.0f }, 1.0f, 1.0f },
        { "just above the slider", { 20.0f, 113.0f }, 1.0f, 1.0f },
        { "RAMP third", { 20.0f, 100.0f }, 0.0f, 0.0f },
        { "1 px left of the selector", { 7.0f, 100.0f }, 0.0f, 0.0f },
        { "STEPS third", { 58.0f, 100.0f }, 0.0f, 1.0f },
        { "ENV third", { 100.0f, 100.0f }, 0.0f, 2.0f },
        { "2 px right of the selector", { 109.0f, 100.0f }, 0.0f, 2.0f },
        { "3 px right of the selector", { 110.0f, 100.0f }, 1.0f, 1.0f },
        { "slider's edge", { 20.0f, 114.0f }, 0.0f, 1.0f },
        { "below the slider", { 58.0f, 141.0f }, 0.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setPlain (onParam, 0.0f);
        setPlain (sourceParam, 1.0f);
        auto dip = makeStrip();
        click (*dip, c.at, plain);
        EXPECT_EQ (plainValue (onParam), c.on);
        EXPECT_EQ (plainValue (sourceParam), c.source);
        // There is one undo step only when a value changed. Clicking STEPS while STEPS is already
        // chosen leaves none.
        EXPECT_EQ (undoSteps(), c.on != 0.0f || c.source != 1.0f ? 1 : 0);
        EXPECT_EQ (dip->on, c.on >= 0.5f);
        // The strip's fields follow the parameters: on is true from 0.5, and source is the plain
        // value as an int.
        EXPECT_EQ (dip->source, (int) c.source);
    }
}

TEST_F (DipTest, TheSwitchFlipsBackAndUndoFollows)
{
    setPlain (onParam, 1.0f);
    auto dip = makeStrip();
    // The depth slider is enabled only while the DIP is on. It follows the switch both when
    // clicked and when undone.
    EXPECT_TRUE (dip->depthSlider.isEnabled());
    click (*dip, { 58.0f, 30.0f }, plain);
    EXPECT_EQ (plainValue (onParam), 0.0f);
    EXPECT_FALSE (dip->depthSlider.isEnabled());
    EXPECT_EQ (undoSteps(), 1);
    processor.undoManager.undo();
    EXPECT_EQ (plainValue (onParam), 1.0f);
    EXPECT_TRUE (dip->on);
    EXPECT_TRUE (dip->depthSlider.isEnabled());
}

TEST_F (DipTest, LearnClicksChangeNothing)
{
    setPlain (onParam, 0.0f);
    setPlain (sourceParam, 0.0f);
    auto dip = makeStrip();
    // Right and ctrl clicks are the learn gestures. Neither may change a value or add an undo
    // step, whether on the switch or in the ENV third.
    for (const auto& mods : { rightClick, ctrlClick })
        for (const auto at : { juce::Point<float> (58.0f, 30.0f), juce::Point<float> (100.0f, 100.0f) })
            click (*dip, at, mods);
    EXPECT_EQ (plainValue (onParam), 0.0f);
    EXPECT_EQ (plainValue (sourceParam), 0.0f);
    EXPECT_EQ (undoSteps(), 0);
}

TEST_F (DipTest, MidiLearnOffersTheSourceOnTheSelectorTheDepthOnTheSliderTheSwitchElsewhere)
{
    auto dip = makeStrip();
    // The selector answers 2 pixels beyond each of its edges and no further.
    const std::pair<juce::Point<int>, int> points[] = {
        { { 6, 100 }, sourceParam },   { { 5, 100 }, -1 },  { { 109, 100 }, sourceParam }, { { 110, 100 }, -1 },
        { { 58, 91 }, sourceParam },   { { 58, 90 }, -1 },  { { 58, 109 }, sourceParam },  { { 58, 110 }, -1 },
        { { 58, 30 }, -1 },            { { 58, 127 }, -1 },
    };
    // The selector spans x 8 to 107 and y 93 to 107, so x 6 and 109 and y 91 and 109 lie 2 px
    // outside it. The switch at (58, 30) and the slider at (58, 127) give -1.
    for (const auto& [p, target] : points)
        EXPECT_EQ (dip->midiTargetAt (p), target) << p.toString();

    // Where midiTargetAt gives -1, the properties name the target: the strip names the on switch
    // and the slider names the depth.
    EXPECT_EQ ((int) dip->getProperties()["midiTarget"], onParam);
    EXPECT_EQ ((int) dip->depthSlider.getProperties()["midiTarget"], depthParam);
}

TEST_F (DipTest, TheSliderMovesTheDepthAndADoubleClickReturnsItToZero)
{
    setPlain (onParam, 1.0f);
    setPlain (depthParam, 0.5f);
    auto dip = makeStrip();
    EXPECT_DOUBLE_EQ (dip->depthSlider.getValue(), 0.5);
    // The point is in the slider's own coordinates, inside its 100 × 22 bounds.
    doubleClick (dip->depthSlider, { 80.0f, 11.0f }, plain);
    EXPECT_EQ (plainValue (depthParam), 0.0f);
}

TEST_F (DipTest, TheDepthReadsAsASignedWholePercentage)
{
    // Depths are rounded to whole percent with halves away from zero, so 0.125 gives +13 and
    // −0.125 gives −13. Positive depths carry a plus sign and zero carries none.
    const std::pair<double, const char*> cases[] = { { 0.354, "+35%" }, { -0.2, "-20%" }, { 0.0, "0%" },
                                                     { 0.125, "+13%" }, { -0.125, "-13%" }, { 1.0, "+100%" } };
    for (const auto& [depth, text] : cases)
        EXPECT_EQ (Dip::depthText (depth), juce::String (text)) << depth;
}

TEST_F (DipTest, PaintsTheLeverUpInTheAccentWhenOnAndDownInDimWhenOff)
{
    for (const auto skin : { Skin::vimo, Skin::space })
    {
        const auto& p = vimo::zemb::getPalette (skin);
        for (const bool on : { true, false })
        {
            setPlain (onParam, on ? 1.0f : 0.0f);
            auto dip = makeStrip();
            const auto image = paintOnPanel (*dip, skin);
            // The lever's centre: 0.27 of the switch's height from its top (on) or bottom (off).
            const auto upper = image.getPixelAt (58, 27), lower = image.getPixelAt (58, 45);
            EXPECT_TRUE (colourNear (on ? upper : lower, on ? p.accent : p.dim));
            // The half of the switch without the lever shows the deep colour in both states.
            EXPECT_TRUE (colourNear (on ? lower : upper, p.deep));
        }
    }
}

TEST_F (DipTest, TheChosenSourceIsTintedStronglyWhileOnAndFaintlyWhileOff)
{
    const auto& p = vimo::zemb::getPalette (Skin::vimo);
    setPlain (sourceParam, 2.0f);
    for (const bool on : { true, false })
    {
        setPlain (onParam, on ? 1.0f : 0.0f);
        auto dip = makeStrip();
        const auto image = paintOnPanel (*dip, Skin::vimo);
        // A corner of the ENV third, away from its text: its tint over the selector's deep fill.
        const auto expected = p.deep.overlaidWith (p.text.withAlpha ((juce::uint8) (on ? 0x40 : 0x1a)));
        EXPECT_TRUE (colourNear (image.getPixelAt (78, 96), expected, 4));
        // The RAMP third is not tinted.
        EXPECT_TRUE (colourNear (image.getPixelAt (11, 96), p.deep, 2));
    }
}
