// Construction, type and colours of the look and feel.
#include "ui/look/LookAndFeel.h"

#include "BinaryData.h"

#include <algorithm>

namespace vimo::zemb
{
LookAndFeel::LookAndFeel()
{
    // Setting the default face clears JUCE's typeface cache, so fonts made before pick it up too.
    setDefaultSansSerifTypeface (juce::Typeface::createSystemTypefaceFor (
        BinaryData::SairaCondensedSemiBold_ttf, (size_t) BinaryData::SairaCondensedSemiBold_ttfSize));
    applyColours();
}

LookAndFeel::~LookAndFeel() = default;

juce::Font LookAndFeel::font (float height)
{
    // No typeface named: the default look and feel's sans-serif face (the embedded Saira) applies.
    return juce::Font (std::max (14.0f, height)).withExtraKerningFactor (0.06f);
}

juce::Font LookAndFeel::heading (float height)
{
    if (! getPalette (currentSkin()).headingFace)
        return font (height);

    static const juce::Typeface::Ptr syncopate = juce::Typeface::createSystemTypefaceFor (
        BinaryData::SyncopateBold_ttf, (size_t) BinaryData::SyncopateBold_ttfSize);
    // The display face is wide: 0.72 of the asked height matches the default face's visual size.
    return juce::Font (syncopate).withHeight (std::max (8.658009f, 0.72f * height)).withExtraKerningFactor (0.18f);
}

void LookAndFeel::applyColours()
{
    const auto& p = getPalette (currentSkin());
    const std::pair<int, juce::Colour> ids[] = {
        { juce::ResizableWindow::backgroundColourId, p.background },
        { juce::PopupMenu::backgroundColourId, p.deep },
        { juce::PopupMenu::textColourId, p.text },
        { juce::PopupMenu::headerTextColourId, p.dim },
        { juce::PopupMenu::highlightedBackgroundColourId, p.accent },
        { juce::PopupMenu::highlightedTextColourId, p.deep },
        { juce::TooltipWindow::backgroundColourId, p.deep },
        { juce::TooltipWindow::textColourId, p.text },
        { juce::AlertWindow::backgroundColourId, p.panel },
        { juce::AlertWindow::textColourId, p.text },
        { juce::TextEditor::backgroundColourId, p.deep },
        { juce::TextEditor::textColourId, p.text },
        { juce::TextEditor::outlineColourId, p.track },
        { juce::TextEditor::focusedOutlineColourId, p.accent },
        { juce::TextButton::buttonColourId, p.raised },
        { juce::TextButton::textColourOffId, p.text },
        { juce::BubbleComponent::backgroundColourId, p.deep },
        { juce::BubbleComponent::outlineColourId, p.line },
    };
    for (const auto& [id, colour] : ids)
        setColour (id, colour);
}
} // namespace vimo::zemb
