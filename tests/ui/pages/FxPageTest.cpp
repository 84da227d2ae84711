/*
 * Tests of the FX page on the real processor at its design size: which parameters each section's
 * controls move, where the sections sit, how the ENV key's text, light, tooltip and dimming follow
 * the parameters, what the key's click changes as one undo step, slot knob names, and the SPACE
 * module menu. The page is a fixture member built from the processor. Tests put values in force
 * with preset, call timerCallback so the page catches up, and compare processor.currentValues()
 * before and after. The bindings table is the expected wiring: for each section, the parameter
 * that each header and knob moves, the module switch, and the list the section resets.
 */
#include "PageFixture.h"

#include "engine/InsertFx.h"
#include "engine/ParamIndex.h"
#include "ui/look/Chip.h"
#include "ui/look/Pill.h"
#include "ui/pages/FxPage.h"

#include <map>

using namespace vimo::zemb::param;
using vimo::test::pumpPostedMessages;
using vimo::zemb::getParamSpec;
using vimo::zemb::ui::FxPage;
using vimo::zemb::ui::Section;

namespace
{
struct FxPageTest : vimo::test::PageFixture
{
    // The page gets its design size when it is built, so layout tests read the design bounds with
    // no further step.
    FxPageTest() { page.setBounds (0, 0, 952, 552); }

    // The parameters that moved since `before`, in index order.
    std::vector<int> movedSince (const vimo::zemb::ParamValues& before) const
    {
        // Any parameter that moved more than 1e-6 is listed in ascending index order, so every
        // list compared with this result must be in that order too.
        std::vector<int> moved;
        const auto now = processor.currentValues();
        for (int i = 0; i < vimo::zemb::numParams; ++i)
            if (std::abs (now[(size_t) i] - before[(size_t) i]) > 1.0e-6f)
                moved.push_back (i);
        return moved;
    }

    // Moves a control the way the user would and answers which parameters it moved; puts them back.
    std::vector<int> parametersMovedBy (juce::Component& control)
    {
        const auto before = processor.currentValues();
        // A knob goes to its maximum, or to its minimum when already at the maximum, so it moves
        // from any start except when its range is a single value.
        if (auto* knob = dynamic_cast<vimo::zemb::ui::Knob*> (&control))
        {
            auto& s = knob->slider;
            s.setValue (s.getValue() == s.getMaximum() ? s.getMinimum() : s.getMaximum(), juce::sendNotificationSync);
        }
        else if (auto* chip = dynamic_cast<vimo::zemb::ui::Chip*> (&control))
        {
            // A chip gets menu result 2 when its choice is 0 and result 1 otherwise.
            chip->handleMenuResult (chip->getChoice() == 0 ? 2 : 1);
        }
        else if (auto* button = dynamic_cast<juce::Button*> (&control))
        {
            button->triggerClick();
            pumpPostedMessages();   // a button's click arrives as a message
        }
        // The moved list is taken before putting the values back; that restore adds an undo step
        // labelled "BACK", and it gives every control the same starting point.
        auto moved = movedSince (before);
        processor.setValues (before, "BACK");
        return moved;
    }

    std::map<juce::String, Section*> sections()
    {
        // Looked up with at(), so a title missing from this map throws instead of passing
        // silently.
        return { { "FILTER", &page.filter }, { "ENV", &page.env }, { "COLOR", &page.color }, { "MOTION", &page.motion },
                 { "AGE", &page.age }, { "ECHO", &page.echo }, { "SPACE", &page.space } };
    }

    // A member of the derived fixture, so it is built after the base fixture's processor that it
    // reads.
    FxPage page { processor };
};

// One section's expected wiring: headers holds the parameter each header moves, with -1 for a
// header that is not checked; reset must equal section.params, order included.
struct Binding
{
    const char* title;
    std::vector<int> headers, knobs;
    int module;
    std::vector<int> reset;
};

const Binding bindings[] = {
    { "FILTER", { 172 }, { 173, 174, 175, 176 }, 184, { 172, 173, 174, 175, 176 } },
    { "ENV", { -1, 181 }, { 177, 178, 179, 180, 182 }, 192, { 177, 178, 179, 180, 181, 182, 196 } },
    { "COLOR", { 12 }, { 13, 14, 15 }, 185, { 12, 13, 14, 15 } },
    { "MOTION", { 16 }, { 17, 18, 19 }, 186, { 16, 17, 18, 19 } },
    { "AGE", {}, { 20, 21, 22, 23, 24 }, 187, { 20, 21, 22, 23, 24 } },
    { "ECHO", { 193, 26, 30 }, { 25, 27, 28, 29 }, 188, { 25, 26, 27, 28, 29, 30, 193 } },
    { "SPACE", { 194, 36 }, { 31, 32, 33, 34, 35 }, 189, { 31, 32, 33, 34, 35, 36, 194 } },
};
} // namespace

