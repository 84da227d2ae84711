/*
 * Tests of the DIPS page on the real processor: its layout at the 952 x 552 design size, its
 * header controls, the CLEAR and RANDOM keys, template matching, where the status line sits, and
 * mouse work in a desktop window. Each test puts values in force with presetValues so the undo
 * history starts empty, then drives the page by calling a key's onClick directly, by calling
 * timerCallback, or through the mouse. Results are read back from processor.currentValues(), the
 * undo manager, statusLine() and matchedTemplate. Before counting or labelling undo steps a test
 * copies the parameter state first, because the history takes changes in lazily.
 */
#include "DipsPageFixture.h"

#include "content/DipApply.h"
#include "engine/ParamIndex.h"
#include "tests/support/UiDesktop.h"
#include "tests/support/UiMouse.h"
#include "tests/support/UiPixels.h"
#include "ui/look/Chip.h"
#include "ui/look/TextColours.h"

using namespace vimo::zemb::param;
using vimo::test::DipsPageFixture;
using vimo::zemb::ParamValues;
using vimo::zemb::getFactoryDipTemplates;
using vimo::zemb::ui::DipsPage;
using vimo::zemb::ui::Section;
using vimo::zemb::ui::StepEditor;

namespace
{
// DIP k (0-based) has its on switch and depth side by side from index 42, so k = 12 gives 66 and
// 67; the sources run one per DIP from 94, so k = 12 gives 106.
int onOf (int k) { return 42 + 2 * k; }
int depthOf (int k) { return 43 + 2 * k; }
int sourceOf (int k) { return 94 + k; }

struct DipsPageTest : DipsPageFixture
{
    // A whole value set in force, outside any undo step.
    void presetValues (const ParamValues& values)
    {
        // The state copy lets the history take in the "SET UP" change before it is wiped, so
        // set-up never counts as one of the test's undo steps.
        processor.setValues (values, "SET UP");
        juce::ignoreUnused (processor.apvts.copyState());
        processor.undoManager.clearUndoHistory();
    }

    // The same flush and wipe with no new values, for changes made while the page was put on the
    // desktop.
    void settle()
    {
        juce::ignoreUnused (processor.apvts.copyState());
        processor.undoManager.clearUndoHistory();
    }

    // Copies the state before counting, so the most recent change is already in the history and
    // counted.
    int stepsNow()
    {
        juce::ignoreUnused (processor.apvts.copyState());
        return undoSteps();
    }

    // Returns the first header in the section that is a Button with exactly that text, or nullptr
    // when there is none.
    static juce::Button* button (Section& section, const juce::String& text)
    {
        for (auto& c : section.headers)
            if (auto* b = dynamic_cast<juce::Button*> (c.get()); b != nullptr && b->getButtonText() == text)
                return b;
        return nullptr;
    }
};
} // namespace

