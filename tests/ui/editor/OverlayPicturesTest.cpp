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

// A long history as it opens (NOW at the top of the list), the overwrite question with its warning
// icon, and the UNDO key's tooltip, in both skins at 100 % and 175 %.
TEST_F (EditorRig, PicturesOfALongHistoryTheOverwriteQuestionAndTheUndoTip)
{
    vimo::zemb::ui::MirageView::viewRate() = 2;
    vimo::descifre::enabled() = false;

    for (auto skin : { vimo::zemb::Skin::space, vimo::zemb::Skin::vimo })
    {
        const juce::String tag = skin == vimo::zemb::Skin::space ? "space" : "vimo";
        processor.undoManager.clearUndoHistory();
        auto& e = open();
        e.applySkin (skin);
        for (int i = 0; i < 60; ++i)
        {
            auto values = processor.currentValues();
            values[25] = (float) (i % 10) / 10.0f + 0.05f;
            processor.setValues (values, vimo::zemb::ui::HistoryPanel::name ("ECHO " + juce::String (i)));
        }
        e.toggleHistory();

        juce::AlertWindow question ("Save preset", "Kite Line 7.tambrelo exists already. Replace it?",
                                    juce::MessageBoxIconType::WarningIcon);
        question.addButton ("Replace", 1);
        question.addButton ("Cancel", 0);

        const auto tip = e.undoIcon.getTooltip();
        const auto tipArea = e.lookAndFeel.getTooltipBounds (tip, { 0, 0 }, { 0, 0, 400, 200 });
        const auto tipImage = vimo::test::paintImage (tipArea.getWidth(), tipArea.getHeight(), [&] (juce::Graphics& g)
                                                      { e.lookAndFeel.drawTooltip (g, tip, tipArea.getWidth(), tipArea.getHeight()); },
                                                      juce::Colours::black);
        for (const float scale : { 1.0f, 1.75f })
        {
            const auto size = "-" + juce::String (juce::roundToInt (scale * 100));
            vimo::test::writePicture (vimo::test::snapshot (*e.historyPanel, scale), "history-" + tag + "-long" + size);
            vimo::test::writePicture (vimo::test::snapshot (question, scale), "alert-" + tag + "-overwrite" + size);
        }
        vimo::test::writePicture (tipImage, "tooltip-" + tag + "-undo");
        EXPECT_EQ (e.historyPanel->list.getViewport()->getViewPositionY(), 0);
        editor.reset();
    }
}
