// The LOOP page drawn in both skins, empty and with a recorded loop, probed at the big switch's lamp
// and written as pictures for people to look at.
#include "DesignFrame.h"
#include "PageFixture.h"

#include "tests/support/LoopRecording.h"
#include "tests/support/UiPictures.h"
#include "tests/support/UiPixels.h"
#include "ui/look/LookAndFeel.h"
#include "ui/pages/LoopPage.h"

using vimo::zemb::getPalette;
using vimo::zemb::Looper;
using vimo::zemb::Skin;
using vimo::zemb::ui::LoopPage;

namespace
{
struct LoopPagePaint : vimo::test::PageFixture
{
    LoopPagePaint() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~LoopPagePaint() override
    {
        processor.releaseResources();
        vimo::zemb::currentSkin() = Skin::space;
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    // The page in both skins: pictures, and the big switch's lamp in the state's colour.
    void picture (LoopPage& page, const juce::String& what, int state)
    {
        vimo::test::DesignFrame frame (page);
        page.timerCallback();
        for (const auto skin : { Skin::vimo, Skin::space })
        {
            vimo::zemb::currentSkin() = skin;
            look.applyColours();
            // Twice: the loop display lays out its strip and key in its first paint.
            juce::ignoreUnused (vimo::test::snapshot (frame));
            const auto image = vimo::test::snapshot (frame);
            const auto name = "loop-page-" + what + "-" + (skin == Skin::vimo ? "vimo" : "space");
            EXPECT_TRUE (vimo::test::writePicture (image, name).existsAsFile());
            EXPECT_TRUE (vimo::test::writePicture (vimo::test::snapshot (frame, 1.75f), name + "-1.75x").existsAsFile());

            const auto lamp = juce::Point<int> (page.loopSwitch.getWidth() / 2, 16) + page.loopSwitch.getPosition()
                              + page.transport.getPosition() + page.getPosition();
            const auto& palette = getPalette (skin);
            const auto lit = state == Looper::empty ? palette.track.brighter (0.2f)
                                                    : vimo::zemb::ui::LoopSwitch::stateColour ((Looper::State) state);
            EXPECT_TRUE (vimo::test::colourNear (vimo::test::pixelAt (image, lamp.x, lamp.y), lit, 3)) << name;
        }
    }

    vimo::zemb::LookAndFeel look;
};
} // namespace

TEST_F (LoopPagePaint, PicturesOfTheEmptyPageInBothSkins)
{
    LoopPage page (processor);
    picture (page, "empty", Looper::empty);
    EXPECT_FALSE (page.stopKey.isEnabled());
}

TEST_F (LoopPagePaint, PicturesOfThePageWithALoopInBothSkins)
{
    ASSERT_TRUE (vimo::test::recordLoop (processor, 4.0));
    preset ({ { 170, 0.25f }, { 171, 0.8125f }, { 164, 2.0f } });
    auto& r = processor.engine.readouts;
    r.loopBeats.store (8.0);   // as a locked loop of two bars shows
    r.loopLocked.store (true);
    r.loopLayers.store (2);
    r.canUndo.store (true);
    r.loopPosition.store (0.4f);

    LoopPage page (processor);
    picture (page, "loop", Looper::playing);
    EXPECT_TRUE (page.stopKey.isEnabled());

    page.leaveZoom();
    page.zoomButton->setToggleState (true, juce::sendNotificationSync);
    r.looperState.store (Looper::overdubbing);
    picture (page, "zoomed-dub", Looper::overdubbing);
}
