/*
 * Builds, shows and acts on the per-control MIDI menu and its group variant. Each show function
 * builds a menu from the current link map and opens it at a component through showPickMenu. It
 * then routes the chosen id to a handler that arms a learn, forgets links or cancels, and hands a
 * status line to the optional say callback. Builders and handlers share the midimenu ids, so an
 * item's id is exactly what its handler decodes; ids a handler does not know do nothing. A result
 * that arrives after the anchoring component is destroyed is dropped.
 */
#include "ui/editor/MidiLearnMenu.h"

#include "processor/VimoZembProcessor.h"
#include "ui/look/MidiTargetAt.h"
#include "ui/look/MenuPick.h"

namespace vimo::zemb::ui
{
namespace
{
// Appended to every MIDI LEARN item so the menu itself says what to do after picking it.
const juce::String learnAdvice { "  -  then move a knob or fader on your controller" };

juce::String learnText (const juce::String& name)
{
    return "MIDI LEARN  |  " + name + "  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER";
}

// The target's lowest link, and how many links FORGET MIDI removes when there are more.
juce::String linkText (const VimoZembProcessor& processor, int target, int slot)
{
    // Slots store target + 1, so this counts every slot linked to this target (target 0 matches a
    // stored 1).
    int count = 0;
    for (const auto& link : processor.midiMap->links)
        count += link.load() == target + 1 ? 1 : 0;
    // The slot index encodes both CC and channel: slot 300 gives 300 % 128 = CC 44 and 300 / 128 +
    // 1 = channel 3.
    const auto lowest = "CC " + juce::String (slot % 128) + ", channel " + juce::String (slot / 128 + 1);
    if (count <= 1)
        return "  (" + lowest + ")";
    // With three links this reads "(3 links: CC 44, channel 3 and 2 more)", naming only the lowest
    // slot.
    return "  (" + juce::String (count) + " links: " + lowest + " and " + juce::String (count - 1) + " more)";
}

bool learnArmed (const VimoZembProcessor& processor)
{
    // A learn is waiting while learnTarget holds 0 or more; a negative value means nothing is
    // armed.
    return processor.midiMap->learnTarget.load() >= 0;
}

void tell (const SayText& say, const juce::String& text)
{
    // say may be an empty std::function, and calling an empty one throws, so it is checked first.
    if (say)
        say (text);
}

// Runs `handle` with the result unless the component the menu opened at is gone.
template <typename Handle>
std::function<void (int)> whileShowing (juce::Component& at, Handle handle)
{
    // The SafePointer is checked when the result arrives, not when the menu opens, so a component
    // deleted in between makes the result a no-op.
    return [safe = juce::Component::SafePointer<juce::Component> (&at), handle] (int result)
    {
        if (safe != nullptr)
            handle (result);
    };
}
} // namespace

int findMidiTarget (juce::Component* clicked, juce::Point<float> position)
{
    // Walks from the clicked component up through its parents; the first usable answer wins.
    for (auto* c = clicked; c != nullptr; c = c->getParentComponent())
    {
        // The click is converted into this view's coordinates; a negative answer falls through to
        // this component's property and then to the parents.
        if (const auto* view = dynamic_cast<const MidiTargetAt*> (c))
            if (const int target = view->midiTargetAt (c->getLocalPoint (clicked, position).roundToInt()); target >= 0)
                return target;

        // A property ends the walk even when negative: jmax turns any value below -1 into -1, and
        // no ancestor is asked.
        if (const auto* property = c->getProperties().getVarPointer ("midiTarget"))
            return juce::jmax (-1, (int) *property);
    }
    return -1;
}

int firstLinkOf (const VimoZembProcessor& processor, int target)
{
    const auto& links = processor.midiMap->links;
    // Scanning upward from slot 0 makes the result the lowest linked slot, which linkText then
    // names.
    for (int slot = 0; slot < (int) links.size(); ++slot)
        if (links[(size_t) slot].load() == target + 1)
            return slot;
    return -1;
}

juce::String forgottenText (const juce::String& name, bool saved)
{
    // saved is false when the map file could not be written, so the status warns the link returns
    // on the next start.
    return "MIDI  |  " + name + (saved ? "  |  FORGOTTEN" : "  |  MIDI MAP NOT SAVED: THE LINK COMES BACK AT THE NEXT START");
}

juce::String allForgottenText (bool saved)
{
    return saved ? "MIDI LEARN  |  ALL LINKS FORGOTTEN"
                 : "MIDI LEARN  |  MIDI MAP NOT SAVED: THE LINKS COME BACK AT THE NEXT START";
}

juce::PopupMenu buildMidiMenu (const VimoZembProcessor& processor, int target)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (processor.describeMidiTarget (target) + "  |  MIDI");
    menu.addItem (midimenu::learnId, "MIDI LEARN" + learnAdvice);
    // FORGET MIDI is offered only when the target has at least one link.
    if (const int slot = firstLinkOf (processor, target); slot >= 0)
        menu.addItem (midimenu::forgetId, "FORGET MIDI" + linkText (processor, target, slot));
    // CANCEL appears whenever any learn is armed, even one waiting for a different control.
    if (learnArmed (processor))
        menu.addItem (midimenu::cancelId, "CANCEL MIDI LEARN");
    return menu;
}

