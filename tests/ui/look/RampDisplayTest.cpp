/*
 * Tests RampDisplay, which samples processor.engine.readouts.rampValue into a 96-slot ring
 * (history, with writeIndex as the next slot). It paints that ring as a trace, with a dot and a
 * percentage for the current value. The tests store a readout and call timerCallback directly to
 * take each sample. They then inspect the ring or pixels from paintOnPanel. A negative readout
 * means the ramp is off: the display draws words in place of the trace and dot.
 */
#include "ControlFixture.h"

#include "tests/support/UiPixels.h"
#include "ui/look/RampDisplay.h"
#include "ui/look/TextColours.h"

using namespace vimo::test;
using vimo::zemb::Skin;
using vimo::zemb::ui::RampDisplay;

namespace
{
// 272 x 132, as on the page: the plot runs from x 14 to 258 (W 244) and from y 12 to 120 (H 108).
class RampDisplayTest : public ControlFixture
{
protected:
    // 272 x 132 gives the plot geometry noted above the class, which the pixel positions in the
    // tests rely on.
    std::unique_ptr<RampDisplay> makeDisplay()
    {
        auto display = std::make_unique<RampDisplay> (processor);
        display->setBounds (0, 0, 272, 132);
        return display;
    }

    // The ring takes the value only on the next timerCallback. The off test shows that painting
    // reacts to a negative value even without one.
    void readout (float value) { processor.engine.readouts.rampValue.store (value); }
};
} // namespace

TEST_F (RampDisplayTest, KeepsTheLastNinetySixReadoutsOldestFirst)
{
    auto display = makeDisplay();
    // A new display's history is all -1, the same marker as the off readout.
    for (const float v : display->history)
        EXPECT_EQ (v, -1.0f);
    bool self = true, children = true;
    // The display takes no mouse clicks, for itself or for its children.
    display->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);

    for (int tick = 0; tick < 100; ++tick)
    {
        readout ((float) tick / 100.0f);
        display->timerCallback();
    }
    // 100 ticks in a ring of 96: the oldest held is tick 4, in the slot the next one goes to.
    EXPECT_EQ (display->writeIndex, 4);
    EXPECT_FLOAT_EQ (display->history[4], 0.04f);
    EXPECT_FLOAT_EQ (display->history[3], 0.99f);
}

TEST_F (RampDisplayTest, ReadsTheValueAsAWholePercentage)
{
    // 0.125 gives 12.5, which rounds up to 13.
    const std::pair<float, const char*> cases[] = { { 0.5f, "50%" }, { 0.0f, "0%" }, { 0.125f, "13%" }, { 1.0f, "100%" } };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (RampDisplay::percentText (value), juce::String (text));
}

TEST_F (RampDisplayTest, TheDotSitsAtTheValueOnTheRightEdgeOfThePlot)
{
    for (const auto skin : { Skin::vimo, Skin::space })
    {
        const auto& p = vimo::zemb::getPalette (skin);
        auto display = makeDisplay();
        // The dot's row is 120 - value x 108: 0.5 gives 66, and 0 gives the bottom row 120. Its x
        // is 258, the plot's right edge.
        for (const auto& [value, y] : { std::pair<float, int> { 0.5f, 66 }, std::pair<float, int> { 0.0f, 120 } })
        {
            readout (value);
            display->timerCallback();
            const auto image = paintOnPanel (*display, skin);
            EXPECT_TRUE (colourNear (image.getPixelAt (258, y), p.text, 8)) << value;
        }
    }
}

TEST_F (RampDisplayTest, ShowsRampOffAndNoTraceWhileTheReadoutIsNegative)
{
    const auto& p = vimo::zemb::getPalette (Skin::vimo);
    auto display = makeDisplay();
    // Filling all 96 slots with 0.5 puts the trace across the whole plot, on row 66 inside the
    // band checked below.
    for (int tick = 0; tick < 96; ++tick)
    {
        readout (0.5f);
        display->timerCallback();
    }
    const auto tracing = paintOnPanel (*display, Skin::vimo);
    EXPECT_GT (pixelsNear (tracing, { 14, 60, 244, 12 }, p.accent, 24), 200);

    // Off: the ring still holds the trace, but only the words are drawn.
    readout (-1.0f);
    const auto off = paintOnPanel (*display, Skin::vimo);
    EXPECT_EQ (pixelsNear (off, { 14, 60, 244, 12 }, p.accent, 40), 0);
    // The dot's area around x 258 is checked in the text colour, which the dot used while tracing.
    EXPECT_EQ (pixelsNear (off, { 254, 60, 10, 12 }, p.text, 8), 0);
    EXPECT_GT (pixelsNear (off, { 12, 12, 248, 108 }, vimo::zemb::labelText (p), 24), 20);
}
