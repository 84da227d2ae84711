#include "engine/Looper.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include <emmintrin.h>

namespace vimo::zemb
{
namespace
{
constexpr int prepStepSamples = 2048;        // undo copy per chunk: a slice of a long loop, small next to a chunk's own work
constexpr int cleanStepSamples = 262144;     // marks cleared per chunk once a copy is abandoned
constexpr int savedSampleCapacity = 4096;    // pre-overdub samples tick may hold between two chunks
constexpr int dubLogSize = 16384;            // overdub writes a snapshot copy can catch up with
constexpr int rebuildBinsPerChunk = 16;       // at most, and no more than rebuildSamplesPerChunk allows
constexpr int rebuildSamplesPerChunk = 2048;  // loop samples the rebuild reads per chunk: it takes half a
                                              // second for a 32-second loop and never doubles a chunk's
                                              // cost the way 16 whole bins at once did
constexpr double snapshotPatienceMs = 1000.0;

// Table positions of the loop controls.
constexpr int loopLevelIndex = 158, loopFadeIndex = 159, loopSpeedIndex = 160, loopReverseIndex = 161;
constexpr int loopSyncIndex = 163, loopBarsIndex = 164, loopPitchIndex = 165, loopTempoIndex = 166;
constexpr int loopStartIndex = 170, loopEndIndex = 171;

float finiteOr (float value, float fallback) noexcept { return std::isfinite (value) ? value : fallback; }
double finiteOr (double value, double fallback) noexcept { return std::isfinite (value) ? value : fallback; }

double fractionOf (double x) noexcept { return x - std::floor (x); }

int clampedChoice (float value, int highest) noexcept
{
    return std::clamp ((int) std::lround (finiteOr (value, 0.0f)), 0, highest);
}

// The largest |left| or |right| in start..end; a sample that is not a number is passed over. Four at a
// time: the overview rebuild reads thousands of loop samples in a chunk.
float peakOf (const float* left, const float* right, int start, int end) noexcept
{
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 peaks = _mm_setzero_ps();
    int i = start;

    // maxps gives its second operand when the first is not a number: the running peaks stay put
    for (; i + 4 <= end; i += 4)
    {
        peaks = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (left + i), magnitude), peaks);
        peaks = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (right + i), magnitude), peaks);
    }

    alignas (16) float lanes[4];
    _mm_store_ps (lanes, peaks);
    float peak = std::max ({ lanes[0], lanes[1], lanes[2], lanes[3] });

    for (; i < end; ++i)
        peak = std::max (peak, std::max (std::abs (left[i]), std::abs (right[i])));
    return peak;
}
} // namespace

Looper::Parameters Looper::Parameters::fromValues (const ParamValues& values) noexcept
{
    static constexpr double speeds[] = { 0.5, 1.0, 2.0 };
    static constexpr int barCounts[] = { 0, 1, 2, 4, 8 };

    Parameters p;
    p.level = values[loopLevelIndex];
    p.fade = values[loopFadeIndex];
    p.speed = speeds[clampedChoice (values[loopSpeedIndex], 2)];
    p.reverse = values[loopReverseIndex] >= 0.5f;
    p.sync = values[loopSyncIndex] >= 0.5f;
    p.bars = barCounts[clampedChoice (values[loopBarsIndex], 4)];
    p.pitch = values[loopPitchIndex];
    p.stretch = std::lround (finiteOr (values[loopTempoIndex], 0.0f)) == 0;

    const double a = finiteOr ((double) values[loopStartIndex], 0.0);
    const double b = finiteOr ((double) values[loopEndIndex], 1.0);
    const double s0 = std::min (a, b);
    p.sectionStart = s0 < 0.0 ? 0.0 : std::min (s0, 0.99);
    p.sectionEnd = std::max (p.sectionStart + 0.01, std::min (1.0, std::max (a, b)));
    return p;
}

Looper::Looper()
{
    for (auto& point : loopOverview)
        point.store (0.0f, std::memory_order_relaxed);
}

Looper::~Looper() = default;

