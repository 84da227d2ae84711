// Text buttons, looked up by their "style" property: pills and acid pills, page tabs, the preset
// name and the preset step icons.
#include "ui/look/Descifre.h"
#include "ui/look/LookAndFeel.h"

#include "ui/look/DimWhenDisabled.h"
#include "ui/look/TextColours.h"

#include <algorithm>

namespace vimo::zemb
{
namespace
{
enum class Style
{
    pill,
    acid,
    tab,
    preset,
    icon
};

// The property's text is compared case by case, so "Tab" or "ICON" also falls back to a pill.
Style styleOf (const juce::Button& button)
{
    const auto name = button.getProperties()["style"].toString();
    if (name == "acid") return Style::acid;
    if (name == "tab") return Style::tab;
    if (name == "preset") return Style::preset;
    if (name == "icon") return Style::icon;
    return Style::pill; // absent or unknown
}

// The alpha is one byte, 0..255: 0x40 is about a quarter opacity, 0xcc about four fifths; the cast
// keeps only the low byte of larger values.
juce::Colour alpha (juce::Colour c, int a) { return c.withAlpha ((juce::uint8) a); }
} // namespace

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool down)
{
    // Lives to the end of the method, so it spans every early return below, whichever style draws.
    const DimWhenDisabled dim (g, button);
    const auto& p = getPalette (currentSkin());
    const float w = (float) button.getWidth(), h = (float) button.getHeight();
    // Half a pixel in, so one-pixel outlines fall on pixel centres, and clamped at zero for tiny
    // buttons; a 60 by 24 button gives a 59 by 23 box at 0.5, with cx 30 and bottom 23.5.
    const juce::Rectangle<float> a (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f));
    const float cx = a.getX() + a.getWidth() / 2.0f, bottom = a.getY() + a.getHeight();
    const bool on = button.getToggleState();

    switch (styleOf (button))
    {
        // An untoggled tab has no ground; a toggled one gets a short bar centred on cx, its top 3
        // pixels above the box bottom (20.5 in the 24-pixel example), with a wider faint glow
        // behind it under the display face.
        case Style::tab:
            if (! on)
                return;
            if (p.headingFace)
            {
                g.setColour (alpha (p.accent, 0x40));
                g.fillRoundedRectangle (cx - 16.0f, bottom - 5.0f, 32.0f, 5.0f, 2.5f);
                g.setColour (p.accent);
                g.fillRoundedRectangle (cx - 12.0f, bottom - 3.0f, 24.0f, 1.5f, 1.0f);
            }
            else
            {
                g.setColour (p.accent);
                g.fillRoundedRectangle (cx - 9.0f, bottom - 3.0f, 18.0f, 2.5f, 1.0f);
            }
            return;

        // The preset name draws no ground, only its text.
        case Style::preset:
            return;

        case Style::icon:
            // Icon keys show a capsule only under the mouse or while pressed.
            if (highlighted || down)
            {
                g.setColour (p.headingFace ? alpha (p.accent, 0x1f) : p.raised);
                g.fillRoundedRectangle (a, a.getHeight() / 2.0f);
            }
            return;

        case Style::pill:
        case Style::acid:
        {
            const float r = p.headingFace ? 3.0f : a.getHeight() / 2.0f;
            const auto c = styleOf (button) == Style::acid ? p.acid : p.accent;
            // Untoggled, pill and acid look the same; only the toggled fill or frame takes the
            // acid colour.
            if (! on)
            {
                drawField (g, a, highlighted);
            }
            else if (p.headingFace)
            {
                g.setColour (alpha (c, 0x2e));
                g.fillRoundedRectangle (a, r);
                g.setColour (c);
                g.drawRoundedRectangle (a, r, 1.2f);
            }
            else
            {
                g.setColour (c);
                g.fillRoundedRectangle (a, r);
            }
            return;
        }
    }
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    const DimWhenDisabled dim (g, button);
    const auto& p = getPalette (currentSkin());
    const bool on = button.getToggleState();
    const auto style = styleOf (button);

    juce::Colour colour;
    // font never goes below 14, so this default draws at 14 pixels.
    juce::Font type = font (12.5f);
    switch (style)
    {
        case Style::tab:
            // An untoggled tab under the mouse takes the text colour at about 80 per cent;
            // otherwise it uses the label colour.
            colour = on ? p.text : highlighted ? alpha (p.text, 0xcc) : labelText (p);
            // With the display face heading (12.5) gives Syncopate at max (8.66, 9) = 9 pixels;
            // without it heading falls back to font (15), so tabs draw at 15.
            type = heading (p.headingFace ? 12.5f : 15.0f);
            break;
        case Style::preset:
            colour = highlighted ? p.accent : p.text;
            type = font (16.5f);
            break;
        case Style::icon:
            colour = highlighted ? p.text : labelText (p);
            type = font (16.0f);
            break;
        case Style::pill:
        case Style::acid:
            if (on)
                // SPACE tints the box and writes in the accent; VIMO fills it and writes dark on it.
                colour = ! p.headingFace ? p.deep : style == Style::acid ? p.acid : p.accent;
            else
                colour = highlighted ? p.text : labelText (p);
            break;
    }

    g.setColour (colour);
    g.setFont (type);
    // A deciphering name (the preset field's) runs through katakana signs.
    vimo::descifre::drawLine (g, button.getButtonText(), button.getLocalBounds().toFloat(), juce::Justification::centred);
}
} // namespace vimo::zemb
