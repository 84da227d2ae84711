// The processor's side of the band: joining with its own memory, following the member whose memory it
// reads, and naming itself after the host's track. All of it runs on the message thread; the audio
// thread only reads the engine's bandSource pointer, so a store it may still be reading is released
// through the retire list, well after the pointer moved on.
#include "processor/Band.h"
#include "processor/VimoZembProcessor.h"

#include <algorithm>

using vimo::zemb::Band;

namespace
{
constexpr int maxBandNameLength = 16;   // what the band chips have room for
}

juce::String VimoZembProcessor::bandNameFrom (const juce::String& text)
{
    // trim, then upper case, then cut: a cut name may end in a blank
    return text.trim().toUpperCase().substring (0, maxBandNameLength);
}

void VimoZembProcessor::joinBand()
{
    auto& band = Band::get();

    if (bandJoined)
    {
        // a new own store after a prepare, or a new name, reaches the band this way
        band.update (bandId, bandName, engine.ownStore);
        return;
    }

    if (bandName.isEmpty())
    {
        size_t count;
        {
            const juce::ScopedLock hold (band.lock);
            count = band.members.size();
        }
        bandName = "TRACK " + juce::String ((juce::int64) count + 1);
    }

    juce::String id = bandId.isNotEmpty() ? bandId : juce::Uuid().toString();
    {
        const juce::ScopedLock hold (band.lock);

        const auto taken = [&] (const juce::String& candidate)
        {
            return std::any_of (band.members.begin(), band.members.end(),
                                [&] (const Band::Member& m) { return m.id == candidate; });
        };

        // A restored id another member already holds (the same song loaded twice): give it up, so
        // that readers of that id keep reading the member that held it first.
        while (taken (id))
            id = juce::Uuid().toString();

        band.members.push_back ({ id, bandName, engine.ownStore });
    }

    bandId = id;
    bandJoined = true;
}

void VimoZembProcessor::refreshSource (juce::uint32 nowMs)
{
    std::shared_ptr<const vimo::zemb::MemoryStore> found;

    if (sourceId.isNotEmpty())
    {
        auto& band = Band::get();
        const juce::ScopedLock hold (band.lock);

        for (const auto& member : band.members)
        {
            if (member.id == sourceId)
            {
                found = member.store;
                break;
            }
        }
    }

    if (found != sourceStore)
    {
        // Crosses to the audio thread: published before the old reference is retired, so from the
        // next chunk on nothing reads the old store; the retire list covers a chunk already running.
        engine.bandSource.store (found.get(), std::memory_order_release);

        if (sourceStore != nullptr)
            retired.emplace_back (std::move (sourceStore), nowMs);

        sourceStore = std::move (found);
    }

    // The age is taken in 32-bit unsigned arithmetic, so it stays right across the counter's wrap.
    retired.erase (std::remove_if (retired.begin(), retired.end(),
                                   [nowMs] (const auto& entry) { return (juce::uint32) (nowMs - entry.second) > retireMs; }),
                   retired.end());
}

void VimoZembProcessor::setSourceId (const juce::String& id)
{
    // choosing oneself means the own memory
    sourceId = id == bandId ? juce::String() : id;
    refreshSource();
}

void VimoZembProcessor::letGoOfSource (juce::uint32 nowMs)
{
    engine.bandSource.store (nullptr, std::memory_order_release);

    if (sourceStore != nullptr)
        retired.emplace_back (std::move (sourceStore), nowMs);

    sourceStore.reset();
}

void VimoZembProcessor::leaveBand()
{
    if (bandJoined)
        Band::get().leave (bandId);

    bandJoined = false;
}

void VimoZembProcessor::takeBandId (const juce::String& id)
{
    if (id.isEmpty() || id == bandId)
        return;

    leaveBand();
    bandId = id;

    // before the first prepare there is no own store to register; prepareToPlay joins then
    if (engine.ownStore != nullptr)
        joinBand();
}

void VimoZembProcessor::updateTrackProperties (const TrackProperties& properties)
{
    if (userNamed)
        return;

    const auto name = bandNameFrom (properties.name);
    if (name.isEmpty())
        return;

    bandName = name;

    if (bandJoined)
        Band::get().update (bandId, bandName, engine.ownStore);
}
