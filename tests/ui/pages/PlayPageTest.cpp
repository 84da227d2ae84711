/*
 * Tests the PLAY page on the fixture's processor at its design size of 952 by 552. They check that
 * each control sits in its section, carries its parameter index as its midiTarget property and
 * moves only that parameter, and that the four sections hold their titles, module switch, reset
 * lists and quick actions. They also check the layout against design rectangles, including at
 * narrow, low and tiny sizes. The rest covers the page's timer pass: it shows the reach knob that
 * applies, names knobs after the mode and dims knobs that have no effect. Each test sets values
 * with preset, then calls timerCallback directly or pumps messages until the sections have caught
 * up.
 */
#include "ControlProbe.h"
#include "PageFixture.h"

#include "engine/ParamIndex.h"
#include "tests/support/UiDesktop.h"
#include "tests/support/UiMessages.h"
#include "ui/pages/PlayPage.h"

using namespace vimo::zemb::param;
using vimo::test::alphaStep;
using vimo::test::parametersMovedBy;
using vimo::test::pumpMessagesUntil;
using vimo::zemb::getParamSpec;
using vimo::zemb::ui::Knob;
using vimo::zemb::ui::PlayPage;
using vimo::zemb::ui::Section;

namespace
{
// Index of the parameter the reach chip binds (see the table below); its plain values 0, 1 and 2
// each bring up a different one of the three reach knobs.
constexpr int vimoReach = 167;
using Quick = std::vector<std::pair<juce::String, int>>;

// The page is a member built after the fixture's processor, which it is given, so the processor
// already exists when the page is constructed.
struct PlayPageTest : vimo::test::PageFixture
{
    // Every layout expectation below assumes this size until a test sets other bounds.
    PlayPageTest() { page.setBounds (0, 0, 952, 552); }

    // The knobs the page owns itself: the three reach knobs, which share one slot, then the five
    // of the knob row in their left-to-right order.
    std::vector<Knob*> pageKnobs() const
    {
        return { page.focusKnob.get(), page.barsAgoKnob.get(), page.songBarKnob.get(), page.lengthKnob.get(),
                 page.speedKnob.get(), page.pitchKnob.get(), page.blurKnob.get(), page.mixKnob.get() };
    }

    // The eight page knobs, then the haze's three.
    std::vector<Knob*> vimoKnobs() const
    {
        auto knobs = pageKnobs();
        for (auto& k : page.haze.knobs)
            knobs.push_back (k.get());
        return knobs;
    }

    // Built without being put on the desktop, so its timer only matters where a test puts it
    // there; elsewhere timerCallback is called by hand.
    PlayPage page { processor };
};
} // namespace

