// Label and muted text colours.
#include "ui/look/TextColours.h"

#include "ui/look/Legible.h"

namespace vimo::zemb
{
juce::Colour labelText (const Palette& palette)
{
    // Label text aims at a contrast of 5 against the panel.
    return legible::reach (palette.dim, palette.panel, 5.0f);
}

juce::Colour mutedText (const Palette& palette)
{
    // The dim colour is made opaque before blending, so its own transparency does not carry into
    // the faded result.
    const auto faded = palette.dim.withAlpha ((juce::uint8) 0xff).interpolatedWith (palette.panel, 0.35f);
    // Lifted only when the fade has pushed the contrast below 3; otherwise the plain fade is kept.
    if (legible::contrast (faded, palette.panel) < 3.0f)
        return legible::reach (faded, palette.panel, 3.0f);
    return faded;
}
} // namespace vimo::zemb