//==============================================================================
void Looper::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    capacity = (int) (32.0 * sampleRate);
    crossfade = std::max ((int) (0.006 * sampleRate), 16);
    shiftWindow = std::max ((int) (0.05 * sampleRate), 64);

    const auto size = (size_t) (capacity + crossfade + 4);
    for (auto& pair : buffers)
    {
        pair.left.assign (size, 0.0f);
        pair.right.assign (size, 0.0f);
    }

    gainStep = (float) (1.0 / (0.005 * sampleRate));
    recoverStep = (float) (1.0 / (0.25 * sampleRate));

    prepMarkWords = (int) ((size + 63) / 64);
    prepMarks.reset (new std::atomic<std::uint64_t>[(size_t) prepMarkWords]);
    for (int w = 0; w < prepMarkWords; ++w)
        prepMarks[(size_t) w].store (0, std::memory_order_relaxed);

    savedSamples.assign ((size_t) savedSampleCapacity, SavedSample { 0, 0.0f, 0.0f });
    savedCount = 0;

    if (dubLog == nullptr)
        dubLog.reset (new DubEntry[(size_t) dubLogSize]);

    prepMode = PrepMode::none;
    prepProgress = prepEnd = 0;
    prepGain = 1.0f;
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
    params.speed = std::max (finiteOr (p.speed, 1.0), 0.0);
    params.reverse = p.reverse;
    params.sync = p.sync;
    params.bars = std::max (p.bars, 0);
    params.pitch = finiteOr (p.pitch, 0.0);
    pitchRatio = std::pow (2.0, params.pitch / 12.0);
    params.stretch = p.stretch;
    params.sectionStart = std::clamp (finiteOr (p.sectionStart, 0.0), 0.0, 0.99);
    params.sectionEnd = std::clamp (finiteOr (p.sectionEnd, 1.0), params.sectionStart + 0.01, 1.0);
}

float Looper::getOverview (int point) const noexcept
{
    return loopOverview[(size_t) std::clamp (point, 0, overviewPoints - 1)].load (std::memory_order_relaxed);
}

//==============================================================================
void Looper::beginEdit() noexcept
{
    if (editOpen)
        return;

    editOpen = true;
    editGeneration.store (editGeneration.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);
}

void Looper::endEdit() noexcept
{
    if (! editOpen)
        return;

    publishShape();
    editGeneration.store (editGeneration.load (std::memory_order_relaxed) + 1, std::memory_order_release);
    editOpen = false;
}

void Looper::publishShape() noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    sharedLength.store (length, relaxed);
    sharedState.store (state, relaxed);
    sharedLayers.store (layers, relaxed);
    sharedSynced.store (synced, relaxed);
    sharedStartBeat.store (startBeat, relaxed);
    sharedLoopBeats.store (loopBeats, relaxed);
    sharedSamplesPerBeat.store (samplesPerBeat, relaxed);

    const bool lazy = (prepMode == PrepMode::copying || prepMode == PrepMode::bakeOnly) && prepGain != 1.0f;
    sharedPrepPair.store (lazy ? prepPair : -1, relaxed);
    sharedPrepProgress.store (prepProgress, relaxed);
    sharedPrepEnd.store (prepEnd, relaxed);
    sharedPrepGain.store (prepGain, relaxed);
}

void Looper::publishReadouts() noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    const int len = state == recording ? recorded : length;
    const double binSamples = 0.05 * sampleRate;

    readouts.looperState.store (state, relaxed);
    readouts.loopLayers.store (layers, relaxed);
    readouts.loopPoints.store ((int) std::min (std::ceil (len / binSamples), (double) overviewPoints), relaxed);
    readouts.loopSeconds.store (len / sampleRate, relaxed);
    readouts.canUndo.store (canUndo || (state == empty && clearedKept), relaxed);
    readouts.canRedo.store (canRedo, relaxed);
    readouts.loopLocked.store (synced && loopBeats > 0.0, relaxed);
    readouts.loopHolding.store (holding, relaxed);
    readouts.loopBeats.store (loopBeats, relaxed);
    readouts.loopGain.store (fadeGain, relaxed);
}

//==============================================================================
void Looper::startRecording (const Clock& clock) noexcept
{
    beginEdit();

    // A new recording abandons the loop whose undo copy may still be under way.
    if (prepMode == PrepMode::copying || prepMode == PrepMode::bakeOnly)
    {
        prepMode = PrepMode::cleanOnly;
        savedCount = 0;
    }

    state = recording;
    recorded = 0;
    closePending = false;
    closeBar = -1;
    overviewBin = -1;
    overviewPeak = 0.0f;
    for (auto& point : loopOverview)
        point.store (0.0f, std::memory_order_relaxed);
    layers = 0;
    canUndo = canRedo = clearedKept = false;
    synced = params.sync;
    startBeat = synced ? 4.0 * std::round (clock.beat / 4.0) : clock.beat;
    samplesPerBeat = clock.samplesPerBeat;
}

void Looper::close() noexcept
{
    beginEdit();
    length = std::max (recorded, 2 * crossfade);
    loopBeats = ! synced ? 0.0
                         : 4.0 * (params.bars > 0 ? (double) params.bars
                                                  : std::max (1.0, std::round (recorded / (4.0 * samplesPerBeat))));
    state = playing;
    playPos = params.reverse ? length - 1.0 : 0.0;
    playGain = 0.0f;
    lastDubIndex = -1;
    tailCount = crossfade;
    layers = 1;
    closePending = false;
}