TEST_F (PlayPageTest, EveryControlBindsExactlyTheParameterItShows)
{
    // One row per control: the section it must sit in, the parameter index it must bind, and for
    // knobs the label it must show.
    const struct
    {
        juce::Component* control;
        Section* section;
        int index;
        const char* label;   // knobs only
    } controls[] = {
        { &page.modeChip, &page.mirage, 0, nullptr },
        { &page.reachChip, &page.mirage, 167, nullptr },
        { page.focusKnob.get(), &page.mirage, 1, "FOCUS" },
        { page.barsAgoKnob.get(), &page.mirage, 168, "BARS AGO" },
        { page.songBarKnob.get(), &page.mirage, 169, "BAR" },
        { page.lengthKnob.get(), &page.mirage, 2, "LENGTH" },
        { page.speedKnob.get(), &page.mirage, 3, "SPEED" },
        { page.pitchKnob.get(), &page.mirage, 4, "PITCH" },
        { page.blurKnob.get(), &page.mirage, 6, "BLUR" },
        { page.mixKnob.get(), &page.mirage, 9, "VIMO MIX" },
        { page.haze.knobs[0].get(), &page.haze, 5, "SIZE" },
        { page.haze.knobs[1].get(), &page.haze, 7, "DENSITY" },
        { page.haze.knobs[2].get(), &page.haze, 8, "REGEN" },
        { &page.captureSwitch, &page.footswitches, 10, nullptr },
        { &page.reverseSwitch, &page.footswitches, 11, nullptr },
        { &page.freezeSwitch, &page.footswitches, 36, nullptr },
        { &page.bypassSwitch, &page.footswitches, 39, nullptr },
        { page.output.knobs[0].get(), &page.output, 37, "MIX" },
        { page.output.knobs[1].get(), &page.output, 38, "OUTPUT" },
    };

    // For each control, failures are traced with the parameter's id, so a broken row names its
    // parameter and not just its position.
    for (const auto& c : controls)
    {
        SCOPED_TRACE (getParamSpec (c.index).id);
        EXPECT_EQ (c.control->getParentComponent(), c.section);
        // The midiTarget property is read back as an int and must equal the bound index.
        EXPECT_EQ ((int) c.control->getProperties()["midiTarget"], c.index);
        // Only knobs and chips expose the parameter they hold, so only they are checked by id;
        // switches are checked only by what driving them moves.
        if (auto* knob = dynamic_cast<Knob*> (c.control))
        {
            EXPECT_EQ (knob->param->getParameterID(), getParamSpec (c.index).id);
            EXPECT_EQ (knob->getLabel(), c.label);
        }
        if (auto* chip = dynamic_cast<vimo::zemb::ui::Chip*> (c.control))
        {
            EXPECT_EQ (chip->param->getParameterID(), getParamSpec (c.index).id);
        }
        // Driving the control must move its own parameter and no other, which catches a control
        // bound to the right id but writing a second value.
        EXPECT_EQ (parametersMovedBy (processor, *c.control), std::vector<int> { c.index });
    }

    // SIZE and DENSITY are not separate knobs but the haze's first two, which the mode-naming and
    // dimming tests reach through these names.
    EXPECT_EQ (page.sizeKnob, page.haze.knobs[0].get());
    EXPECT_EQ (page.densityKnob, page.haze.knobs[1].get());
    EXPECT_EQ (page.haze.knobs.size(), 3u);
    EXPECT_EQ (page.output.knobs.size(), 2u);
    EXPECT_TRUE (page.mirage.knobs.empty());   // the page places its own knobs
    EXPECT_EQ (page.scene.getParentComponent(), &page.mirage);
    EXPECT_EQ (page.loopSwitch.getParentComponent(), &page.footswitches);
    EXPECT_EQ (page.fromChip.getParentComponent(), &page.mirage);
    EXPECT_EQ (page.fromChip.getKind(), vimo::zemb::ui::BandChip::from);
    EXPECT_EQ (page.trackChip.getKind(), vimo::zemb::ui::BandChip::thisTrack);
    EXPECT_EQ ((int) page.loopSwitch.getProperties()["midiTarget"], 100005);
    // The small switch: its press posts the looper's request and moves no parameter.
    EXPECT_TRUE (parametersMovedBy (processor, page.loopSwitch).empty());
}

TEST_F (PlayPageTest, SectionsCarryTheirModuleResetListAndQuickActions)
{
    // The twelve vimo settings 0 to 11, then the three that follow the reach chip: 167 for reach,
    // 168 for bars ago and 169 for song bar.
    const auto vimo = vimo::zemb::ui::vimoParams();
    EXPECT_EQ (vimo, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 167, 168, 169 }));
    const struct
    {
        Section* section;
        const char* title;
        int module;
        std::vector<int> reset;
        Quick quick;
    } sections[] = {
        { &page.mirage, "01 THE MIRAGE", 183, vimo, { { "LET GO OF CAPTURE", 10 }, { "REVERSE OFF", 11 } } },
        { &page.haze, "02 THE HAZE", 183, vimo, {} },
        { &page.footswitches, "03 FOOTSWITCHES", -1, { 10, 11, 36, 39 },
          { { "LET GO OF CAPTURE", 10 }, { "REVERSE OFF", 11 }, { "LET GO OF FREEZE", 36 }, { "BYPASS OFF", 39 } } },
        { &page.output, "04 OUTPUT", -1, { 37, 38, 39 }, { { "BYPASS OFF", 39 } } },
    };
    for (const auto& s : sections)
    {
        SCOPED_TRACE (s.title);
        EXPECT_EQ (s.section->title, s.title);
        EXPECT_EQ (s.section->moduleParam, s.module);
        EXPECT_EQ (s.section->params, s.reset);
        EXPECT_EQ (s.section->quick, s.quick);
        // Every section holds the page's processor and is a direct child of the page.
        EXPECT_EQ (s.section->processor, &processor);
        EXPECT_EQ (s.section->getParentComponent(), &page);
    }
}

