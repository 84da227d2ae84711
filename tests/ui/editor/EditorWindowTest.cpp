/*
 * Tests the editor window through the EditorRig fixture. The stored settings file decides scale,
 * skin, animation rate and deciphering when the editor opens, and out-of-range or unreadable
 * values fall back to defaults or limits. screenFit keeps the window inside the usable screen
 * area. A corner drag stores the scale only while a button is held, and a skin switch repaints in
 * the other palette. The header's keys step presets, pages and the undo history, and the
 * table-driven tests reset `editor` after each case so the next open() reads the newly stored
 * file.
 */
#include "tests/ui/editor/EditorRig.h"

#include "content/FactoryPresets.h"
#include "tests/support/UiDesktop.h"
#include "tests/support/UiMouse.h"
#include "tests/support/UiPixels.h"
#include "ui/editor/ScreenFit.h"

using vimo::test::EditorRig;

TEST_F (EditorRig, OpensAtTheStoredScaleWithinItsLimitsAndKeepsItsShape)
{
    // Both a missing file and an empty file have empty text, so noFile is what tells them apart.
    struct Case { juce::String file; int width, height; bool noFile = false; };
    // Builds a properties document holding only a scale value, e.g. scale ("1.3") gives val="1.3".
    const auto scale = [] (const char* s)
    {
        return "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"scale\" val=\"" + juce::String (s)
               + "\"/></PROPERTIES>";
    };
    // The width is 1000 times the scale clamped to [0.7, 1.75], and the height keeps the 1000:640
    // shape: 1.3 gives 1300 × 832, 3 gives 1750 × 1120, and -2 gives 700 × 448. Text that is no
    // number, or a file that is no complete XML, leaves the scale at 1.
    const Case cases[] = {
        { {}, 1000, 640, true },                // first run: no file
        { {}, 1000, 640 },                      // an empty file
        { scale ("1.3"), 1300, 832 },
        { scale ("1.15"), 1150, 736 },
        { scale ("0.85"), 850, 544 },
        { scale ("3"), 1750, 1120 },            // above: the largest size
        { scale ("0.1"), 700, 448 },            // below: the smallest
        { scale ("-2"), 700, 448 },
        { scale ("huge"), 1000, 640 },          // no number: the default stays
        { scale (""), 1000, 640 },
        { scale ("nan"), 1000, 640 },
        { "this is not XML at all", 1000, 640 },
        { "<PROPERTIES><VALUE name=\"scale\"", 1000, 640 },
    };
    for (const auto& c : cases)
    {
        // Deleted on every round so an earlier case's file cannot carry over.
        settingsPath().deleteFile();
        if (! c.noFile)
            storeText (c.file);
        auto& e = open();
        EXPECT_EQ (e.getWidth(), c.width) << c.file;
        EXPECT_EQ (e.getHeight(), c.height) << c.file;
        // The content keeps its design bounds in every case; only its transform scales it into the
        // window.
        EXPECT_EQ (e.content.getBounds(), juce::Rectangle<int> (0, 0, 1000, 640));
        const auto corner = e.content.getBoundsInParent();   // the design as it lands in the window
        EXPECT_EQ (corner.getWidth(), c.width) << c.file;
        // The scaled height may round one pixel off 640 times the scale, so it is checked within
        // 1.
        EXPECT_NEAR (corner.getHeight(), c.height, 1) << c.file;
        editor.reset();
    }
}

