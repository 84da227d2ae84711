// The processor's saved state: everything that belongs to one song (parameters and pad, preset name,
// MIDI map and settings, the recorded loop as FLAC, the band membership) as one block the host keeps,
// and the loop kept aside while the looper cannot take it. A block is outside input: every part of
// it is checked before it is applied, and what cannot be read is left as it was. Message thread only.
#include "processor/StateBlock.h"

#include "processor/VimoZembProcessor.h"
#include "content/XmlReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace vimo::zemb;

namespace
{
const juce::Identifier presetNameId ("presetName"), versionId ("version"), mixLawId ("mixLaw");
constexpr const char* stateVersion = "1.1.5";
constexpr int currentMixLaw = 2;   // wet_mix and dip16_depth on today's dry/wet law

// A parameter value as the parameter state will read it, or nothing when it is not a finite float.
bool isFiniteFloat (const juce::var& value)
{
    const double v = value;
    return std::isfinite (v) && std::abs (v) <= (double) std::numeric_limits<float>::max();
}

// A state is a value tree, which has no place for text: a block with text in it was not written here.
bool holdsText (const juce::XmlElement& element)
{
    for (auto* child : element.getChildIterator())
        if (child->isTextElement() || holdsText (*child))
            return true;
    return false;
}
} // namespace

std::unique_ptr<juce::XmlElement> vimo::zemb::stateblock::readXml (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;   // "VC2!" read as a little-endian integer

    if (data == nullptr || sizeInBytes < 9 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto count = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (count <= 0)
        return {};

    return readXmlText (juce::addBytesToPointer (data, 8), (size_t) std::min (count, sizeInBytes - 8));
}

std::unique_ptr<juce::XmlElement> vimo::zemb::stateblock::readXmlText (const void* data, size_t n)
{
    auto element = xml::read (data, n);
    return element != nullptr && ! holdsText (*element) ? std::move (element) : nullptr;
}

juce::ValueTree withMixLaw (juce::ValueTree tree)
{
    // Read as a number: a text such as "1.5" is above 1, though an integer reading makes it 1.
    const double law = tree.hasProperty (mixLawId) ? (double) tree[mixLawId] : 1.0;
    if (law > 1.0)
        return tree;

    tree = tree.createCopy();
    for (auto child : tree)
    {
        const auto id = child["id"].toString();
        // only a stored value is halved; a parameter without one keeps what it has
        if ((id == "wet_mix" || id == "dip16_depth") && child.hasProperty ("value"))
            child.setProperty ("value", (double) child["value"] * 0.5, nullptr);
    }
    tree.setProperty (mixLawId, currentMixLaw, nullptr);
    return tree;
}

//==============================================================================
juce::ValueTree VimoZembProcessor::makeStateTree()
{
    auto t = apvts.copyState();
    t.setProperty (presetNameId, presetName, nullptr);
    t.setProperty (versionId, stateVersion, nullptr);
    t.setProperty (mixLawId, currentMixLaw, nullptr);
    return t;
}

void VimoZembProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto t = makeStateTree();
    t.appendChild (midiMap->toTree(), nullptr);

    juce::ValueTree settings ("MIDI_SETTINGS");
    settings.setProperty ("channel", midiChannel.load(), nullptr);
    settings.setProperty ("programChange", programChange.load(), nullptr);
    settings.setProperty ("thru", midiThru.load(), nullptr);
    settings.setProperty ("outChannel", outChannel.load(), nullptr);
    t.appendChild (settings, nullptr);

    // A loop still waiting to go back is the loop of this song; else whatever the looper holds (its
    // last whole copy when the audio thread overtakes the copy).
    const auto looperLoop = keptLoop == nullptr ? lastLoop.take (engine.looper) : nullptr;
    t.appendChild (loopcodec::makeLoopElement (keptLoop != nullptr ? keptLoop.get() : looperLoop.get()), nullptr);

    juce::ValueTree band ("BAND");
    band.setProperty ("id", bandId, nullptr);
    band.setProperty ("name", bandName, nullptr);
    band.setProperty ("userNamed", userNamed, nullptr);
    band.setProperty ("source", sourceId, nullptr);
    t.appendChild (band, nullptr);

    if (auto xml = t.createXml())
        copyXmlToBinary (*xml, destData);
}

void VimoZembProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = stateblock::readXml (data, sizeInBytes);
    if (xml == nullptr)
        return;

    auto t = juce::ValueTree::fromXml (*xml);
    if (! t.isValid())
        return;

    // Everything that can fail is read before anything is applied.
    const auto settings = t.getChildWithName ("MIDI_SETTINGS");
    const auto map = t.getChildWithName ("MIDI_MAP");
    const auto loopElement = t.getChildWithName ("LOOP");
    const auto band = t.getChildWithName ("BAND");
    auto loadedLoop = loopElement.isValid() ? loopcodec::readLoopElement (loopElement) : nullptr;

    // MIDI settings; a state without them means the defaults.
    midiChannel.exchange (juce::jlimit (0, 16, (int) settings.getProperty ("channel", 0)));
    programChange.exchange ((bool) settings.getProperty ("programChange", true));
    midiThru.exchange ((bool) settings.getProperty ("thru", false));
    outChannel.exchange (juce::jlimit (1, 16, (int) settings.getProperty ("outChannel", 1)));
    t.removeChild (settings, nullptr);

    // The MIDI map, which also rewrites the map file.
    if (map.isValid())
    {
        midiMap->fromTree (map, true);
        t.removeChild (map, nullptr);
    }

    // The loop: waits in keptLoop until the first prepare, else goes to the looper now.
    if (loopElement.isValid())
    {
        if (loadedLoop != nullptr)
        {
            keptLoop = std::move (loadedLoop);
            lastLoop.forget();
        }

        t.removeChild (loopElement, nullptr);
        if (prepared)
            giveBackLoop();
    }

    // Band membership.
    if (band.isValid())
    {
        const auto id = band["id"].toString();
        userNamed = (bool) band.getProperty ("userNamed", false);
        if (userNamed || bandName.isEmpty())
            bandName = band["name"].toString();

        // leaves under the old id and, once prepared, joins again under the new one
        takeBandId (id);

        sourceId = band["source"].toString();
        t.removeChild (band, nullptr);
        refreshSource();
    }

    // Parameters, only from a tree of our own type.
    if (t.getType() != apvts.state.getType())
        return;

    t = withMixLaw (t);

    // A value that is not a finite number would reach the engine as one: the parameter's default
    // stands in for it.
    for (auto child : t)
    {
        if (! child.hasType ("PARAM") || ! child.hasProperty ("value") || isFiniteFloat (child["value"]))
            continue;
        if (auto* param = apvts.getParameter (child["id"].toString()))
            child.setProperty ("value", param->convertFrom0to1 (param->getDefaultValue()), nullptr);
        else
            child.removeProperty ("value", nullptr);
    }

    apvts.replaceState (t);
    // A stored value the parameter snaps or clamps is written back to the tree through the undo
    // manager; that write belongs to the load, not to the history after it.
    flushParameterState();
    undoManager.clearUndoHistory();
    presetName = t.getProperty (presetNameId, "INIT").toString();
    hasPreRoll = false;
    showingPreRoll = false;
}

//==============================================================================
void VimoZembProcessor::keepLoopAside()
{
    if (! prepared || keptLoop != nullptr)
        return;

    if (const auto loop = lastLoop.take (engine.looper))
        keptLoop = std::make_unique<KeptLoop> (*loop);
}

void VimoZembProcessor::giveBackLoop()
{
    if (keptLoop == nullptr)
        return;

    // Consumed whether or not the looper takes it.
    const auto loop = std::move (keptLoop);
    auto& looper = engine.looper;

    loopcodec::resampleTo (*loop, looper.getSampleRate(), looper.getCapacity());
    // a loop shorter than two crossfades is dropped by the looper; a longer one cut to its capacity
    looper.giveBack (loop->buffer, loopcodec::checkedSnapshot (loop->snapshot, loop->rate));
}