TEST_F (DipsPageTest, LaysOutItsSectionsDisplayAndStripsAtTheDesignSize)
{
    auto page = makePage();
    EXPECT_EQ (page->rampSection.getBounds(), juce::Rectangle<int> (0, 0, 300, 196));
    EXPECT_EQ (page->stepsSection.getBounds(), juce::Rectangle<int> (312, 0, 640, 196));
    EXPECT_EQ (page->bankSection.getBounds(), juce::Rectangle<int> (0, 208, 952, 344));
    // The RAMP's chips in a row under its title, narrowed to fit; the display below them.
    ASSERT_EQ (page->rampChips.size(), 3u);
    // They keep clear of the header strip (the title and its ON key) and of the panel's edges,
    // 6 apart, the last one 14 from the right edge.
    int right = 286;
    // Walks the chips right to left from x 286 (the 300-wide panel less 14); each chip must end 6
    // left of where the one after it begins, so if chip 2 starts at x 200, chip 1 must end at 194.
    for (int i = 2; i >= 0; --i)
    {
        const auto chip = page->rampChips[(size_t) i]->getBounds();
        EXPECT_EQ (chip.getRight(), right) << i;
        EXPECT_EQ (chip.getY(), 46);
        EXPECT_EQ (chip.getHeight(), 22);
        EXPECT_GE (chip.getX(), 14);
        // Narrowed to fit the row, each chip stays wider than 72.
        EXPECT_GT (chip.getWidth(), 72) << i;
        right = chip.getX() - 6;
    }
    EXPECT_EQ (page->rampDisplay.getBounds(), juce::Rectangle<int> (14, 80, 272, 104));
    EXPECT_EQ (page->stepEditor.getBounds(), juce::Rectangle<int> (14, 50, 468, 136));
    EXPECT_EQ (page->rampDisplay.getParentComponent(), &page->rampSection);
    EXPECT_EQ (page->stepEditor.getParentComponent(), &page->stepsSection);

    ASSERT_EQ (page->dipStrips.size(), 16u);
    for (int k = 0; k < 16; ++k)
    {
        // Two rows of eight strips, 116 x 144 each, from (12, 48): k = 9 falls in column 1, row 1,
        // giving (128, 192, 116, 144).
        EXPECT_EQ (page->dipStrips[(size_t) k]->getBounds(),
                   juce::Rectangle<int> (12 + (k % 8) * 116, 48 + (k / 8) * 144, 116, 144)) << k;
        EXPECT_EQ (page->dipStrips[(size_t) k]->index, k);
        EXPECT_EQ (page->dipStrips[(size_t) k]->getParentComponent(), &page->bankSection);
    }

    // Child order is fixed: RAMP, STEPS, then the bank.
    EXPECT_EQ (page->getIndexOfChildComponent (&page->rampSection), 0);
    EXPECT_EQ (page->getIndexOfChildComponent (&page->stepsSection), 1);
    EXPECT_EQ (page->getIndexOfChildComponent (&page->bankSection), 2);
    EXPECT_EQ (page->rampSection.moduleParam, rampOn);
    EXPECT_EQ (page->stepsSection.moduleParam, stepsOn);
    // The bank has no module switch, so its moduleParam is -1.
    EXPECT_EQ (page->bankSection.moduleParam, -1);
}

TEST_F (DipsPageTest, HeaderControlsSitLeftToRightAndTheRandomKeysAnswerToTheirMidiActions)
{
    auto page = makePage();
    // Lists the header controls in child order, asserting each sits right of the one before; chips
    // are named by parameter ID and buttons by their text, and any other component adds nothing to
    // the list.
    const auto line = [] (Section& s)
    {
        juce::StringArray list;
        int x = -1;
        for (auto& c : s.headers)
        {
            EXPECT_GT (c->getX(), x);
            x = c->getX();
            if (auto* chip = dynamic_cast<vimo::zemb::ui::Chip*> (c.get()))
                list.add (chip->param->paramID);
            else if (auto* b = dynamic_cast<juce::Button*> (c.get()))
                list.add (b->getButtonText());
        }
        return list.joinIntoString (" ");
    };
    // The RAMP's chips are not header controls; they are reached through rampChips instead.
    EXPECT_TRUE (page->rampSection.headers.empty());
    EXPECT_EQ (page->rampChips[0]->param->paramID, "mover_clock");
    EXPECT_EQ (page->rampChips[1]->param->paramID, "ramp_shape");
    EXPECT_EQ (page->rampChips[2]->param->paramID, "ramp_rate");
    EXPECT_EQ (line (page->stepsSection), "seq_rate seq_length PATTERNS RANDOM CLEAR");
    EXPECT_EQ (line (page->bankSection), "TEMPLATES RANDOM CLEAR");

    // The two RANDOM keys share their text, so the midiTarget property is what sets the bank's
    // apart from the steps'.
    EXPECT_EQ ((int) button (page->bankSection, "RANDOM")->getProperties()["midiTarget"], 100001);
    EXPECT_EQ ((int) button (page->stepsSection, "RANDOM")->getProperties()["midiTarget"], 100002);
    EXPECT_EQ (page->templatesButton, button (page->bankSection, "TEMPLATES"));
}

