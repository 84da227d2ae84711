// What the tests of the header keys, band chips and loop switch share: a processor, the look and feel
// installed as the editor installs it, a window on the test display for real mouse gestures, and
// rendering to an image for pixel probes.
#pragma once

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

// Puts a component in its own window on the display while alive, so mouse gestures reach it as they
// do in the app (buttons ask whether the mouse is really over them).
class OnDesktop
{
public:
    explicit OnDesktop (juce::Component& c) : component (c)
    {
        component.addToDesktop (0);
        component.setVisible (true);
    }
    ~OnDesktop() { component.removeFromDesktop(); }

private:
    juce::Component& component;
};

// A whole press and release at a point of a component that is on the desktop. The keys held come
// from JUCE's current modifiers, as the window system sets them before it hands over a mouse event.
inline void click (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
{
    auto* peer = c.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto where = peer->getComponent().getLocalPoint (&c, at);
    const auto source = juce::MouseInputSource::InputSourceType::mouse;
    const auto pressure = juce::MouseInputSource::defaultPressure;
    const auto keys = mods.withoutMouseButtons();
    auto time = juce::Time::currentTimeMillis();

    juce::ModifierKeys::currentModifiers = keys;
    peer->handleMouseEvent (source, where, keys, pressure, 0.0f, time);
    juce::ModifierKeys::currentModifiers = mods;
    peer->handleMouseEvent (source, where, mods, pressure, 0.0f, time + 10);
    juce::ModifierKeys::currentModifiers = keys;
    peer->handleMouseEvent (source, where, keys, pressure, 0.0f, time + 20);
    juce::ModifierKeys::currentModifiers = {};
}

inline void clickCentre (juce::Component& c, juce::ModifierKeys mods)
{
    click (c, c.getLocalBounds().toFloat().getCentre(), mods);
}

inline void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// The component drawn at scale 1, as an image.
inline juce::Image render (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

// The component drawn at scale 1 onto the current palette's panel colour, as pages show it.
inline juce::Image renderOnPanel (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, std::max (c.getWidth(), 1), std::max (c.getHeight(), 1), true);
    juce::Graphics g (image);
    g.fillAll (zemb::getPalette (zemb::currentSkin()).panel);
    c.paintEntireComponent (g, true);
    return image;
}

// How many pixels of an area lie within a tolerance of a colour (red, green and blue).
inline int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - colour.getRed()) <= tolerance && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (p.getBlue() - colour.getBlue()) <= tolerance)
                ++count;
        }
    return count;
}

// Colours equal within a small tolerance per channel (anti-aliasing, premultiplied storage).
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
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
