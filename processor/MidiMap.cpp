/*
 * Keeps one atomic link per MIDI channel and controller slot, holding target + 1 so that 0 means
 * unlinked; targets below actionBase index the parameter list, and those from actionBase up are
 * actions. On the audio thread, handleController reads the links, completes a learn, and either
 * sets a parameter or posts an action to pendingAction. The message thread saves the links through
 * toTree and reloads them through fromTree. Parameters are stored by ID and actions by number, so
 * a saved parameter link finds its parameter by ID and not by position.
 */
#include "processor/MidiMap.h"

#include "content/UserFileWriter.h"
#include "content/XmlReader.h"

#include <limits>

namespace vimo
{
MidiMap::MidiMap (std::vector<juce::RangedAudioParameter*> targetList, juce::String folder)
    : targets (std::move (targetList)), folderName (std::move (folder))
{
}

juce::File MidiMap::defaultFile() const
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
        .getChildFile ("Pellmark Kaltrow")
        .getChildFile (folderName)
        .getChildFile ("MIDI Map.xml");
}

std::vector<MidiMap::Link> MidiMap::getLinks() const
{
    std::vector<Link> result;
    for (int slot = 0; slot < numSlots; ++slot)
        if (const int link = links[(size_t) slot].load(); link > 0)
            result.push_back ({ slot / 128 + 1, slot % 128, link - 1 });
    return result;
}

juce::ValueTree MidiMap::toTree() const
{
    juce::ValueTree tree ("MIDI_MAP");
    for (const auto& link : getLinks())
    {
        juce::ValueTree child ("LINK");
        child.setProperty ("channel", link.channel, nullptr);
        child.setProperty ("cc", link.cc, nullptr);

        // A target that is neither an action nor a known parameter is written with only channel
        // and cc; fromTree skips such a child when reading it back.
        if (link.target >= actionBase)
            child.setProperty ("action", link.target - actionBase, nullptr);
        else if (link.target < (int) targets.size() && targets[(size_t) link.target] != nullptr)
            child.setProperty ("param", targets[(size_t) link.target]->getParameterID(), nullptr);

        tree.appendChild (child, nullptr);
    }
    return tree;
}

void MidiMap::fromTree (const juce::ValueTree& tree, bool save)
{
    if (! tree.hasType ("MIDI_MAP"))
        return;

    // Everything is cleared first, so the tree replaces the map instead of merging into it.
    for (auto& link : links)
        link.exchange (0);

    for (const auto& child : tree)
    {
        // Out-of-range numbers are clamped, not dropped: a channel of 20 links slot 16.
        const int channel = juce::jlimit (1, 16, (int) child.getProperty ("channel", 1));
        const int cc = juce::jlimit (0, 127, (int) child.getProperty ("cc", 0));
        int target = -1;

        if (child.hasProperty ("action"))
        {
            // Actions this version does not know (a newer one wrote them) are kept and written back,
            // doing nothing meanwhile. Wide arithmetic: a hostile number must neither overflow the
            // stored link (target + 1) nor turn into a parameter link.
            const auto action = (juce::int64) child.getProperty ("action");
            if (action >= 0 && action <= (juce::int64) std::numeric_limits<int>::max() - actionBase - 1)
                target = actionBase + (int) action;
        }
        else
        {
            const auto id = child.getProperty ("param").toString();
            // A child without a "param" property never links, whatever the targets' IDs are.
            for (size_t i = 0; i < targets.size(); ++i)
                if (targets[i] != nullptr && child.hasProperty ("param") && targets[i]->getParameterID() == id)
                {
                    target = (int) i;
                    break;
                }
        }

        // When two children name the same slot, the later one wins.
        if (target >= 0)
            links[(size_t) slotOf (channel, cc)].exchange (target + 1);
    }

    // loadDefault passes false, so reading the file never rewrites it.
    if (save)
        saveDefault();
}

bool MidiMap::saveDefault() const
{
    const auto file = defaultFile();
    if (file.getParentDirectory().createDirectory().failed())
        return false;

    const auto xml = toTree().createXml();
    return xml != nullptr && zemb::writeUserXmlFile (file, *xml);
}

juce::String MidiMap::loadDefault()
{
    const auto file = defaultFile();
    if (! file.existsAsFile())
        return {};

    if (auto xml = zemb::xml::readFile (file))
    {
        fromTree (juce::ValueTree::fromXml (*xml), false);
        return {};
    }

    // Keep what the user had: an unreadable map is moved aside rather than overwritten later.
    const auto aside = file.getSiblingFile ("MIDI Map (unreadable).xml").getNonexistentSibling();
    // If the move fails, the file stays where it is and the message only says it is unreadable.
    if (file.moveFileTo (aside))
        return "MIDI MAP UNREADABLE  |  KEPT AS " + aside.getFileName().toUpperCase();
    return "MIDI MAP UNREADABLE";
}

bool MidiMap::forget (int target)
{
    // One compare-and-exchange per slot: a learn that relinks the slot at this instant is kept.
    for (auto& link : links)
    {
        // compare_exchange_strong overwrites its expected value when it fails, so the expected
        // value is set again for every slot.
        int linked = target + 1;
        link.compare_exchange_strong (linked, 0);
    }
    return saveDefault();
}

bool MidiMap::forgetAll()
{
    for (auto& link : links)
        link.exchange (0);
    return saveDefault();
}

void MidiMap::handleController (int channel, int controller, int value)
{
    const int slot = slotOf (channel, controller);
    // A channel of 0 gives a negative slot, which returns here.
    if (slot < 0 || slot >= numSlots)
        return;

    // The value is recorded before the learn check, so edge detection after a learn starts from
    // the learning move.
    const int previous = lastValues[(size_t) slot];
    lastValues[(size_t) slot] = (std::uint8_t) value;

    if (const int t = learnTarget.load(); t >= 0)
    {
        // Any older slot linked to the target is unlinked first, so a learned target keeps one
        // slot. The learning move itself drives nothing.
        for (auto& link : links)
            if (link.load() == t + 1)
                link.exchange (0);
        links[(size_t) slot].exchange (t + 1);
        lastLearned.exchange (slot + 1);
        learnTarget.exchange (-1);
        return;
    }

    const int link = links[(size_t) slot].load();
    if (link == 0)
        return;

    // This fires only when the value crosses up to 64 or more: going from 0 to 127 fires, from 100
    // to 127 does not, so a held button that repeats 127 fires once.
    const bool rising = value >= 64 && previous < 64;

    if (link > actionBase)
    {
        // An action this version does not know does nothing, and leaves a pending one alone.
        if (const int action = link - (actionBase + 1); rising && action < numActions)
            pendingAction.exchange (action);
        return;
    }

    const int target = link - 1;
    if (target >= (int) targets.size() || targets[(size_t) target] == nullptr)
        return;

    auto* parameter = targets[(size_t) target];
    // Two-step and boolean parameters flip on each rising edge. Every other parameter follows the
    // value: 64 sets 64 / 127 ≈ 0.504.
    if (parameter->getNumSteps() == 2 || parameter->isBoolean())
    {
        if (rising)
            parameter->setValueNotifyingHost (parameter->getValue() >= 0.5f ? 0.0f : 1.0f);
    }
    else
    {
        parameter->setValueNotifyingHost ((float) value / 127.0f);
    }
}
} // namespace vimo
