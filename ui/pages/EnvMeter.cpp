// The FX page's envelope meter: how far the ENV is open now, and a light while it is triggered.
#include "ui/pages/FxPage.h"

#include "processor/VimoZembProcessor.h"
#include "ui/look/Palette.h"

namespace vimo::zemb::ui
{

FxPage::EnvMeter::EnvMeter (VimoZembProcessor& processorToUse) : processor (&processorToUse)
{
    setTooltip ("The ENV now: its level, and the light while it is open (triggered).");
    // About 30 frames a second: smooth enough for an envelope.
    refreshWhileShowing = std::make_unique<TimerWhileShowing> (*this, static_cast<juce::Timer&> (*this), 33);
}

void FxPage::EnvMeter::paint (juce::Graphics& g)
{
    const auto& palette = getPalette (currentSkin());
    const auto& readouts = processor->engine.readouts;
    const bool open = readouts.envOpen.load (std::memory_order_relaxed);
    const float level = juce::jlimit (0.0f, 1.0f, readouts.envLevel.load (std::memory_order_relaxed));

    const float fw = (float) std::max (getWidth() - 16, 0);
    const float lx = fw / 2.0f + 4.0f;

    if (open)
    {
        g.setColour (palette.accent.withAlpha ((juce::uint8) 0x4c));
        g.fillEllipse (lx - 5.0f, 0.0f, 18.0f, 18.0f);
    }
    g.setColour (open ? palette.accent : palette.track.brighter (0.2f));
    g.fillEllipse (lx, 5.0f, 8.0f, 8.0f);

    const float th = (float) std::max (getHeight() - 8, 0) - 16.0f;
    if (th <= 0.0f)
        return;   // too short for a track
    g.setColour (palette.deep);
    g.fillRoundedRectangle (lx, 20.0f, 8.0f, th, 2.0f);
    if (level > 0.0f)
    {
        g.setColour (palette.accent);
        g.fillRoundedRectangle (lx, 20.0f + (1.0f - level) * th, 8.0f, level * th, 2.0f);
    }
}

void FxPage::EnvMeter::timerCallback()
{
    repaint();
}

} // namespace vimo::zemb::ui
