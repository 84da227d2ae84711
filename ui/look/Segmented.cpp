/*
 * Shows a choice parameter as a row of equal segments with the chosen one lit. The attachment
 * reports each value change, which is rounded into choice and repainted. A press picks the segment
 * under the mouse as one complete gesture through the processor's undo manager.
 */
#include "ui/look/Segmented.h"

#include "engine/ZembParams.h"
#include "processor/VimoZembProcessor.h"
#include "ui/look/HelpTexts.h"
#include "ui/look/LearnClick.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/TextColours.h"

#include <algorithm>

namespace vimo::zemb::ui
{

Segmented::Segmented (VimoZembProcessor& processor, int index, int width)
    : attachment (*processor.params[(size_t) std::clamp (index, 0, numParams - 1)],
                  [this] (float value)
                  {
                      // Rounding turns the parameter's float value into a segment number.
                      choice = juce::roundToInt (value);
                      repaint();
                  },
                  &processor.undoManager),
      choices (getParamSpec (index).choices)
{
    setSize (width, height);
    // choice matches the parameter before the first paint.
    attachment.sendInitialUpdate();
    getProperties().set ("midiTarget", index);
    setTooltip (getHelp (index));
}

int Segmented::segmentAt (int x) const
{
    const int n = choices.size();
    // With 3 choices over 90 px, x 45 gives 135 / 90 = 1 and x 89 gives 2. Points outside are
    // clamped, and no choices give 0.
    return std::clamp (n * x / std::max (getWidth(), 1), 0, std::max (n - 1, 0));
}

void Segmented::mouseDown (const juce::MouseEvent& e)
{
    // The press chooses; dragging on does nothing.
    if (isLearnClick (e) || choices.isEmpty())
        return;
    // Only the press chooses; no drag handler is defined, so dragging on changes nothing.
    attachment.setValueAsCompleteGesture ((float) segmentAt (e.x));
}

void Segmented::paint (juce::Graphics& g)
{
    const auto& palette = getPalette (currentSkin());
    const juce::Rectangle<float> a (0.5f, 0.5f, std::max ((float) getWidth() - 1.0f, 0.0f),
                                    std::max ((float) getHeight() - 1.0f, 0.0f));
    const int n = choices.size();
    const float s = a.getWidth() / (float) std::max (n, 1);
    const juce::Rectangle<float> lit ((float) choice * s + 0.5f, 0.5f, s, a.getHeight());

    // The heading face draws a squared field with an outlined lit segment; the other skin draws a
    // pill with a filled one.
    if (palette.headingFace)
    {
        LookAndFeel::drawField (g, a, false);
        g.setColour (palette.accent.withAlpha ((juce::uint8) 0x2e));
        g.fillRoundedRectangle (lit, 3.0f);
        g.setColour (palette.accent);
        g.drawRoundedRectangle (lit, 3.0f, 1.2f);
    }
    else
    {
        g.setColour (palette.raised);
        g.fillRoundedRectangle (a, a.getHeight() / 2.0f);
        g.setColour (palette.accent);
        g.fillRoundedRectangle (lit, a.getHeight() / 2.0f);
    }

    g.setFont (LookAndFeel::font (12.5f));
    // On the pill the lit text sits on the accent fill, so it takes the darkest colour.
    const auto litText = palette.headingFace ? palette.accent : palette.deep;
    const auto otherText = labelText (palette);
    for (int i = 0; i < n; ++i)
    {
        g.setColour (i == choice ? litText : otherText);
        g.drawText (choices[i], juce::Rectangle<float> ((float) i * s + 0.5f, 0.5f, s, a.getHeight()),
                    juce::Justification::centred, true);
    }
}

} // namespace vimo::zemb::ui
