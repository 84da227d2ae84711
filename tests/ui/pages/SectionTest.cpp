/*
 * Tests Section on its own: how it shortens a title, the range and vimoParams index lists, and a
 * SPACE module built the way a page builds one. That module is checked for its clickable light,
 * the dimming of every child, the right-click module menu and what each menu result does to
 * parameters and the undo history. MIDI learn arming, header layout and the title strip's tooltip
 * are also covered. Menu results are passed to handleModuleMenu directly, with no menu shown.
 * Where a test counts undo steps after an action, it first flushes with copyState and pumps posted
 * messages, so nothing pending is missed.
 */
#include "PageFixture.h"

#include "engine/ParamIndex.h"
#include "tests/support/UiDesktop.h"
#include "tests/support/UiMenus.h"
#include "tests/support/UiMouse.h"
#include "ui/look/LearnableButton.h"
#include "ui/look/LookAndFeel.h"
#include "ui/pages/Section.h"

using namespace vimo::zemb::param;
using vimo::test::pumpMessagesUntil;
using vimo::test::pumpPostedMessages;
using vimo::zemb::getParamSpec;
using vimo::zemb::ui::Section;

namespace
{
// A SPACE module as a page builds it: knobs, a header key, its switch, its reset list and the quick
// action that lets go of FREEZE.
struct SectionTest : vimo::test::PageFixture
{
    // The header key is added before the knobs, so it becomes the first header and the knobs
    // follow it among the children.
    SectionTest()
    {
        section.addHeader<vimo::zemb::ui::LearnableButton> ("RANDOM");
        // One knob for every index from spaceLevel to spacePre, both ends included, each labelled
        // with its parameter's name in upper case.
        for (int index = spaceLevel; index <= spacePre; ++index)
            section.addKnob (processor, index, getParamSpec (index).name.toUpperCase());
        // The reset list is spaceLevel to spaceFreeze plus spaceType; the reset test checks that
        // parameters outside this list, the switch spaceOn among them, stay as they are.
        auto reset = vimo::zemb::ui::range (spaceLevel, spaceFreeze);
        reset.push_back (spaceType);
        // The single quick action takes the first quick id, Section::quickBase.
        section.setModule (processor, spaceOn, reset, { { "LET GO OF FREEZE", spaceFreeze } });
        section.setBounds (0, 0, 320, 176);
    }

    // The title has no leading number, so shortTitle returns it whole and the menu header reads
    // SPACE.
    Section section { "SPACE" };
};
} // namespace

TEST (SectionTitle, ShortTitleDropsOnlyALeadingNumber)
{
    // A two-character prefix starting with 0, followed by a space and more text, is dropped ("0X
    // AB" gives "AB"). One digit, a leading letter, or nothing after the space keeps the title as
    // it is.
    const std::pair<const char*, const char*> cases[] = {
        { "01 THE MIRAGE", "THE MIRAGE" }, { "04 OUTPUT", "OUTPUT" }, { "FILTER", "FILTER" },
        { "ENV", "ENV" }, { "01 ", "01 " }, { "0X AB", "AB" }, { "A1 BC", "A1 BC" }, { "1 AB", "1 AB" },
    };
    for (const auto& [title, expected] : cases)
        EXPECT_EQ (Section (title).shortTitle(), expected) << title;
}

TEST (SectionIndexLists, RangesIncludeBothEndsAndTheVimoListEndsWithItsThreeLateSettings)
{
    // Both ends are included, a single-value range gives one entry, and a reversed range gives
    // none.
    EXPECT_EQ (vimo::zemb::ui::range (172, 176), (std::vector<int> { 172, 173, 174, 175, 176 }));
    EXPECT_EQ (vimo::zemb::ui::range (36, 36), (std::vector<int> { 36 }));
    EXPECT_TRUE (vimo::zemb::ui::range (5, 4).empty());
    EXPECT_EQ (vimo::zemb::ui::vimoParams(), (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 167, 168, 169 }));
}

