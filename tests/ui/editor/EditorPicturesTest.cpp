// Pictures of the whole editor for people to look at: every page in both skins at 100 % and 175 %,
// the credits page and the RANDOM dock.
#include "tests/ui/editor/EditorRig.h"

#include "tests/support/UiPictures.h"
#include "tests/support/UiPixels.h"

using vimo::test::EditorRig;

TEST_F (EditorRig, PicturesOfEveryPageInBothSkinsAndSizes)
{
    // These settings are put back by the rig's destructor, which resets viewRate to 0 and descifre
    // to enabled.
    vimo::zemb::ui::MirageView::viewRate() = 2;
    vimo::descifre::enabled() = false;
    processor.loadFactoryPreset (1);
    processor.setParameterPlain (10, 1.0f);   // a held CAPTURE shows the HOLDING line

    for (auto skin : { vimo::zemb::Skin::space, vimo::zemb::Skin::vimo })
        for (float scale : { 1.0f, 1.75f })
        {
            // The editor opens in this skin and size with its title already landed.
            auto& e = openForPicture (skin, scale);
            e.say ("MIDI  |  PROGRAM 1  |  " + processor.presetName);
            // The first tick shows the preset name and the HOLDING line.
            EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&] { return e.holdingText.isNotEmpty() && e.presetKey.getButtonText() == processor.presetName; }, 5000));
            // For example, "vimo-175".
            const auto tag = pictureTag (skin, scale);
            for (int page = 0; page < 4; ++page)
            {
                e.showPage (page);
                const auto image = vimo::test::snapshot (e);
                // At 1.75 the picture must be 1750 px wide.
                EXPECT_EQ (image.getWidth(), juce::roundToInt (1000 * scale));
                // The file name takes the tab's text in lower case.
                vimo::test::writePicture (image, "editor-" + tag + "-" + e.tabs[(size_t) page].getButtonText().toLowerCase());
            }

            e.credits.showOver (e.content);
            // The credits picture is drawn at 8 seconds of elapsed animation time.
            e.credits.elapsed = 8.0f;
            vimo::test::writePicture (vimo::test::snapshot (e), "editor-" + tag + "-credits");
            // The credits are hidden so they do not cover the dock's picture.
            e.credits.setVisible (false);

            std::vector<vimo::zemb::ui::RandomDock::Chip> chips;
            for (auto* key : { "VIMO", "COLOR", "MOTION", "AGE", "ECHO", "SPACE", "FILTER", "DIPS", "LOOP" })
                chips.push_back ({ key, key });
            // The dock is built directly here with nine chips, two quick picks and three keys
            // ticked, instead of through its toggle.
            e.randomDock = std::make_unique<vimo::zemb::ui::RandomDock> (
                chips, std::vector<vimo::zemb::ui::RandomDock::Quick> { { "SOUND", { "VIMO", "COLOR" } }, { "ALL", {} } },
                juce::StringArray { "VIMO", "COLOR", "DIPS" }, vimo::zemb::ui::RandomDock::Words {});
            e.randomDock->setOriginal (true, false);
            e.content.addAndMakeVisible (*e.randomDock);
            // The layout runs again so the dock is given bounds before the snapshot.
            e.layoutContent();
            e.showPage (2);
            vimo::test::writePicture (vimo::test::snapshot (e), "editor-" + tag + "-random-dock");
            e.randomDock.reset();
            // The editor is dropped each round, so the next openForPicture builds a fresh one in
            // the next skin and size.
            editor.reset();
        }
}
