// The looper's request handling, once per chunk on the audio thread: the request word taken in one
// exchange, a loop given back by the message thread, CLEAR, UNDO, REDO, LOOP and STOP, and the state
// changes they make (a recording started or closed). Never allocates, locks or waits.
#include "engine/Looper.h"

#include <algorithm>
#include <cmath>

namespace vimo::zemb
{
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
    closeLength = -1;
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
    closeLength = -1;
}

// The length a synced recording closed on the bar line gets: its whole bars, counted from the tempo it
// was recorded at and rounded to the nearest sample as a host stop counts them. Where the bar line
// fell further from that than the sample grid explains, the tempo moved while recording: the loop
// then ends where the bar line fell.
int Looper::wholeBarLength() const noexcept
{
    constexpr std::int64_t gridSlack = 2;   // samples a bar line may sit off its count on the grid
    const double barSamples = 4.0 * samplesPerBeat;
    const auto bars = std::max<std::int64_t> (1, std::llround (recorded / barSamples));
    const auto whole = std::llround (barSamples * (double) bars);
    if (! synced || std::abs (whole - recorded) > gridSlack || whole > capacity)
        return recorded;
    return (int) whole;
}

// Closes at closeLength; what was recorded past it is the start of the seam's crossfade.
void Looper::closeOnWholeBars() noexcept
{
    const int past = recorded - closeLength;
    const int lastBin = std::clamp ((int) ((closeLength - 1) / (0.05 * sampleRate)), 0, overviewPoints - 1);
    recorded = closeLength;
    close();
    tailCount = crossfade - past;
    if (past > 0)
    {
        // the peaks of the samples past the end belong to the seam, not to the loop's overview
        for (int bin = lastBin + 1; bin < overviewPoints; ++bin)
            loopOverview[(size_t) bin].store (0.0f, std::memory_order_relaxed);
        rebuildProgress = 0;
    }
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
} // namespace vimo::zemb
