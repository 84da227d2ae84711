// A page inside the editor's 1000 x 640 design, where the editor puts its pages, on the window's
// background: what the page pictures show.
#pragma once

#include "ui/look/Palette.h"
#include "ui/look/Skin.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vimo::test
{
struct DesignFrame : juce::Component
{
    static constexpr int pageX = 24, pageY = 64;

    explicit DesignFrame (juce::Component& page)
    {
        addAndMakeVisible (page);
        page.setBounds (pageX, pageY, 952, 552);
        setSize (1000, 640);
    }

    void paint (juce::Graphics& g) override { g.fillAll (zemb::getPalette (zemb::currentSkin()).background); }
};
} // namespace vimo::test
