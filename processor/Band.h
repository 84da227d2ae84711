// The band: every instance in this process registers its rolling memory here under a unique id and a
// track name, so that one instance's memory vimo can replay what another heard. Message thread only:
// the lock is never taken on the audio thread, which reaches a member's store through the engine's
// atomic band-source pointer instead.
#pragma once

#include "engine/MemoryStore.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

namespace vimo::zemb
{
class Band
{
public:
    struct Member
    {
        juce::String id;                             // a juce::Uuid's text, or an id restored from a saved state
        juce::String name;                           // the track name the other instances show
        std::shared_ptr<const MemoryStore> store;    // the member's own memory, shared read-only
    };

    // The one band of the process, built on first use and kept until the process ends.
    static Band& get();

    // The first member with this id takes the name and store; an unknown id changes nothing.
    void update (const juce::String& id, const juce::String& name, std::shared_ptr<const MemoryStore> store);

    // The first member with this id leaves, the others keep their order; an unknown id changes nothing.
    void leave (const juce::String& id);

    // Declared before members, so the members go first when the process ends.
    juce::CriticalSection lock;
    // In order of joining; every read or change holds lock.
    std::vector<Member> members;
    // Goes up by one with every update of a member's name or store, so a reader can tell a change
    // without comparing the members; written under lock, readable without it.
    std::atomic<int> generation { 0 };

private:
    Band() = default;
    JUCE_DECLARE_NON_COPYABLE (Band)
};
} // namespace vimo::zemb
