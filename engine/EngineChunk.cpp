// The frame of one chunk on the audio thread: the tempo and beat clocks, the order of the control
// stage (RAMP, STEPS, the DIPs, the looper's requests, capture, module gains) and the per-sample pass
// through the memory, the vimo and the voice chain. Nothing here allocates, locks or waits.
#include "engine/ZembEngine.h"

#include "engine/ChunkValues.h"
#include "engine/ParamIndex.h"

#include <algorithm>
#include <cmath>

namespace vimo::zemb
{
namespace
{
using values::choiceIndex;
using values::finiteOrZero;
using values::isOn;
} // namespace

//==============================================================================
void ZembEngine::processChunk (float* left, float* right, int n, const Transport& transport, float& inPeak, float& outPeak)
{
    if (ownStore == nullptr || left == nullptr || n <= 0)
        return;   // nothing renders before prepare has made the memory

    if (right == nullptr)
        right = left;

    // Longer calls are cut into chunks of 32 with the transport moving on between them, as the
    // processor does, so control work still runs every 32 samples.
    Transport piece = transport;
    const int firstOffset = chunkOffset;

    for (int done = 0; done < n; done += maxChunk)
    {
        const int count = std::min (maxChunk, n - done);
        chunkOffset = firstOffset + done;
        renderChunk (left + done, right + done, count, piece, inPeak, outPeak);

        if (piece.playing)
            piece.ppqPosition += count / makeClocks (piece).samplesPerBeat;
    }

    chunkOffset = firstOffset;
}

ZembEngine::Clocks ZembEngine::makeClocks (const Transport& transport) const noexcept
{
    Clocks c {};

    // Tempo outside 20..400 bpm counts as its limit; a tempo that is not a number as the usual 120.
    const double bpm = transport.bpm == transport.bpm ? transport.bpm : 120.0;
    const double secondsPerBeat = bpm > 400.0 ? 0.15 : (bpm < 20.0 ? 3.0 : 60.0 / bpm);
    c.samplesPerBeat = secondsPerBeat * sampleRate;

    // A position that is not a finite number is treated as no position at all.
    const bool positionUsable = std::isfinite (transport.ppqPosition);
    const bool known = transport.ppqKnown && positionUsable;
    const double position = positionUsable ? transport.ppqPosition : 0.0;

    c.beat = (transport.playing && positionUsable) ? position : clock;
    c.moverBeat = c.beat;
    c.follow = false;

    if (! transport.playing && known)
    {
        const bool freeRun = choiceIndex (chunkValues[param::moverClock], 0, 1) == 1;   // as the last chunk left it
        c.moverBeat = freeRun ? clock : position;
        c.follow = ! freeRun;
    }

    c.barBeat = known ? position : c.beat;
    c.marksBars = transport.playing || ! known;
    return c;
}

void ZembEngine::runLooperControl (const Transport& transport, const Clocks& clocks) noexcept
{
    const bool positionKnown = transport.ppqKnown && std::isfinite (transport.ppqPosition);
    const int state = looper.getState();
    const double perSample = 1.0 / clocks.samplesPerBeat;

    loopClock.samplesPerBeat = clocks.samplesPerBeat;

    if (transport.playing && positionKnown)
    {
        // the host plays: the looper follows its beat
        loopClock.beat = transport.ppqPosition;
        loopClock.hostSync = true;
        loopClock.running = true;
        loopAdvance = perSample;
        freeRunLatch = false;
    }
    else if (positionKnown && state != Looper::empty && state != Looper::armed && ! freeRunLatch)
    {
        // the host stands still at a known beat: a loop holds where the host stopped
        loopClock.beat = transport.ppqPosition;
        loopClock.hostSync = true;
        loopClock.running = false;
        loopAdvance = 0.0;
    }
    else
    {
        // No position, or a looper started while the host stood still: it runs on our own clock.
        if (positionKnown && (state == Looper::empty || state == Looper::armed))
            freeRunLatch = true;

        loopClock.beat = clocks.beat;
        loopClock.hostSync = false;
        loopClock.running = true;
        loopAdvance = perSample;
    }

    loopOnTop = choiceIndex (chunkValues[param::loopPlace], 0, 1) == 1;
    looper.setParameters (Looper::Parameters::fromValues (chunkValues));
    looper.serveRequests (loopClock);
}

void ZembEngine::renderChunk (float* left, float* right, int n, const Transport& transport, float& inPeak, float& outPeak)
{
    // 1. Tempo and beat clocks.
    const Clocks clocks = makeClocks (transport);

    // 2. RAMP, then STEPS, from the raw values.
    runRamp (clocks.moverBeat);
    runSteps (clocks.moverBeat, clocks.samplesPerBeat, n);

    // 3. The DIPs modulate the working copy.
    applyDips();

    // 4. Looper: clock, parameters, give-back and the requests of this chunk (one exchange).
    runLooperControl (transport, clocks);

    // 5. Capture edge and the store to read; vimo mode and mix targets; module gains; per-chunk constants.
    const bool captureOn = isOn (chunkValues[param::vimoCapture]);
    if (captureOn && ! capturePrevious)
        captureRise = true;
    capturePrevious = captureOn;
    readouts.captureHeld.store (captureOn, std::memory_order_relaxed);

    chooseReadStore (captureOn);
    const bool readingOwn = readStore == ownStore.get();

    // memory vimo: wanted mode and the VIMO mix target
    const auto vimoSettings = MemoryVimo::readSettings (chunkValues);

    for (int m = 0; m < numModules; ++m)
    {
        const float wanted = isOn (chunkValues[(size_t) (param::vimoOn + m)]) ? 1.0f : 0.0f;
        moduleGains[(size_t) m] += (wanted - moduleGains[(size_t) m]) * moduleGainCoefficient;
    }

    prepareEnvelopeChunk();
    setChainTargets (captureOn);

    // 6. Per sample through the memory and the voice chain.
    float* inL = inputLeft.data();
    float* inR = inputRight.data();
    float* wetL = wetLeft.data();
    float* wetR = wetRight.data();
    float peakIn = inPeak;

    for (int i = 0; i < n; ++i)
    {
        // Audio that is not a finite number is heard as silence and never reaches any state.
        const float plainL = finiteOrZero (left[i]);
        const float plainR = finiteOrZero (right[i]);
        float xL = plainL;
        float xR = plainR;

        // looper THROUGH FX: it records the plain input and its playback joins the input here
        if (! loopOnTop)
        {
            float loopL = 0.0f, loopR = 0.0f;
            looper.tick (plainL, plainR, loopL, loopR, loopClockAt (i));
            xL += loopL;
            xR += loopR;
        }

        inL[i] = xL;
        inR[i] = xR;
        peakIn = std::max ({ peakIn, std::abs (xL), std::abs (xR) });

        if (readingOwn)
        {
            presentCount = ownWriteCount;
            presentPosition = writeIndex;
        }

        // memory vimo: mode fade, then reads the store; its frame feeds REGEN and the VIMO mix
        const auto vimoFrame = vimo.renderSample (*readStore, presentCount, presentPosition, clocks.samplesPerBeat,
                                                  clocks.beat + i / clocks.samplesPerBeat, vimoSettings, captureRise, random);
        float vimoL = vimoFrame.left, vimoR = vimoFrame.right;

        if (! captureOn)
            writeMemory (i, xL, xR, vimoL, vimoR, clocks);

        // VIMO mix and bypass fade into the wet signal; the dry share keeps the plain input
        float outL = 0.0f, outR = 0.0f;
        mixVimo (i, xL, xR, plainL, plainR, vimoL, vimoR, outL, outR);

        triggerEnvelope (i, outL, outR, clocks);
        stepEnvelope();

        // FILTER, and AGE's draws
        shapeWet (i, outL, outR);

        wetL[i] = outL;
        wetR[i] = outR;
    }

    inPeak = peakIn;
    publishVimoReadouts();

    // STEPS triggers are one-shot per step change, whichever ENV mode heard them.
    stepTrigger = 0;

    // 7. COLOR slot, AGE and MOTION slot, then ECHO and SPACE, on the wet buffers.
    runColorAndAge (n, clocks.samplesPerBeat);
    runMotion (n, clocks.samplesPerBeat);
    runEchoAndSpace (n, clocks.samplesPerBeat);

    // 8. Per sample: dry/wet mix and output gain, looper ON TOP, limiter.
    mixOutput (left, right, n, outPeak);

    // 9. The own clock runs on from this chunk's beat.
    clock = clocks.beat + n / clocks.samplesPerBeat;
}
} // namespace vimo::zemb
