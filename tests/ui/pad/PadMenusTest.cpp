// The pad panel's keys and menus: the target menu in its groups, the drive's choices, templates
// applied, saved, read back and deleted (and what the user hears when the file cannot be written),
// RESET and RANDOM, and the keys' layout in both modes.
#include "tests/ui/pad/PadPanelRig.h"

#include "tests/support/UiMenus.h"

#include <set>

using vimo::test::findEntry;
using vimo::test::menuEntries;
using vimo::test::PadPanelRig;
using vimo::test::pumpMessagesUntil;

namespace
{
// Reads from the PAD child of the processor's state tree; a property that is not set gives a void
// var, whose text is empty.
juce::var padProperty (VimoZembProcessor& processor, const juce::String& key)
{
    return processor.apvts.state.getChildWithName ("PAD").getProperty (key);
}

// Every PAD property a template writes, as one text.
juce::String templateKeys (VimoZembProcessor& processor)
{
    juce::String all;
    // Fourteen keys in a fixed order (corners, template, then t, c and d for each of the four
    // slots), so two calls can be compared as whole strings.
    for (auto key : { "corners", "template" })
        all << key << "=" << padProperty (processor, key).toString() << " ";
    for (int i = 0; i < 4; ++i)
        for (auto* prefix : { "t", "c", "d" })
            all << prefix << i << "=" << padProperty (processor, prefix + juce::String (i)).toString() << " ";
    return all;
}
} // namespace

TEST_F (PadPanelRig, TheTargetMenuGroupsTheParametersByTheirGroupInOrderOfFirstAppearance)
{
    // AXES mode, with Y aimed at position 5; menu ids are positions plus one, so the item with id
    // 6 should be the one ticked.
    engine.set ("corners", false);
    engine.set ("t1", engine.targetParams[5]->paramID);

    juce::StringArray groups;
    // addIfNotAlreadyThere keeps each group where it first appears, which is the order the menu's
    // submenus must follow.
    for (int p = 0; p < (int) engine.targetParams.size(); ++p)
        groups.addIfNotAlreadyThere (engine.groupName (p));
    // More than one group is needed, because a single unnamed group gives a flat menu instead.
    ASSERT_GT (groups.size(), 1);

    const auto entries = menuEntries (panel->targetMenu (1));
    ASSERT_GE (entries.size(), 4u);
    EXPECT_TRUE (entries[0].header);
    // Index 1 is the Y axis; entries 0 to 3 are the heading, MIDI LEARN, NOTHING and a separator,
    // in that order.
    EXPECT_EQ (entries[0].text, "Y (down / up)");
    EXPECT_EQ (entries[1].id, vimo::pad::Panel::midiLearnId);
    EXPECT_EQ (entries[1].text, "MIDI LEARN Y  -  right-click the pad for all four");
    EXPECT_EQ (entries[2].text, "NOTHING");
    // NOTHING is unticked because Y has a target.
    EXPECT_FALSE (entries[2].ticked);
    EXPECT_TRUE (entries[3].separator);

    // One submenu per group, each listing its parameters in list order; only the current one ticked.
    ASSERT_EQ ((int) entries.size(), 4 + groups.size());
    int listed = 0, ticked = 0;
    for (int g = 0; g < groups.size(); ++g)
    {
        const auto& group = entries[(size_t) (4 + g)];
        // A group with an empty name is shown as OTHER.
        EXPECT_EQ (group.text, groups[g].isEmpty() ? juce::String ("OTHER") : groups[g]);
        int previous = 0;
        for (const auto& item : group.submenu)
        {
            // Ids rise strictly within a group, so its parameters appear in list order.
            EXPECT_GT (item.id, previous);
            previous = item.id;
            EXPECT_EQ (engine.groupName (item.id - 1), groups[g]);
            // The text is the parameter's name cut to 40 characters and upper-cased; id - 1 is its
            // position in targetParams.
            EXPECT_EQ (item.text, engine.targetParams[(size_t) item.id - 1]->getName (40).toUpperCase());
            ticked += item.ticked ? 1 : 0;
            EXPECT_EQ (item.ticked, item.id == 6);
            ++listed;
        }
    }
    // The count and the per-item group check together show that every parameter is listed exactly
    // once.
    EXPECT_EQ (listed, (int) engine.targetParams.size());
    EXPECT_EQ (ticked, 1);

    // In CORNERS mode there is no MIDI LEARN, and a corner's heading.
    engine.set ("corners", true);
    // In CORNERS mode, index 0 is corner W; with no MIDI LEARN entry, NOTHING moves up to index 1.
    const auto corner = menuEntries (panel->targetMenu (0));
    EXPECT_EQ (corner[0].text, "CORNER W");
    EXPECT_EQ (findEntry (corner, "MIDI LEARN X  -  right-click the pad for all four"), nullptr);
    EXPECT_EQ (corner[1].text, "NOTHING");
}

