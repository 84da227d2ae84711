/*
 * Tests for the DIPs page's template and step-pattern menus. Each test sets processor values,
 * builds a page from the fixture, picks menu items by id through the page's handlers, and checks
 * the resulting parameter values, undo history, status line and the user templates file on disk.
 * Menus are read as flat entry lists with menuEntries and searched by exact text with findEntry.
 * Several pages can share one templates file, and the tests expect each save or delete to read
 * that file afresh. A tick or a matched template only shows after timerCallback has run.
 */
#include "DipsPageFixture.h"

#include "content/DipApply.h"
#include "content/DipLabel.h"
#include "content/StepPatterns.h"
#include "engine/ParamIndex.h"
#include "tests/support/UiMenus.h"

using namespace vimo::zemb::param;
using vimo::test::DipsPageFixture;
using vimo::test::findEntry;
using vimo::test::menuEntries;
using vimo::zemb::DipTemplate;
using vimo::zemb::ParamValues;
using vimo::zemb::getFactoryDipTemplates;
using vimo::zemb::ui::DipsPage;
using vimo::zemb::ui::StepEditor;

namespace
{
// DIP k counts from zero. Its on switch and depth are interleaved from 42, so k = 1 gives on 44
// and depth 45. Its source sits in a separate block, so k = 1 gives 95. The comments below call k
// = 7 DIP 8.
int onOf (int k) { return 42 + 2 * k; }
int depthOf (int k) { return 43 + 2 * k; }
int sourceOf (int k) { return 94 + k; }

struct DipTemplatesMenuTest : DipsPageFixture
{
    // Sets a test's starting values without leaving an undo step. The state is copied first, as
    // the tests also do before every undo count, and only then is the history cleared, so
    // undoSteps() afterwards counts only what the page does.
    void presetValues (const ParamValues& values)
    {
        processor.setValues (values, "SET UP");
        juce::ignoreUnused (processor.apvts.copyState());
        processor.undoManager.clearUndoHistory();
    }

    // Every effect silent, every DIP off, the RAMP off.
    ParamValues silentValues()
    {
        // Starts from the current values, so parameters not listed, such as rampRate and the
        // steps, keep whatever the test set.
        auto v = processor.currentValues();
        for (const int index : { vimoMode, colorType, colorMix, motionType, motionMix, ageWow, ageFlutter, ageSaturate,
                                 ageLoss, ageDropout, echoLevel, spaceLevel, rampShape })
            v[(size_t) index] = 0;
        // Only the on switches of all 16 DIPs are cleared; their depths and sources keep their
        // values.
        for (int k = 0; k < 16; ++k)
            v[(size_t) onOf (k)] = 0;
        return v;
    }
};
} // namespace

TEST_F (DipTemplatesMenuTest, ListsTheFactoryTemplatesAndOffersToSaveWhileTheUserHasNone)
{
    auto page = makePage();
    const auto entries = menuEntries (page->buildTemplatesMenu());
    const auto& factory = getFactoryDipTemplates();

    // One header, the factory entries, a separator, the disabled none line and the save item add
    // up to the factory count plus four.
    ASSERT_GE (entries.size(), factory.size() + 4);
    EXPECT_TRUE (entries[0].header);
    EXPECT_EQ (entries[0].text, "DIP TEMPLATES  |  switch on the effects they need");
    for (size_t k = 0; k < factory.size(); ++k)
    {
        EXPECT_EQ (entries[k + 1].text, factory[k].name);
        // Factory ids run on from factoryBase in list order, so factoryBase + k picks factory[k].
        EXPECT_EQ (entries[k + 1].id, DipsPage::factoryBase + (int) k);
        EXPECT_TRUE (entries[k + 1].enabled);
    }
    EXPECT_TRUE (entries[factory.size() + 1].separator);

    const auto* none = findEntry (entries, "MY TEMPLATES  (none yet)");
    ASSERT_NE (none, nullptr);
    EXPECT_FALSE (none->enabled);
    const auto* save = findEntry (entries, "SAVE CURRENT AS MY TEMPLATE...");
    ASSERT_NE (save, nullptr);
    EXPECT_EQ (save->id, DipsPage::saveItem);
    // With no user templates, neither the delete submenu nor a plain MY TEMPLATES submenu is
    // offered.
    EXPECT_EQ (findEntry (entries, "DELETE ONE OF MINE"), nullptr);
    EXPECT_EQ (findEntry (entries, "MY TEMPLATES"), nullptr);
}

