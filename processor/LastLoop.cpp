// The loop a saved state carries: the looper's fresh copy, or its last whole copy when the audio
// thread overtakes the copy (LastLoop.h). Message thread only.
#include "processor/LastLoop.h"

namespace vimo::zemb
{
namespace
{
constexpr double statePatienceMs = 1000.0;   // a saved state waits this long for a fresh copy
} // namespace

bool LastLoop::keep (Looper::Copy result, std::unique_ptr<StoredLoop> fresh, const Looper& looper,
                     std::uint32_t edits, std::uint64_t change, juce::uint32 nowMs)
{
    attemptMs = nowMs;
    overtaken = result == Looper::Copy::overtaken;
    if (overtaken)
        return false;

    if (result == Looper::Copy::taken)
    {
        fresh->rate = looper.getSampleRate();
        copy = std::move (fresh);
    }
    else
    {
        copy.reset();
    }

    copiedChange = change;
    copiedEdits = edits;
    known = true;
    return true;
}

void LastLoop::refresh (const Looper& looper, juce::uint32 nowMs)
{
    // The counts are read before the copy, the edits first: a change that lands later makes the next
    // tick copy again.
    const auto edits = looper.editCount();
    const auto change = looper.changeCount();
    if (known && change == copiedChange)
        return;
    const bool onlyDubbed = known && edits == copiedEdits;
    if ((overtaken || onlyDubbed) && nowMs - attemptMs < refreshMs)
        return;

    auto fresh = std::make_unique<StoredLoop>();
    const auto result = looper.copyLoop (fresh->buffer, fresh->snapshot, 0.0);
    keep (result, std::move (fresh), looper, edits, change, nowMs);
}

const StoredLoop* LastLoop::take (const Looper& looper)
{
    const auto edits = looper.editCount();
    const auto change = looper.changeCount();
    auto fresh = std::make_unique<StoredLoop>();
    const auto result = looper.copyLoop (fresh->buffer, fresh->snapshot, statePatienceMs);
    keep (result, std::move (fresh), looper, edits, change, juce::Time::getMillisecondCounter());
    return copy.get();
}

void LastLoop::forget() noexcept
{
    copy.reset();
    known = false;
}
} // namespace vimo::zemb
