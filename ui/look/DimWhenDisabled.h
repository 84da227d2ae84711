// A control that ignores the mouse is drawn at half strength, as JUCE draws its own disabled
// buttons, so that it does not look live. Everything painted while this lives is dimmed together.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vimo::zemb
{
class DimWhenDisabled
{
public:
    static constexpr float strength = 0.5f;

    DimWhenDisabled (juce::Graphics& graphics, const juce::Component& control)
        : g (graphics), dimmed (! control.isEnabled())
    {
        if (dimmed)
            g.beginTransparencyLayer (strength);
    }

    ~DimWhenDisabled()
    {
        if (dimmed)
            g.endTransparencyLayer();
    }

private:
    juce::Graphics& g;
    const bool dimmed;

    JUCE_DECLARE_NON_COPYABLE (DimWhenDisabled)
};
} // namespace vimo::zemb
