/*
 * Keeps the engine's RAMP readout in a ring of 96 slots, one every 33 ms, which covers about 3.2
 * seconds. It draws the ring as a trace from oldest to newest. A negative readout means the RAMP
 * is off; it breaks the trace, and when it is the current value the panel shows the off message
 * instead. Once the off message is drawn, further off ticks skip repainting.
 */
#include "ui/look/RampDisplay.h"

#include "processor/VimoZembProcessor.h"
#include "ui/look/DisplayGround.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/TextColours.h"

#include <algorithm>
#include <cmath>

namespace vimo::zemb::ui
{
namespace
{
// The plot keeps 14 px on the left and right and 12 px above and below, hence w - 28 and h - 24.
constexpr float left = 14.0f, top = 12.0f;   // the plot's top-left corner
constexpr int refreshMs = 33;
constexpr float dotDiameter = 8.0f;

float readout (const VimoZembProcessor& processor)
{
    return processor.engine.readouts.rampValue.load (std::memory_order_relaxed);
}
} // namespace

RampDisplay::RampDisplay (VimoZembProcessor& processorToUse) : processor (processorToUse)
{
    // Unwritten slots count as off, so the trace starts empty rather than at zero.
    history.fill (-1.0f);
    setInterceptsMouseClicks (false, false);
    refreshWhileShowing = std::make_unique<TimerWhileShowing> (*this, static_cast<juce::Timer&> (*this), refreshMs);
}

RampDisplay::~RampDisplay()
{
    stopTimer();
}

void RampDisplay::timerCallback()
{
    const float r = readout (processor);
    // After the step writeIndex points at the oldest slot again.
    history[(size_t) writeIndex] = r;
    writeIndex = (writeIndex + 1) % historySize;

    // While the RAMP stays off the picture does not change.
    const bool off = r < 0.0f;
    // The first off tick still repaints to show the message, and every tick with the RAMP on
    // repaints.
    if (off && showedOff)
        return;
    showedOff = off;
    repaint();
}

juce::String RampDisplay::percentText (float value)
{
    // std::round takes halves away from zero: 0.125 gives 12.5 and so "13%".
    return juce::String ((int) std::round (100.0f * value)) + "%";
}

void RampDisplay::paint (juce::Graphics& g)
{
    const auto& palette = getPalette (currentSkin());
    const auto dimText = labelText (palette);
    const int w = getWidth(), h = getHeight();

    drawDisplayGround (g, getLocalBounds(), palette);

    const float plotWidth = (float) std::max (w - 28, 0), plotHeight = (float) std::max (h - 24, 0);
    const float bottom = top + plotHeight;

    if (plotWidth > 0.0f)
    {
        g.setColour (palette.track);
        // Guide lines at the bottom, the middle and the top, each on a whole pixel.
        for (const float y : { bottom, bottom - plotHeight / 2.0f, bottom - plotHeight })
            g.fillRect (left, std::trunc (y), plotWidth, 1.0f);
    }

    const float r = readout (processor);
    if (r < 0.0f)
    {
        g.setColour (dimText);
        g.setFont (LookAndFeel::font (15.0f));
        g.drawFittedText ("RAMP OFF\npick a shape, then switch on the DIPs it should move", 12, 12,
                          juce::roundToInt ((float) std::max (w - 24, 0)), juce::roundToInt (plotHeight),
                          juce::Justification::centred, 2);
        return;
    }

    // The trace, oldest on the left; an off stretch in the ring breaks it.
    juce::Path trace;
    bool joined = false;
    for (int j = 0; j < historySize; ++j)
    {
        // Starting at writeIndex walks from the oldest slot to the newest.
        const float v = history[(size_t) ((writeIndex + j) % historySize)];
        if (v < 0.0f)
        {
            joined = false;
            continue;
        }
        // Slot j lies at j/95 of the width, so the newest sits on the right edge; 1 reaches the
        // top line and 0 the bottom.
        const juce::Point<float> p (left + (float) j * plotWidth / (float) (historySize - 1), bottom - v * plotHeight);
        if (joined)
            trace.lineTo (p);
        else
            trace.startNewSubPath (p);
        joined = true;
    }

    // A wide faint stroke under a thin full one draws the trace with a glow.
    const auto stroke = [&g, &trace] (float thickness)
    {
        g.strokePath (trace, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    g.setColour (palette.accent.withAlpha ((juce::uint8) 0x33));
    stroke (6.0f);
    g.setColour (palette.accent);
    stroke (1.8f);

    g.setColour (palette.text);
    // The dot uses the readout taken at this paint, which can be newer than the last slot in the
    // ring.
    g.fillEllipse (juce::Rectangle<float> (dotDiameter, dotDiameter).withCentre ({ left + plotWidth, bottom - r * plotHeight }));

    g.setColour (dimText);
    g.setFont (LookAndFeel::font (13.0f));
    g.drawText (percentText (r), juce::Rectangle<float> (left, top, plotWidth, 16.0f), juce::Justification::topRight, true);
}

} // namespace vimo::zemb::ui