// However large the size asked for (stored, from the view menu, by the corner), the window with its
// frame stays inside the screen's usable area; sizes that fit stay as asked.
TEST_F (EditorRig, TheWindowNeverOpensLargerThanTheScreen)
{
    namespace fit = vimo::zemb::ui::screenFit;
    const juce::Point<int> design { 1000, 640 };
    // The scale asked for, the screen's usable area, the frame the window adds round the editor,
    // and the scale expected back.
    struct Case { float asked; juce::Rectangle<int> area; juce::Point<int> frame; float given; };
    // Width limit: (1600 - 8) / 1000 = 1.592. Height limit: (800 - 64) / 640 = 1.15. For 800 × 500
    // the height gives 0.68, which is raised to the 0.7 floor. An empty area only clamps 2.5 to
    // 1.75.
    const Case cases[] = {
        { 1.75f, { 0, 0, 1920, 1200 }, { 8, 64 }, 1.75f },
        { 1.75f, { 0, 0, 1600, 1200 }, { 8, 64 }, 1.592f },      // the width limits
        { 1.75f, { 0, 30, 1920, 800 }, { 8, 64 }, 1.15f },       // the height limits (a panel took 30)
        { 1.0f, { 0, 0, 1280, 1024 }, { 8, 64 }, 1.0f },         // fits: as asked
        { 1.3f, { 0, 0, 800, 500 }, { 8, 64 }, 0.7f },           // too small for anything: the smallest
        { 2.5f, {}, { 8, 64 }, 1.75f },                          // no display known: the limits only
    };
    for (const auto& c : cases)
        EXPECT_NEAR (fit::limit (c.asked, c.area, c.frame, design, 0.7f, 1.75f), c.given, 1e-4f) << c.area.toString();

    // The editor put into a window on the screen, as the standalone does; the window grows round it
    // later.
    store ({ { "scale", "1.75" } });
    // A plain component put on the desktop plays the window the editor sits in.
    juce::Component window;
    window.setSize (100, 100);
    vimo::test::putOnDesktop (window);
    auto& e = open();
    window.addAndMakeVisible (e);
    const auto area = fit::usableArea (e);
    ASSERT_FALSE (area.isEmpty());
    // The checks below only prove a limit when the display is narrower than the largest size plus
    // its frame.
    ASSERT_GT (1750 + 8, area.getWidth()) << "the test display is large enough for any size";
    const auto inside = [&area] (juce::Point<int> size) { return size.x <= area.getWidth() && size.y <= area.getHeight(); };
    const juce::Point<int> frame { 8, 64 };
    EXPECT_TRUE (inside (e.getBounds().getBottomRight() + frame)) << e.getBounds().toString();
    e.applySize (1.75f);
    EXPECT_TRUE (inside (e.getBounds().getBottomRight() + frame)) << e.getBounds().toString();
    // The constrainer's maximum is limited too, so a later corner drag cannot grow the window past
    // the screen.
    EXPECT_TRUE (inside ({ e.getConstrainer()->getMaximumWidth() + frame.x, e.getConstrainer()->getMaximumHeight() + frame.y }));
    // The stored scale follows the width actually given, not the 1.75 asked for.
    EXPECT_NEAR (e.settingsFile->getDoubleValue ("scale"), e.getWidth() / 1000.0, 1e-3);
    e.applySize (0.85f);
    EXPECT_EQ (e.getWidth(), 850);
    window.removeChildComponent (&e);
    window.removeFromDesktop();
}

TEST_F (EditorRig, TheOtherSettingsFallBackOnTheirDefaultsOrLimits)
{
    // Each setting is stored as text, so the cases can hold words as well as numbers.
    struct Case { const char *skin, *rate, *descifre; vimo::zemb::Skin wantSkin; int wantRate; bool wantDescifre; };
    using vimo::zemb::Skin;
    // Only "0" gives the VIMO skin, and any other text gives SPACE. The rate is clamped to 0..2,
    // and a word gives 0. Text that is no boolean leaves deciphering on, and rate 2 turns it off
    // whatever is stored.
    const Case cases[] = {
        { "0", "1", "1", Skin::vimo, 1, true },
        { "7", "9", "0", Skin::space, 2, false },      // any skin but 0 is SPACE; the rate is limited
        { "dark", "fast", "maybe", Skin::space, 0, true },
        { "1", "2", "true", Skin::space, 2, false },   // STILL switches deciphering off
        { "0", "-4", "false", Skin::vimo, 0, false },
    };
    for (const auto& c : cases)
    {
        store ({ { "skin", c.skin }, { "animaRate", c.rate }, { "descifre", c.descifre } });
        open();
        EXPECT_EQ (vimo::zemb::currentSkin(), c.wantSkin) << c.skin;
        EXPECT_EQ (vimo::zemb::ui::MirageView::viewRate(), c.wantRate) << c.rate;
        // The rate goes into the message because it decides deciphering as well.
        EXPECT_EQ (vimo::descifre::enabled(), c.wantDescifre) << c.descifre << " " << c.rate;
        editor.reset();
    }
}

TEST_F (EditorRig, TheSettingsLiveUnderTheUsersConfigFolder)
{
    // The ~ stands for the user's home folder.
    const auto expected = juce::File ("~/.config/Pellmark Kaltrow/VIMO TAMBRELO.settings");
    EXPECT_EQ (settingsPath(), expected);

    auto& e = open();
    // 1.5 gives 1500 × 960 at the 1000:640 shape.
    e.applySize (1.5f);
    EXPECT_EQ (e.getWidth(), 1500);
    EXPECT_EQ (e.getHeight(), 960);
    e.applySkin (vimo::zemb::Skin::vimo);
    ASSERT_TRUE (expected.existsAsFile());
    auto xml = juce::XmlDocument::parse (expected);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");

    // Reopening reads the file written above, so the size and the skin survive a close.
    editor.reset();
    open();
    EXPECT_EQ (editor->getWidth(), 1500);
    EXPECT_EQ (vimo::zemb::currentSkin(), vimo::zemb::Skin::vimo);
}

