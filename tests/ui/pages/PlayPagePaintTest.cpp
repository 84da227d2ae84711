// The PLAY page drawn in both skins, with the looper empty and with a recorded loop, probed at the
// loop switch's lamp and a footswitch's lamp, and with the vimo sounding from a bar of the song; all
// written as pictures for people to look at.
#include "DesignFrame.h"
#include "PageFixture.h"

#include "engine/ParamIndex.h"
#include "tests/support/LoopRecording.h"
#include "tests/support/OfflineRenderer.h"
#include "tests/support/UiPictures.h"
#include "tests/support/UiPixels.h"
#include "ui/look/LookAndFeel.h"
#include "ui/pages/PlayPage.h"

using namespace vimo::zemb::param;
using vimo::zemb::getPalette;
using vimo::zemb::Looper;
using vimo::zemb::Skin;
using vimo::zemb::ui::PlayPage;

namespace
{
struct PlayPagePaint : vimo::test::PageFixture
{
    PlayPagePaint() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~PlayPagePaint() override
    {
        processor.releaseResources();
        vimo::zemb::currentSkin() = Skin::space;
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    juce::Point<int> lampOf (PlayPage& page, juce::Component& footswitch) const
    {
        return juce::Point<int> (footswitch.getWidth() / 2, 12) + footswitch.getPosition()
               + page.footswitches.getPosition() + page.getPosition();
    }

    void pictures (const juce::String& what, int loopState)
    {
        PlayPage page (processor);
        vimo::test::DesignFrame frame (page);
        page.timerCallback();
        for (const auto skin : { Skin::vimo, Skin::space })
        {
            vimo::zemb::currentSkin() = skin;
            look.applyColours();
            const auto image = vimo::test::snapshot (frame);
            const auto name = "play-page-" + what + "-" + (skin == Skin::vimo ? "vimo" : "space");
            EXPECT_TRUE (vimo::test::writePicture (image, name).existsAsFile());
            EXPECT_TRUE (vimo::test::writePicture (vimo::test::snapshot (frame, 1.75f), name + "-1.75x").existsAsFile());

            const auto& palette = getPalette (skin);
            const auto loopLamp = lampOf (page, page.loopSwitch);
            const auto lit = loopState == Looper::empty ? palette.track.brighter (0.2f)
                                                        : vimo::zemb::ui::LoopSwitch::stateColour ((Looper::State) loopState);
            EXPECT_TRUE (vimo::test::colourNear (vimo::test::pixelAt (image, loopLamp.x, loopLamp.y), lit, 3)) << name;
            // CAPTURE is held: its lamp is lit in the second accent.
            const auto captureLamp = lampOf (page, page.captureSwitch);
            EXPECT_TRUE (vimo::test::colourNear (vimo::test::pixelAt (image, captureLamp.x, captureLamp.y), palette.acid, 3)) << name;

            // Each caption keeps inside its own switch: where two switches meet, the caption rows show
            // the ground only (SPACE's ground darkens a little downwards; text is far brighter).
            const std::initializer_list<juce::Component*> row { &page.captureSwitch, &page.reverseSwitch, &page.freezeSwitch,
                                                                &page.bypassSwitch, &page.loopSwitch };
            const auto origin = page.footswitches.getPosition() + page.getPosition();
            const int captionTop = origin.y + juce::roundToInt (page.captureSwitch.switchArea().getBottom() + 25.0f);
            const int captionBottom = origin.y + page.captureSwitch.getBottom();
            for (auto* control : row)
            {
                if (control == &page.captureSwitch)
                    continue;
                const int seam = origin.x + control->getX();
                for (int x = seam - 2; x <= seam + 1; ++x)
                    for (int y = captionTop; y < captionBottom; ++y)
                        ASSERT_TRUE (vimo::test::colourNear (vimo::test::pixelAt (image, x, y), vimo::test::pixelAt (image, x, captionTop - 4), 10))
                            << name << " at " << x << ", " << y;
            }
        }
    }

    // A host plays `samples` of noise from `startBeat`, then the page reads what the engine made of it.
    void readWhilePlaying (PlayPage& page, double sampleRate, double bpm, double startBeat, int samples)
    {
        vimo::test::RenderOptions options;
        options.sampleRate = sampleRate;
        options.blockSize = 256;
        options.transport.bpm = bpm;
        options.transport.playing = true;
        options.transport.startBeat = startBeat;
        vimo::test::renderOffline (processor, vimo::test::makeNoise (samples), options);
        page.timerCallback();
        page.scene.read();
    }

    // The page in a frame of design size, in both skins at 100 % and 175 %, as play-page-<what>-<skin>.
    void windowPictures (vimo::test::DesignFrame& frame, const juce::String& what)
    {
        for (const auto skin : { Skin::vimo, Skin::space })
        {
            vimo::zemb::currentSkin() = skin;
            look.applyColours();
            const auto name = "play-page-" + what + "-" + (skin == Skin::vimo ? "vimo" : "space");
            EXPECT_TRUE (vimo::test::writePicture (vimo::test::snapshot (frame), name).existsAsFile());
            EXPECT_TRUE (vimo::test::writePicture (vimo::test::snapshot (frame, 1.75f), name + "-1.75x").existsAsFile());
        }
    }

    vimo::zemb::LookAndFeel look;
};
} // namespace

TEST_F (PlayPagePaint, PicturesWithTheLooperEmptyInBothSkins)
{
    preset ({ { vimoMode, 2 }, { vimoCapture, 1 }, { 167, 1 } });
    pictures ("empty", Looper::empty);
}

TEST_F (PlayPagePaint, PicturesWithALoopInBothSkins)
{
    ASSERT_TRUE (vimo::test::recordLoop (processor, 2.0));
    preset ({ { vimoMode, 1 }, { vimoCapture, 1 }, { vimoOn, 0 } });
    pictures ("loop", Looper::playing);
}

TEST_F (PlayPagePaint, PicturesOfTheWindowAtASongBarInBothSkins)
{
    // GRAIN sounding from bar 583 of a song at 128 bpm and 44.1 kHz (a bar is 82687.5 samples), shown
    // with more than half of bar 585 played.
    preset ({ { vimoMode, 2 }, { vimoLength, 11 }, { 167, 2 }, { 169, 583 } });
    PlayPage page (processor);
    vimo::test::DesignFrame frame (page);
    readWhilePlaying (page, 44100.0, 128.0, 4.0 * 579, (int) (5.6 * 82687.5));
    EXPECT_EQ (page.scene.windowTag(), juce::String (juce::CharPointer_UTF8 ("BAR 583  \xc2\xb7  2 BARS AGO")));
    windowPictures (frame, "song-bar");
}

TEST_F (PlayPagePaint, PicturesOfAWindowPastTheLastMarkedBarInBothSkins)
{
    // GRAIN two bars ago in a song that began at bar 12,000 at 140 bpm and 48 kHz, past every bar the
    // memory marks, shown with a third of bar 12,005 played: the longest tag a long set shows.
    preset ({ { vimoMode, 2 }, { vimoLength, 11 }, { 167, 1 }, { 168, 2 } });
    PlayPage page (processor);
    vimo::test::DesignFrame frame (page);
    readWhilePlaying (page, 48000.0, 140.0, 4.0 * 11999, (int) (5.33 * 4.0 * 60.0 / 140.0 * 48000.0));
    EXPECT_EQ (page.scene.windowTag(), juce::String (juce::CharPointer_UTF8 ("BAR 12003  \xc2\xb7  2 BARS AGO")));
    windowPictures (frame, "past-marks");
}