TEST_F (PadPanelRig, OneUnnamedGroupMakesAFlatMenuAndAnUnnamedGroupAmongOthersIsOther)
{
    // Builds a setup from the first six targets and the given grouping; it shares the rig's user
    // file so that the rig's cleanup also covers this engine.
    auto setupWith = [this] (std::function<juce::String (int)> group)
    {
        vimo::pad::Engine::Setup setup;
        setup.targetParams = { engine.targetParams.begin(), engine.targetParams.begin() + 6 };
        setup.groupName = std::move (group);
        setup.userFile = engine.setup.userFile;
        return setup;
    };

    struct Case
    {
        std::function<juce::String (int)> group;
        juce::StringArray texts;   // after the heading, MIDI LEARN and NOTHING
    };
    // First case: every group unnamed, so the menu is flat. Second case: positions 0 to 2 are LOW
    // and the rest are unnamed, giving the submenus LOW and OTHER.
    const Case cases[] = { { [] (int) { return juce::String(); }, {} },
                           { [] (int p) { return p < 3 ? juce::String ("LOW") : juce::String(); }, { "LOW", "OTHER" } } };
    for (const auto& c : cases)
    {
        // A second engine on the same state; its timer is stopped so nothing moves while the menu
        // is read.
        vimo::pad::Engine other (processor.apvts, setupWith (c.group));
        other.stopTimer();
        vimo::pad::Panel flat (other, vimo::pad::skinStyle(), {}, {});
        const auto entries = menuEntries (flat.targetMenu (0));
        juce::StringArray texts;
        // Index 4 is the first entry after the heading, MIDI LEARN, NOTHING and the separator.
        for (size_t e = 4; e < entries.size(); ++e)
            texts.add (entries[e].text);
        if (c.texts.isEmpty())
        {
            // Flat: the six parameters are direct items with ids 1 to 6.
            ASSERT_EQ (texts.size(), 6);
            for (int p = 0; p < 6; ++p)
                EXPECT_EQ (entries[(size_t) (4 + p)].id, p + 1);
        }
        else
        {
            EXPECT_EQ (texts, c.texts);
        }
    }
}

TEST_F (PadPanelRig, ATargetPickedFromTheMenuReplacesItAndForgetsTheTemplate)
{
    // The rig starts with the pad on its own template, THE VIMO.
    ASSERT_EQ (engine.templateName(), "THE VIMO");
    engine.set ("corners", false);

    // Id 8 means position 7 (id - 1). Any pick drops the template name, because the pad no longer
    // matches it.
    panel->targetPicked (2, 8);
    EXPECT_EQ (engine.axisTarget (2), 7);
    EXPECT_EQ (engine.templateName(), "");
    EXPECT_EQ (panel->targetKeys[2].getButtonText(), "Z   " + engine.targetParams[7]->getName (40).toUpperCase());

    // nothingId clears the axis: the property becomes empty and the key shows "-".
    panel->targetPicked (2, vimo::pad::Panel::nothingId);
    EXPECT_EQ (padProperty (processor, "t2").toString(), "");
    EXPECT_EQ (panel->targetKeys[2].getButtonText(), "Z   -");
    EXPECT_TRUE (findEntry (menuEntries (panel->targetMenu (2)), "NOTHING")->ticked);

    // In CORNERS mode the pick is the corner's; MIDI LEARN asks the editor for that one axis.
    engine.set ("corners", true);
    // In CORNERS mode the same pick goes to the corner: id 3 sets corner 0 to position 2.
    panel->targetPicked (0, 3);
    EXPECT_EQ (engine.cornerTarget (0), 2);
    // MIDI LEARN calls the learn callback for this one axis, titled by its corner letter and
    // anchored at its key.
    panel->targetPicked (3, vimo::pad::Panel::midiLearnId);
    EXPECT_EQ (learnAxes, std::vector<int> { 3 });
    EXPECT_EQ (learnTitle, "PAD W");
    EXPECT_EQ (learnAt, &panel->targetKeys[3]);
}