void Looper::takeOverGivenLoop() noexcept
{
    beginEdit();

    if (prepMode == PrepMode::copying || prepMode == PrepMode::bakeOnly)
    {
        prepMode = PrepMode::cleanOnly;
        savedCount = 0;
    }

    current.store (1 - current.load (std::memory_order_relaxed), std::memory_order_release);
    length = pendingLength;
    synced = pending.locked;
    startBeat = pending.startBeat;
    loopBeats = pending.loopBeats;
    samplesPerBeat = pending.samplesPerBeat;
    layers = std::max (pending.layers, 1);
    state = pending.state == stopped ? stopped : playing;
    playPos = 0.0;
    playGain = dubGain = 0.0f;
    tailCount = 0;
    lastDubIndex = -1;
    canUndo = canRedo = clearedKept = false;
    rebuildProgress = 0;
}

// Instead of copying the whole loop (and baking LOOP FADE into it) inside one chunk, the copy runs
// over the next chunks; until a sample is done, reads apply the fade gain and writes save it first.
void Looper::startOverdub() noexcept
{
    beginEdit();
    prepMode = PrepMode::copying;
    prepPair = current.load (std::memory_order_relaxed);
    prepEnd = length + crossfade;
    prepProgress = 0;
    prepGain = fadeGain < 1.0f ? fadeGain : 1.0f;
    savedCount = 0;
    fadeGain = 1.0f;

    rebuildProgress = 0;
    canUndo = true;
    canRedo = false;
    layers += 1;
    state = overdubbing;
}

void Looper::stepPrep (bool otherPairFree) noexcept
{
    if (prepMode == PrepMode::none)
        return;

    const bool copying = prepMode == PrepMode::copying;
    if (copying && ! otherPairFree)
        return;  // the giver owns the other pair for now: neither copy nor bake until it is done

    auto& source = buffers[(size_t) prepPair];
    auto& target = buffers[(size_t) (1 - prepPair)];
    float* srcL = source.left.data();
    float* srcR = source.right.data();
    float* dstL = target.left.data();
    float* dstR = target.right.data();

    if (copying)
    {
        for (int k = 0; k < savedCount; ++k)
        {
            const auto& s = savedSamples[(size_t) k];
            dstL[s.index] = s.left;
            dstR[s.index] = s.right;
        }
        savedCount = 0;
    }

    const bool cleaning = prepMode == PrepMode::cleanOnly;
    const float gain = prepGain;
    const bool bake = ! cleaning && gain != 1.0f;
    if (bake)
        beginEdit();

    const int start = prepProgress;
    const int end = std::min (start + (cleaning ? cleanStepSamples : prepStepSamples), prepEnd);

    for (int lo = start; lo < end; lo += 64)
    {
        auto& markWord = prepMarks[(size_t) (lo >> 6)];
        const int hi = std::min (lo + 64, end);

        if (! cleaning)
        {
            const auto marks = markWord.load (std::memory_order_relaxed);
            if (marks == 0)
            {
                if (copying)
                {
                    std::memcpy (dstL + lo, srcL + lo, sizeof (float) * (size_t) (hi - lo));
                    std::memcpy (dstR + lo, srcR + lo, sizeof (float) * (size_t) (hi - lo));
                }
                if (bake)
                    for (int i = lo; i < hi; ++i)
                    {
                        srcL[i] *= gain;
                        srcR[i] *= gain;
                    }
            }
            else
            {
                for (int i = lo; i < hi; ++i)
                {
                    if ((marks >> (i - lo)) & 1u)
                        continue;
                    if (copying)
                    {
                        dstL[i] = srcL[i];
                        dstR[i] = srcR[i];
                    }
                    if (bake)
                    {
                        srcL[i] *= gain;
                        srcR[i] *= gain;
                    }
                }
            }
        }

        markWord.store (0, std::memory_order_relaxed);
    }

    prepProgress = end;
    if (prepProgress >= prepEnd)
        prepMode = PrepMode::none;
}