TEST_F (FxPageTest, EverySectionBindsExactlyItsOwnParameters)
{
    auto all = sections();
    for (const auto& b : bindings)
    {
        SCOPED_TRACE (b.title);
        auto& section = *all.at (b.title);
        EXPECT_EQ (section.title, b.title);
        EXPECT_EQ (section.moduleParam, b.module);
        EXPECT_EQ (section.params, b.reset);

        ASSERT_EQ (section.headers.size(), b.headers.size());
        for (size_t i = 0; i < b.headers.size(); ++i)
        {
            if (b.headers[i] >= 0)
            {
                // ENV's first header is envKey, whose click can move several parameters at once
                // (see the ENV > FILTER test), so the table marks it -1 and it is skipped here.
                EXPECT_EQ (parametersMovedBy (*section.headers[i]), std::vector<int> { b.headers[i] }) << "header " << i;
            }
        }

        ASSERT_EQ (section.knobs.size(), b.knobs.size());
        for (size_t i = 0; i < b.knobs.size(); ++i)
        {
            // A knob must both name its parameter's ID and move exactly that one parameter.
            EXPECT_EQ (section.knobs[i]->param->getParameterID(), getParamSpec (b.knobs[i]).id) << "knob " << i;
            EXPECT_EQ (parametersMovedBy (*section.knobs[i]), std::vector<int> { b.knobs[i] }) << "knob " << i;
        }
    }
    // The page's named pointers must be the very same controls found in the sections.
    EXPECT_EQ (page.env.headers.front().get(), page.envKey);
    EXPECT_EQ (page.filterEnvKnob, page.filter.knobs[3].get());
    EXPECT_EQ (page.threshKnob, page.env.knobs[4].get());
}

TEST_F (FxPageTest, SectionsSitWhereTheDesignPutsThem)
{
    const std::pair<Section*, juce::Rectangle<int>> places[] = {
        { &page.filter, { 0, 0, 470, 176 } },   { &page.env, { 482, 0, 470, 176 } },
        { &page.color, { 0, 188, 470, 176 } },  { &page.motion, { 482, 188, 470, 176 } },
        { &page.age, { 0, 376, 253, 176 } },    { &page.echo, { 265, 376, 355, 176 } },
        { &page.space, { 632, 376, 320, 176 } },
    };
    for (const auto& [section, bounds] : places)
        EXPECT_EQ (section->getBounds(), bounds) << section->title;

    // The meter spans x 14 to 36 of the ENV section, and the first knob starts 6 further on, at
    // 42.
    EXPECT_EQ (page.envMeter.getBounds(), juce::Rectangle<int> (14, 50, 22, 116));
    EXPECT_EQ (page.env.knobs.front()->getX(), 42);
    // ECHO's last header ends 12 short of the section's 355-pixel width.
    EXPECT_EQ (page.echo.headers.back()->getRight(), 355 - 12);
}

TEST_F (FxPageTest, ASqueezedPageGivesNoSectionANegativeSize)
{
    // Sizes far below the design, zero included; every child must keep a non-negative size and
    // either lie inside the page or be empty.
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (150, 20), juce::Point<int> (200, 100) })
    {
        page.setSize (size.x, size.y);
        for (auto* section : page.getChildren())
        {
            EXPECT_GE (section->getWidth(), 0) << size.toString();
            EXPECT_GE (section->getHeight(), 0) << size.toString();
            EXPECT_TRUE (page.getLocalBounds().contains (section->getBounds()) || section->getBounds().isEmpty()) << size.toString();
        }
    }
}

