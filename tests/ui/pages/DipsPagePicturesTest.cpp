// Pictures of the DIPS page in both skins, at the design size and at the largest window scale, for
// people to look at (build folder, "pictures"), with a few probes of what must show.
#include "DipsPageFixture.h"

#include "content/DipApply.h"
#include "engine/ParamIndex.h"
#include "tests/support/UiPictures.h"
#include "tests/support/UiPixels.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/TextColours.h"

using namespace vimo::zemb::param;
using vimo::zemb::getPalette;
using vimo::zemb::Skin;

namespace
{
// The editor's 1000 x 640 design with the page where the editor puts its pages.
struct DesignFrame : juce::Component
{
    explicit DesignFrame (juce::Component& page)
    {
        addAndMakeVisible (page);
        page.setBounds (24, 64, 952, 552);
        setSize (1000, 640);
    }

    void paint (juce::Graphics& g) override { g.fillAll (getPalette (vimo::zemb::currentSkin()).background); }
};

struct DipsPagePictures : vimo::test::DipsPageFixture
{
    DipsPagePictures() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~DipsPagePictures() override
    {
        vimo::zemb::currentSkin() = Skin::space;
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    vimo::zemb::LookAndFeel look;
};
} // namespace

TEST_F (DipsPagePictures, ThePageInBothSkins)
{
    // A factory template with its step pattern applied from the menu (so the status line tells of
    // it), then a DIP on the ENV and one on STEPS, the RAMP halfway through its sweep and step 6
    // playing.
    auto page = makePage();
    DesignFrame frame (*page);
    page->handleTemplatesMenu (vimo::zemb::ui::DipsPage::factoryBase + 17);
    for (const auto& [index, value] : { std::pair<int, float> { vimo::zemb::dipOnIndex (13), 1 },
                                        { vimo::zemb::dipDepthIndex (13), -0.4f },
                                        { vimo::zemb::dipSourceIndex (13), 2 },
                                        { vimo::zemb::dipOnIndex (3), 1 },
                                        { vimo::zemb::dipDepthIndex (3), 0.2f },
                                        { vimo::zemb::dipSourceIndex (3), 1 },
                                        { stepsOn, 1 },
                                        { rampOn, 1 } })
        processor.setParameterPlain (index, value);

    auto& readouts = processor.engine.readouts;
    readouts.currentStep = 5;
    for (int tick = 0; tick < 96; ++tick)
    {
        readouts.rampValue = 0.5f + 0.45f * std::sin ((float) tick * 0.12f);
        page->rampDisplay.timerCallback();
    }
    page->timerCallback();

    for (const auto skin : { Skin::vimo, Skin::space })
    {
        vimo::zemb::currentSkin() = skin;
        look.applyColours();
        const auto& p = getPalette (skin);
        const auto name = juce::String ("dips-page-") + (skin == Skin::vimo ? "vimo" : "space");
        for (const float scale : { 1.0f, 1.75f })
        {
            const auto image = vimo::test::snapshot (frame, scale);
            const auto file = vimo::test::writePicture (image, name + (scale == 1.0f ? "" : "-1.75x"));
            EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
        }

        const auto image = vimo::test::snapshot (frame, 1.0f);
        // The matched template's name on the status line, in the label colour.
        const auto bank = page->bankSection.getBounds() + page->getPosition();
        EXPECT_TRUE (vimo::test::colourNear (vimo::test::strongestInk (image, { bank.getX() + 130, bank.getY() + 12, 200, 18 }, p.panel),
                                             vimo::zemb::labelText (p), 60));
        // DIP 13's lever up in the accent.
        const auto strip = page->dipStrips[12]->getBounds() + bank.getPosition();
        EXPECT_TRUE (vimo::test::colourNear (image.getPixelAt (strip.getX() + 58, strip.getY() + 27), p.accent, 6));
    }
}
