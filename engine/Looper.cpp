// The looper's life cycle: its buffers sized in prepare, its reset, the loop controls taken once per
// chunk, and the readouts it publishes for the user interface. The rest of the looper lives beside
// it: LooperRequests (the request word), LooperTick (recording and playback), LooperOverdubPrep (the
// spread undo copy), LooperOverview (the peak overview) and LooperSnapshot (copies across threads).
#include "engine/Looper.h"

#include "engine/ChunkValues.h"

#include <algorithm>
#include <cmath>

namespace vimo::zemb
{
namespace
{
constexpr int savedSampleCapacity = 4096;    // pre-overdub samples tick may hold between two chunks

// Table positions of the loop controls.
constexpr int loopLevelIndex = 158, loopFadeIndex = 159, loopSpeedIndex = 160, loopReverseIndex = 161;
constexpr int loopSyncIndex = 163, loopBarsIndex = 164, loopPitchIndex = 165, loopTempoIndex = 166;
constexpr int loopStartIndex = 170, loopEndIndex = 171;

using values::finiteOr;

// Rounds to the nearest whole choice, with a non-finite value taken as 0, then clamps it into
// 0..highest so it always indexes the tables below; for example 1.6 gives 2 and -3 gives 0.
int clampedChoice (float value, int highest) noexcept
{
    return std::clamp ((int) std::lround (finiteOr (value, 0.0f)), 0, highest);
}
} // namespace

Looper::Parameters Looper::Parameters::fromValues (const ParamValues& values) noexcept
{
    // LOOP SPEED choices 0, 1 and 2 map to half, normal and double speed.
    static constexpr double speeds[] = { 0.5, 1.0, 2.0 };
    // LOOP BARS choice 4 gives 8 bars; choice 0 gives 0.
    static constexpr int barCounts[] = { 0, 1, 2, 4, 8 };

    Parameters p;
    p.level = values[loopLevelIndex];
    p.fade = values[loopFadeIndex];
    p.speed = speeds[clampedChoice (values[loopSpeedIndex], 2)];
    p.reverse = values[loopReverseIndex] >= 0.5f;
    p.sync = values[loopSyncIndex] >= 0.5f;
    p.bars = barCounts[clampedChoice (values[loopBarsIndex], 4)];
    p.pitch = values[loopPitchIndex];
    // Stretch is on only when the tempo control rounds to 0; for example 0.4 gives stretch on and
    // 1 gives it off.
    p.stretch = std::lround (finiteOr (values[loopTempoIndex], 0.0f)) == 0;

    // A missing start defaults to 0 and a missing end to 1; the two may arrive in either order.
    const double a = finiteOr ((double) values[loopStartIndex], 0.0);
    const double b = finiteOr ((double) values[loopEndIndex], 1.0);
    const double s0 = std::min (a, b);
    // Start stays within 0..0.99 and end at least 0.01 above it, capped at 1; for example a=0.7,
    // b=0.2 gives 0.2..0.7, and a=b=0.5 gives 0.5..0.51.
    p.sectionStart = s0 < 0.0 ? 0.0 : std::min (s0, 0.99);
    p.sectionEnd = std::max (p.sectionStart + 0.01, std::min (1.0, std::max (a, b)));
    return p;
}

Looper::Looper()
{
    // The overview starts at silence, stored relaxed as the interface reads it.
    for (auto& point : loopOverview)
        point.store (0.0f, std::memory_order_relaxed);
}

Looper::~Looper() = default;

//==============================================================================
void Looper::prepare (double newSampleRate)
{
    // A non-positive rate falls back to 48000.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    // 32 seconds of audio: 1,536,000 samples at 48000.
    capacity = (int) (32.0 * sampleRate);
    // Crossfade of 6 ms with a floor of 16 samples: 288 at 48000; the shift window is 50 ms: 2400.
    crossfade = std::max ((int) (0.006 * sampleRate), 16);
    shiftWindow = std::max ((int) (0.05 * sampleRate), 64);
    overviewRunStart = overviewRunEnd = 0;   // the bins' runs follow the rate

    const auto size = (size_t) (capacity + crossfade + 4);
    for (auto& pair : buffers)
    {
        pair.left.assign (size, 0.0f);
        pair.right.assign (size, 0.0f);
    }

    // Gain ramps take 5 ms (1/240 per sample at 48000) and the recovery 250 ms (1/12000).
    gainStep = (float) (1.0 / (0.005 * sampleRate));
    recoverStep = (float) (1.0 / (0.25 * sampleRate));

    // One mark bit per buffer sample, rounded up to whole 64-bit words.
    prepMarkWords = (int) ((size + 63) / 64);
    prepMarks.reset (new std::atomic<std::uint64_t>[(size_t) prepMarkWords]);
    for (int w = 0; w < prepMarkWords; ++w)
        prepMarks[(size_t) w].store (0, std::memory_order_relaxed);

    savedSamples.assign ((size_t) savedSampleCapacity, SavedSample { 0, 0.0f, 0.0f });
    savedCount = 0;

    // The log's size does not follow the rate, so a later prepare keeps it.
    if (dubLog == nullptr)
        dubLog.reset (new DubEntry[(size_t) dubLogSize]);

    prepMode = PrepMode::none;
    prepProgress = prepEnd = 0;
    prepGain = 1.0f;
    // Drops a give-back raised before this prepare and returns to pair 0 before the reset.
    pendingReady.store (false, std::memory_order_release);
    current.store (0, std::memory_order_release);
    reset();
}

void Looper::resetState() noexcept
{
    state = empty;
    length = recorded = 0;
    playPos = 0.0;
    loopBeats = 0.0;
    layers = 0;
    tailCount = 0;
    shiftPhase = 0.0;
    armBar = closeBar = -1;
    closeLength = -1;
    closePending = holding = synced = canUndo = canRedo = clearedKept = false;
    playGain = dubGain = 0.0f;
    fadeGain = 1.0f;
    overviewBin = -1;
    lastDubIndex = -1;
    overviewPeak = 0.0f;
    rebuildProgress = -1;
    deferredRequests = 0;
    for (auto& point : loopOverview)
        point.store (0.0f, std::memory_order_relaxed);
}

void Looper::reset()
{
    // The reset is bracketed as an edit, so a snapshot copy taken meanwhile is thrown away and
    // retried.
    beginEdit();
    resetState();
    loopRequests.exchange (0, std::memory_order_acq_rel);
    publishReadouts();
    endEdit();
}

void Looper::setParameters (const Parameters& p) noexcept
{
    params.level = finiteOr (p.level, 0.0f);
    params.fade = std::clamp (finiteOr (p.fade, 0.0f), 0.0f, 1.0f);
    // A negative speed becomes 0.
    params.speed = std::max (finiteOr (p.speed, 1.0), 0.0);
    params.reverse = p.reverse;
    params.sync = p.sync;
    params.bars = std::max (p.bars, 0);
    params.pitch = finiteOr (p.pitch, 0.0);
    // Worked out once per chunk: +12 semitones gives 2.0, -12 gives 0.5.
    pitchRatio = std::pow (2.0, params.pitch / 12.0);
    params.stretch = p.stretch;
    params.sectionStart = std::clamp (finiteOr (p.sectionStart, 0.0), 0.0, 0.99);
    params.sectionEnd = std::clamp (finiteOr (p.sectionEnd, 1.0), params.sectionStart + 0.01, 1.0);
}

void Looper::publishReadouts() noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    // While recording, length is not yet set, so the recorded count stands in for it.
    const int len = state == recording ? recorded : length;
    const double binSamples = 0.05 * sampleRate;

    readouts.looperState.store (state, relaxed);
    readouts.loopLayers.store (layers, relaxed);
    // One overview point per 50 ms bin, rounded up and capped at 642; 1 second at 48000 gives 20.
    readouts.loopPoints.store ((int) std::min (std::ceil (len / binSamples), (double) overviewPoints), relaxed);
    readouts.loopSeconds.store (len / sampleRate, relaxed);
    // Undo is also offered when the loop was cleared but kept.
    readouts.canUndo.store (canUndo || (state == empty && clearedKept), relaxed);
    readouts.canRedo.store (canRedo, relaxed);
    // Locked only when synced and the loop spans some beats.
    readouts.loopLocked.store (synced && loopBeats > 0.0, relaxed);
    readouts.loopHolding.store (holding, relaxed);
    readouts.loopBeats.store (loopBeats, relaxed);
    readouts.loopGain.store (fadeGain, relaxed);
}
} // namespace vimo::zemb
