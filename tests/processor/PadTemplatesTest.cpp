/*
 * Checks the pad templates in three areas. First, the twelve built-ins that padTemplates returns.
 * Second, how applyTemplate on a PadRig changes the targets and the undo history. Third, the
 * templates file handled by writeTemplatesFile and readTemplatesFile, including round trips,
 * lenient reading, and moving damaged files aside rather than overwriting them. ScratchFolder
 * gives each file test its own temp folder, which is deleted when it goes out of scope. expectSame
 * compares the five fields a file must keep.
 */
#include <gtest/gtest.h>

#include "engine/ZembParams.h"
#include "processor/PadTemplates.h"
#include "processor/ParameterLayout.h"
#include "tests/processor/PadFixture.h"

#include <algorithm>

using vimo::pad::Template;
using vimo::test::PadRig;

namespace
{
// True only when the ID's parameter index is among padTargetIndices.
bool isPadTarget (const juce::String& id)
{
    const auto indices = vimo::zemb::padTargetIndices();
    const int index = vimo::zemb::indexOf (id);
    return std::find (indices.begin(), indices.end(), index) != indices.end();
}

struct ScratchFolder
{
    ~ScratchFolder() { folder.deleteRecursively(); }
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("pad-templates-test-" + juce::Uuid().toString()) };
    juce::File file = folder.getChildFile ("Pad Templates.xml");
};

void expectSame (const Template& a, const Template& b)
{
    EXPECT_EQ (a.name, b.name);
    EXPECT_EQ (a.corners, b.corners);
    EXPECT_EQ (a.axisTargets, b.axisTargets);
    EXPECT_EQ (a.cornerTargets, b.cornerTargets);
    EXPECT_EQ (a.cornerDown, b.cornerDown);
}
} // namespace

TEST (PadTemplates, TwelveBuiltInsEachMovingFourPadTargetableControls)
{
    const auto list = vimo::pad::padTemplates();
    const char* names[] = { "THE VIMO", "TIME AND PITCH", "THE CLOUD", "ECHO THROW", "OLD TAPE", "FILTER SWEEP",
                            "COLOR AND MOTION", "THE LOOP", "FOUR WORLDS", "FREEZE AND FALL", "DUST AND LIGHT", "DIVE" };
    ASSERT_EQ (list.size(), 12u);

    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto& t = list[i];
        EXPECT_EQ (t.name, names[i]);
        // The first eight are axes templates and the last four are corner templates.
        EXPECT_EQ (t.corners, i >= 8) << t.name;
        const auto& used = t.corners ? t.cornerTargets : t.axisTargets;
        // Only the array the mode uses holds IDs; the other must be all empty.
        const auto& unused = t.corners ? t.axisTargets : t.cornerTargets;
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_TRUE (isPadTarget (used[(size_t) k])) << t.name << " " << used[(size_t) k];
            EXPECT_TRUE (unused[(size_t) k].isEmpty()) << t.name;
        }
        if (t.corners)
            EXPECT_FALSE (t.cornerDown[2]) << t.name << ": corner Y pulls up";
        else
            EXPECT_EQ (t.cornerDown, (std::array<bool, 4> {})) << t.name;
    }

    EXPECT_EQ (list[0].axisTargets, (std::array<juce::String, 4> { "vimo_focus", "vimo_blur", "vimo_regen", "vimo_mix" }));
    EXPECT_EQ (list[11].cornerTargets, (std::array<juce::String, 4> { "filter_cutoff", "vimo_pitch", "space_decay", "echo_feedback" }));
    EXPECT_EQ (list[11].cornerDown, (std::array<bool, 4> { true, true, false, false }));
}