void Looper::prepareIndexForWrite (int index) noexcept
{
    if (prepMode != PrepMode::copying && prepMode != PrepMode::bakeOnly)
        return;
    if (index < prepProgress || index >= prepEnd)
        return;

    auto& markWord = prepMarks[(size_t) (index >> 6)];
    const auto bit = std::uint64_t { 1 } << (index & 63);
    const auto marks = markWord.load (std::memory_order_relaxed);
    if ((marks & bit) != 0)
        return;
    markWord.store (marks | bit, std::memory_order_relaxed);

    auto& pair = buffers[(size_t) prepPair];
    if (prepMode == PrepMode::copying)
    {
        if (savedCount < (int) savedSamples.size())
        {
            savedSamples[(size_t) savedCount++] = { index, pair.left[(size_t) index], pair.right[(size_t) index] };
        }
        else
        {
            // More writes than one chunk can hold: keep the sound right and give up the undo copy.
            prepMode = PrepMode::bakeOnly;
            savedCount = 0;
            canUndo = false;
        }
    }

    if (prepGain != 1.0f)
    {
        pair.left[(size_t) index] *= prepGain;
        pair.right[(size_t) index] *= prepGain;
    }
}

bool Looper::lazyGainActive() const noexcept
{
    return (prepMode == PrepMode::copying || prepMode == PrepMode::bakeOnly) && prepGain != 1.0f
           && current.load (std::memory_order_relaxed) == prepPair;
}

float Looper::heard (const float* data, int index) const noexcept
{
    if (index >= prepProgress && index < prepEnd && lazyGainActive())
    {
        const auto marks = prepMarks[(size_t) (index >> 6)].load (std::memory_order_relaxed);
        if (((marks >> (index & 63)) & 1u) == 0)
            return data[index] * prepGain;
    }
    return data[index];
}

float Looper::readLinear (const float* data, double position) const noexcept
{
    const int i0 = std::clamp ((int) position, 0, length - 1);
    const int i1 = i0 + 1 >= length ? 0 : i0 + 1;
    const float frac = (float) (position - i0);
    const float a = heard (data, i0);
    const float b = heard (data, i1);
    return a + (b - a) * frac;
}

void Looper::writeOverviewPeak (int index, float peak) noexcept
{
    const int bin = std::clamp ((int) (index / (0.05 * sampleRate)), 0, overviewPoints - 1);
    if (bin != overviewBin)
    {
        overviewBin = bin;
        overviewPeak = 0.0f;
    }
    overviewPeak = std::max (overviewPeak, peak);
    loopOverview[(size_t) bin].store (overviewPeak, std::memory_order_relaxed);
}

void Looper::stepOverviewRebuild() noexcept
{
    if (rebuildProgress < 0 || length < 1)
        return;

    const int binSamples = std::max ((int) (0.05 * sampleRate), 1);
    const auto& pair = buffers[(size_t) current.load (std::memory_order_relaxed)];
    const float* left = pair.left.data();
    const float* right = pair.right.data();
    const bool lazy = lazyGainActive();

    // Up to 16 bins, read in pieces of at most rebuildSamplesPerChunk samples; a bin's peak is
    // published once its last piece is read.
    int budget = std::min (rebuildSamplesPerChunk, rebuildBinsPerChunk * binSamples);

    while (budget > 0 && rebuildProgress < length)
    {
        const int binStart = rebuildProgress / binSamples * binSamples;
        const int binEnd = std::min (binStart + binSamples, length);
        const int start = rebuildProgress;
        const int end = std::min (binEnd, start + budget);

        if (start == binStart)
            rebuildPeak = 0.0f;

        float peak = rebuildPeak;

        if (! lazy || end <= prepProgress || start >= prepEnd)
        {
            peak = std::max (peak, peakOf (left, right, start, end));
        }
        else
        {
            // Not yet baked samples sound at prepGain: whole unmarked words scale at once.
            for (int lo = start; lo < end;)
            {
                const int hi = std::min ((lo | 63) + 1, end);
                const auto marks = prepMarks[(size_t) (lo >> 6)].load (std::memory_order_relaxed);
                if (hi <= prepProgress || lo >= prepEnd)
                    peak = std::max (peak, peakOf (left, right, lo, hi));
                else if (marks == 0 && lo >= prepProgress)
                    peak = std::max (peak, peakOf (left, right, lo, hi) * prepGain);
                else
                    for (int i = lo; i < hi; ++i)
                        peak = std::max (peak, std::max (std::abs (heard (left, i)), std::abs (heard (right, i))));
                lo = hi;
            }
        }

        rebuildPeak = peak;
        budget -= end - start;
        rebuildProgress = end;

        if (end == binEnd)
        {
            loopOverview[(size_t) std::clamp (binStart / binSamples, 0, overviewPoints - 1)].store (peak, std::memory_order_relaxed);
            rebuildProgress = binStart + binSamples;
        }
    }

    if (rebuildProgress >= length)
        rebuildProgress = -1;
}