TEST_F (SectionTest, TheLightAnswersOnlyPlainClicksOnItsOwnArea)
{
    struct Case { juce::Point<int> at; bool toggles; };
    // The light answers from x 12 to 53 and y 8 to 33; one pixel outside on each side (11, 54, 7,
    // 34) does nothing, nor do clicks elsewhere in the strip or the body.
    const Case cases[] = {
        { { 12, 8 }, true }, { { 53, 33 }, true }, { { 30, 20 }, true },
        { { 11, 20 }, false }, { { 54, 20 }, false }, { { 30, 34 }, false }, { { 30, 7 }, false },
        { { 200, 20 }, false }, { { 30, 60 }, false },
    };
    for (const auto& c : cases)
    {
        const float before = plain (spaceOn);
        vimo::test::Mouse (section).click (c.at.toFloat());
        EXPECT_EQ (plain (spaceOn) != before, c.toggles) << c.at.toString();
        // After every click, hit or miss, moduleOn must agree with the plain value read at a
        // threshold of 0.5.
        EXPECT_EQ (section.moduleOn, plain (spaceOn) >= 0.5f);
    }

    // A ctrl-click on the light asks for the menu; it never switches the module.
    const float before = plain (spaceOn);
    vimo::test::Mouse (section).click ({ 30, 20 }, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier));
    // Closes the menu the ctrl-click opened, so it cannot stay open into later tests.
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_EQ (plain (spaceOn), before);
}

TEST_F (SectionTest, SwitchingTheModuleOffDimsEveryChildAndOnBringsThemBack)
{
    ASSERT_GT (section.getNumChildComponents(), 5);
    // moduleOn and the alphas are checked right after the value is set, without pumping messages.
    processor.setParameterPlain (spaceOn, 0.0f);
    EXPECT_FALSE (section.moduleOn);
    for (auto* child : section.getChildren())
        EXPECT_NEAR (child->getAlpha(), 0.75f, vimo::test::alphaStep);

    processor.setParameterPlain (spaceOn, 1.0f);
    EXPECT_TRUE (section.moduleOn);
    for (auto* child : section.getChildren())
        EXPECT_NEAR (child->getAlpha(), 1.0f, vimo::test::alphaStep);
}

TEST_F (SectionTest, TheMenuOffersWhatTheModuleHasInItsOrder)
{
    auto items = vimo::test::menuEntries (section.buildModuleMenu());
    ASSERT_EQ (items.size(), 6u);
    // The order is header, switch, quick actions, reset, separator, learn; the quick action is
    // greyed out while FREEZE is not held.
    EXPECT_TRUE (items[0].header);
    EXPECT_EQ (items[0].text, "SPACE");
    EXPECT_EQ (items[1].id, Section::switchModule);
    EXPECT_EQ (items[1].text, "TURN OFF  (every setting stays)");
    EXPECT_EQ (items[2].id, Section::quickBase);
    EXPECT_EQ (items[2].text, "LET GO OF FREEZE");
    EXPECT_FALSE (items[2].enabled);   // FREEZE is not held
    EXPECT_EQ (items[3].id, Section::resetModule);
    EXPECT_EQ (items[3].text, "RESET SPACE  (its settings back to the start; UNDO takes it back)");
    EXPECT_TRUE (items[4].separator);
    EXPECT_EQ (items[5].id, Section::learnModule);
    EXPECT_EQ (items[5].text, "MIDI LEARN  ON / OFF");
    for (const auto& item : items)
        EXPECT_FALSE (item.ticked);

    // With the module off and FREEZE held, the switch item's text turns to TURN ON and the quick
    // action becomes available.
    preset ({ { spaceOn, 0.0f }, { spaceFreeze, 1.0f } });
    items = vimo::test::menuEntries (section.buildModuleMenu());
    EXPECT_EQ (items[1].text, "TURN ON");
    EXPECT_TRUE (items[2].enabled);
}

