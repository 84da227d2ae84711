// The pad panel's menus and whole-pad actions: what each axis or corner moves, the drive's shape and
// time, the templates (built-in and the user's "Pad Templates.xml"), RESET and RANDOM. Each menu is
// built anew from the engine at every click and acts through a safe pointer, so a late answer after
// the panel closed does nothing.
#include "ui/pad/PadPanel.h"
#include "ui/look/MenuPick.h"

#include <algorithm>

namespace vimo::pad
{
namespace
{
// Builds a pad property key by appending the index to the prefix. For example, ("t", 2) gives
// "t2". Axis targets use "t", corner targets "c" and corner directions "d".
juce::String numbered (const char* key, int i) { return key + juce::String (i); }

// What each axis answers to, after its letter in the target menu's heading.
const char* const axisHints[] = { " (left / right)", " (down / up)", " (scroll, Alt-drag)", " (Shift+scroll, Shift-drag)" };

// A file we could not write: the templates stay as they were, and the user hears so.
const char* const notWritten = "PAD  |  \"Pad Templates.xml\" COULD NOT BE WRITTEN";

// Builds a six-item radio menu whose item ids are the index plus 1, so id 0 stays free for a
// dismissed menu. The item whose index equals current is ticked: a current of 2 ticks the third
// item, id 3. The pick handlers subtract 1 and clamp the result to 0..5.
juce::PopupMenu choices (const juce::String& title, int current, juce::String (*name) (int))
{
    juce::PopupMenu menu;
    menu.addSectionHeader (title);
    for (int i = 0; i < 6; ++i)
        menu.addItem (i + 1, name (i), true, i == current);
    return menu;
}

// Erase-remove of every template whose name equals the given one exactly, so duplicates all go. A
// name that is not in the list leaves the list unchanged.
void removeNamed (std::vector<Template>& list, const juce::String& name)
{
    list.erase (std::remove_if (list.begin(), list.end(), [&name] (const Template& t) { return t.name == name; }),
                list.end());
}
} // namespace

//==============================================================================
juce::PopupMenu Panel::targetMenu (int i) const
{
    // Clamping the slot to 0..3 keeps the index inside axisHints, targetKeys and engine.target.
    const int k = juce::jlimit (0, 3, i);
    const bool corners = engine.isCorners();
    // The slot's current parameter index, where -1 means nothing, which ticks the NOTHING item
    // below.
    const int current = engine.target (k);

    juce::PopupMenu menu;
    if (corners)
    {
        menu.addSectionHeader ("CORNER " + cornerLetter (k));
    }
    else
    {
        menu.addSectionHeader (axisLetter (k) + axisHints[k]);
        // MIDI learn for a single slot is offered only in axis mode; corner mode shows just the
        // heading.
        menu.addItem (midiLearnId, "MIDI LEARN " + axisLetter (k) + "  -  right-click the pad for all four");
    }
    menu.addItem (nothingId, "NOTHING", true, current == -1);
    menu.addSeparator();

    // Groups in the order they first appear, each gathering its parameters.
    juce::StringArray groups;
    std::vector<juce::PopupMenu> groupMenus;
    // Item ids are the parameter index plus 1, and targetPicked subtracts 1 to get the index back.
    // targetPicked tests midiLearnId and nothingId before this range, so a parameter id equal to
    // either would be read as those.
    for (int p = 0; p < (int) engine.targetParams.size(); ++p)
    {
        // Without a groupName function, every parameter falls into one group with an empty name.
        const auto group = engine.groupName ? engine.groupName (p) : juce::String();
        // groups and groupMenus grow together, so g indexes both. A group's first parameter fixes
        // where that group appears.
        int g = groups.indexOf (group);
        if (g < 0)
        {
            g = groups.size();
            groups.add (group);
            groupMenus.emplace_back();
        }
        groupMenus[(size_t) g].addItem (p + 1, targetName (p), true, p == current);
    }

    // A single unnamed group is flattened into the top menu instead of sitting alone under OTHER.
    // With no parameters at all, the else branch adds nothing.
    if (groups.size() == 1 && groups[0].isEmpty())
    {
        for (juce::PopupMenu::MenuItemIterator items (groupMenus.front()); items.next();)
            menu.addItem (items.getItem());
    }
    else
    {
        for (int g = 0; g < groups.size(); ++g)
            menu.addSubMenu (groups[g].isEmpty() ? juce::String ("OTHER") : groups[g], groupMenus[(size_t) g]);
    }
    return menu;
}

void Panel::targetPicked (int i, int result)
{
    const int k = juce::jlimit (0, 3, i);
    if (result == midiLearnId)
    {
        // The learn covers only this slot, and its key button is passed along with it.
        if (onMidiLearn)
            onMidiLearn ({ k }, "PAD " + axisLetter (k), &targetKeys[(size_t) k]);
        return;
    }

    juce::String id;
    if (result != nothingId)
    {
        // Any id other than the two special ones that falls outside 1..size is dropped without
        // changing anything.
        if (result < 1 || result > (int) engine.targetParams.size())
            return;
        id = engine.targetParams[(size_t) result - 1]->paramID;
    }

    // The engine's touch ends before the target changes, as it also does in resetPad and
    // randomTargets.
    engine.endTouch();
    // The key depends on the mode: "c0".."c3" in corner mode, otherwise "t0".."t3". An empty id
    // clears the slot, so NOTHING on axis 1 sets "t1" to "".
    engine.set (numbered (engine.isCorners() ? "c" : "t", k), id);
    // A hand-picked target no longer matches any template, so the template name is cleared.
    engine.set ("template", juce::String());
    refresh();
}

void Panel::showTargetMenu (int i)
{
    const int k = juce::jlimit (0, 3, i);
    vimo::zemb::ui::showPickMenu (targetMenu (k), juce::PopupMenu::Options().withTargetComponent (&targetKeys[(size_t) k]),
                                  [safe = juce::Component::SafePointer<Panel> (this), k] (int result)
                                  {
                                      // A result of 0 means the menu was dismissed. The
                                      // SafePointer becomes null if the panel was deleted before
                                      // the menu answered.
                                      if (safe != nullptr && result != 0)
                                          safe->targetPicked (k, result);
                                  });
}

//==============================================================================
juce::PopupMenu Panel::shapeMenu() const
{
    return choices ("DRIVE SHAPE", engine.driveShape(), driveShapeName);
}

void Panel::shapePicked (int result)
{
    if (result <= 0)
        return;
    // Maps the item id 1..6 back to a shape index 0..5.
    engine.set ("shape", juce::jlimit (0, 5, result - 1));
    engine.driftStep = -1;   // a DRIFT wander starts afresh
    refresh();
}

juce::PopupMenu Panel::rateMenu() const
{
    return choices ("ONE TURN TAKES", engine.driveRate(), driveRateName);
}

void Panel::ratePicked (int result)
{
    if (result <= 0)
        return;
    engine.set ("rate", juce::jlimit (0, 5, result - 1));
    refresh();
}

void Panel::showChoice (juce::Button& button, juce::PopupMenu menu, std::function<void (int)> onPick)
{
    vimo::zemb::ui::showPickMenu (menu, juce::PopupMenu::Options().withTargetComponent (&button),
                                  [safe = juce::Component::SafePointer<Panel> (this), onPick = std::move (onPick)] (int result)
                                  {
                                      // Only positive ids reach onPick, matching the 1-based ids
                                      // that choices() gives.
                                      if (safe != nullptr && result > 0)
                                          onPick (result);
                                  });
}

//==============================================================================
juce::PopupMenu Panel::templatesMenu (const std::vector<Template>& yours) const
{
    // Item ids: built-ins take 1..N, the user's templates take yoursBase + j, their delete entries
    // deleteBase + j, and save takes saveId. templatePicked decodes an id by comparing it against
    // yoursBase, then deleteBase, then saveId, so those must stay in rising order, with N below
    // yoursBase.
    const auto current = engine.templateName();

    juce::PopupMenu menu;
    menu.addSectionHeader ("PAD TEMPLATES");
    for (int i = 0; i < (int) engine.templates.size(); ++i)
    {
        const auto& t = engine.templates[(size_t) i];
        // Ticks are matched by name, so a built-in and one of the user's templates with the same
        // name are both ticked.
        menu.addItem (i + 1, t.name + (t.corners ? "   (CORNERS)" : ""), true, t.name == current);
    }

    if (! yours.empty())
    {
        menu.addSectionHeader ("YOURS");
        juce::PopupMenu deleting;
        for (int j = 0; j < (int) yours.size(); ++j)
        {
            menu.addItem (yoursBase + j, yours[(size_t) j].name, true, yours[(size_t) j].name == current);
            deleting.addItem (deleteBase + j, yours[(size_t) j].name);
        }
        menu.addSubMenu ("DELETE ONE OF YOURS", deleting);
    }

    menu.addSeparator();
    menu.addItem (saveId, "SAVE THIS PAD AS A TEMPLATE...");
    return menu;
}

void Panel::templatePicked (int result, const std::vector<Template>& yours)
{
    // Guards every index taken from an id; an id that points past its list does nothing except
    // refresh.
    const auto inRange = [] (int index, size_t size) { return index >= 0 && index < (int) size; };

    if (result <= 0)
        return;

    if (result < yoursBase)
    {
        if (inRange (result - 1, engine.templates.size()))
        {
            engine.applyTemplate (engine.templates[(size_t) result - 1], true);
            if (onSay)
                onSay ("PAD  |  " + engine.templateName());
        }
    }
    else if (result < deleteBase)
    {
        if (inRange (result - yoursBase, yours.size()))
        {
            // For example, an id of yoursBase + 2 applies yours[2].
            engine.applyTemplate (yours[(size_t) (result - yoursBase)], true);
            if (onSay)
                onSay ("PAD  |  " + engine.templateName());
        }
    }
    else if (result < saveId)
    {
        if (inRange (result - deleteBase, yours.size()))
        {
            // The file as it is now: a template saved elsewhere since the menu opened stays.
            auto list = engine.userTemplates();
            // The name comes from the list captured when the menu opened, but the removal runs on
            // a fresh read of the file. If that name has already gone, the file is still rewritten
            // unchanged.
            removeNamed (list, yours[(size_t) (result - deleteBase)].name);
            const bool written = engine.writeUserTemplates (list);
            if (onSay)
                onSay (written ? "PAD  |  TEMPLATE DELETED" : notWritten);
        }
    }
    else
    {
        // This only opens the name prompt. The refresh below runs straight away, before any name
        // has been typed.
        askTemplateName();
    }
    refresh();
}

void Panel::showTemplates()
{
    // The list is read once and captured by value, so the menu's ids and templatePicked's indexes
    // refer to the same list.
    auto yours = engine.userTemplates();
    vimo::zemb::ui::showPickMenu (templatesMenu (yours), juce::PopupMenu::Options().withTargetComponent (&templatesKey),
                                  [safe = juce::Component::SafePointer<Panel> (this), yours] (int result)
                                  {
                                      if (safe != nullptr && result != 0)
                                          safe->templatePicked (result, yours);
                                  });
}

void Panel::askTemplateName()
{
    // Created with new and given this panel as its associated component. The last argument to
    // enterModalState asks JUCE to delete the window once it is dismissed.
    auto* window = new juce::AlertWindow ("SAVE THE PAD", "A name for this pad template", juce::MessageBoxIconType::NoIcon, this);
    window->addTextEditor ("name", "MY PAD");
    // Return gives result 1, which saves; Escape gives 0, which does nothing.
    window->addButton ("SAVE", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // The window runs the callback before it deletes itself, so the typed text is still there.
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create ([safe = juce::Component::SafePointer<Panel> (this), window] (int result)
                             {
                                 if (result == 1 && safe != nullptr)
                                     safe->saveTemplate (window->getTextEditorContents ("name"));
                             }),
                             true);
}

void Panel::saveTemplate (const juce::String& typedName)
{
    // Names are trimmed and upper-cased, so "  my pad " becomes "MY PAD". An empty or all-space
    // name saves nothing.
    const auto name = typedName.trim().toUpperCase();
    if (name.isEmpty())
        return;

    auto list = engine.userTemplates();
    // Saving under an existing name replaces that template and moves it to the end of the list.
    removeNamed (list, name);

    // Both modes' targets, as the pad stores them, whichever mode is on.
    const auto pad = engine.apvts.state.getChildWithName ("PAD");
    Template t;
    t.name = name;
    t.corners = engine.isCorners();
    for (int i = 0; i < 4; ++i)
    {
        t.axisTargets[(size_t) i] = pad.getProperty (numbered ("t", i), juce::String()).toString();
        t.cornerTargets[(size_t) i] = pad.getProperty (numbered ("c", i), juce::String()).toString();
        t.cornerDown[(size_t) i] = engine.cornerDown (i);
    }
    list.push_back (std::move (t));

    // Only a template that reached the file becomes the pad's template name.
    if (engine.writeUserTemplates (list))
    {
        engine.set ("template", name);
        if (onSay)
            onSay ("PAD  |  SAVED AS " + name);
    }
    else if (onSay)
    {
        onSay (notWritten);
    }
    refresh();
}

//==============================================================================
void Panel::resetPad()
{
    // The drive is switched off before the axes are sent home.
    engine.setDrive (false);
    engine.endTouch();

    // X and Y go to 0.5, which puts the dot in the middle; Z and W go to 0.
    const float home[] = { 0.5f, 0.5f, 0.0f, 0.0f };
    for (int a = 0; a < 4; ++a)
        setAxis (a, home[a]);

    engine.endTouch();
    if (onSay)
        onSay ("PAD  |  RESET  |  THE DOT IN THE MIDDLE, Z / W AT 0, DRIVE OFF");
    refresh();
}

void Panel::randomTargets()
{
    // Continuous controls only: a switch or a short list makes a poor pad target.
    std::vector<int> candidates;
    for (int p = 0; p < (int) engine.targetParams.size(); ++p)
        if (engine.targetParams[(size_t) p]->getNumSteps() >= 17)
            candidates.push_back (p);

    // With fewer than four qualifying parameters, RANDOM changes nothing and only refreshes.
    if (candidates.size() < 4)
    {
        refresh();
        return;
    }

    // A Fisher–Yates shuffle: each k swaps with a random index in 0..k, so the first four entries
    // end up as four distinct random picks.
    for (int k = (int) candidates.size() - 1; k >= 1; --k)
        std::swap (candidates[(size_t) k], candidates[(size_t) random.nextInt (k + 1)]);

    engine.endTouch();
    const bool corners = engine.isCorners();
    juce::StringArray names;
    for (int t = 0; t < 4; ++t)
    {
        const int p = candidates[(size_t) t];
        engine.set (numbered (corners ? "c" : "t", t), engine.targetParams[(size_t) p]->paramID);
        // In corner mode each corner also gets a random direction under its "d" key.
        if (corners)
            engine.set (numbered ("d", t), random.nextBool());
        names.add (targetName (p));
    }
    // A random set of targets matches no template, so the template name is cleared.
    engine.set ("template", juce::String());

    if (onSay)
        onSay ("PAD  |  RANDOM  |  " + names.joinIntoString (" / "));
    refresh();
}
} // namespace vimo::pad