//==============================================================================
void Looper::serveRequests (const Clock& clock) noexcept
{
    int requests = loopRequests.exchange (0, std::memory_order_acq_rel) | deferredRequests;
    deferredRequests = 0;

    const double passSamples = std::max (1.0, length * std::max (params.sectionEnd - params.sectionStart, 0.01)
                                                  / std::max (params.speed, 0.25));
    fadeFactor = params.fade > 0.0f ? (float) std::pow (1.0 - 0.5 * params.fade, 1.0 / passSamples) : 1.0f;
    recoverStep = (float) (1.0 / (0.25 * sampleRate));

    // Give-back hand-shake: while this flag is up the giver waits before choosing the other pair; once
    // it has raised giveBackBusy we leave that pair (and which pair is current) alone.
    servingRequests.store (true, std::memory_order_seq_cst);
    const bool giverBusy = giveBackBusy.load (std::memory_order_seq_cst);

    // 1. A loop given back by the message thread.
    if (! giverBusy && pendingReady.exchange (false, std::memory_order_acq_rel))
        takeOverGivenLoop();

    // Requests that need the other pair wait for the undo copy or the giver to finish.
    const bool pairWorkWaits = giverBusy || prepMode != PrepMode::none;

    if (requests != 0)
        beginEdit();

    if ((requests & clear) != 0)
    {
        // 2. CLEAR alone; the loop stays in the buffers for UNDO.
        if (length >= 1 && state != recording)
        {
            kept = { state, synced && loopBeats > 0.0, loopBeats, startBeat, samplesPerBeat, layers };
            keptLength = length;
            clearedKept = true;
        }
        const auto keptCopy = kept;
        const int keptLengthCopy = keptLength;
        const bool clearedKeptCopy = clearedKept;
        reset();
        kept = keptCopy;
        keptLength = keptLengthCopy;
        clearedKept = clearedKeptCopy;
    }
    else
    {
        if (pairWorkWaits && (requests & (undo | redo)) != 0)
        {
            deferredRequests |= requests & (undo | redo);
            requests &= ~(undo | redo);
        }

        bool undoServed = false;
        bool chunkDone = false;

        // 3. UNDO: a cleared loop comes back, else the overdub is undone.
        if ((requests & undo) != 0)
        {
            if (state == empty && clearedKept)
            {
                beginEdit();
                length = keptLength;
                synced = kept.locked;
                startBeat = kept.startBeat;
                loopBeats = kept.loopBeats;
                samplesPerBeat = kept.samplesPerBeat;
                layers = kept.layers;
                state = kept.state == stopped ? stopped : playing;
                playPos = 0.0;
                clearedKept = false;
                rebuildProgress = 0;
                undoServed = chunkDone = true;
            }
            else if (canUndo && state != armed && state != recording)
            {
                beginEdit();
                current.store (1 - current.load (std::memory_order_relaxed), std::memory_order_release);
                canUndo = false;
                canRedo = true;
                layers = layers < 3 ? 1 : layers - 1;
                rebuildProgress = 0;
                undoServed = true;
            }
        }

        if (! chunkDone)
        {
            // 4. REDO.
            if ((requests & redo) != 0 && ! undoServed && canRedo && state != armed && state != recording)
            {
                beginEdit();
                current.store (1 - current.load (std::memory_order_relaxed), std::memory_order_release);
                canUndo = true;
                canRedo = false;
                layers += 1;
                rebuildProgress = 0;
            }

            // 5. Overview rebuild, a few bins per chunk.
            stepOverviewRebuild();

            // An overdub start needs the other pair: it waits, with a STOP of the same chunk kept behind it.
            if ((requests & press) != 0 && state == playing && pairWorkWaits)
            {
                deferredRequests |= requests & (press | stop);
                requests &= ~(press | stop);
            }

            // 6. LOOP.
            if ((requests & press) != 0)
            {
                switch (state)
                {
                    case empty:
                        if (params.sync)
                        {
                            state = armed;
                            armBar = -1;
                        }
                        else
                        {
                            startRecording (clock);
                        }
                        break;
                    case armed:       state = empty; break;
                    case recording:
                        if (params.sync)
                            closePending = true;
                        else
                            close();
                        break;
                    case playing:     startOverdub(); break;
                    case overdubbing: state = playing; break;
                    case stopped:
                        state = playing;
                        playPos = params.reverse ? length - 1.0 : 0.0;
                        break;
                    default: break;
                }
            }

            // 7. STOP.
            if ((requests & stop) != 0)
            {
                if (state == armed)
                {
                    state = empty;
                }
                else if (state == recording)
                {
                    close();
                    state = stopped;
                }
                else if (state == playing || state == overdubbing)
                {
                    state = stopped;
                }
            }
        }
    }

    stepPrep (! giverBusy);

    // 8.
    publishReadouts();
    endEdit();
    servingRequests.store (false, std::memory_order_release);
}