TEST_F (PadPanelRig, ABuiltInTemplateFromTheMenuSetsThePadAsOneUndoStep)
{
    // A snapshot of every template key, to compare with the state after undo.
    const auto before = templateKeys (processor);
    const auto entries = menuEntries (panel->templatesMenu ({}));
    EXPECT_EQ (entries[0].text, "PAD TEMPLATES");
    // Built-in template i is entry i + 1 (entry 0 is the heading), and its id is also i + 1.
    EXPECT_TRUE (entries[1].ticked);   // THE VIMO, the pad's own start

    // The first corners template, marked as such.
    int chosen = -1;
    for (size_t i = 0; i < engine.templates.size() && chosen < 0; ++i)
        if (engine.templates[i].corners)
            chosen = (int) i;
    ASSERT_GE (chosen, 0);
    const auto& t = engine.templates[(size_t) chosen];
    EXPECT_EQ (entries[(size_t) chosen + 1].text, t.name + "   (CORNERS)");

    // Starts a fresh transaction on the history the rig left empty, so all the template's writes
    // must fall into a single step.
    processor.undoManager.beginNewTransaction();
    panel->templatePicked (chosen + 1, {});
    EXPECT_TRUE (engine.isCorners());
    EXPECT_EQ (engine.templateName(), t.name);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (padProperty (processor, "c" + juce::String (i)).toString(), t.cornerTargets[(size_t) i]);
        EXPECT_EQ (padProperty (processor, "t" + juce::String (i)).toString(), t.axisTargets[(size_t) i]);
    }
    // Exactly one message was said, so applying the template reports nothing else.
    EXPECT_EQ (said.joinIntoString ("\n"), "PAD  |  " + t.name);
    EXPECT_EQ (panel->modeKey.getButtonText(), "CORNERS");
    EXPECT_TRUE (panel->cornerKeys[0].isVisible());

    EXPECT_EQ (undoSteps(), 1);
    // One undo restores all fourteen keys at once.
    processor.undoManager.undo();
    EXPECT_EQ (templateKeys (processor), before);
}

