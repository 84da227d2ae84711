// Pictures of the pad panel for people to look at, in AXES and CORNERS and switched off, in both
// skins, with a few pixels probed against the palette: the pad square's ground, the dot, the veil.
#include "tests/ui/pad/PadPanelRig.h"

#include "tests/support/UiPictures.h"
#include "tests/support/UiPixels.h"
#include "ui/look/LookAndFeel.h"

using vimo::test::PadPanelRig;
using vimo::test::pumpMessagesUntil;

namespace
{
struct LookInstalled
{
    LookInstalled() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~LookInstalled()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        vimo::zemb::currentSkin() = vimo::zemb::Skin::space;
    }
    vimo::zemb::LookAndFeel look;
};
} // namespace

TEST_F (PadPanelRig, PicturesInBothModesAndSkins)
{
    LookInstalled installed;
    const auto targets = continuousTargets (6);

    for (auto skin : { vimo::zemb::Skin::space, vimo::zemb::Skin::vimo })
    {
        vimo::zemb::currentSkin() = skin;
        installed.look.applyColours();
        const auto& palette = vimo::zemb::getPalette (skin);
        const juce::String tag = skin == vimo::zemb::Skin::space ? "space" : "vimo";

        struct Scene
        {
            const char* name;
            bool corners, drive, on;
            float x, y;
        };
        const Scene scenes[] = { { "axes", false, true, true, 0.68f, 0.62f },
                                 { "corners", true, false, true, 0.22f, 0.8f },
                                 { "off", false, false, false, 0.5f, 0.5f } };
        for (const auto& scene : scenes)
        {
            engine.set ("on", scene.on);
            engine.set ("corners", scene.corners);
            engine.set ("t0", idOf (targets[0]));
            engine.set ("t1", idOf (targets[1]));
            engine.set ("d1", true);
            engine.set ("c2", idOf (targets[5]));
            engine.set ("shape", vimo::pad::shapeFigure8);
            engine.set ("size", 0.5);
            engine.setDrive (false);
            engine.driveCentre = { 0.5f, 0.45f };
            engine.padZ->setValueNotifyingHost (0.6f);
            engine.padW->setValueNotifyingHost (0.3f);

            panel = std::make_unique<vimo::pad::Panel> (engine, vimo::pad::skinStyle(), nullptr, nullptr);
            panel->setSize (700, 300);

            // A short stroke for the trail, ending on the scene's dot.
            for (int step = 0; step <= 10; ++step)
            {
                const float f = (float) step / 10.0f;
                engine.quiet = true;
                engine.padX->setValueNotifyingHost (scene.x - 0.3f * (1.0f - f));
                engine.padY->setValueNotifyingHost (scene.y - 0.2f * (1.0f - f) * (1.0f - f));
                engine.quiet = false;
                const int head = panel->trailHead;   // the panel's timer lays each point of the trail
                EXPECT_TRUE (pumpMessagesUntil ([&] { return panel->trailHead != head; }, 5000));
            }
            if (scene.drive)
            {
                engine.set ("drive", true);   // drawn at once, before the engine's timer moves the dot
                panel->refresh();
            }

            const auto image = vimo::test::snapshot (*panel);
            vimo::test::writePicture (image, "pad-" + tag + "-" + scene.name);

            const auto dot = panel->onScreen (scene.x, scene.y).toInt();
            if (scene.on)
            {
                // The square's ground away from every mark, and the dot in the text colour.
                EXPECT_TRUE (vimo::test::colourNear (vimo::test::pixelAt (image, panel->padBounds.getX() + 3,
                                                                          panel->padBounds.getCentreY() + 3),
                                                     palette.deep))
                    << tag << " " << scene.name;
                EXPECT_TRUE (vimo::test::colourNear (vimo::test::pixelAt (image, dot.x, dot.y), palette.text, 6))
                    << tag << " " << scene.name;
            }
            else
            {
                // Veiled: the dot shows through the panel's ground at 0xb2.
                const auto veiled = palette.text.overlaidWith (palette.background.withAlpha ((juce::uint8) 0xb2));
                EXPECT_TRUE (vimo::test::colourNear (vimo::test::pixelAt (image, dot.x, dot.y), veiled, 6)) << tag;
            }
            engine.set ("drive", false);
        }
    }
    panel.reset();
}