//==============================================================================
void Looper::blendSeam() noexcept
{
    beginEdit();
    auto& pair = buffers[(size_t) current.load (std::memory_order_relaxed)];
    float* left = pair.left.data();
    float* right = pair.right.data();
    const int len = length;
    const int n = crossfade;

    for (int i = 0; i < n; ++i)
    {
        prepareIndexForWrite (i);
        prepareIndexForWrite (len + i);
        const float w = (float) i / (float) n;
        left[i] = left[i] * w + left[len + i] * (1.0f - w);
        right[i] = right[i] * w + right[len + i] * (1.0f - w);
    }
}

void Looper::tick (float inL, float inR, float& outL, float& outR, const Clock& clock) noexcept
{
    if (! std::isfinite (inL)) inL = 0.0f;
    if (! std::isfinite (inR)) inR = 0.0f;

    const double clockSpb = clock.samplesPerBeat > 0.0 ? clock.samplesPerBeat : 24000.0;
    const double beat = clock.beat;
    const auto bar = (std::int64_t) std::floor (beat / 4.0);
    const bool held = clock.hostSync && ! clock.running;

    // 1. Armed: wait for the next bar line; recording starts on its first sample.
    if (state == armed)
    {
        holding = held;
        if (held)
        {
            armBar = -1;
        }
        else
        {
            if (armBar < 0)
            {
                if ((beat / 4.0 - (double) bar) * 4.0 * clockSpb < 1.0)
                    startRecording (clock);
                else
                    armBar = bar;
            }
            if (state == armed && armBar >= 0 && bar != armBar)
                startRecording (clock);
        }

        if (state == armed)
        {
            endEdit();
            return;
        }
    }

    const int cur = current.load (std::memory_order_relaxed);
    auto& pair = buffers[(size_t) cur];
    float* left = pair.left.data();
    float* right = pair.right.data();

    // 2. Recording.
    if (state == recording)
    {
        if (synced && held)
        {
            // The host stopped: keep the whole bars, or drop a recording shorter than one.
            const auto wholeBars = (std::int64_t) std::floor (recorded / (4.0 * samplesPerBeat));
            if (wholeBars >= 1)
            {
                recorded = (int) std::llround (samplesPerBeat * 4.0 * (double) wholeBars);
                close();
                loopBeats = 4.0 * (double) wholeBars;
                layers = 1;
            }
            else
            {
                reset();
            }
        }
        else
        {
            left[recorded] = inL;
            right[recorded] = inR;
            writeOverviewPeak (recorded, std::max (std::abs (inL), std::abs (inR)));
            recorded += 1;

            bool shouldClose = params.bars > 0 && recorded >= std::llround (4.0 * params.bars * clockSpb);
            if (closePending)
            {
                if (closeBar < 0)
                    closeBar = bar;
                else if (bar != closeBar)
                    shouldClose = true;
            }
            if (recorded >= capacity)
                shouldClose = true;
            if (shouldClose)
                close();
        }

        endEdit();
        return;
    }

    // 3.
    if (state == empty || length <= 0)
    {
        endEdit();
        return;
    }

    // 4. Seam: record what follows the loop's end, then blend it into the loop's start.
    if (tailCount > 0 && ! held)
    {
        const int index = length + (crossfade - tailCount);
        prepareIndexForWrite (index);
        left[index] = inL;
        right[index] = inR;
        if (--tailCount == 0)
            blendSeam();
    }

    // 5.
    const bool locked = synced && loopBeats > 0.0;
    holding = held && locked;
    const double speed = params.speed;
    const double speedEff = locked ? speed * (samplesPerBeat / clockSpb) : speed;
    const double sectionStart = params.sectionStart;
    const double sectionEnd = params.sectionEnd;
    const double sectionWidth = sectionEnd - sectionStart;
    const auto len = (double) length;

    // 6. A locked loop takes its position from the beat.
    if (locked)
    {
        const double f = fractionOf ((beat - startBeat) * speed / (loopBeats * sectionWidth)) * sectionWidth;
        const double fraction = params.reverse ? sectionEnd - f : sectionStart + f;
        double target = std::min (fraction * len, len - 1e-6);
        if (target < 0.0)
            target = 0.0;

        double distance = std::abs (target - playPos);
        distance = std::min (distance, len - distance);
        if (distance > 2.0 * speedEff + 4.0)
            playGain = 0.0f;  // a jump fades in

        playPos = target >= len ? 0.0 : target;
    }

    // 7. Gains.
    const bool sounding = (state == playing || state == overdubbing) && ! holding;
    playGain = sounding ? std::min (1.0f, playGain + gainStep) : std::max (0.0f, playGain - gainStep);
    const bool dubbing = state == overdubbing && ! holding;
    dubGain = dubbing ? std::min (1.0f, dubGain + gainStep) : std::max (0.0f, dubGain - gainStep);

    if (playGain <= 0.0f && dubGain <= 0.0f)
    {
        endEdit();
        return;
    }

    // 8. LOOP FADE: each pass of the section loses (1 - 0.5 fade) of its level.
    const float fade = params.fade;
    if (state == playing && ! holding)
    {
        if (fade > 0.0f)
            fadeGain *= 1.0f - (1.0f - fadeFactor) * playGain;
        else
            fadeGain = std::min (1.0f, fadeGain + recoverStep);
    }
    const float g = playGain * params.level * fadeGain;

    // 9. Pitch, and with STRETCH on a locked loop the tempo change undone.
    double rate = pitchRatio;
    if (locked && params.stretch)
        rate *= clockSpb / samplesPerBeat;
    const double dir = params.reverse ? -1.0 : 1.0;

    // 10. Play: two crossfading taps behind the head shift the pitch.
    if (std::abs (rate - 1.0) > 1e-6)
    {
        const auto window = (double) shiftWindow;
        const double p = shiftPhase;
        const double ramp = 2.0 * p / window - 1.0;
        const auto gainA = (float) (1.0 - std::abs (ramp));
        const auto gainB = (float) std::abs (ramp);

        auto wrap = [len] (double x)
        {
            x = std::fmod (x, len);
            if (x < 0.0)
                x += len;
            return x >= len ? 0.0 : x;
        };

        const double tapA = wrap (playPos - dir * p);
        const double tapB = wrap (playPos - dir * fractionOf (p / window + 0.5) * window);
        outL += (readLinear (left, tapA) * gainA + readLinear (left, tapB) * gainB) * g;
        outR += (readLinear (right, tapA) * gainA + readLinear (right, tapB) * gainB) * g;

        if (! holding)
        {
            double next = std::fmod (p + speedEff * (1.0 - rate), window);
            if (next < 0.0)
                next += window;
            shiftPhase = next >= window ? 0.0 : next;
        }
    }
    else
    {
        outL += readLinear (left, playPos) * g;
        outR += readLinear (right, playPos) * g;
    }

    // 11. Overdub, once per loop sample.
    const int index = std::clamp ((int) playPos, 0, length - 1);
    if (index != lastDubIndex && dubGain > 0.0f && ! holding)
    {
        lastDubIndex = index;
        prepareIndexForWrite (index);

        const float keep = 1.0f - 0.5f * fade * playGain;
        const float newL = left[index] * keep + inL * dubGain;
        const float newR = right[index] * keep + inR * dubGain;

        // Log the write before making it, so a snapshot copy that sees it can also replay it.
        const auto sequence = dubSequence.load (std::memory_order_relaxed) + 1;
        auto& entry = dubLog[(size_t) (sequence & (dubLogSize - 1))];
        entry.index.store (index, std::memory_order_relaxed);
        entry.left.store (newL, std::memory_order_relaxed);
        entry.right.store (newR, std::memory_order_relaxed);
        dubSequence.store (sequence, std::memory_order_release);
        std::atomic_thread_fence (std::memory_order_release);

        left[index] = newL;
        right[index] = newR;
        writeOverviewPeak (index, std::max (std::abs (newL), std::abs (newR)));
    }

    // 12. Advance, wrapping inside the section.
    if (! locked)
    {
        const double lo = sectionStart * len;
        const double hi = sectionEnd * len;
        double pos = playPos + dir * speed;
        if (pos >= hi)
            pos -= hi - lo;
        else if (pos < lo)
            pos += hi - lo;
        if (pos < lo || pos >= hi)
            pos = lo;
        playPos = pos;
    }

    // 13.
    readouts.loopPosition.store ((float) (playPos / len), std::memory_order_relaxed);
    readouts.loopGain.store (fadeGain, std::memory_order_relaxed);
    endEdit();
}