TEST_F (PadPanelRig, ASavedTemplateIsReadBackListedAppliedAndDeleted)
{
    const auto file = engine.setup.userFile;
    // The user file lives under the home folder; the rig deletes it before and after each test.
    EXPECT_TRUE (file.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));
    engine.set ("corners", true);
    engine.set ("c2", engine.targetParams[4]->paramID);
    engine.set ("d3", true);
    engine.set ("t0", engine.targetParams[9]->paramID);

    // The name is trimmed and upper-cased, so "  my pad " is saved as MY PAD and becomes the
    // current template.
    panel->saveTemplate ("  my pad ");
    EXPECT_EQ (said[said.size() - 1], "PAD  |  SAVED AS MY PAD");
    EXPECT_EQ (engine.templateName(), "MY PAD");
    ASSERT_TRUE (file.existsAsFile());

    auto yours = engine.userTemplates();
    ASSERT_EQ (yours.size(), 1u);
    EXPECT_EQ (yours[0].name, "MY PAD");
    EXPECT_TRUE (yours[0].corners);
    EXPECT_EQ (yours[0].cornerTargets[2], engine.targetParams[4]->paramID);
    // The saved template keeps the targets of both modes, not only those of the mode in use.
    EXPECT_EQ (yours[0].axisTargets[0], engine.targetParams[9]->paramID);   // the other mode's too
    EXPECT_TRUE (yours[0].cornerDown[3]);
    EXPECT_FALSE (yours[0].cornerDown[0]);

    // A second one, then the first again under its name: replaced, and moved to the end.
    panel->saveTemplate ("other");
    // Saving under an existing name removes the old entry and appends the new one, so the order
    // becomes OTHER, MY PAD.
    panel->saveTemplate ("MY PAD");
    yours = engine.userTemplates();
    ASSERT_EQ (yours.size(), 2u);
    EXPECT_EQ (yours[0].name, "OTHER");
    EXPECT_EQ (yours[1].name, "MY PAD");

    const auto entries = menuEntries (panel->templatesMenu (yours));
    const auto* mine = findEntry (entries, "MY PAD");
    ASSERT_NE (mine, nullptr);
    // User templates take ids yoursBase + index, so MY PAD at index 1 gets yoursBase + 1; it is
    // ticked because it is the current template.
    EXPECT_EQ (mine->id, vimo::pad::Panel::yoursBase + 1);
    EXPECT_TRUE (mine->ticked);
    EXPECT_NE (findEntry (entries, "YOURS"), nullptr);
    const auto* deleting = findEntry (entries, "DELETE ONE OF YOURS");
    ASSERT_NE (deleting, nullptr);
    ASSERT_EQ (deleting->submenu.size(), 2u);
    // Delete items take ids deleteBase + index, so deleteBase deletes OTHER, the first one.
    EXPECT_EQ (deleting->submenu[0].id, vimo::pad::Panel::deleteBase);

    // Applying yours: the pad as it was saved.
    engine.set ("corners", false);
    // The mode and corner 3 are changed first, so that applying the template visibly restores
    // them.
    engine.set ("d3", false);
    panel->templatePicked (vimo::pad::Panel::yoursBase + 1, yours);
    EXPECT_TRUE (engine.isCorners());
    EXPECT_TRUE (engine.cornerDown (3));
    EXPECT_EQ (said[said.size() - 1], "PAD  |  MY PAD");

    // deleteBase + 0 removes OTHER and leaves MY PAD in the file.
    panel->templatePicked (vimo::pad::Panel::deleteBase, yours);
    EXPECT_EQ (said[said.size() - 1], "PAD  |  TEMPLATE DELETED");
    ASSERT_EQ (engine.userTemplates().size(), 1u);
    EXPECT_EQ (engine.userTemplates()[0].name, "MY PAD");

    // A blank name saves nothing.
    const auto count = said.size();
    // A blank name says nothing and writes nothing.
    panel->saveTemplate ("   ");
    EXPECT_EQ (said.size(), count);
    EXPECT_EQ (engine.userTemplates().size(), 1u);
}

TEST_F (PadPanelRig, ATemplatesFileThatCannotBeWrittenIsReportedAndAnUnreadableOneIsKept)
{
    const auto file = engine.setup.userFile;

    // A folder (not empty) where the file should be: nothing can be written there.
    ASSERT_TRUE (file.getChildFile ("inside").create());
    panel->saveTemplate ("LOST");
    EXPECT_EQ (said[said.size() - 1], "PAD  |  \"Pad Templates.xml\" COULD NOT BE WRITTEN");
    // A failed save leaves the current template name as it was.
    EXPECT_EQ (engine.templateName(), "THE VIMO");
    // Deleting also rewrites the file, so it fails and is reported the same way.
    panel->templatePicked (vimo::pad::Panel::deleteBase, { vimo::pad::Template { "LOST" } });
    EXPECT_EQ (said[said.size() - 1], "PAD  |  \"Pad Templates.xml\" COULD NOT BE WRITTEN");
    ASSERT_TRUE (file.deleteRecursively());

    // A file that is not XML is the user's all the same: set aside, and the new one written.
    ASSERT_TRUE (file.replaceWithText ("<<< not a template file"));
    panel->saveTemplate ("KEPT");
    EXPECT_EQ (said[said.size() - 1], "PAD  |  SAVED AS KEPT");
    // Text that is not XML is moved aside to "Pad Templates (unreadable).xml" unchanged; the rig's
    // cleanup removes files matching "Pad Templates (*".
    EXPECT_EQ (file.getSiblingFile ("Pad Templates (unreadable).xml").loadFileAsString(), "<<< not a template file");
    ASSERT_EQ (engine.userTemplates().size(), 1u);
    EXPECT_EQ (engine.userTemplates()[0].name, "KEPT");
}