TEST_F (PlayPageTest, SectionsAndControlsSitWhereTheDesignPutsThem)
{
    using R = juce::Rectangle<int>;
    // Sections are placed in page coordinates, and controls in the coordinates of the section that
    // holds them.
    std::vector<std::pair<juce::Component*, R>> places = {
        { &page.mirage, { 0, 0, 600, 552 } },         { &page.scene, { 12, 40, 576, 358 } },
        { &page.modeChip, { 15, 421, 112, 22 } },     { &page.reachChip, { 15, 473, 112, 22 } },
        { &page.fromChip, { 12, 518, 220, 24 } },     { &page.trackChip, { 368, 518, 220, 24 } },
        { &page.haze, { 612, 0, 340, 176 } },         { &page.footswitches, { 612, 188, 340, 176 } },
        { &page.output, { 612, 376, 340, 176 } },
    };
    // All three reach knobs get the same slot, since only one of them shows at a time.
    for (const auto* knob : { page.focusKnob.get(), page.barsAgoKnob.get(), page.songBarKnob.get() })
        places.push_back ({ const_cast<Knob*> (knob), { 130, 406, 76, 104 } });
    // The five remaining knobs follow 76 px apart: 206, 282, 358, 434 and 510, so the last one
    // ends at 586, inside the 600-wide mirage.
    int x = 206;
    for (auto* knob : { page.lengthKnob.get(), page.speedKnob.get(), page.pitchKnob.get(), page.blurKnob.get(), page.mixKnob.get() })
    {
        places.push_back ({ knob, { x, 406, 76, 104 } });
        x += 76;
    }
    // The five switches are 65 wide from x 6: 6, 71, 136, 201 and 266, so the loop switch ends at
    // 331 in the 340-wide section.
    x = 6;
    for (auto* fs : std::initializer_list<juce::Component*> { &page.captureSwitch, &page.reverseSwitch, &page.freezeSwitch,
                                                              &page.bypassSwitch, &page.loopSwitch })
    {
        places.push_back ({ fs, { x, 36, 65, 136 } });
        x += 65;
    }
    // Three haze knobs of 108 and two output knobs of 162 both start at 8 and end at 332.
    for (int i = 0; i < 3; ++i)
        places.push_back ({ page.haze.knobs[(size_t) i].get(), { 8 + 108 * i, 50, 108, 116 } });
    for (int i = 0; i < 2; ++i)
        places.push_back ({ page.output.knobs[(size_t) i].get(), { 8 + 162 * i, 50, 162, 116 } });

    for (const auto& [component, bounds] : places)
        EXPECT_EQ (component->getBounds(), bounds) << component->getBounds().toString() << " wanted " << bounds.toString();

    // Narrower than 600: the scene's section takes it all and the right column nothing.
    page.setBounds (0, 0, 500, 552);
    EXPECT_EQ (page.mirage.getBounds(), R (0, 0, 500, 552));
    for (auto* s : { &page.haze, &page.footswitches, &page.output })
        EXPECT_EQ (s->getWidth(), 0);

    // Lower than 454: the scene and the knob row keep their places at 454.
    page.setBounds (0, 0, 952, 400);
    // The scene and knob row are laid out as for a height of 454, each 98 higher than at 552 (358
    // to 260, 421 to 323, 406 to 308). The band chips stay 34 above the bottom: 552 − 34 = 518,
    // and 400 − 34 = 366.
    EXPECT_EQ (page.scene.getBounds(), R (12, 40, 576, 260));
    EXPECT_EQ (page.modeChip.getY(), 323);
    EXPECT_EQ (page.lengthKnob->getY(), 308);
    EXPECT_EQ (page.fromChip.getY(), 366);

    // At a size far below the design, no component may end up with a negative width or height.
    page.setBounds (0, 0, 20, 10);
    for (auto* c : std::initializer_list<juce::Component*> { &page.haze, &page.footswitches, &page.output, &page.captureSwitch,
                                                             &page.loopSwitch, page.mixKnob.get() })
    {
        EXPECT_GE (c->getWidth(), 0);
        EXPECT_GE (c->getHeight(), 0);
    }
}

