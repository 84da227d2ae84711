// Look tests run with the product's look and feel installed as JUCE's default, as in the editor,
// in a chosen skin; the skin goes back to SPACE afterwards.
#pragma once

#include "ui/look/LookAndFeel.h"
#include "ui/look/Skin.h"

#include <gtest/gtest.h>

namespace vimo::test
{
class LookFixture
{
public:
    LookFixture() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~LookFixture()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        zemb::currentSkin() = zemb::Skin::space;
    }

    const zemb::Palette& wear (zemb::Skin skin)
    {
        zemb::currentSkin() = skin;
        look.applyColours();
        return zemb::getPalette (skin);
    }

    static juce::Colour at (juce::Colour c, int alpha) { return c.withAlpha ((juce::uint8) alpha); }

    zemb::LookAndFeel look;
};

// A fixture for tests that run once per skin.
class LookInEachSkin : public ::testing::TestWithParam<zemb::Skin>, public LookFixture
{
protected:
    const zemb::Palette& p = wear (GetParam());
};

inline std::string skinName (const ::testing::TestParamInfo<zemb::Skin>& info)
{
    return info.param == zemb::Skin::space ? "Space" : "Vimo";
}
} // namespace vimo::test