TEST_F (DipTemplatesMenuTest, AFactoryTemplateIsAppliedAsOneNamedStepAndTellsWhatItSwitchedOn)
{
    // FOG THROWS moves ECHO and ECHO FB, both in the echo, which is silent: woken, named once each.
    const auto& factory = getFactoryDipTemplates();
    const auto fog = std::find_if (factory.begin(), factory.end(), [] (const DipTemplate& t) { return t.name == "FOG THROWS"; });
    ASSERT_NE (fog, factory.end());
    // The id is derived from the template's position, so the test holds wherever FOG THROWS sits
    // in the factory list.
    const int id = DipsPage::factoryBase + (int) (fog - factory.begin());

    // Starting silent gives the template something to switch on, which the status line must then
    // report.
    const auto before = silentValues();
    presetValues (before);
    auto page = makePage();
    page->handleTemplatesMenu (id);

    // The expected values come from applyDipTemplate itself, so the page must write exactly what
    // that function computes, within 1e-4 per parameter.
    const auto expected = vimo::zemb::applyDipTemplate (before, *fog);
    const auto after = processor.currentValues();
    for (int i = 0; i < vimo::zemb::numParams; ++i)
        EXPECT_NEAR (after[(size_t) i], expected[(size_t) i], 1e-4f) << i;
    EXPECT_GT (after[echoLevel], 0.001f);

    juce::ignoreUnused (processor.apvts.copyState());
    // The template changes many parameters, yet it must count as one undo step that carries its
    // name.
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_EQ (lastStepLabel(), "DIPS  FOG THROWS");

    juce::StringArray woken;
    // Only the first 15 DIPs are looked at. The label of each DIP the template gives a nonzero
    // depth is collected, and a repeated label is kept once.
    for (int k = 0; k < 15; ++k)
        if (fog->dips[(size_t) k] != 0.0f)
            woken.addIfNotAlreadyThere (vimo::zemb::getDipLabel (expected, k, nullptr));
    ASSERT_EQ (woken.size(), 2);
    EXPECT_EQ (page->statusLine(), "TEMPLATE  |  FOG THROWS   |   SWITCHED ON FOR: " + woken.joinIntoString (", "));

    // Once more, now that the echo sounds: nothing to switch on.
    page->handleTemplatesMenu (id);
    // With the echo already sounding, the line has no SWITCHED ON part.
    EXPECT_EQ (page->statusLine(), "TEMPLATE  |  FOG THROWS");

    // The match ticks it in the menu; undo takes the whole template back.
    page->timerCallback();
    // The tick needs timerCallback to have compared the current values with the templates first.
    EXPECT_TRUE (findEntry (menuEntries (page->buildTemplatesMenu()), "FOG THROWS")->ticked);
    // Two undos cover both applications and bring the echo level and RAMP shape back to the silent
    // start.
    processor.undoManager.undo();
    processor.undoManager.undo();
    EXPECT_EQ (processor.currentValues()[echoLevel], 0.0f);
    EXPECT_EQ (processor.currentValues()[rampShape], 0.0f);
}