TEST_F (PlayPageTest, TheReachKnobThatAppliesIsTheOneThatShows)
{
    const struct
    {
        float reach;
        bool focus, barsAgo, songBar;
    } cases[] = { { 0, true, false, false }, { 1, false, true, false }, { 2, false, false, true }, { 0, true, false, false } };
    for (const auto& c : cases)
    {
        // preset flushes the value and empties the undo history, and timerCallback then runs the
        // page's update without waiting for its timer.
        preset ({ { vimoReach, c.reach } });
        page.timerCallback();
        EXPECT_EQ (page.focusKnob->isVisible(), c.focus) << c.reach;
        EXPECT_EQ (page.barsAgoKnob->isVisible(), c.barsAgo) << c.reach;
        EXPECT_EQ (page.songBarKnob->isVisible(), c.songBar) << c.reach;
    }

    // Within a tick of the page's own timer, which runs while the page is on screen.
    vimo::test::putOnDesktop (page);
    preset ({ { vimoReach, 2 } });
    // Waits up to 5000 for the page's own timer to pick up reach 2, with no timerCallback called
    // by hand.
    EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&] { return page.songBarKnob->isVisible(); }, 5000));
    EXPECT_FALSE (page.focusKnob->isVisible());
    // Taken off the desktop before the fixture ends.
    page.removeFromDesktop();
}

TEST_F (PlayPageTest, KnobsAreNamedAfterWhatTheyDoInTheMode)
{
    const struct
    {
        // Modes 1, 2 and 3 are the ones the SIZE help text calls REPEAT, GRAIN and PULSE; mode 0
        // keeps the plain names.
        int mode;
        const char *speed, *size, *density;
    } cases[] = {
        { 0, "SPEED", "SIZE", "DENSITY" },
        { 1, "SPEED", "HIT", "DENSITY" },
        { 2, "SCAN", "SIZE", "DENSITY" },
        { 3, "SPEED", "GATE", "CHANCE" },
    };
    for (const auto& c : cases)
    {
        preset ({ { vimoMode, (float) c.mode } });
        page.timerCallback();
        EXPECT_EQ (page.speedKnob->getLabel(), c.speed) << c.mode;
        EXPECT_EQ (page.sizeKnob->getLabel(), c.size) << c.mode;
        EXPECT_EQ (page.densityKnob->getLabel(), c.density) << c.mode;
    }
}

