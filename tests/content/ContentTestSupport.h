// Shared helpers for the content tests: the default value set and a scratch folder under the
// system's temporary directory that is removed again, so no test writes anywhere else.
#pragma once

#include "engine/ZembParams.h"

#include <juce_core/juce_core.h>

namespace vimo::zemb::test
{

inline ParamValues defaultValues()
{
    ParamValues v {};
    for (int i = 0; i < (int) v.size(); ++i)
        v[(size_t) i] = getParamSpec (i).defaultValue;
    return v;
}

// Advances a generator by n draws; every nextFloat, nextInt(n) and nextBool is one draw.
inline void advance (juce::Random& r, int n)
{
    for (int i = 0; i < n; ++i)
        r.nextInt();
}

// True when both generators are at the same place in their sequence.
inline bool sameState (juce::Random a, juce::Random b)
{
    for (int i = 0; i < 4; ++i)
        if (a.nextInt() != b.nextInt())
            return false;
    return true;
}

class TempFolder
{
public:
    TempFolder()
        // A unique name: tests run in parallel processes, and "the next free name" races between them.
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("vimo-content-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~TempFolder() { folder.deleteRecursively(); }

    const juce::File& get() const { return folder; }

private:
    juce::File folder;
};

} // namespace vimo::zemb::test