TEST_F (DipsPageTest, ClearingTheDipsSwitchesThemOffAndKeepsEverythingElse)
{
    auto values = processor.currentValues();
    values[(size_t) onOf (0)] = 1;
    values[(size_t) depthOf (0)] = 0.4f;
    values[(size_t) onOf (12)] = 1;
    values[(size_t) depthOf (12)] = -0.3f;
    values[(size_t) sourceOf (12)] = 2;
    values[echoLevel] = 0.5f;
    presetValues (values);

    auto page = makePage();
    // onClick runs the key's action at once, without a mouse or message loop.
    DipsPageTest::button (page->bankSection, "CLEAR")->onClick();

    const auto after = processor.currentValues();
    // All 16 switches end off, while depths, sources and unrelated settings such as the echo level
    // keep their values.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ (after[(size_t) onOf (k)], 0.0f) << k;
    EXPECT_FLOAT_EQ (after[(size_t) depthOf (0)], 0.4f);
    EXPECT_FLOAT_EQ (after[(size_t) depthOf (12)], -0.3f);
    EXPECT_EQ (after[(size_t) sourceOf (12)], 2.0f);
    EXPECT_FLOAT_EQ (after[echoLevel], 0.5f);

    // The whole clear is a single undo step.
    juce::ignoreUnused (processor.apvts.copyState());
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_EQ (lastStepLabel(), "DIPS CLEARED");
    EXPECT_EQ (page->statusLine(), "CLEARED  |  every DIP off");

    // The line keeps its text while the settings come to match a template.
    presetValues (vimo::zemb::applyDipTemplate (processor.currentValues(), getFactoryDipTemplates()[0]));
    // The tick still records the matched template even though the status line keeps its text.
    page->timerCallback();
    EXPECT_EQ (page->matchedTemplate, getFactoryDipTemplates()[0].name);
    EXPECT_EQ (page->statusLine(), "CLEARED  |  every DIP off");
}

TEST_F (DipsPageTest, ClearingTheStepsZeroesThemAndKeepsRateLengthGlideAndGate)
{
    auto values = processor.currentValues();
    // Step i gets (i % 5) / 4, so the pattern runs 0, 0.25, 0.5, 0.75, 1 and repeats, and most
    // steps start non-zero.
    for (int i = 0; i < 64; ++i)
        values[(size_t) StepEditor::stepParam (i)] = (float) (i % 5) / 4.0f;
    values[seqRate] = 4;
    values[seqLength] = 11;
    values[seqGlide] = 0.3f;
    values[seqGate] = 0.6f;
    presetValues (values);

    auto page = makePage();
    DipsPageTest::button (page->stepsSection, "CLEAR")->onClick();

    const auto after = processor.currentValues();
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (after[(size_t) StepEditor::stepParam (i)], 0.0f) << i;
    // Rate, length, glide and gate are compared with what was set up, not with defaults.
    for (const int index : { seqRate, seqLength, seqGlide, seqGate })
        EXPECT_FLOAT_EQ (after[(size_t) index], values[(size_t) index]) << index;

    juce::ignoreUnused (processor.apvts.copyState());
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_EQ (lastStepLabel(), "STEPS CLEARED");
    EXPECT_EQ (page->statusLine(), "STEPS  |  CLEARED");
}

TEST_F (DipsPageTest, TheRandomKeysRollAndSayWhatTheyRolled)
{
    auto page = makePage();

    // The roll is random, so only the label, the status prefix and a non-empty remainder are
    // checked.
    DipsPageTest::button (page->bankSection, "RANDOM")->onClick();
    juce::ignoreUnused (processor.apvts.copyState());
    EXPECT_EQ (lastStepLabel(), "DIPS RANDOM");
    EXPECT_TRUE (page->statusLine().startsWith ("RANDOM  |  "));
    EXPECT_GT (page->statusLine().length(), juce::String ("RANDOM  |  ").length());

    DipsPageTest::button (page->stepsSection, "RANDOM")->onClick();
    juce::ignoreUnused (processor.apvts.copyState());
    EXPECT_EQ (lastStepLabel(), "STEPS RANDOM");
    // The status line reports the stored length plus one: a stored 15 reads "16 STEPS".
    const auto length = (int) std::lround (processor.currentValues()[seqLength]) + 1;
    EXPECT_EQ (page->statusLine(), "STEPS  |  RANDOM PATTERN, " + juce::String (length) + " STEPS");
}