TEST_F (EditorRig, DraggingTheCornerStoresTheScaleOnlyWhileTheMouseIsHeld)
{
    auto& e = open();
    vimo::test::putOnDesktop (e);
    ASSERT_EQ (e.getWidth(), 1000);

    vimo::test::WindowMouse mouse (e);
    // Presses 5 px inside the bottom-right corner of the 1000 × 640 editor, where the resizer
    // lies.
    mouse.down ({ 995, 635 });
    for (int step = 1; step <= 6; ++step)
    {
        // Each step moves 40 right and 25 down; the window still keeps 1000 / 640 = 1.5625.
        mouse.drag ({ 995.0f + 40 * step, 635.0f + 25 * step });
        // The window follows at the fixed shape and the stored scale with it, on every move.
        EXPECT_NEAR ((double) e.getWidth() / e.getHeight(), 1.5625, 0.01);
        EXPECT_NEAR (e.settingsFile->getDoubleValue ("scale"), e.getWidth() / 1000.0, 1e-6) << step;
    }
    // Six steps end at 995 + 240, 635 + 150.
    mouse.up ({ 1235, 785 });
    const int dragged = e.getWidth();
    EXPECT_GT (dragged, 1100);

    // A resize with no button held (as a host makes it) stores nothing.
    e.setSize (800, 512);
    // The host's size is taken as given, but the stored scale stays the dragged one.
    EXPECT_EQ (e.getWidth(), 800);
    EXPECT_NEAR (e.settingsFile->getDoubleValue ("scale"), dragged / 1000.0, 1e-6);
    // The content is scaled 800 / 1000 = 0.8 to fill the new size.
    EXPECT_FLOAT_EQ (e.content.getTransform().mat00, 0.8f);
    e.removeFromDesktop();
}

TEST_F (EditorRig, TheSkinSwitchDrawsHeaderAndPageInTheOtherPalette)
{
    using vimo::zemb::Skin;
    auto& e = open();
    e.showPage (2);
    // Adds the page's position to bring the filter section into editor coordinates.
    const auto section = e.fxPage.filter.getBounds() + e.fxPage.getPosition();
    // Sample points: inside a page tab, the header's bare ground, and 3 px in from the section's
    // left edge.
    const juce::Point<int> tabBar { 794 + 104, 45 }, ground { 650, 58 },
        inPanel { section.getX() + 3, section.getCentreY() };

    for (auto skin : { Skin::vimo, Skin::space, Skin::vimo })
    {
        e.applySkin (skin);
        const auto& p = vimo::zemb::getPalette (skin);
        // SPACE is stored as 1 and VIMO as 0; the -1 default would show a missing value.
        EXPECT_EQ (e.settingsFile->getIntValue ("skin", -1), skin == Skin::space ? 1 : 0);
        EXPECT_EQ (e.getLookAndFeel().findColour (juce::PopupMenu::backgroundColourId), p.deep);

        const auto image = vimo::test::snapshot (e);
        EXPECT_TRUE (vimo::test::colourNear (vimo::test::pixelAt (image, tabBar.x, tabBar.y), p.accent, 8));
        const auto g = vimo::test::pixelAt (image, ground.x, ground.y);
        const auto panel = vimo::test::pixelAt (image, inPanel.x, inPanel.y);
        if (skin == Skin::vimo)
        {
            // The VIMO skin paints flat colours, so exact or near-exact matches hold; the SPACE
            // skin shades, so it is checked by distance ranges.
            EXPECT_TRUE (vimo::test::colourNear (g, p.background, 0));
            EXPECT_TRUE (vimo::test::colourNear (panel, p.panel, 2));
        }
        else
        {
            // The dusk over the SPACE ground; the panel shades from its raised top into the deep.
            EXPECT_GT (vimo::test::channelDistance (g, vimo::zemb::getPalette (Skin::vimo).background), 4);
            EXPECT_LT (vimo::test::channelDistance (g, p.background), 40);
            EXPECT_GT (vimo::test::channelDistance (panel, vimo::zemb::getPalette (Skin::vimo).panel), 8);
            EXPECT_LT (vimo::test::channelDistance (panel, p.panel), 20);
        }
    }
}

TEST_F (EditorRig, PresetStepKeysWrapOverTheFactoryPresets)
{
    auto& e = open();
    const int n = (int) vimo::zemb::getFactoryPresets().size();
    ASSERT_EQ (processor.getNumPrograms(), n);

    // From the last preset, next wraps to 0, and previous from 0 wraps back to n - 1.
    processor.loadFactoryPreset (n - 1);
    vimo::test::Mouse (e.nextKey).click ({ 13, 13 });
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.presetName, vimo::zemb::getFactoryPresets()[0].name);

    vimo::test::Mouse (e.prevKey).click ({ 13, 13 });
    EXPECT_EQ (processor.getCurrentProgram(), n - 1);
    vimo::test::Mouse (e.prevKey).click ({ 13, 13 });
    EXPECT_EQ (processor.getCurrentProgram(), n - 2);

    // The learn click steps nothing.
    vimo::test::Mouse (e.nextKey).rightClick ({ 13, 13 });
    // A right click opens the learn menu rather than stepping the preset.
    EXPECT_EQ (processor.getCurrentProgram(), n - 2);
}