TEST_F (DipTemplatesMenuTest, ATemplateWithoutStepsTurnsTheGateOffAndLeavesTheStepsAlone)
{
    auto values = processor.currentValues();
    // Gate, length and one step are set away from zero, so a gate turned off can be told apart
    // from steps left untouched.
    values[seqGate] = 0.7f;
    values[seqLength] = 7;
    values[StepEditor::stepParam (3)] = 0.4f;
    presetValues (values);

    auto page = makePage();
    // The test depends on the first factory template having no steps, and the ASSERT stops it here
    // if that is not so.
    ASSERT_FALSE (getFactoryDipTemplates()[0].hasSteps);
    page->handleTemplatesMenu (DipsPage::factoryBase);
    const auto after = processor.currentValues();
    EXPECT_EQ (after[seqGate], 0.0f);
    EXPECT_EQ (after[seqLength], 7.0f);
    EXPECT_FLOAT_EQ (after[StepEditor::stepParam (3)], 0.4f);
}

TEST_F (DipTemplatesMenuTest, AStepPatternWritesItsStepsAndLengthAsOneNamedStep)
{
    auto values = processor.currentValues();
    // Rate, glide and gate are set so the checks can show that the pattern leaves them as they
    // were.
    values[seqRate] = 5;
    values[seqGlide] = 0.25f;
    values[seqGate] = 0.5f;
    presetValues (values);

    auto page = makePage();
    const auto& patterns = vimo::zemb::getStepPatterns();
    const auto entries = menuEntries (page->buildPatternsMenu());
    ASSERT_EQ (entries.size(), patterns.size() + 1);
    EXPECT_TRUE (entries[0].header);
    EXPECT_EQ (entries[0].text, "STEP PATTERNS");
    for (size_t i = 0; i < patterns.size(); ++i)
    {
        EXPECT_EQ (entries[i + 1].text, patterns[i].name);
        // Pattern ids start at 1, so id i + 1 selects patterns[i], and id 3 below selects
        // patterns[2].
        EXPECT_EQ (entries[i + 1].id, (int) i + 1);
        EXPECT_FALSE (entries[i + 1].ticked);
    }

    const auto& pattern = patterns[2];
    page->handlePatternsMenu (3);
    const auto after = processor.currentValues();
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR (after[(size_t) StepEditor::stepParam (i)], pattern.steps[(size_t) i], 1e-5f) << i;
    // seqLength holds one less than the step count, so a pattern of length 16 is stored as 15.
    EXPECT_EQ (after[seqLength], (float) (pattern.length - 1));
    EXPECT_EQ (after[seqRate], 5.0f);
    EXPECT_FLOAT_EQ (after[seqGlide], 0.25f);
    EXPECT_FLOAT_EQ (after[seqGate], 0.5f);

    juce::ignoreUnused (processor.apvts.copyState());
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_EQ (lastStepLabel(), "STEPS  " + pattern.name);
    EXPECT_EQ (page->statusLine(), "STEPS  |  " + pattern.name);

    // Ids that name no pattern do nothing.
    for (const int id : { 0, -1, (int) patterns.size() + 1 })
        page->handlePatternsMenu (id);
    // Zero, negative and one-past-the-end ids leave the count at the single step from the pattern
    // above.
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (DipTemplatesMenuTest, TypedNamesAreTrimmedUpperCasedAndCut)
{
    // Empty or blank input falls back to MY DIPS. Any other name is trimmed, upper-cased and cut
    // to 32 characters, so the 40-character case keeps its first 32.
    const std::pair<const char*, const char*> cases[] = {
        { "", "MY DIPS" },
        { "   ", "MY DIPS" },
        { "  slow sweep ", "SLOW SWEEP" },
        { "abcdefghijklmnopqrstuvwxyz0123456789ABCD", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345" },
    };
    for (const auto& [typed, saved] : cases)
        EXPECT_EQ (DipsPage::templateName (typed), juce::String (saved)) << typed;
}

TEST_F (DipTemplatesMenuTest, SaveListApplyAndDeleteAUserTemplate)
{
    // RAMP SINE at 1 BAR; DIP 2 on the RAMP, DIP 8 (COLOR A) on STEPS, DIP 13 (ECHO) on the ENV at a
    // depth too small to tell from off; COLOR sounds, ECHO is silent.
    auto values = processor.currentValues();
    values[rampShape] = 4;
    values[rampRate] = 6;
    // Sources 0, 1 and 2 go with the RAMP, STEPS and ENV, as the comment above pairs them and the
    // srcSteps and srcEnv checks below bear out.
    values[(size_t) onOf (1)] = 1;
    values[(size_t) depthOf (1)] = -0.35f;
    values[(size_t) sourceOf (1)] = 0;
    values[(size_t) onOf (7)] = 1;
    values[(size_t) depthOf (7)] = 0.6f;
    values[(size_t) sourceOf (7)] = 1;
    values[(size_t) onOf (12)] = 1;
    values[(size_t) depthOf (12)] = 0.0004f;
    values[(size_t) sourceOf (12)] = 2;
    values[colorType] = 14;
    values[colorMix] = 0.8f;
    values[colorA] = 0.3f;
    values[echoLevel] = 0;
    // seqLength 11 stands for 12 steps, which shows as stepLength below.
    values[seqLength] = 11;
    values[StepEditor::stepParam (5)] = 0.9f;
    presetValues (values);
    const auto saved = processor.currentValues();

    auto page = makePage();
    page->saveTemplate ("  dusty filter ");
    EXPECT_EQ (page->statusLine(), "SAVED TEMPLATE  |  DUSTY FILTER");
    // Saving writes the file and changes no parameter, so no undo step appears.
    EXPECT_EQ (undoSteps(), 0);
    EXPECT_EQ (namesInFile(), juce::StringArray ("DUSTY FILTER"));
    ASSERT_EQ (page->myTemplates.size(), 1u);

    // What the file holds.
    const auto t = vimo::zemb::loadUserDipTemplates()[0];
    EXPECT_EQ (t.shape, 4);
    EXPECT_EQ (t.rate, 6);
    EXPECT_NEAR (t.dips[1], -0.35f, 1e-3f);
    EXPECT_NEAR (t.dips[7], 0.6f, 1e-3f);
    // The depth of 0.0004 comes back from the file as 0.001, not as a near-zero depth.
    EXPECT_NEAR (t.dips[12], 0.001f, 1e-4f);
    EXPECT_TRUE (t.srcSteps[7]);
    EXPECT_TRUE (t.srcEnv[12]);
    // Source 0 sets neither flag, so a DIP following the RAMP is recorded by leaving both flags
    // false.
    EXPECT_FALSE (t.srcSteps[1] || t.srcEnv[1]);
    EXPECT_TRUE (t.hasSteps);   // DIP 8 follows STEPS
    EXPECT_EQ (t.stepLength, 12);
    EXPECT_NEAR (t.steps[5], 0.9f, 1e-3f);
    // COLOR sounds and is recorded; the silent ECHO and the memory vimo (no DIP of it on) are not.
    juce::Array<int> woken;
    for (const auto& pair : t.wake)
        woken.add (pair.first);
    // The first member of each wake pair is a parameter index, and they are compared in this exact
    // order.
    EXPECT_EQ (woken, juce::Array<int> ({ colorType, colorA, colorB, colorMix }));

    // Listed under MY TEMPLATES and DELETE ONE OF MINE, ticked once the settings match it.
    page->timerCallback();
    // matchedTemplate is filled only after timerCallback has compared the current values with the
    // saved template.
    EXPECT_EQ (page->matchedTemplate, "DUSTY FILTER");
    const auto entries = menuEntries (page->buildTemplatesMenu());
    const auto* mine = findEntry (entries, "MY TEMPLATES");
    ASSERT_NE (mine, nullptr);
    ASSERT_EQ (mine->submenu.size(), 1u);
    // User entries take ids from mineBase to apply and from deleteBase to delete, so user template
    // n is mineBase + n or deleteBase + n.
    EXPECT_EQ (mine->submenu[0].id, DipsPage::mineBase);
    EXPECT_TRUE (mine->submenu[0].ticked);
    const auto* deletable = findEntry (entries, "DELETE ONE OF MINE");
    ASSERT_NE (deletable, nullptr);
    EXPECT_EQ (deletable->submenu[0].id, DipsPage::deleteBase);
    // The delete entry is not ticked, even though this template matches.
    EXPECT_FALSE (deletable->submenu[0].ticked);

    // Everything off, then the template back from the menu.
    presetValues (silentValues());
    page->handleTemplatesMenu (DipsPage::mineBase);
    const auto after = processor.currentValues();
    for (const int k : { 1, 7, 12 })
    {
        EXPECT_EQ (after[(size_t) onOf (k)], 1.0f) << k;
        EXPECT_EQ (after[(size_t) sourceOf (k)], saved[(size_t) sourceOf (k)]) << k;
    }
    EXPECT_NEAR (after[(size_t) depthOf (7)], 0.6f, 1e-3f);
    EXPECT_EQ (after[rampShape], 4.0f);
    EXPECT_EQ (after[colorType], 14.0f);
    EXPECT_NEAR (after[colorMix], 0.8f, 1e-3f);
    juce::ignoreUnused (processor.apvts.copyState());
    EXPECT_EQ (lastStepLabel(), "DIPS  DUSTY FILTER");

    // Saving under the same name replaces it at the end of the list.
    page->saveTemplate ("other");
    // "Dusty Filter" becomes the same name as the first save, so it replaces that entry and moves
    // to the end, behind OTHER.
    page->saveTemplate ("Dusty Filter");
    EXPECT_EQ (namesInFile(), juce::StringArray ("OTHER", "DUSTY FILTER"));

    // deleteBase + 1 is the second user template, which after the re-save is DUSTY FILTER.
    page->handleTemplatesMenu (DipsPage::deleteBase + 1);
    EXPECT_EQ (page->statusLine(), "DELETED TEMPLATE  |  DUSTY FILTER");
    EXPECT_EQ (namesInFile(), juce::StringArray ("OTHER"));
    EXPECT_EQ (namesIn (page->myTemplates), juce::StringArray ("OTHER"));
}

TEST_F (DipTemplatesMenuTest, ADeleteKeepsATemplateAnotherPageSavedMeanwhile)
{
    // The template is on disk before either page is built, so both pages start with FIRST listed.
    writeTemplates ({ userTemplate ("FIRST", { { 0, 0.5f } }) });
    auto here = makePage();
    auto there = makePage();

    // The other page saves after this page's list was read; this page then deletes FIRST.
    there->saveTemplate ("SECOND");
    ASSERT_EQ (namesIn (here->myTemplates), juce::StringArray ("FIRST"));
    // The delete has to reread the file, not write back this page's stale list, or SECOND would be
    // lost. This page's list is then refreshed from the file.
    here->handleTemplatesMenu (DipsPage::deleteBase);

    EXPECT_EQ (namesInFile(), juce::StringArray ("SECOND"));
    EXPECT_EQ (namesIn (here->myTemplates), juce::StringArray ("SECOND"));
    EXPECT_EQ (here->statusLine(), "DELETED TEMPLATE  |  FIRST");
}

TEST_F (DipTemplatesMenuTest, SaveAndDeleteSayWhenTheFileWasNotWritten)
{
    enum class Fault { readOnlyFolder, noFolder, fileIsAFolder };
    struct Case
    {
        const char* what;
        Fault fault;
        const char* text;
    };
    const Case cases[] = {
        { "read-only folder", Fault::readOnlyFolder, "DIP TEMPLATES NOT SAVED" },
        { "no folder can be made", Fault::noFolder, "DIP TEMPLATES NOT SAVED  |  FOLDER COULD NOT BE MADE" },
        { "the file's name is taken by a folder", Fault::fileIsAFolder, "DIP TEMPLATES NOT SAVED" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from an empty product folder holding one known template. The file's
        // text is kept to show that a failed delete leaves it exactly as it was.
        clearProductFolder();
        writeTemplates ({ userTemplate ("KEEP ME", { { 0, 0.5f } }) });
        auto page = makePage();
        const auto kept = templatesFile().loadFileAsString();

        switch (c.fault)
        {
            case Fault::readOnlyFolder:
                ASSERT_TRUE (folder().setReadOnly (true));
                // Permissions do not bind every user (root writes anyway): then there is nothing to see.
                if (folder().getChildFile ("probe").create().wasOk())
                {
                    folder().getChildFile ("probe").deleteFile();
                    folder().setReadOnly (false);
                    std::cout << "[ note ] the read-only folder is writable for this user; case skipped\n";
                    // The folder is writable again before moving on, so later cases start
                    // unaffected.
                    continue;
                }
                break;
            case Fault::noFolder:
                // The folder's parent is replaced by a plain file, so the folder cannot be created
                // again.
                ASSERT_TRUE (folder().getParentDirectory().deleteRecursively());
                ASSERT_TRUE (folder().getParentDirectory().replaceWithText ("in the way"));
                break;
            case Fault::fileIsAFolder:
                ASSERT_TRUE (templatesFile().deleteFile());
                // The templates file's path becomes a folder with a file inside, so it can be
                // neither read nor written as a file.
                ASSERT_TRUE (templatesFile().getChildFile ("inside").create().wasOk());
                break;
        }

        page->saveTemplate ("NEW");
        EXPECT_EQ (page->statusLine(), c.text);
        EXPECT_FALSE (page->statusLine().contains ("SAVED TEMPLATE"));
        // A failed save adds nothing to the page's list.
        EXPECT_EQ (namesIn (page->myTemplates).contains ("NEW"), false);

        // The page lists what the file holds: where the file can still be read, a delete fails the
        // same way and leaves it as it was.
        EXPECT_EQ (namesIn (page->myTemplates), namesInFile());
        // An empty list leaves nothing to delete, so that check is skipped.
        if (! page->myTemplates.empty())
        {
            page->handleTemplatesMenu (DipsPage::deleteBase);
            EXPECT_EQ (page->statusLine(), c.text);
            EXPECT_EQ (templatesFile().loadFileAsString(), kept);
            EXPECT_EQ (namesIn (page->myTemplates), juce::StringArray ("KEEP ME"));
        }
        // The folder is made writable again at the end of every case, including cases that never
        // made it read-only.
        folder().setReadOnly (false);
    }
}

TEST_F (DipTemplatesMenuTest, AnUnreadableFileIsSetAsideNeverOverwrittenAndTheLineSaysWhere)
{
    // The text breaks off inside an attribute, so it does not parse as XML.
    const juce::String garbage ("<VIMO_ZEMB_DIP_TEMPLATES><TEMPLATE name=\"HALF\" dips=\"0.5");
    ASSERT_TRUE (folder().createDirectory());
    ASSERT_TRUE (templatesFile().replaceWithText (garbage));

    auto page = makePage();
    EXPECT_TRUE (page->myTemplates.empty());
    // Building the page sets the unreadable text aside under this fixed name and starts with no
    // user templates.
    const auto aside = folder().getChildFile ("DIP Templates (unreadable).xml");
    EXPECT_EQ (aside.loadFileAsString(), garbage);
    EXPECT_EQ (page->statusLine(), "DIP TEMPLATES FILE UNREADABLE  |  KEPT AS \"DIP Templates (unreadable).xml\"");

    // It happens again after the page was built: the save sets the new one aside too, then writes.
    ASSERT_TRUE (templatesFile().replaceWithText (garbage + "again"));
    page->saveTemplate ("FRESH");
    EXPECT_EQ (namesInFile(), juce::StringArray ("FRESH"));
    // The first aside name is already taken, so the second file set aside gets another name
    // matching the same pattern. Removing the first leaves exactly that one.
    auto asides = folder().findChildFiles (juce::File::findFiles, false, "DIP Templates (unreadable)*");
    asides.removeFirstMatchingValue (aside);
    ASSERT_EQ (asides.size(), 1);
    const auto second = asides[0];
    EXPECT_EQ (second.loadFileAsString(), garbage + "again");
    // The save's own message comes first, followed by the set-aside notice that names the new
    // file.
    EXPECT_TRUE (page->statusLine().startsWith ("SAVED TEMPLATE  |  FRESH   |   DIP TEMPLATES FILE UNREADABLE"));
    EXPECT_TRUE (page->statusLine().contains (second.getFileName())) << page->statusLine();

    // And before a delete: nothing is written over it.
    ASSERT_TRUE (templatesFile().replaceWithText (garbage));
    page->handleTemplatesMenu (DipsPage::deleteBase);
    // The unreadable file is moved away, and the delete writes nothing in its place.
    EXPECT_FALSE (templatesFile().exists());
    EXPECT_TRUE (page->statusLine().startsWith ("DIP TEMPLATES FILE UNREADABLE")) << page->statusLine();
    EXPECT_TRUE (page->myTemplates.empty());
}

TEST_F (DipTemplatesMenuTest, HandEditedShortAndOverlongListsLoadAndApplySafely)
{
    ASSERT_TRUE (folder().createDirectory());
    juce::String steps;
    // 100 steps alternate 7 and -3, which is more than the 64 step parameters and outside their
    // range.
    for (int i = 0; i < 100; ++i)
        steps << (i % 2 == 0 ? "7 " : "-3 ");
    // Values here are out of range or malformed: shape 9, rate -4, only two dips, src as a
    // two-digit string, stepLength 300, a NaN glide and gate 2.
    ASSERT_TRUE (templatesFile().replaceWithText (
        "<VIMO_ZEMB_DIP_TEMPLATES>\n"
        "  <TEMPLATE name=\"HAND MADE\" shape=\"9\" rate=\"-4\" dips=\"0.5  -2\" src=\"21\" hasSteps=\"1\"\n"
        "            steps=\"" + steps + "\" stepLength=\"300\" stepRate=\"99\" stepGlide=\"nan\" stepGate=\"2\"/>\n"
        "</VIMO_ZEMB_DIP_TEMPLATES>\n"));

    auto page = makePage();
    ASSERT_EQ (namesIn (page->myTemplates), juce::StringArray ("HAND MADE"));
    // An empty status line shows that a file that parses is loaded as it stands, with no set-aside
    // notice.
    EXPECT_TRUE (page->statusLine().isEmpty());

    page->handleTemplatesMenu (DipsPage::mineBase);
    const auto v = processor.currentValues();
    // Whatever the file held, every parameter must come out finite and within its spec's min and
    // max.
    for (int i = 0; i < vimo::zemb::numParams; ++i)
    {
        const auto& row = vimo::zemb::getParamSpec (i);
        EXPECT_TRUE (std::isfinite (v[(size_t) i])) << i;
        EXPECT_GE (v[(size_t) i], row.min) << i;
        EXPECT_LE (v[(size_t) i], row.max) << i;
    }
    // The two listed DIPs, the second clamped to -1; the fourteen unlisted ones off.
    EXPECT_EQ (v[(size_t) onOf (0)], 1.0f);
    EXPECT_FLOAT_EQ (v[(size_t) depthOf (0)], 0.5f);
    EXPECT_EQ (v[(size_t) onOf (1)], 1.0f);
    EXPECT_FLOAT_EQ (v[(size_t) depthOf (1)], -1.0f);
    // src "21" gives source 2 for DIP 0 and source 1 for DIP 1, one digit per DIP in order.
    EXPECT_EQ (v[(size_t) sourceOf (0)], 2.0f);
    EXPECT_EQ (v[(size_t) sourceOf (1)], 1.0f);
    for (int k = 2; k < 16; ++k)
        EXPECT_EQ (v[(size_t) onOf (k)], 0.0f) << k;
    // The length of 300 ends up as 63, which stands for 64 steps.
    EXPECT_EQ (v[seqLength], 63.0f);
    // Step 0 came from 7 and is clamped to 1. Step 63 is odd, so it came from -3 and is clamped to
    // 0.
    EXPECT_EQ (v[StepEditor::stepParam (0)], 1.0f);
    EXPECT_EQ (v[StepEditor::stepParam (63)], 0.0f);
}