TEST_F (SectionTest, WithoutAResetListOrAModuleTheMenuLeavesThoseItemsOut)
{
    Section noReset ("02 THE HAZE");
    noReset.setModule (processor, vimoOn, {}, {});
    auto items = vimo::test::menuEntries (noReset.buildModuleMenu());
    std::vector<int> ids;
    for (const auto& item : items)
        ids.push_back (item.id);
    EXPECT_EQ (items[0].text, "THE HAZE");
    // The header uses the short title. With an empty reset list and no quick actions, only the
    // header, the switch, a separator and learn remain (both unnamed entries have id 0).
    EXPECT_EQ (ids, (std::vector<int> { 0, Section::switchModule, 0, Section::learnModule }));

    Section noModule ("LOOPER");
    // With -1 for the module, there is no switch, no learn and no separator: only the header and
    // the reset remain.
    noModule.setModule (processor, -1, { loopFade, loopSpeed }, {});
    items = vimo::test::menuEntries (noModule.buildModuleMenu());
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[1].id, Section::resetModule);
    EXPECT_EQ (items[1].text, "RESET LOOPER  (its settings back to the start; UNDO takes it back)");
}

TEST_F (SectionTest, ResetPutsBackTheModulesSettingsAndNothingElseAsOnePlainlyNamedStep)
{
    // Values in SPACE's own list, the SPACE switch, and two other modules' settings, so the test
    // can check that the reset touches only the list.
    preset ({ { spaceSize, 0.9f }, { spaceDamp, 0.1f }, { spaceFreeze, 1.0f }, { spaceType, 4.0f },
              { spaceOn, 0.0f }, { echoLevel, 0.8f }, { filterCutoff, 2500.0f } });
    const auto before = processor.currentValues();

    section.handleModuleMenu (Section::resetModule);

    for (int index : section.params)
        EXPECT_NEAR (plain (index), getParamSpec (index).defaultValue, 1.0e-4f) << index;
    const auto after = processor.currentValues();
    // Every parameter outside the list, spaceOn included, must be exactly as before.
    for (int index = 0; index < vimo::zemb::numParams; ++index)
    {
        const bool inModule = std::find (section.params.begin(), section.params.end(), index) != section.params.end();
        if (! inModule)   // the module switch included
        {
            EXPECT_EQ (after[(size_t) index], before[(size_t) index]) << index;
        }
    }

    // The whole reset is one undo step named after the module, and a single undo brings every
    // value back.
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "RESET SPACE");
    processor.undoManager.undo();
    const auto undone = processor.currentValues();
    for (int index = 0; index < vimo::zemb::numParams; ++index)
        EXPECT_NEAR (undone[(size_t) index], before[(size_t) index], 1.0e-4f) << index;
}

TEST_F (SectionTest, ResetOfAModuleAtItsStartChangesNothing)
{
    section.handleModuleMenu (Section::resetModule);
    // Even at the module's starting values, the first reset makes one step.
    ASSERT_EQ (undoSteps(), 1);
    section.handleModuleMenu (Section::resetModule);
    // Whatever the second reset changed reaches the history now, not when the state next copies.
    juce::ignoreUnused (processor.apvts.copyState());
    EXPECT_TRUE (pumpPostedMessages());
    EXPECT_EQ (undoSteps(), 1);
}

