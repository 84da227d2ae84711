// The loop a saved state carries: the looper's fresh copy, or its last whole copy when the audio
// thread overtakes the copy (LastLoop.h). Any thread but the audio thread.
#include "processor/LastLoop.h"

namespace vimo::zemb
{
namespace
{
constexpr double statePatienceMs = 1000.0;   // a saved state waits this long for a fresh copy
} // namespace

LastLoop::Start LastLoop::startAttempt (const Looper& looper) const
{
    // The counts are read before the copy, the edits first: a change that lands later makes the next
    // tick copy again.
    const auto edits = looper.editCount();
    return { edits, looper.changeCount(), forgets };
}

void LastLoop::keep (Looper::Copy result, std::shared_ptr<const StoredLoop> fresh, const Start& start,
                     juce::uint32 nowMs)
{
    if (start.forgets != forgets)
        return;   // a copy of the loop the looper held before it got one from elsewhere

    attemptMs = nowMs;
    overtaken = result == Looper::Copy::overtaken;

    // Two copies can run at once (the timer's and a state's); the one that started later holds the
    // newer loop, as the change count only grows.
    if (overtaken || (known && start.change < copiedChange))
        return;

    copy = result == Looper::Copy::taken ? std::move (fresh) : nullptr;
    copiedChange = start.change;
    copiedEdits = start.edits;
    known = true;
}

void LastLoop::refresh (const Looper& looper, juce::uint32 nowMs)
{
    std::unique_lock<std::mutex> guard (lock);
    const auto start = startAttempt (looper);
    if (known && start.change == copiedChange)
        return;
    // Signed: a state's attempt on another thread may be stamped a moment after this tick's time.
    const bool onlyDubbed = known && start.edits == copiedEdits;
    if ((overtaken || onlyDubbed) && (std::int32_t) (nowMs - attemptMs) < (std::int32_t) refreshMs)
        return;

    // The copy runs outside the lock: a state's copy may meanwhile wait a second for its own.
    guard.unlock();
    auto fresh = std::make_shared<StoredLoop>();
    const auto result = looper.copyLoop (fresh->buffer, fresh->snapshot, 0.0);
    fresh->rate = looper.getSampleRate();

    guard.lock();
    keep (result, std::move (fresh), start, nowMs);
}

std::shared_ptr<const StoredLoop> LastLoop::take (const Looper& looper)
{
    std::unique_lock<std::mutex> guard (lock);
    const auto start = startAttempt (looper);

    guard.unlock();
    auto fresh = std::make_shared<StoredLoop>();
    const auto result = looper.copyLoop (fresh->buffer, fresh->snapshot, statePatienceMs);
    fresh->rate = looper.getSampleRate();

    guard.lock();
    keep (result, fresh, start, juce::Time::getMillisecondCounter());
    if (result == Looper::Copy::overtaken)
        return copy;
    return result == Looper::Copy::taken ? std::move (fresh) : nullptr;
}

bool LastLoop::isCurrent (const Looper& looper) const
{
    const std::lock_guard<std::mutex> guard (lock);
    return known && copiedChange == looper.changeCount();
}

void LastLoop::forget()
{
    const std::lock_guard<std::mutex> guard (lock);
    copy.reset();
    known = false;
    ++forgets;
}
} // namespace vimo::zemb