TEST_F (PlayPageTest, KnobsWithoutEffectDimAndSizeCarriesTheHelpOfItsMode)
{
    const auto longHelp = juce::String ("SIZE: how long each grain is (GRAIN); GATE: how long each slice sounds (PULSE); HIT: "
                                        "how long each stutter hit sounds (REPEAT, DENSITY past the middle).");
    const auto shortHelp = juce::String ("HIT: how long each stutter hit sounds (REPEAT). Turn DENSITY past the middle to stutter.");

    const struct
    {
        int mode;
        bool capture, vimoOn;
        float density;
        // 0.62 is the idle alpha of a knob with no effect, 0.75 the alpha of a switched-off
        // module, and 1.0 full.
        float size, others;   // alphas
        bool longText;
    } cases[] = {
        { 0, false, true, 0.3f, 0.62f, 0.62f, false },   // the vimo is silent: everything idles
        { 0, true, true, 0.3f, 0.62f, 1.0f, false },     // CAPTURE held brings them back, SIZE still idle
        { 0, true, false, 0.8f, 0.75f, 0.75f, true },    // ... at 0.75 with the module off
        { 1, false, true, 0.5f, 0.62f, 1.0f, false },    // REPEAT at exactly the middle keeps HIT idle
        { 1, false, true, 0.51f, 1.0f, 1.0f, true },     // just past it the hits stutter
        { 2, false, true, 0.2f, 1.0f, 1.0f, true },      // GRAIN: SIZE is the grain
        { 3, false, false, 0.2f, 0.75f, 0.75f, true },   // PULSE with the module off
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << " capture " << c.capture << " on " << c.vimoOn
                                         << " density " << c.density);
        preset ({ { vimoMode, (float) c.mode }, { vimoDensity, c.density }, { vimoOn, c.vimoOn ? 1.0f : 0.0f } });
        // the sections hear the module switch
        EXPECT_TRUE (pumpMessagesUntil ([&] { return page.mirage.moduleOn == c.vimoOn && page.haze.moduleOn == c.vimoOn; }, 5000));
        // Writes the engine's readout directly, so the page sees CAPTURE as held without any audio
        // being run.
        processor.engine.readouts.captureHeld.store (c.capture);
        page.timerCallback();

        // Every vimo knob must show the `others` alpha, except SIZE, which has its own.
        for (auto* knob : vimoKnobs())
            EXPECT_NEAR (knob->getAlpha(), knob == page.sizeKnob ? c.size : c.others, alphaStep) << knob->getLabel();
        // The short REPEAT text shows in exactly the cases where SIZE idles at 0.62 with the
        // module on; every other case carries the full text for all modes.
        EXPECT_EQ (page.sizeKnob->slider.getTooltip(), c.longText ? longHelp : shortHelp);
    }
}

TEST_F (PlayPageTest, TurningTheVimoOffFromEitherSectionDimsBoth)
{
    preset ({ { vimoMode, 2 } });
    page.timerCallback();
    for (auto* from : { &page.mirage, &page.haze })
    {
        // The menu's switch item toggles vimoOn from either section, and both sections follow the
        // one parameter.
        from->handleModuleMenu (Section::switchModule);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return ! page.mirage.moduleOn && ! page.haze.moduleOn; }, 5000));
        EXPECT_EQ (plain (vimoOn), 0.0f);
        for (auto* section : { &page.mirage, &page.haze })
        {
            EXPECT_FALSE (section->moduleOn);
            // The last child of each section, as well as its moduleOn flag, must show the
            // switched-off dimming.
            EXPECT_NEAR (section->getChildComponent (section->getNumChildComponents() - 1)->getAlpha(), 0.75f, alphaStep);
        }
        // The knobs and the scene dim only on the page's next update pass, not when the sections
        // hear the switch.
        page.timerCallback();
        for (auto* knob : vimoKnobs())
            EXPECT_NEAR (knob->getAlpha(), 0.75f, alphaStep) << knob->getLabel();
        EXPECT_NEAR (page.scene.getAlpha(), 0.75f, alphaStep);

        // Switching back on from the same section leaves the module on, so the next section in the
        // loop starts from the same state.
        from->handleModuleMenu (Section::switchModule);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return page.mirage.moduleOn && page.haze.moduleOn; }, 5000));
        page.timerCallback();
        for (auto* knob : vimoKnobs())
            EXPECT_NEAR (knob->getAlpha(), 1.0f, alphaStep) << knob->getLabel();
    }
}