TEST_F (DipsPageTest, NamesTheTemplateTheRampAndDipsMatch)
{
    // FILTER SWEEP moves DIP 8 only, from the RAMP.
    const auto& sweep = getFactoryDipTemplates()[0];
    // The values that exactly match factory template 0; every case below starts from these.
    const auto matched = vimo::zemb::applyDipTemplate (processor.currentValues(), sweep);
    // k = 7 is DIP 8 counted from 0.
    const int k = 7;
    // A non-zero depth in the template is what makes the depth cases below mean anything.
    ASSERT_NE (sweep.dips[(size_t) k], 0.0f);

    struct Case
    {
        const char* what;
        std::vector<std::pair<int, float>> changes;
        bool matches;
    };
    // Depth may be up to 0.004 off but not 0.006; a RAMP shape of 0, another rate, another source
    // or an extra DIP switched on break the match, while off DIPs, steps and module switches do
    // not. (sweep.rate + 1) % 11 always differs from sweep.rate: 6 gives 7, 10 gives 0.
    const Case cases[] = {
        { "as applied", {}, true },
        { "RAMP off", { { rampShape, 0 } }, false },
        { "another RAMP rate", { { rampRate, (float) ((sweep.rate + 1) % 11) } }, false },
        { "depth 0.004 away", { { depthOf (k), sweep.dips[(size_t) k] + 0.004f } }, true },
        { "depth 0.006 away", { { depthOf (k), sweep.dips[(size_t) k] + 0.006f } }, false },
        { "on STEPS", { { sourceOf (k), 1 } }, false },
        { "one more DIP on", { { onOf (0), 1 } }, false },
        { "an off DIP's depth and source", { { depthOf (3), 0.9f }, { sourceOf (3), 2 } }, true },
        { "steps and module switches", { { StepEditor::stepParam (4), 0.7f }, { rampOn, 0 }, { seqGate, 0.5f } }, true },
    };
    auto page = makePage();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh copy for each case, so changes never carry over from one case to the next.
        auto values = matched;
        for (const auto& [index, value] : c.changes)
            values[(size_t) index] = value;
        presetValues (values);
        page->timerCallback();
        // Without a match, both the name and the status line are empty.
        EXPECT_EQ (page->matchedTemplate, c.matches ? sweep.name : juce::String());
        EXPECT_EQ (page->statusLine(), c.matches ? "TEMPLATE  |  " + sweep.name : juce::String());
    }
}

TEST_F (DipsPageTest, FactoryTemplatesWinOverUserTemplatesThatMatchToo)
{
    const auto& sweep = getFactoryDipTemplates()[0];
    // An exact copy of the factory template under a user name, so both lists match the same
    // settings.
    auto twin = sweep;
    twin.name = "MY TWIN";
    auto own = userTemplate ("MY OWN", { { 2, 0.5f }, { 9, -0.25f } });
    writeTemplates ({ twin, own });

    auto page = makePage();
    presetValues (vimo::zemb::applyDipTemplate (processor.currentValues(), twin));
    page->timerCallback();
    // When a factory and a user template both match, the factory name is shown.
    EXPECT_EQ (page->matchedTemplate, sweep.name);

    presetValues (vimo::zemb::applyDipTemplate (processor.currentValues(), own));
    page->timerCallback();
    // A user template is named when no factory one matches; userTemplate fills in shape 2 and rate
    // 6 by default.
    EXPECT_EQ (page->matchedTemplate, "MY OWN");
}