TEST (PadTemplates, ACornerTemplatePullsEachCornerTowardItsDirection)
{
    // DIVE: W pulls the cutoff down, X the pitch down, Y the decay up, Z the feedback up.
    PadRig rig;
    rig.engine->applyTemplate (rig.engine->setup.templates[11], true);
    EXPECT_TRUE (rig.engine->isCorners());
    EXPECT_EQ (rig.engine->templateName(), "DIVE");

    // The cutoff is read before the touch; this is the start value it returns to.
    const float cutoff = rig.value ("filter_cutoff");
    rig.placeQuietly (0.5f, 0.5f);
    rig.axis (0).setValueNotifyingHost (0.0f);  // top-left: corner W alone
    rig.axis (1).setValueNotifyingHost (1.0f);
    rig.engine->timerCallback();
    // W at full weight pulling down takes the cutoff to the bottom of its range, 0.
    EXPECT_EQ (rig.value ("filter_cutoff"), 0.0f);
    EXPECT_GT (cutoff, 0.0f);

    // Bottom-right: only Z pulls; the others go back to where the touch began.
    rig.axis (0).setValueNotifyingHost (1.0f);
    rig.axis (1).setValueNotifyingHost (0.0f);
    // At (1, 0) W, X and Y have zero weight, so their targets sit at their start values and only Z
    // lifts echo_feedback to 1.
    rig.engine->timerCallback();
    EXPECT_EQ (rig.value ("echo_feedback"), 1.0f);
    EXPECT_NEAR (rig.value ("filter_cutoff"), cutoff, 1.0e-6f);
}

TEST (PadTemplates, ApplyingIsOneUndoableStepThatLeavesThePadSwitchesAlone)
{
    PadRig rig;
    auto& undo = rig.processor.undoManager;
    // hold, rate and size are pad switches outside any template. Clearing the history leaves the
    // template as the only step to undo.
    rig.engine->set ("hold", true);
    rig.engine->set ("rate", 4);
    rig.engine->set ("size", 0.3);
    undo.clearUndoHistory();

    undo.beginNewTransaction();
    rig.engine->applyTemplate (rig.engine->setup.templates[9], true);  // FREEZE AND FALL
    EXPECT_TRUE (rig.engine->isCorners());
    EXPECT_EQ (rig.engine->cornerTarget (3), rig.position ("wet_mix"));
    EXPECT_TRUE (rig.engine->cornerDown (3));
    EXPECT_TRUE (rig.engine->isHold());
    EXPECT_EQ (rig.engine->driveRate(), 4);

    // One undo takes back the whole template, corner flags included, and leaves hold, rate, size
    // and on as they were.
    ASSERT_TRUE (undo.undo());
    EXPECT_FALSE (undo.canUndo());
    EXPECT_FALSE (rig.engine->isCorners());
    EXPECT_EQ (rig.engine->templateName(), "THE VIMO");
    EXPECT_EQ (rig.engine->axisTarget (0), rig.position ("vimo_focus"));
    EXPECT_EQ (rig.engine->cornerTarget (3), -1);
    EXPECT_FALSE (rig.engine->cornerDown (3));
    EXPECT_TRUE (rig.engine->isHold());
    EXPECT_EQ (rig.engine->driveRate(), 4);
    EXPECT_FLOAT_EQ (rig.engine->driveSize(), 0.3f);
    EXPECT_TRUE (rig.engine->isOn());
}

TEST (PadTemplates, AnAxesTemplateClearsTheCornersOfTheOneBefore)
{
    PadRig rig;
    // FOUR WORLDS sets corner targets and flags, and FILTER SWEEP must wipe them: c0 to c3 become
    // empty, while d0 to d3 remain present as false.
    rig.engine->applyTemplate (rig.engine->setup.templates[8], false);  // FOUR WORLDS
    rig.engine->applyTemplate (rig.engine->setup.templates[5], false);  // FILTER SWEEP
    const auto pad = rig.pad();
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (pad["c" + juce::String (i)].toString(), "") << i;
        EXPECT_TRUE (pad.hasProperty ("d" + juce::String (i)));
        EXPECT_FALSE (rig.engine->cornerDown (i)) << i;
    }
    EXPECT_FALSE (rig.engine->isCorners());
    EXPECT_EQ (rig.engine->axisTarget (3), rig.position ("filter_env"));
}

