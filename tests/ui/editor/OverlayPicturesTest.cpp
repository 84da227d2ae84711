// Pictures of the overlays for people to look at, in both skins: the RANDOM dock after a roll beside
// the HISTORY panel with steps behind and ahead, the RESET panel after a reset, and the font licences.
#include "tests/ui/editor/EditorRig.h"

#include "tests/support/UiPictures.h"
#include "tests/support/UiPixels.h"
#include "ui/editor/FontLicences.h"

using vimo::test::EditorRig;

TEST_F (EditorRig, PicturesOfEveryOverlayInBothSkins)
{
    vimo::zemb::ui::MirageView::viewRate() = 2;
    vimo::descifre::enabled() = false;

    for (auto skin : { vimo::zemb::Skin::space, vimo::zemb::Skin::vimo })
    {
        const juce::String tag = skin == vimo::zemb::Skin::space ? "space" : "vimo";
        const auto& p = vimo::zemb::getPalette (skin);
        processor.undoManager.clearUndoHistory();
        processor.loadFactoryPreset (5);
        auto& e = open();
        e.applySkin (skin);
        e.showPage (2);
        e.titleText.set ("TAMBRELO", 0.0);
        // the preset name reaches its key
        EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&] { return e.presetKey.getButtonText() == processor.presetName; }, 5000));

        e.toggleRandomDock();
        e.randomDock->roll();
        e.randomDock->roll();
        e.randomDock->onOriginal();
        e.toggleHistory();
        processor.undoManager.undo();
        e.historyPanel->reload();
        const int current = e.historyPanel->currentRow();
        ASSERT_EQ (current, 1);
        auto image = vimo::test::snapshot (e);
        vimo::test::writePicture (image, "overlays-" + tag + "-random-history");

        // The current row's bar at the list's left edge is the opaque accent.
        const int rowY = 64 + 40 + current * 24 + 12;
        EXPECT_TRUE (vimo::test::colourNear (vimo::test::pixelAt (image, 671, rowY), p.accent, 6));
        EXPECT_TRUE (e.randomDock->originalButton.isVisible());

        e.toggleHistory();
        e.toggleResetPanel();
        processor.engine.readouts.looperState.store (3);   // a loop playing
        e.resetPanel->pick ({ "COLOR", "MOTION", "LOOP" });
        e.resetPanel->roll();
        processor.engine.readouts.looperState.store (0);
        vimo::test::writePicture (vimo::test::snapshot (e), "overlays-" + tag + "-reset");

        auto* window = vimo::zemb::ui::showFontLicences (e);
        EXPECT_TRUE (vimo::test::pumpPostedMessages());
        vimo::test::writePicture (vimo::test::snapshot (*window->getContentComponent()), "overlays-" + tag + "-licences");
        delete window;
        editor.reset();
    }
}