//==============================================================================
bool Looper::getSnapshot (juce::AudioBuffer<float>& buffer, Snapshot& snapshot) const
{
    // A copy is kept only if no structural edit ran while it was taken; overdub writes that landed
    // meanwhile are replayed from their log, so the copy is the loop as it stood at one instant.
    constexpr auto relaxed = std::memory_order_relaxed;
    const double deadline = juce::Time::getMillisecondCounterHiRes() + snapshotPatienceMs;

    while (juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        const auto generation = editGeneration.load (std::memory_order_acquire);
        if ((generation & 1u) != 0)
        {
            std::this_thread::yield();
            continue;
        }

        const auto firstWrite = dubSequence.load (std::memory_order_acquire);
        const int len = sharedLength.load (relaxed);
        const int loopState = sharedState.load (relaxed);
        const int pairIndex = current.load (relaxed);
        const int lazyPair = sharedPrepPair.load (relaxed);
        const int progress = sharedPrepProgress.load (relaxed);
        const int lazyEnd = sharedPrepEnd.load (relaxed);
        const float lazyGain = sharedPrepGain.load (relaxed);

        Snapshot shape;
        shape.state = loopState;
        shape.locked = sharedSynced.load (relaxed) && sharedLoopBeats.load (relaxed) > 0.0;
        shape.loopBeats = sharedLoopBeats.load (relaxed);
        shape.startBeat = sharedStartBeat.load (relaxed);
        shape.samplesPerBeat = sharedSamplesPerBeat.load (relaxed);
        shape.layers = sharedLayers.load (relaxed);

        const bool sizeValid = len > 0 && (size_t) len <= buffers[0].left.size();
        if (! sizeValid || loopState == recording)
        {
            std::atomic_thread_fence (std::memory_order_acquire);
            if (editGeneration.load (relaxed) == generation)
                return false;
            continue;
        }

        if (buffer.getNumChannels() != 2 || buffer.getNumSamples() != len)
            buffer.setSize (2, len);

        const auto& pair = buffers[(size_t) pairIndex];
        for (int channel = 0; channel < 2; ++channel)
        {
            const float* source = channel == 0 ? pair.left.data() : pair.right.data();
            float* destination = buffer.getWritePointer (channel);
            std::memcpy (destination, source, sizeof (float) * (size_t) len);

            if (lazyPair == pairIndex)
                for (int i = progress; i < std::min (len, lazyEnd); ++i)
                    if (((prepMarks[(size_t) (i >> 6)].load (relaxed) >> (i & 63)) & 1u) == 0)
                        destination[i] *= lazyGain;
        }

        std::atomic_thread_fence (std::memory_order_acquire);
        const auto lastWrite = dubSequence.load (relaxed);
        if (lastWrite - firstWrite + 2 > (std::uint64_t) dubLogSize)
            continue;

        for (auto sequence = firstWrite + 1; sequence <= lastWrite; ++sequence)
        {
            const auto& entry = dubLog[(size_t) (sequence & (dubLogSize - 1))];
            const int index = entry.index.load (relaxed);
            if (index >= 0 && index < len)
            {
                buffer.setSample (0, index, entry.left.load (relaxed));
                buffer.setSample (1, index, entry.right.load (relaxed));
            }
        }

        std::atomic_thread_fence (std::memory_order_acquire);
        const auto writesAfter = dubSequence.load (relaxed);
        if (editGeneration.load (relaxed) != generation || writesAfter - firstWrite + 2 > (std::uint64_t) dubLogSize)
            continue;

        snapshot = shape;
        return true;
    }

    return false;
}

