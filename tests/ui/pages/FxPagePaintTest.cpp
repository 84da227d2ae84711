#include "PageFixture.h"

#include "engine/ParamIndex.h"
#include "tests/support/UiDesktop.h"
#include "tests/support/UiPictures.h"
#include "tests/support/UiPixels.h"
#include "ui/look/LookAndFeel.h"
#include "ui/pages/FxPage.h"

using namespace vimo::zemb::param;
using vimo::test::pumpMessages;
using vimo::zemb::getPalette;
using vimo::zemb::Skin;
using vimo::zemb::ui::FxPage;

namespace
{
// The editor's 1000 x 640 design with the page where the editor puts its pages, scaled as a whole.
struct DesignFrame : juce::Component
{
    explicit DesignFrame (juce::Component& page)
    {
        addAndMakeVisible (page);
        page.setBounds (24, 64, 952, 552);
        setSize (1000, 640);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (getPalette (vimo::zemb::currentSkin()).background);
        // Paints that reach beyond the meter (which animates on its own) are the page's repaints.
        if (! meterArea.contains (g.getClipBounds()))
            ++paints;
    }

    juce::Rectangle<int> meterArea;
    int paints = 0;
};

struct FxPagePaint : vimo::test::PageFixture
{
    FxPagePaint() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~FxPagePaint() override
    {
        vimo::zemb::currentSkin() = Skin::space;
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    vimo::zemb::LookAndFeel look;
};
} // namespace

TEST_F (FxPagePaint, TheEnvMeterShowsTheLevelAndTheOpenLight)
{
    FxPage::EnvMeter meter (processor);
    meter.setSize (22, 116);
    auto& readouts = processor.engine.readouts;
    const auto& palette = getPalette (vimo::zemb::currentSkin());
    // The light's centre, and the track near its top and near its bottom (it runs from y 20 to 112).
    const juce::Point<int> light { 11, 9 }, top { 11, 23 }, bottom { 11, 108 };

    struct Case { float level; bool open; juce::Colour light, top, bottom; };
    const Case cases[] = {
        { 0.0f, false, palette.track.brighter (0.2f), palette.deep, palette.deep },
        { 0.5f, true, palette.accent, palette.deep, palette.accent },
        { 1.7f, true, palette.accent, palette.accent, palette.accent },
        { -0.4f, false, palette.track.brighter (0.2f), palette.deep, palette.deep },
    };
    for (const auto& c : cases)
    {
        readouts.envLevel = c.level;
        readouts.envOpen = c.open;
        const auto image = vimo::test::snapshot (meter);
        EXPECT_TRUE (vimo::test::colourNear (vimo::test::pixelAt (image, light.x, light.y), c.light)) << c.level;
        EXPECT_TRUE (vimo::test::colourNear (vimo::test::pixelAt (image, top.x, top.y), c.top)) << c.level;
        EXPECT_TRUE (vimo::test::colourNear (vimo::test::pixelAt (image, bottom.x, bottom.y), c.bottom)) << c.level;
    }
}

TEST_F (FxPagePaint, ThePageTimerRepaintsNothingWhileNothingChanges)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "counts paints against the clock, which AddressSanitizer slows several times over";
#endif
    FxPage page (processor);
    DesignFrame frame (page);
    frame.meterArea = page.envMeter.getBounds() + page.env.getPosition() + page.getPosition();
    vimo::test::putOnDesktop (frame);
    preset ({ { filterType, 1 }, { filterOn, 1 }, { filterEnv, 0.5f }, { envToFilter, 1 } });
    // The first ticks set the key and the window shows: until five ticks' time goes by without a paint.
    EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&] { return frame.paints > 0; }, 10000));
    EXPECT_TRUE (vimo::test::pumpMessagesUntilQuiet (frame.paints, 5 * FxPage::timerMs, 10000));

    frame.paints = 0;
    vimo::test::pumpMessages (5 * FxPage::timerMs);   // proves nothing repaints: a fixed time
    EXPECT_EQ (frame.paints, 0);

    // The route has no control on the page: only the timer can show that it went off.
    processor.setParameterPlain (envToFilter, 0.0f);
    EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&] { return frame.paints > 0 && page.envKey->getButtonText() == "TO FILTER: OFF"; }, 5000));
    EXPECT_GT (frame.paints, 0);
    EXPECT_EQ (page.envKey->getButtonText(), "TO FILTER: OFF");

    frame.removeFromDesktop();
}

TEST_F (FxPagePaint, PicturesOfThePageInBothSkins)
{
    // Off modules, a held FREEZE, a route to the filter and a DIP on the ENV show every state the
    // page draws; the pictures are for people to look at.
    preset ({ { filterType, 1 }, { filterEnv, 0.4f }, { colorType, 3 }, { motionType, 12 }, { ageOn, 0 },
              { spaceFreeze, 1 }, { echoPingPong, 1 }, { vimo::zemb::dipOnIndex (2), 1 },
              { vimo::zemb::dipSourceIndex (2), 2 } });
    processor.engine.readouts.envLevel = 0.6f;
    processor.engine.readouts.envOpen = true;

    FxPage page (processor);
    DesignFrame frame (page);
    page.timerCallback();

    for (const auto skin : { Skin::vimo, Skin::space })
    {
        vimo::zemb::currentSkin() = skin;
        look.applyColours();
        const auto name = juce::String ("fx-page-") + (skin == Skin::vimo ? "vimo" : "space");
        for (const float scale : { 1.0f, 1.75f })
        {
            const auto image = vimo::test::snapshot (frame, scale);
            EXPECT_EQ (image.getWidth(), juce::roundToInt (1000 * scale));
            const auto file = vimo::test::writePicture (image, name + (scale == 1.0f ? "" : "-1.75x"));
            EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
        }

        // The power keys: lit for FILTER, dark for AGE, which is off (probed between rim and label).
        const auto image = vimo::test::snapshot (frame);
        const auto& palette = getPalette (skin);
        const auto keyProbe = [&] (const vimo::zemb::ui::Section& s)
        { return vimo::test::pixelAt (image, page.getX() + s.getX() + 33, page.getY() + s.getY() + 14); };
        EXPECT_TRUE (vimo::test::colourNear (keyProbe (page.filter), palette.accent));
        EXPECT_TRUE (vimo::test::colourNear (keyProbe (page.age), palette.deep));
    }
}