TEST (PadTemplates, SavedTemplatesReadBackTheSame)
{
    ScratchFolder scratch;  // its folder does not exist yet: writing creates it
    auto list = vimo::pad::padTemplates();
    Template odd;
    // The name holds &, <, > and quotes, which the file must escape on writing and restore on
    // reading.
    odd.name = "A & B <\"quoted\">";
    odd.corners = false;
    // Empty and unknown IDs are stored exactly as given.
    odd.axisTargets = { "echo_level", "", "not_a_param", "space_size" };
    odd.cornerTargets = { "vimo_focus", "", "", "wet_mix" };  // kept for a later switch to CORNERS
    odd.cornerDown = { false, false, false, true };
    list.push_back (odd);

    ASSERT_TRUE (vimo::pad::writeTemplatesFile (scratch.file, list));
    const auto back = vimo::pad::readTemplatesFile (scratch.file);
    ASSERT_EQ (back.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i)
        expectSame (back[i], list[i]);

    const auto text = scratch.file.loadFileAsString();
    EXPECT_TRUE (text.contains ("<PADTEMPLATES>"));
    // Lines end in CR LF.
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_TRUE (text.contains ("c0=\"\""));  // every attribute is written, the empty ones too
    auto root = juce::parseXML (scratch.file);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getNumAttributes(), 0);
    EXPECT_EQ (root->getChildElement (0)->getTagName(), "TEMPLATE");
    // 14 attributes means name and corners, then t0 to t3, c0 to c3 and d0 to d3, so 1 + 1 + 3 ×
    // 4. name comes first and d3 last.
    EXPECT_EQ (root->getChildElement (0)->getNumAttributes(), 14);
    EXPECT_EQ (root->getChildElement (0)->getAttributeName (0), "name");
    EXPECT_EQ (root->getChildElement (0)->getAttributeName (13), "d3");
}

TEST (PadTemplates, TheEngineSavesAndReadsItsUserFile)
{
    PadRig rig;
    // setup.userFile does not exist yet, so the answer is an empty list.
    EXPECT_TRUE (rig.engine->userTemplates().empty());  // no file yet

    Template mine = rig.engine->setup.templates[3];
    mine.name = "MY THROW";
    rig.engine->writeUserTemplates ({ mine });
    auto back = rig.engine->userTemplates();
    ASSERT_EQ (back.size(), 1u);
    expectSame (back[0], mine);

    // Writing an empty list still leaves a PADTEMPLATES root, with no children.
    rig.engine->writeUserTemplates ({});
    EXPECT_TRUE (rig.engine->userTemplates().empty());
    auto root = juce::parseXML (rig.engine->setup.userFile);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "PADTEMPLATES");
    EXPECT_EQ (root->getNumChildElements(), 0);
}

TEST (PadTemplates, OtherTagsAreReadChildByChildAndMissingValuesTakeDefaults)
{
    ScratchFolder scratch;
    scratch.folder.createDirectory();
    // Neither the root tag nor the child tags are checked, so THING is read like TEMPLATE. The
    // second child has no name or corners and an unparseable d2, which fall back to empty and
    // false.
    scratch.file.replaceWithText ("<OTHER><THING name=\"ONE\" corners=\"1\" c1=\"echo_level\" d1=\"1\"/>"
                                  "<TEMPLATE t0=\"space_size\" d2=\"banana\"/></OTHER>");
    const auto list = vimo::pad::readTemplatesFile (scratch.file);
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[0].name, "ONE");
    EXPECT_TRUE (list[0].corners);
    EXPECT_EQ (list[0].cornerTargets[1], "echo_level");
    EXPECT_TRUE (list[0].cornerDown[1]);
    EXPECT_FALSE (list[0].cornerDown[0]);
    EXPECT_EQ (list[1].name, "");
    EXPECT_FALSE (list[1].corners);
    EXPECT_EQ (list[1].axisTargets[0], "space_size");
    EXPECT_FALSE (list[1].cornerDown[2]);
}

