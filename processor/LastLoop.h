// The loop a saved state carries. The looper's copy is taken while the audio thread plays, dubs and
// edits the loop; when the audio thread overtakes every attempt (a loaded machine, a storm of
// overdub writes or requests), the state carries the last whole copy rather than no loop. That copy
// is kept fresh from the processor's timer with one attempt that never waits, and by every copy a
// state takes. A looper that holds no loop (cleared, or recording a new one) still gives none.
// Any thread but the audio thread, which never touches it: a host may ask for the state on a thread
// of its own while the timer refreshes. The lock guards only the bookkeeping, never a copy.
#pragma once

#include "processor/LoopCodec.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace vimo::zemb
{
class LastLoop
{
public:
    // Each attempt copies the whole loop, megabytes for a long one: after an overtaken attempt the
    // timer waits this long whatever changed, and after a whole copy it waits this long while only
    // overdub writes moved the loop. A change to the loop itself (UNDO, REDO, CLEAR, a new
    // recording) is copied at the next tick.
    static constexpr juce::uint32 refreshMs = 1000;

    // The timer's step: a fresh copy when the loop changed since the last one, one attempt only.
    void refresh (const Looper& looper, juce::uint32 nowMs);

    // For a saved state: the loop as it stands, else (overtaken) the last whole copy; null when the
    // looper holds no loop. Shared, so a copy the timer replaces meanwhile stays whole for the caller.
    std::shared_ptr<const StoredLoop> take (const Looper& looper);

    // The last copy is of the loop as the looper holds it now (or of no loop).
    bool isCurrent (const Looper& looper) const;

    // The looper is about to get a loop from elsewhere (a loaded state): the last copy is not of it,
    // nor is one still under way.
    void forget();

private:
    // The looper's counts just before an attempt, and the forget() calls before it.
    struct Start
    {
        std::uint32_t edits;
        std::uint64_t change;
        std::uint64_t forgets;
    };

    // Both under the lock. keep keeps what an attempt came to, unless it started before a forget() or
    // a newer copy came first.
    Start startAttempt (const Looper& looper) const;
    void keep (Looper::Copy result, std::shared_ptr<const StoredLoop> fresh, const Start& start, juce::uint32 nowMs);

    mutable std::mutex lock;
    std::shared_ptr<const StoredLoop> copy;
    std::uint64_t copiedChange = 0;   // the looper's change count just before the copy was taken
    std::uint32_t copiedEdits = 0;    // and its structural edit count
    bool known = false;               // copy (or its absence) stands for the loop at copiedChange
    juce::uint32 attemptMs = 0;       // when the last attempt, whole or overtaken, was made
    bool overtaken = false;           // the last attempt was overtaken
    std::uint64_t forgets = 0;        // forget() calls so far
};
} // namespace vimo::zemb
