// The pad panel as an overlay of the editor: the PAD key opens it over the other overlays, its CLOSE
// and Escape close it later through the editor, a skin change rebuilds it in the new colours, its
// texts reach the status line and a right-click on its square opens the MIDI menu of the pad's axes.
#include "tests/ui/editor/EditorRig.h"

#include "tests/support/UiDesktop.h"
#include "tests/support/UiMouse.h"
#include "tests/support/UiPictures.h"
#include "tests/support/UiPixels.h"

using vimo::test::EditorRig;
using vimo::test::pumpMessagesUntil;
using vimo::test::pumpPostedMessages;

TEST_F (EditorRig, ThePadKeyOpensThePanelOverTheOtherOverlaysAndItsCloseComesLater)
{
    auto& e = open();
    e.randomIcon.triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&e] { return e.randomDock != nullptr; }, 5000));
    ASSERT_NE (e.randomDock, nullptr);

    e.padIcon.triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&e] { return e.padPanel != nullptr; }, 5000));
    ASSERT_NE (e.padPanel, nullptr);
    EXPECT_EQ (e.randomDock, nullptr);
    EXPECT_TRUE (e.padIcon.getToggleState());
    EXPECT_FALSE (e.randomIcon.getToggleState());
    EXPECT_EQ (e.padPanel->getParentComponent(), &e.content);
    EXPECT_EQ (e.padPanel->getBounds(), juce::Rectangle<int> (150, 316, 700, 300));

    // CLOSE and Escape only ask: the panel is gone once the message loop has run.
    const auto templateName = processor.padEngine->templateName();
    for (int way = 0; way < 2; ++way)
    {
        if (e.padPanel == nullptr)
            e.togglePad();
        if (way == 0)
        {
            e.padPanel->closeKey.triggerClick();
        }
        else
        {
            EXPECT_TRUE (e.padPanel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
            EXPECT_NE (e.padPanel, nullptr);
        }
        EXPECT_TRUE (pumpMessagesUntil ([&e] { return e.padPanel == nullptr; }, 5000)) << way;
        EXPECT_EQ (e.padPanel, nullptr) << way;
        EXPECT_FALSE (e.padIcon.getToggleState()) << way;
    }
    EXPECT_EQ (processor.padEngine->templateName(), templateName);

    // A close posted after the editor went away does nothing.
    e.togglePad();
    e.padPanel->onClose();
    editor.reset();
    EXPECT_TRUE (pumpPostedMessages());   // the close reaches no editor
}

TEST_F (EditorRig, ASkinChangeRebuildsAnOpenPadPanelInTheNewColours)
{
    using vimo::zemb::Skin;
    auto& e = open();
    e.togglePad();
    for (auto skin : { Skin::vimo, Skin::space })
    {
        e.applySkin (skin);
        ASSERT_NE (e.padPanel, nullptr);
        EXPECT_TRUE (e.padIcon.getToggleState());
        const auto& palette = vimo::zemb::getPalette (skin);
        EXPECT_EQ (e.padPanel->style.padColour, palette.deep);
        EXPECT_EQ (e.padPanel->style.accentColour, palette.accent);
        EXPECT_EQ (e.padPanel->style.panelColour, palette.background);
    }
}

TEST_F (EditorRig, ThePadSpeaksOnTheStatusLineAndItsSquareAnswersTheWindowsMouse)
{
    auto& e = open();
    vimo::test::putOnDesktop (e);
    e.togglePad();
    auto& panel = *e.padPanel;
    auto& engine = *processor.padEngine;

    panel.resetPad();
    EXPECT_EQ (e.status, "PAD  |  RESET  |  THE DOT IN THE MIDDLE, Z / W AT 0, DRIVE OFF");

    // A drag through the window moves the dot; HOLD is off, so it springs back on release.
    vimo::test::WindowMouse mouse (panel);
    mouse.down (panel.onScreen (0.2f, 0.8f));
    mouse.drag (panel.onScreen (0.3f, 0.9f));
    EXPECT_NEAR (engine.padX->getValue(), 0.3f, 0.01f);
    EXPECT_TRUE (engine.handOnPad);
    mouse.up (panel.onScreen (0.3f, 0.9f));
    EXPECT_FALSE (engine.handOnPad);
    EXPECT_NEAR (engine.padX->getValue(), 0.5f, 1e-4f);

    // A right-click on the square opens the MIDI menu of the four axes.
    mouse.click (panel.onScreen (0.5f, 0.5f), juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (pumpMessagesUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }, 5000));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_FLOAT_EQ (engine.padX->getValue(), 0.5f);
    e.removeFromDesktop();
}

TEST_F (EditorRig, PicturesOfThePadOverThePlayPageInBothSkins)
{
    vimo::zemb::ui::MirageView::viewRate() = 2;
    vimo::descifre::enabled() = false;
    for (auto skin : { vimo::zemb::Skin::space, vimo::zemb::Skin::vimo })
    {
        auto& e = open();
        e.applySkin (skin);
        e.togglePad();
        e.say ("PAD  |  THE VIMO");
        EXPECT_TRUE (pumpMessagesUntil ([&e] { return e.lastTickMs > 0; }, 5000));   // the first tick has run
        const auto image = vimo::test::snapshot (e);
        vimo::test::writePicture (image, juce::String ("editor-") + (skin == vimo::zemb::Skin::space ? "space" : "vimo") + "-pad");

        // The pad square's own ground shows where the panel puts it.
        const auto square = e.padPanel->padBounds + e.padPanel->getPosition();
        EXPECT_TRUE (vimo::test::colourNear (vimo::test::pixelAt (image, square.getX() + 3, square.getCentreY() + 3),
                                             vimo::zemb::getPalette (skin).deep));
        editor.reset();
    }
}