void handleMidiMenu (VimoZembProcessor& processor, int target, int result, const SayText& say)
{
    const auto name = processor.describeMidiTarget (target);
    auto& map = *processor.midiMap;

    // Any other result, such as 0, falls to default and changes nothing.
    switch (result)
    {
        case midimenu::learnId:
            map.learn (target);
            tell (say, learnText (name));
            break;
        case midimenu::forgetId:
        {
            // forget reports whether the map was saved, which picks the status text.
            const bool saved = map.forget (target);
            tell (say, forgottenText (name, saved));
            break;
        }
        case midimenu::cancelId:
            map.cancelLearn();
            tell (say, "MIDI LEARN  |  CANCELLED");
            break;
        default: break;
    }
}

void showMidiMenu (VimoZembProcessor& processor, int target, juce::Component& at, SayText say)
{
    // processor is captured by reference and must outlive the open menu; target and say are copied
    // into the closure.
    showPickMenu (buildMidiMenu (processor, target),
                  juce::PopupMenu::Options().withTargetComponent (&at),
                  whileShowing (at, [&processor, target, say] (int result)
                                { handleMidiMenu (processor, target, result, say); }));
}

juce::PopupMenu buildMidiMenuFor (const VimoZembProcessor& processor, const std::vector<int>& targets,
                                  const juce::String& title)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (title + "  |  MIDI");
    // Ids come in pairs per target: k = 2 gets learn 104 and forget 105; the forget id stays
    // reserved even when no forget item is shown, so numbering never shifts.
    for (size_t k = 0; k < targets.size(); ++k)
    {
        const auto name = processor.describeMidiTarget (targets[k]);
        const int id = midimenu::firstGroupId + 2 * (int) k;
        menu.addItem (id, "MIDI LEARN " + name + learnAdvice);
        if (const int slot = firstLinkOf (processor, targets[k]); slot >= 0)
            menu.addItem (id + 1, "FORGET MIDI " + name + linkText (processor, targets[k], slot));
    }
    if (learnArmed (processor))
        menu.addItem (midimenu::cancelId, "CANCEL MIDI LEARN");
    return menu;
}

void handleMidiMenuFor (VimoZembProcessor& processor, const std::vector<int>& targets, int result,
                        const SayText& say)
{
    auto& map = *processor.midiMap;
    // cancelId (3) lies below firstGroupId, so it is handled before the range check would discard
    // it.
    if (result == midimenu::cancelId)
    {
        map.cancelLearn();
        tell (say, "MIDI LEARN  |  CANCELLED");
        return;
    }

    // Drops dismissals and the single-target ids 1 and 2, which mean nothing in a group menu.
    if (result < midimenu::firstGroupId)
        return;

    // Result 105 gives (105 - 100) / 2 = 2, so target index 2; indices past the list are ignored.
    const auto k = (size_t) ((result - midimenu::firstGroupId) / 2);
    if (k >= targets.size())
        return;

    const auto name = processor.describeMidiTarget (targets[k]);
    // firstGroupId is even, so odd ids are forgets and even ids learns: 105 forgets, 104 learns.
    if (result % 2 == 1)
    {
        const bool saved = map.forget (targets[k]);
        tell (say, forgottenText (name, saved));
    }
    else
    {
        map.learn (targets[k]);
        tell (say, learnText (name));
    }
}

void showMidiMenuFor (VimoZembProcessor& processor, std::vector<int> targets, const juce::String& title,
                      juce::Component& at, SayText say)
{
    showPickMenu (buildMidiMenuFor (processor, targets, title),
                  juce::PopupMenu::Options().withTargetComponent (&at),
                  whileShowing (at, [&processor, targets, say] (int result)
                                { handleMidiMenuFor (processor, targets, result, say); }));
}
} // namespace vimo::zemb::ui
