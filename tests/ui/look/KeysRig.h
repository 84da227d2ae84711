// What the tests of the header keys, band chips and loop switch share: the look and feel installed as
// the editor installs it, the three kinds of click, whole clicks through a window on the test display,
// and pictures painted onto a panel.
#pragma once

#include "tests/support/UiDesktop.h"
#include "tests/support/UiMessages.h"
#include "tests/support/UiMouse.h"
#include "tests/support/UiPixels.h"
#include "processor/VimoZembProcessor.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/Palette.h"
#include "ui/look/Skin.h"

#include <gtest/gtest.h>

namespace vimo::test::keys
{
// A left click, a right-click and a ctrl-click.
inline juce::ModifierKeys leftClick() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
inline juce::ModifierKeys rightClick() { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }
inline juce::ModifierKeys ctrlClick()
{
    return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
}

// A whole click in the middle of a component on the desktop, through its window as a real one comes
// (buttons ask whether the mouse is really over them).
inline void clickCentre (juce::Component& c, juce::ModifierKeys mods)
{
    WindowMouse (c).click (c.getLocalBounds().toFloat().getCentre(), mods);
}

// The component drawn at scale 1 onto the current palette's panel colour, as pages show it.
inline juce::Image renderOnPanel (juce::Component& c)
{
    return paintImage (c.getWidth(), c.getHeight(), [&c] (juce::Graphics& g) { c.paintEntireComponent (g, true); },
                       zemb::getPalette (zemb::currentSkin()).panel);
}

// How many pixels of an area lie within a tolerance of a colour (red, green and blue).
inline int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (channelDistance (pixelAt (image, x, y).withAlpha ((juce::uint8) 0xff), colour.withAlpha ((juce::uint8) 0xff)) <= tolerance)
                ++count;
    return count;
}

// The look and feel installed as JUCE's default, and the skin put back to SPACE afterwards.
class LookFixture : public ::testing::Test
{
protected:
    LookFixture() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~LookFixture() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        zemb::currentSkin() = zemb::Skin::space;
    }

    static void useSkin (zemb::Skin skin) { zemb::currentSkin() = skin; }
    static const zemb::Palette& palette() { return zemb::getPalette (zemb::currentSkin()); }

    zemb::LookAndFeel look;
};
} // namespace vimo::test::keys