TEST_F (PadPanelRig, TheDriveChoicesTickTheCurrentOneAndAShapePickRestartsTheDrift)
{
    const auto shapes = menuEntries (panel->shapeMenu());
    // A heading plus six shapes; a shape's id is its row index, so 6 is DRIFT.
    ASSERT_EQ (shapes.size(), 7u);
    EXPECT_EQ (shapes[0].text, "DRIVE SHAPE");
    EXPECT_EQ (shapes[6].text, "DRIFT");
    EXPECT_TRUE (shapes[1].ticked);

    // A non-reset driftStep, so the check below shows that picking a shape resets it to -1.
    engine.driftStep = 12;
    panel->shapePicked (6);
    EXPECT_EQ (engine.driveShape(), vimo::pad::shapeDrift);
    EXPECT_EQ (engine.driftStep, -1);
    EXPECT_EQ (panel->shapeKey.getButtonText(), "DRIFT");

    const auto rates = menuEntries (panel->rateMenu());
    EXPECT_EQ (rates[0].text, "ONE TURN TAKES");
    EXPECT_TRUE (findEntry (rates, "1 BAR")->ticked);
    // Rate id 6 stores rate 5 (id - 1), shown as 8 BARS.
    panel->ratePicked (6);
    EXPECT_EQ (engine.driveRate(), 5);
    EXPECT_EQ (panel->rateKey.getButtonText(), "8 BARS");
}

TEST_F (PadPanelRig, ResetCentresTheDotAndStopsTheDriveWhileRandomPicksFourDifferentContinuousTargets)
{
    // HOLD and DRIVE are both on, to show that reset turns the drive off but leaves HOLD alone.
    engine.set ("hold", true);
    engine.setDrive (true);
    const auto t0 = padProperty (processor, "t0");
    engine.padX->setValueNotifyingHost (0.9f);
    engine.padZ->setValueNotifyingHost (0.7f);

    panel->resetPad();
    EXPECT_FLOAT_EQ (engine.padX->getValue(), 0.5f);
    EXPECT_FLOAT_EQ (engine.padY->getValue(), 0.5f);
    EXPECT_FLOAT_EQ (engine.padZ->getValue(), 0.0f);
    EXPECT_FLOAT_EQ (engine.padW->getValue(), 0.0f);
    EXPECT_FALSE (engine.isDriveOn());
    EXPECT_TRUE (engine.isHold());
    // Reset moves only the axes; the targets stay where they were.
    EXPECT_EQ (padProperty (processor, "t0"), t0);
    EXPECT_EQ (said[said.size() - 1], "PAD  |  RESET  |  THE DOT IN THE MIDDLE, Z / W AT 0, DRIVE OFF");
    EXPECT_EQ (panel->driveKey.getButtonText(), "DRIVE");

    for (bool corners : { false, true })
    {
        engine.set ("corners", corners);
        // Twenty rolls per mode, because one roll of a random pick proves little.
        for (int roll = 0; roll < 20; ++roll)
        {
            panel->randomTargets();
            std::set<int> picked;
            for (int i = 0; i < 4; ++i)
            {
                const int t = engine.target (i);
                ASSERT_GE (t, 0);
                // Each pick has at least 17 steps, and the set below must hold four different
                // positions.
                EXPECT_GE (engine.targetParams[(size_t) t]->getNumSteps(), 17);
                picked.insert (t);
            }
            EXPECT_EQ (picked.size(), 4u);
            EXPECT_EQ (engine.templateName(), "");
            EXPECT_TRUE (said[said.size() - 1].startsWith ("PAD  |  RANDOM  |  "));
        }
    }
}