TEST (PadTemplates, UnknownIdsInAUserTemplateGiveNoTargetAndMoveNothing)
{
    PadRig rig;
    Template stranger;
    stranger.name = "FROM ELSEWHERE";
    // None of the first three IDs resolves to a pad target position, yet the "PAD" tree stores
    // them as written.
    stranger.axisTargets = { "dip1_depth", "no_such_param", "bypass", "echo_level" };
    rig.engine->applyTemplate (stranger, true);

    EXPECT_EQ (rig.pad()["t1"].toString(), "no_such_param");  // applied unchanged
    EXPECT_EQ (rig.engine->axisTarget (0), -1);
    EXPECT_EQ (rig.engine->axisTarget (1), -1);
    EXPECT_EQ (rig.engine->axisTarget (2), -1);
    EXPECT_EQ (rig.engine->axisTarget (3), rig.position ("echo_level"));

    const float bypass = rig.value ("bypass");
    for (int a = 0; a < 4; ++a)
        rig.axis (a).setValueNotifyingHost (0.9f);
    rig.engine->timerCallback();
    // bypass stays put because only positions in targetParams are ever written, and touched holds
    // echo_level alone.
    EXPECT_EQ (rig.value ("bypass"), bypass);
    EXPECT_FLOAT_EQ (rig.value ("echo_level"), 0.9f);
    EXPECT_EQ (rig.engine->touched.size(), 1u);
}

TEST (PadTemplates, AnUnreadableFileIsKeptAsideNeverOverwritten)
{
    ScratchFolder scratch;
    scratch.folder.createDirectory();
    const juce::String damaged = "<PADTEMPLATES><TEMPLATE name=\"HALF";
    scratch.file.replaceWithText (damaged);

    // A file that fails to parse reads as an empty list.
    EXPECT_TRUE (vimo::pad::readTemplatesFile (scratch.file).empty());
    EXPECT_EQ (scratch.file.loadFileAsString(), damaged);  // reading leaves it alone

    // Writing over an unparseable file first moves it aside as "Pad Templates (unreadable).xml".
    ASSERT_TRUE (vimo::pad::writeTemplatesFile (scratch.file, { vimo::pad::padTemplates()[1] }));
    const auto aside = scratch.folder.getChildFile ("Pad Templates (unreadable).xml");
    ASSERT_TRUE (aside.existsAsFile());
    EXPECT_EQ (aside.loadFileAsString(), damaged);
    ASSERT_EQ (vimo::pad::readTemplatesFile (scratch.file).size(), 1u);

    // A second damaged file does not take the first one's place.
    scratch.file.replaceWithText ("not xml at all");
    // With that name already taken, the next damaged file gets the " 2" name.
    ASSERT_TRUE (vimo::pad::writeTemplatesFile (scratch.file, {}));
    EXPECT_EQ (aside.loadFileAsString(), damaged);
    const auto second = scratch.folder.getChildFile ("Pad Templates (unreadable 2).xml");
    ASSERT_TRUE (second.existsAsFile());
    EXPECT_EQ (second.loadFileAsString(), "not xml at all");

    // A good file is simply replaced, and an empty one holds nothing worth keeping.
    ASSERT_TRUE (vimo::pad::writeTemplatesFile (scratch.file, {}));
    // An empty file also fails to parse but is overwritten without a copy. The folder therefore
    // ends with three files: the main file and the two kept copies.
    scratch.file.replaceWithText ("");
    ASSERT_TRUE (vimo::pad::writeTemplatesFile (scratch.file, {}));
    EXPECT_EQ (scratch.folder.findChildFiles (juce::File::findFiles, false).size(), 3);
}
