// What the control tests share: a real processor, parameter values set outside any undo step, the
// number of undo steps once the parameter state has copied its values, synthetic mouse events, and
// a control painted onto a panel in a given skin.
#pragma once

#include "processor/VimoZembProcessor.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/Skin.h"

#include <gtest/gtest.h>

namespace vimo::test
{

inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods,
                                 juce::Point<float> downAt, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), at, mods,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, now, downAt, now, clicks, at != downAt };
}

// One press, optional drag to `to`, release, all with the same modifiers (the button included).
inline void click (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
{
    c.mouseDown (mouseAt (c, at, mods, at));
    c.mouseUp (mouseAt (c, at, mods, at));
}

inline void drag (juce::Component& c, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods)
{
    c.mouseDown (mouseAt (c, from, mods, from));
    c.mouseDrag (mouseAt (c, to, mods, from));
    c.mouseUp (mouseAt (c, to, mods, from));
}

inline void doubleClick (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
{
    c.mouseDown (mouseAt (c, at, mods, at, 1));
    c.mouseUp (mouseAt (c, at, mods, at, 1));
    c.mouseDown (mouseAt (c, at, mods, at, 2));
    c.mouseDoubleClick (mouseAt (c, at, mods, at, 2));
    c.mouseUp (mouseAt (c, at, mods, at, 2));
}

const juce::ModifierKeys plain { juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys rightClick { juce::ModifierKeys::rightButtonModifier };
const juce::ModifierKeys ctrlClick { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };
const juce::ModifierKeys altClick { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier };

// The component painted, children included, onto a ground of the palette's panel colour.
inline juce::Image paintOnPanel (juce::Component& c, vimo::zemb::Skin skin)
{
    const auto kept = vimo::zemb::currentSkin();
    vimo::zemb::currentSkin() = skin;
    juce::Image image (juce::Image::ARGB, std::max (c.getWidth(), 1), std::max (c.getHeight(), 1), true);
    {
        juce::Graphics g (image);
        g.fillAll (vimo::zemb::getPalette (skin).panel);
        c.paintEntireComponent (g, true);
    }
    vimo::zemb::currentSkin() = kept;
    return image;
}

// How far apart two colours are: the largest difference of their red, green and blue bytes.
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()) });
}

// How many pixels of an area are within `tolerance` of a colour.
inline int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 8)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (colourDistance (image.getPixelAt (x, y), colour) <= tolerance)
                ++count;
    return count;
}

class ControlFixture : public ::testing::Test
{
protected:
    ControlFixture() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~ControlFixture() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    // Sets a parameter outside the history: whatever the test does next starts from a clean slate.
    void setPlain (int index, float value)
    {
        processor.setParameterPlain (index, value);
        settle();
    }

    void settle()
    {
        juce::ignoreUnused (processor.apvts.copyState());
        processor.undoManager.clearUndoHistory();
    }

    int undoSteps()
    {
        juce::ignoreUnused (processor.apvts.copyState());
        return processor.undoManager.getUndoDescriptions().size();
    }

    float plainValue (int index) const
    {
        auto* p = processor.params[(size_t) index];
        return p->convertFrom0to1 (p->getValue());
    }

    float normalised (int index) const { return processor.params[(size_t) index]->getValue(); }

    vimo::zemb::LookAndFeel look;
    VimoZembProcessor processor;
};

} // namespace vimo::test
