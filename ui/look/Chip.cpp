/*
 * Shows and sets one choice parameter. The ParameterAttachment carries every change of the
 * parameter, whatever its source, into choice and a repaint. A click shows a pick menu built from
 * the spec's choices, and its answer comes back to handleMenuResult. That call sets the value as
 * one complete gesture recorded by the processor's undo manager.
 */
#include "ui/look/Chip.h"

#include "engine/ZembParams.h"
#include "processor/VimoZembProcessor.h"
#include "ui/look/HelpTexts.h"
#include "ui/look/LearnClick.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/MenuPick.h"

#include <algorithm>

namespace vimo::zemb::ui
{

// The index is clamped only for the lookup in params.
Chip::Chip (VimoZembProcessor& processor, int index, int width)
    : param (processor.params[(size_t) std::clamp (index, 0, numParams - 1)]),
      attachment (*param, [this] (float value)
                  {
                      // The attachment passes the parameter's own value, not a normalised one, so
                      // rounding gives the choice index.
                      choice = juce::roundToInt (value);
                      repaint();
                  },
                  &processor.undoManager),
      choices (getParamSpec (index).choices)
{
    setSize (width, height);
    // Sent after setup so choice holds the parameter's current value before the first paint.
    attachment.sendInitialUpdate();
    getProperties().set ("midiTarget", index);
    setTooltip (getHelp (index));
}

juce::PopupMenu Chip::buildMenu() const
{
    juce::PopupMenu menu;
    for (int i = 0; i < choices.size(); ++i)
        menu.addItem (i + 1, choices[i], true, i == choice);
    return menu;
}

void Chip::handleMenuResult (int result)
{
    if (result > 0)
        attachment.setValueAsCompleteGesture ((float) (result - 1));
}

void Chip::mouseDown (const juce::MouseEvent& e)
{
    if (isLearnClick (e))
        return;

    // The menu answers later; by then the chip may be gone, and its pick must do nothing.
    showPickMenu (buildMenu(), juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth()),
                  [safe = juce::Component::SafePointer<Chip> (this)] (int result)
                  {
                      // SafePointer drops a pick that arrives after the chip is deleted.
                      if (safe != nullptr)
                          safe->handleMenuResult (result);
                  });
}

void Chip::paint (juce::Graphics& g)
{
    const auto& palette = getPalette (currentSkin());
    const float w = (float) getWidth(), h = (float) getHeight();

    LookAndFeel::drawField (g, { 0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f) }, isMouseOver());

    g.setColour (palette.text);
    g.setFont (LookAndFeel::font (13.0f));
    // StringArray's [] gives an empty string for an index outside the list, so an out-of-range
    // choice draws nothing.
    g.drawText (choices[choice], juce::Rectangle<float> (10.0f, 0.0f, std::max (w - 30.0f, 0.0f), h),
                juce::Justification::centred, true);

    // The menu mark: a small downward triangle near the right end.
    const float x = std::max (w - 20.0f, 0.0f) + 7.0f;
    const float y = std::max (h - 1.0f, 0.0f) / 2.0f + 0.5f;
    juce::Path mark;
    mark.addTriangle (x - 3.5f, y - 1.5f, x + 3.5f, y - 1.5f, x, y + 2.5f);
    g.setColour (palette.dim);
    g.fillPath (mark);
}

} // namespace vimo::zemb::ui