TEST_F (FxPageTest, TheEnvKeySaysWhereTheEnvelopeGoes)
{
    const auto dot = juce::String (juce::CharPointer_UTF8 ("\xc2\xb7"));
    struct Case
    {
        float type, filterSwitch, amount, toFilter;
        bool dipOnEnv;
        juce::String text;
        bool lit;
        float envKnobAlpha;
    };
    // The key lights only when the ENV reaches something: the filter through its route, or a DIP
    // set to the ENV. An amount of 0.001 or less counts as none; 0.0011 counts. The filter ENV
    // knob dims to 0.62 when the route is off and to 0.75 when the FILTER module is off.
    const Case cases[] = {
        { 1, 1, 0.5f, 1, false, "TO FILTER", true, 1.0f },
        { 1, 1, -0.3f, 1, true, "TO FILTER + DIPS", true, 1.0f },
        { 1, 1, 0.5f, 0, true, "TO DIPS " + dot + " FILTER OFF", true, 0.62f },
        { 1, 1, 0.5f, 0, false, "TO FILTER: OFF", false, 0.62f },
        { 0, 1, 0.5f, 1, true, "TO DIPS", true, 1.0f },
        { 0, 1, 0.5f, 1, false, "SEND TO FILTER", false, 1.0f },
        { 1, 0, 0.5f, 1, false, "SEND TO FILTER", false, 0.75f },      // the FILTER module is off
        { 1, 1, 0.0009f, 1, false, "SEND TO FILTER", false, 1.0f },    // 0.001 and less is no amount
        { 1, 1, 0.0011f, 0, false, "TO FILTER: OFF", false, 0.62f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // DIP 8 (index 7) is given source 2, the ENV, and is switched on or off as the case says.
        preset ({ { filterType, c.type }, { filterOn, c.filterSwitch }, { filterEnv, c.amount }, { envToFilter, c.toFilter },
                  { vimo::zemb::dipOnIndex (7), c.dipOnEnv ? 1.0f : 0.0f }, { vimo::zemb::dipSourceIndex (7), 2.0f } });
        // The key takes its text, light and dimming from the tick.
        page.timerCallback();
        EXPECT_EQ (page.envKey->getButtonText(), c.text);
        EXPECT_EQ (page.envKey->getToggleState(), c.lit);
        EXPECT_NEAR (page.filterEnvKnob->getAlpha(), c.envKnobAlpha, vimo::test::alphaStep);
    }

    // A DIP that is on but listens to something else is not the ENV's.
    preset ({ { filterType, 0 }, { vimo::zemb::dipOnIndex (7), 1 }, { vimo::zemb::dipSourceIndex (7), 1 } });
    page.timerCallback();
    EXPECT_EQ (page.envKey->getButtonText(), "SEND TO FILTER");
    EXPECT_EQ (page.envKey->getTooltip(), "The ENV moves nothing yet: it moves the FILTER's cutoff (FILTER > ENV) or a "
                                          "DIP set to ENV. Click: FILTER LP 24 with ENV +50 % (UNDO takes it back).");
}

TEST_F (FxPageTest, TheKeysTooltipAndLightChangeOnlyWithItsText)
{
    preset ({ { filterType, 1 }, { filterEnv, 0.5f }, { envToFilter, 1 } });
    page.timerCallback();
    ASSERT_EQ (page.envKey->getButtonText(), "TO FILTER");
    EXPECT_EQ (page.envKey->getTooltip(),
               "Where the ENV goes: the FILTER's cutoff (FILTER > ENV sets how far). Click: the route to the FILTER off "
               "(FILTER > ENV keeps its amount; click again and it is back as it was).");
    const int keyWidth = page.envKey->getWidth();

    // Someone else lights the key: the next tick sees the same text and leaves the light alone.
    page.envKey->setToggleState (false, juce::dontSendNotification);
    page.envKey->setTooltip ("X");
    page.timerCallback();
    EXPECT_FALSE (page.envKey->getToggleState());
    EXPECT_EQ (page.envKey->getTooltip(), "X");

    preset ({ { envToFilter, 0 } });
    page.timerCallback();
    EXPECT_EQ (page.envKey->getButtonText(), "TO FILTER: OFF");
    EXPECT_EQ (page.envKey->getTooltip(), "The route to the FILTER is off (FILTER > ENV keeps its amount). Click: back on, as it was.");
    // Longer text widens the key, which still ends 6 left of the header after it.
    EXPECT_GT (page.envKey->getWidth(), keyWidth);   // the ENV header made room for the longer text
    EXPECT_EQ (page.envKey->getRight(), page.env.headers.back()->getX() - 6);
}

TEST_F (FxPageTest, EnvToFilterSetsUpAWorkingEnvelopeFilterAsOneNamedStep)
{
    // Nothing about the ENV's route is set up beforehand.
    preset ({ { filterType, 0 }, { filterOn, 0 }, { envOn, 0 }, { filterEnv, 0 }, { envToFilter, 0 } });
    const auto before = processor.currentValues();

    // triggerClick posts the click, so it only lands once the posted messages are pumped.
    page.envKey->triggerClick();
    EXPECT_TRUE (pumpPostedMessages());   // the click has landed

    // Five parameters move, listed in index order as movedSince returns them.
    EXPECT_EQ (movedSince (before), (std::vector<int> { filterType, filterEnv, filterOn, envOn, envToFilter }));
    EXPECT_EQ (plain (filterType), 1.0f);   // LP 24
    EXPECT_NEAR (plain (filterEnv), 0.5f, 1.0e-6f);
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_EQ (lastStepLabel(), "ENV > FILTER");
    // The undo description carries a time that timeOf reads as a positive value.
    EXPECT_GT (vimo::zemb::undostep::timeOf (processor.undoManager.getUndoDescription()), 0);

    page.timerCallback();
    EXPECT_EQ (page.envKey->getButtonText(), "TO FILTER");

    // One undo puts back all five parameters.
    processor.undoManager.undo();
    EXPECT_TRUE (movedSince (before).empty());
}

TEST_F (FxPageTest, EnvToFilterOnlyLeavesWhatAlreadyWorks)
{
    // A filter that the ENV can move: the key only switches the route, even with the ENV module off.
    preset ({ { filterType, 3 }, { filterOn, 1 }, { filterEnv, -0.7f }, { envToFilter, 1 }, { envOn, 0 } });
    auto before = processor.currentValues();
    // envKeyClicked runs the key's action directly and synchronously, with no posted message.
    page.envKeyClicked();
    // With a filter the ENV can already move, only the route changes, even with the ENV module
    // off.
    EXPECT_EQ (movedSince (before), std::vector<int> { envToFilter });
    EXPECT_EQ (lastStepLabel(), "ENV > FILTER OFF");

    page.timerCallback();
    EXPECT_EQ (page.envKey->getButtonText(), "TO FILTER: OFF");
    EXPECT_NEAR (page.filterEnvKnob->getAlpha(), 0.62f, vimo::test::alphaStep);
    EXPECT_NEAR (plain (filterEnv), -0.7f, 1.0e-6f);

    // Clicking again turns the route back on as a second, separately labelled step.
    before = processor.currentValues();
    page.envKeyClicked();
    EXPECT_EQ (movedSince (before), std::vector<int> { envToFilter });
    EXPECT_EQ (lastStepLabel(), "ENV > FILTER ON");
    EXPECT_EQ (undoSteps(), 2);

    // Without a route but with a filter of another type, the set-up keeps that type and amount.
    preset ({ { filterType, 5 }, { filterOn, 0 }, { filterEnv, 0.8f }, { envToFilter, 0 }, { envOn, 1 } });
    before = processor.currentValues();
    page.envKeyClicked();
    // Only the FILTER switch and the route move; the filter's type and amount stay as they were.
    EXPECT_EQ (movedSince (before), (std::vector<int> { filterOn, envToFilter }));
    EXPECT_EQ (plain (filterType), 5.0f);
    EXPECT_NEAR (plain (filterEnv), 0.8f, 1.0e-6f);
    EXPECT_EQ (lastStepLabel(), "ENV > FILTER");
}

TEST_F (FxPageTest, DimmedControlsFollowTheModulesAndTheTrigger)
{
    // THRESH sits at 1.0 with the ENV on and trigger 0, at 0.75 with the module off, and at 0.62
    // whenever the trigger is non-zero, whatever the module switch.
    struct Case { float envSwitch, trigger; float threshAlpha; };
    const Case cases[] = { { 1, 0, 1.0f }, { 0, 0, 0.75f }, { 1, 1, 0.62f }, { 0, 3, 0.62f } };
    for (const auto& c : cases)
    {
        preset ({ { envOn, c.envSwitch }, { envTrigger, c.trigger } });
        page.timerCallback();
        EXPECT_NEAR (page.threshKnob->getAlpha(), c.threshAlpha, vimo::test::alphaStep) << c.envSwitch << " " << c.trigger;
        // THRESH gets its "how loud the input" tooltip only when the trigger is non-zero.
        EXPECT_EQ (page.threshKnob->slider.getTooltip().startsWith ("THRESH: how loud the input"), c.trigger != 0);
    }

    // A module switched off dims all of its section at once, whatever the page's timer says.
    for (const auto& b : bindings)
    {
        auto& section = *sections().at (b.title);
        preset ({ { b.module, 0 } });
        page.timerCallback();
        // With its module off, every child of the section is at 0.75, except THRESH, which stays
        // at 0.62 while the trigger is non-zero.
        for (auto* child : section.getChildren())
            EXPECT_NEAR (child->getAlpha(), child == page.threshKnob && plain (envTrigger) != 0 ? 0.62f : 0.75f, vimo::test::alphaStep)
                << b.title;
        // No tick follows switching back on, so undimming cannot come from the timer; THRESH and
        // the filter ENV knob are left out because the timer sets their dimming.
        preset ({ { b.module, 1 } });
        for (auto* child : section.getChildren())
        {
            if (child != page.threshKnob && child != page.filterEnvKnob)
            {
                EXPECT_NEAR (child->getAlpha(), 1.0f, vimo::test::alphaStep) << b.title;
            }
        }
    }
}

TEST_F (FxPageTest, SlotKnobsAreNamedAfterTheEffectInTheSlot)
{
    struct Case { float kind; const char* a; const char* b; };
    const Case cases[] = { { 0, "A", "B" }, { 15, "LP <> HP", "RESO" }, { 1, "DRIVE", "TONE" } };
    for (const auto& c : cases)
    {
        // MOTION gets 15 minus COLOR's kind, so the two slots hold different effects: 0 and 15, 15
        // and 0, then 1 and 14.
        preset ({ { colorType, c.kind }, { motionType, 15 - c.kind } });
        page.timerCallback();
        EXPECT_EQ (page.color.knobs[0]->getLabel(), c.a);
        EXPECT_EQ (page.color.knobs[1]->getLabel(), c.b);
        // The third knob is always MIX, whatever the effect.
        EXPECT_EQ (page.color.knobs[2]->getLabel(), "MIX");
        EXPECT_EQ (page.color.knobs[0]->slider.getTooltip(), juce::String ("COLOR ") + c.a + ": the effect's first control.");
        EXPECT_EQ (page.color.knobs[1]->slider.getTooltip(), juce::String ("COLOR ") + c.b + ": the effect's second control.");
        // MOTION's first label comes from getInsertParamName for the effect in its slot.
        EXPECT_EQ (page.motion.knobs[0]->getLabel(), vimo::getInsertParamName ((int) (15 - c.kind), 0));
        EXPECT_TRUE (page.motion.knobs[1]->slider.getTooltip().startsWith ("MOTION "));
    }
}

TEST_F (FxPageTest, SpaceMenuLetsGoOfFreezeAndResetsOnlySpace)
{
    preset ({ { spaceFreeze, 1 }, { spaceDecay, 0.95f }, { echoFeedback, 0.9f } });
    // The quick item at quickBase releases FREEZE.
    page.space.handleModuleMenu (Section::quickBase);
    EXPECT_EQ (plain (spaceFreeze), 0.0f);

    const auto before = processor.currentValues();
    // Collects the SPACE parameters that are away from their defaults; the assertion below makes
    // sure the reset has something to prove.
    std::vector<int> notAtStart;
    for (int index : page.space.params)
        if (std::abs (before[(size_t) index] - getParamSpec (index).defaultValue) > 1.0e-4f)
            notAtStart.push_back (index);
    ASSERT_FALSE (notAtStart.empty());

    page.space.handleModuleMenu (Section::resetModule);
    // The reset moves exactly those parameters, as one step named "RESET SPACE".
    EXPECT_EQ (movedSince (before), notAtStart);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "RESET SPACE");
    // ECHO's feedback, outside SPACE, keeps its value.
    EXPECT_EQ (plain (echoFeedback), 0.9f);
}