// The switch and the quick action each make their own step, labelled with the setting's name and
// its old and new values.
TEST_F (SectionTest, MenuActionsOnTheSwitchAndTheHeldFreezeAreNamedStepsOfTheirOwn)
{
    preset ({ { spaceFreeze, 1.0f } });

    section.handleModuleMenu (Section::switchModule);
    EXPECT_EQ (plain (spaceOn), 0.0f);
    EXPECT_FALSE (section.moduleOn);
    EXPECT_EQ (lastStepLabel(), "SPACE ON  On > Off");

    section.handleModuleMenu (Section::quickBase);
    EXPECT_EQ (plain (spaceFreeze), 0.0f);
    EXPECT_EQ (lastStepLabel(), "FREEZE  On > Off");
    EXPECT_EQ (undoSteps(), 2);

    // Undo takes back only the last step: FREEZE returns while the module stays off.
    processor.undoManager.undo();
    EXPECT_EQ (plain (spaceFreeze), 1.0f);
    EXPECT_EQ (plain (spaceOn), 0.0f);

    // Results that name no item, and a dismissed menu, do nothing.
    for (int result : { 0, 4, 99, Section::quickBase + 1, -1 })
        section.handleModuleMenu (result);
    juce::ignoreUnused (processor.apvts.copyState());
    EXPECT_TRUE (pumpPostedMessages());
    // Only the switch step remains after the undo, so none of these results added a step.
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (SectionTest, MenuLearnArmsTheModuleSwitchForTheNextController)
{
    section.handleModuleMenu (Section::learnModule);
    // Learn arms the module switch, not any of the knobs, and is cancelled so no armed learn
    // outlives the test.
    EXPECT_EQ (processor.midiMap->learnTarget.load(), spaceOn);
    processor.midiMap->cancelLearn();
}

TEST_F (SectionTest, HeaderControlsLineUpFromTheRightAndTheSideViewTakesItsWidth)
{
    juce::Component sideView;
    section.addAndMakeVisible (sideView);
    section.side = &sideView;
    section.sideWidth = 34;
    auto& button = section.addHeader<juce::TextButton> ("CLEAR");
    section.setBounds (0, 0, 300, 176);
    section.resized();

    // A side width of 34 places the view at x 14, 22 wide, over the knob band from y 50 to 166.
    // The knobs start at 42 and share the 250 px up to 8 before the right edge.
    EXPECT_EQ (sideView.getBounds(), juce::Rectangle<int> (14, 50, 22, 116));
    EXPECT_EQ (section.knobs.front()->getX(), 42);
    EXPECT_EQ (section.knobs.front()->getHeight(), 116);
    EXPECT_EQ (section.knobs.back()->getRight(), 42 + 250);   // 250 / 5 divides evenly

    // The last header added sits rightmost, 12 in from the edge at y 10. A text button is 22 wider
    // than its text, and the one before it sits 6 further left.
    EXPECT_EQ (button.getRight(), 300 - 12);
    EXPECT_EQ (button.getY(), 10);
    const auto textWidth = [] (const char* text) { return (int) vimo::zemb::LookAndFeel::font (12.5f).getStringWidthFloat (text); };
    ASSERT_GE (textWidth ("CLEAR"), 23);
    EXPECT_EQ (button.getWidth(), textWidth ("CLEAR") + 22);
    auto& random = *section.headers.front();
    EXPECT_EQ (random.getBounds(), juce::Rectangle<int> (button.getX() - 6 - (textWidth ("RANDOM") + 22), 10, textWidth ("RANDOM") + 22, 22));

    // A header control that is not a text button keeps its own width, 56 when it has none.
    section.addHeader<juce::Component>().setSize (92, 22);
    section.addHeader<juce::Component>();
    section.resized();
    // A header with no size gets 56. Headers fill in from the right in reverse order of adding,
    // with a gap of 6 between them.
    EXPECT_EQ (section.headers[3]->getBounds(), juce::Rectangle<int> (300 - 12 - 56, 10, 56, 22));
    EXPECT_EQ (section.headers[2]->getBounds(), juce::Rectangle<int> (300 - 12 - 56 - 6 - 92, 10, 92, 22));
}

TEST_F (SectionTest, TooltipOfTheTitleStripTellsWhatTheLightAndTheMenuDo)
{
    juce::Component window;
    window.setBounds (100, 100, 320, 176);
    window.addAndMakeVisible (section);
    // The tooltip is read with the section inside a window on the desktop, so that setting the
    // pointer position reaches it.
    vimo::test::putOnDesktop (window);

    const juce::String strip = "SPACE: click the light to switch it OFF (every setting stays). "
                               "Right-click here: ON / OFF, RESET SPACE.";
    juce::Desktop::setMousePosition (section.localPointToGlobal (juce::Point<int> (100, 20)));
    // Waits until the pointer has arrived over the title strip, then checks the strip's text.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return section.getTooltip() == strip; }, 5000));   // the pointer arrives
    EXPECT_EQ (section.getTooltip(), strip);

    juce::Desktop::setMousePosition (section.localPointToGlobal (juce::Point<int> (100, 80)));
    // Over the knob area below the strip, the section gives no tooltip of its own.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return section.getTooltip().isEmpty(); }, 5000));
    EXPECT_EQ (section.getTooltip(), "");
}