TEST_F (PadPanelRig, TheKeysSitWhereTheDesignPutsThemInBothModes)
{
    engine.set ("corners", false);
    // refresh lays the keys out again after the mode changes.
    panel->refresh();
    EXPECT_EQ (panel->closeKey.getBounds(), juce::Rectangle<int> (624, 13, 64, 22));
    EXPECT_EQ (panel->padBounds, juce::Rectangle<int> (218, 42, 332, 246));
    // The rows are 28 pixels apart, starting at 44.
    const int rows[] = { 44, 72, 100, 128 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (panel->targetKeys[(size_t) i].getBounds(), juce::Rectangle<int> (12, rows[i], 196, 24));
        EXPECT_TRUE (panel->targetKeys[(size_t) i].getButtonText().startsWith (vimo::pad::axisLetter (i) + "   "));
        EXPECT_FALSE (panel->cornerKeys[(size_t) i].isVisible());
    }
    EXPECT_EQ (panel->resetKey.getBounds(), juce::Rectangle<int> (160, 164, 47, 22));
    EXPECT_EQ (panel->templatesKey.getBounds(), juce::Rectangle<int> (13, 190, 96, 22));
    EXPECT_EQ (panel->randomKey.getBounds(), juce::Rectangle<int> (111, 190, 96, 22));
    EXPECT_EQ (panel->driveKey.getBounds(), juce::Rectangle<int> (560, 42, 128, 30));
    EXPECT_EQ (panel->sizeSlider.getBounds(), juce::Rectangle<int> (560, 152, 128, 22));

    engine.set ("corners", true);
    panel->refresh();
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (panel->targetKeys[(size_t) i].getWidth(), 168);
        // In CORNERS mode the target keys narrow to 168, and each corner key sits at 183 (12 + 168
        // + 3); its right edge at 208 matches the AXES key's 12 + 196.
        EXPECT_EQ (panel->cornerKeys[(size_t) i].getBounds(), juce::Rectangle<int> (183, rows[i], 25, 24));
        EXPECT_TRUE (panel->cornerKeys[(size_t) i].isVisible());
        EXPECT_TRUE (panel->targetKeys[(size_t) i].getButtonText().startsWith (vimo::pad::cornerLetter (i) + "   "));
    }

    // A corner key flips its direction and forgets the template.
    panel->cornerKeys[1].triggerClick();
    // triggerClick delivers the click through the message loop, so the test pumps messages, for up
    // to 5000 ms, until the corner flips.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return engine.cornerDown (1); }, 5000));
    EXPECT_TRUE (engine.cornerDown (1));
    EXPECT_EQ (panel->cornerKeys[1].getButtonText(), "-");
    EXPECT_EQ (engine.templateName(), "");
}

TEST_F (PadPanelRig, EscapeAloneClosesThroughTheOwnerAndTheSizeSliderStaysInRange)
{
    int closes = 0;
    panel->onClose = [&closes] { ++closes; };
    const juce::ModifierKeys held[] = { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier,
                                        juce::ModifierKeys::altModifier };
    // Escape held with Shift, Ctrl or Alt is not consumed and does not close the panel.
    for (auto mods : held)
        EXPECT_FALSE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, mods, 0)));
    EXPECT_EQ (closes, 0);
    // Plain Escape is consumed and calls onClose exactly once.
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress ('a')));

    // Values below, inside and above the range; driveSize stays within 0.1 to 1.0, and ends at 1.0
    // after 2.0.
    for (double v : { 0.0, 0.05, 0.55, 2.0 })
    {
        panel->sizeSlider.setValue (v, juce::sendNotificationSync);
        EXPECT_GE (engine.driveSize(), 0.1f);
        EXPECT_LE (engine.driveSize(), 1.0f);
    }
    EXPECT_NEAR (engine.driveSize(), 1.0f, 1e-6f);
}

TEST_F (PadPanelRig, EachAxisHeadingNamesTheKeysOfThisKeyboard)
{
    engine.set ("corners", false);
    const char* const headings[] = { "X (left / right)", "Y (down / up)", "Z (scroll, Alt-drag)", "W (Shift+scroll, Shift-drag)" };
    // Each axis heading names the keys that move it: drags for X and Y, the wheel and Alt for Z,
    // Shift for W.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (menuEntries (panel->targetMenu (k))[0].text, headings[k]);
}