bool Looper::giveBack (const juce::AudioBuffer<float>& audio, const Snapshot& snapshot)
{
    if (capacity <= 0 || audio.getNumChannels() < 1)
        return false;

    const int count = std::min (audio.getNumSamples(), capacity);
    if (count < 2 * crossfade)
        return false;

    // Raise the flag, then wait out a request step that began before it: from here on the audio
    // thread neither flips pairs nor touches the other one until pendingReady is taken.
    giveBackBusy.store (true, std::memory_order_seq_cst);
    while (servingRequests.load (std::memory_order_seq_cst))
        std::this_thread::yield();

    auto& pair = buffers[(size_t) (1 - current.load (std::memory_order_acquire))];
    const float* sourceL = audio.getReadPointer (0);
    const float* sourceR = audio.getReadPointer (audio.getNumChannels() > 1 ? 1 : 0);
    for (int i = 0; i < count; ++i)
    {
        pair.left[(size_t) i] = finiteOr (sourceL[i], 0.0f);
        pair.right[(size_t) i] = finiteOr (sourceR[i], 0.0f);
    }
    std::fill (pair.left.begin() + count, pair.left.begin() + count + crossfade, 0.0f);
    std::fill (pair.right.begin() + count, pair.right.begin() + count + crossfade, 0.0f);

    pending = snapshot;
    pendingLength = count;
    pendingReady.store (true, std::memory_order_release);
    giveBackBusy.store (false, std::memory_order_seq_cst);
    return true;
}
} // namespace vimo::zemb