TEST_F (DipsPageTest, TheStatusLineFitsBetweenTheTitleAndTheTemplatesButton)
{
    auto page = makePage();
    // The text is set directly, so no tick or click is needed before the snapshot.
    page->statusText = "CLEARED  |  every DIP off";
    const auto image = page->createComponentSnapshot (page->getLocalBounds());

    // Box: x 130 .. TEMPLATES x - 12 of the DIP BANK section, 22 high from its y + 10.
    const auto bank = page->bankSection.getBounds();
    const int right = page->templatesButton->getX() - 12;
    const auto& p = vimo::zemb::getPalette (vimo::zemb::currentSkin());
    // The starting extents lie outside any real pixel, so a search that finds no ink fails both
    // bounds.
    int inkLeft = 10000, inkRight = -1;
    // The scan starts 30 left of where the text should begin, so ink that starts too early is
    // caught; templatesButton is a child of the bank section, so its x is added to the bank's.
    for (int y = bank.getY() + 10; y < bank.getY() + 32; ++y)
        for (int x = bank.getX() + 100; x < bank.getX() + page->templatesButton->getX(); ++x)
            if (vimo::test::channelDistance (image.getPixelAt (x, y), vimo::zemb::labelText (p)) < 40)
            {
                inkLeft = std::min (inkLeft, x);
                inkRight = std::max (inkRight, x);
            }
    // The text must begin between x 130 and 139 of the section and end left of TEMPLATES x - 12.
    EXPECT_GE (inkLeft, bank.getX() + 130);
    EXPECT_LT (inkLeft, bank.getX() + 140);
    EXPECT_LT (inkRight, bank.getX() + right);
}

TEST_F (DipsPageTest, WorksInAWindow)
{
    auto page = makePage();
    vimo::test::putOnDesktop (*page);
    settle();

    // The step editor (468 x 136 here: 16 columns of 28 from x 10, bars from y 10 to 114): a drag
    // from column 1 at the top to column 6 at the bottom draws a straight line, one undo step.
    vimo::test::WindowMouse (page->stepEditor).dragBetween ({ 38.0f, 10.0f }, { 178.0f, 114.0f }, 1);
    // The drag runs from 1.0 at column 1 down to 0.0 at column 6, so step i holds 1 - (i - 1) / 5:
    // step 3 holds 0.6.
    for (int i = 1; i <= 6; ++i)
        EXPECT_NEAR (plain (StepEditor::stepParam (i)), 1.0f - (float) (i - 1) / 5.0f, 1e-4f) << i;
    // Step 7, past the drag's end, is left at 0.
    EXPECT_EQ (plain (StepEditor::stepParam (7)), 0.0f);
    EXPECT_EQ (stepsNow(), 1);

    // DIP 4: its switch, then its ENV third; each click one step (the parameter state copies the
    // values into the history lazily, as the editor does on every release).
    vimo::test::WindowMouse strip (*page->dipStrips[3]);
    // Each click adds exactly one undo step.
    strip.click ({ 58.0f, 30.0f });
    EXPECT_EQ (stepsNow(), 2);
    strip.click ({ 100.0f, 100.0f });
    EXPECT_EQ (plain (onOf (3)), 1.0f);
    // Source 2 is the ENV, the third choice in the strip.
    EXPECT_EQ (plain (sourceOf (3)), 2.0f);
    EXPECT_EQ (stepsNow(), 3);

    // The ramp display lets clicks through to its panel, whose body does nothing with them.
    vimo::test::WindowMouse (page->rampDisplay).click ({ 100.0f, 60.0f });
    // The count stays at 3: the click reached the panel but changed nothing.
    EXPECT_EQ (stepsNow(), 3);

    // This time CLEAR is reached through a real mouse click, which gives the same result and
    // status as onClick.
    vimo::test::WindowMouse (*DipsPageTest::button (page->bankSection, "CLEAR")).click ({ 10.0f, 10.0f });
    EXPECT_EQ (plain (onOf (3)), 0.0f);
    EXPECT_EQ (stepsNow(), 4);
    EXPECT_EQ (page->statusLine(), "CLEARED  |  every DIP off");
}
