#include "processor/Band.h"

namespace vimo::zemb
{
Band& Band::get()
{
    // A function-local static: built once, thread-safely, and destroyed at process exit.
    static Band band;
    return band;
}

void Band::update (const juce::String& id, const juce::String& name, std::shared_ptr<const MemoryStore> store)
{
    const juce::ScopedLock hold (lock);

    for (auto& member : members)
    {
        if (member.id == id)
        {
            member.name = name;
            member.store.swap (store);   // the old store is released after the lock, with the argument
            generation.fetch_add (1);
            return;
        }
    }
}

void Band::leave (const juce::String& id)
{
    // The leaving member's store reference is dropped outside the lock: a store's last release frees
    // three minutes of audio, which need not hold up the other instances' lookups.
    std::shared_ptr<const MemoryStore> released;
    {
        const juce::ScopedLock hold (lock);

        for (auto it = members.begin(); it != members.end(); ++it)
        {
            if (it->id == id)
            {
                released = std::move (it->store);
                members.erase (it);
                return;
            }
        }
    }
}
} // namespace vimo::zemb