TEST_F (EditorRig, TabsShowOnePageAtATime)
{
    auto& e = open();
    EXPECT_EQ (e.page, 0);
    for (int i : { 2, 1, 3, 0, 2 })
    {
        // The click lands inside the 52 × 36 tab.
        vimo::test::Mouse (e.tabs[(size_t) i]).click ({ 26, 18 });
        EXPECT_EQ (e.page, i);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ (e.tabs[(size_t) k].getToggleState(), k == i) << i << " " << k;
            // pageAt can give null, and such pages are skipped.
            if (auto* shown = e.pageAt (k))
            {
                EXPECT_EQ (shown->isVisible(), k == i) << i << " " << k;
                // Every page fills the same area of the design, below the header.
                EXPECT_EQ (shown->getBounds(), juce::Rectangle<int> (24, 64, 952, 552));
            }
        }
    }
}

TEST_F (EditorRig, TheHeaderFollowsTheDesign)
{
    auto& e = open();
    EXPECT_EQ (e.presetKey.getBounds(), juce::Rectangle<int> (338, 14, 120, 30));
    EXPECT_EQ (e.prevKey.getBounds(), juce::Rectangle<int> (306, 16, 26, 26));
    EXPECT_EQ (e.nextKey.getBounds(), juce::Rectangle<int> (464, 16, 26, 26));
    EXPECT_EQ (e.saveKey.getBounds(), juce::Rectangle<int> (504, 17, 54, 24));
    EXPECT_EQ (e.randomIcon.getX(), 566);
    EXPECT_EQ (e.padIcon.getX(), 686);
    EXPECT_EQ (e.midiIcon.getX(), 710);
    EXPECT_EQ (e.skinKey.getBounds(), juce::Rectangle<int> (736, 16, 26, 26));
    EXPECT_EQ (e.tabs[3].getBounds(), juce::Rectangle<int> (924, 12, 52, 36));
    // The name spot is 8 px wider than the title, and the power key sits 110 px from the title's
    // start.
    EXPECT_EQ (e.nameSpot.getWidth(), VimoZembEditor::titleWidth() + 8);
    ASSERT_NE (e.powerKey, nullptr);
    EXPECT_EQ (e.powerKey->getBounds(), juce::Rectangle<int> (VimoZembEditor::titleWidth() + 110, 15, 44, 28));
    // The power key's right-click learn targets parameter 39.
    EXPECT_EQ ((int) e.powerKey->getProperties()["midiTarget"], 39);

    // The title's width differs between the faces: a skin change moves the spot and the key with it.
    const auto spaceWidth = VimoZembEditor::titleWidth();
    e.applySkin (vimo::zemb::Skin::vimo);
    // Only the title's width is compared, so the test holds whichever skin the editor opened in.
    EXPECT_NE (VimoZembEditor::titleWidth(), spaceWidth);
    EXPECT_EQ (e.powerKey->getX(), VimoZembEditor::titleWidth() + 110);
    EXPECT_EQ (e.nameSpot.getWidth(), VimoZembEditor::titleWidth() + 8);

    // The name spot opens the credits over the whole design.
    vimo::test::Mouse (e.nameSpot).click ({ 10, 10 });
    EXPECT_TRUE (e.credits.isVisible());
    EXPECT_EQ (e.credits.getParentComponent(), &e.content);
    EXPECT_EQ (e.credits.getBounds(), juce::Rectangle<int> (0, 0, 1000, 640));
}

TEST_F (EditorRig, UndoAndRedoKeysStepTheHistory)
{
    auto& e = open();
    // Opening may post changes that add history, so they run first; otherwise clearing would not
    // leave an empty history.
    vimo::test::pumpPostedMessages();   // what opening posted, before the history is emptied
    processor.undoManager.clearUndoHistory();
    // Moves parameter 173 to 900 as one step named CUTOFF, so one undo must bring the old value
    // back.
    processor.setValues ([&] { auto v = processor.currentValues(); v[173] = 900.0f; return v; }(), "CUTOFF");
    const float moved = processor.currentValues()[173];
    vimo::test::Mouse (e.undoIcon).click ({ 12, 13 });
    EXPECT_NE (processor.currentValues()[173], moved);
    vimo::test::Mouse (e.redoIcon).click ({ 12, 13 });
    EXPECT_EQ (processor.currentValues()[173], moved);
}
