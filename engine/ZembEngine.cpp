// The engine's life cycle: its readouts, construction and prepare, which sizes the memory, the looper,
// the chain and every buffer for the rate and resets all state while audio is stopped. The audio path
// lives beside it: EngineChunk (the frame of a chunk), EngineModulation (RAMP, STEPS, the DIPs),
// EngineEnvelope (ENV), EngineMemoryWrite (the memory and the store read) and VoiceChain (the chain
// and the output mix).
#include "engine/ZembEngine.h"

#include <algorithm>
#include <cmath>

namespace vimo::zemb
{
ZembEngine::Readouts::Readouts (Looper& looper)
    : looperState (looper.readouts.looperState),
      loopLayers (looper.readouts.loopLayers),
      loopPoints (looper.readouts.loopPoints),
      loopOverview (looper.loopOverview),
      loopSeconds (looper.readouts.loopSeconds),
      loopLocked (looper.readouts.loopLocked),
      loopBeats (looper.readouts.loopBeats),
      loopPosition (looper.readouts.loopPosition),
      loopGain (looper.readouts.loopGain),
      canUndo (looper.readouts.canUndo),
      canRedo (looper.readouts.canRedo),
      dawStopped (looper.readouts.loopHolding)
{
    for (auto& mark : grainMarks)
        mark.store (-1.0f, std::memory_order_relaxed);
}

ZembEngine::ZembEngine()
{
    for (int i = 0; i < numParams; ++i)
        blockValues[(size_t) i] = getParamSpec (i).defaultValue;

    chunkValues = blockValues;
    moduleGains.fill (1.0f);

    for (auto* buffer : { &inputLeft, &inputRight, &wetLeft, &wetRight, &sendLeft, &sendRight, &dryLeft, &dryRight })
        buffer->assign ((size_t) blockSize, 0.0f);
}

ZembEngine::~ZembEngine() = default;

//==============================================================================
void ZembEngine::prepare (double newSampleRate, int newBlockSize)
{
    // A rate that is not a positive finite number runs at 48000 Hz; the top limit keeps
    // 180 s of memory countable in an int.
    const double r = (std::isfinite (newSampleRate) && newSampleRate > 0.0) ? std::min (newSampleRate, 768000.0) : 48000.0;

    sampleRate = r;
    blockSize = std::max (newBlockSize, maxChunk);

    ownStore.reset();
    ownStore = std::make_shared<MemoryStore> (r, (int) (180.0 * r));
    readStore = ownStore.get();
    readCapacity = ownStore->capacity;

    // Looper: 32 s of two buffer pairs, crossfade, pitch window and fade step for the rate; reset.
    looper.prepare (r);

    envelope.rate = r;
    envelope.fastRise = (float) (1.0 - std::exp (-1.0 / (0.0005 * r)));
    envelope.fastFall = (float) (1.0 - std::exp (-1.0 / (0.03 * r)));
    envelope.slowFollow = (float) (1.0 - std::exp (-1.0 / (0.25 * r)));

    // AGE lines, FILTER, COLOR and MOTION slots, echo lines and SPACE reverb for the rate.
    prepareChain();

    for (auto* buffer : { &inputLeft, &inputRight, &wetLeft, &wetRight, &sendLeft, &sendRight, &dryLeft, &dryRight })
        buffer->assign ((size_t) blockSize, 0.0f);

    smoothingCoefficient = (float) (1.0 - std::exp (-1.0 / (0.004 * r)));
    powerCoefficient = (float) (1.0 - std::exp (-1.0 / (0.4 * r)));
    matchCoefficient = (float) (1.0 - std::exp (-1.0 / (1.2 * r)));
    moduleGainCoefficient = (float) (1.0 - std::exp (-32.0 / (0.01 * r)));
    gateCoefficient = (float) (1.0 - std::exp (-1.0 / (0.0015 * r)));

    writeIndex = 0;
    ownWriteCount = 0;
    presentCount = 0;
    presentPosition = 0.0;
    frozenCount = -1;
    frozenSource = nullptr;
    currentSongBar = -1;
    overviewBin = 0;
    overviewPeak = 0.0f;

    for (auto& mark : readouts.grainMarks)
        mark.store (-1.0f, std::memory_order_relaxed);

    // Memory vimo state: reset with the vimo.
    capturePrevious = false;
    captureRise = false;
    vimo.prepare (r, blockSize);
    clock = 0.0;

    // Looper reset again (it also drops a pending request word).
    looper.reset();

    envelope.stage = idle;
    envelope.level = 0.0f;
    envelope.output = 0.0f;
    envelope.fast = 0.0f;
    envelope.slow = 0.0f;
    envelope.gateOpen = false;
    envelope.holdCount = 0;
    envelope.retriggerCount = 0;
    lastStepIndex = -1;
    lastWholeBeat = -1;
    freeRunLatch = false;
    heldNotes = 0;
    stepTrigger = 0;

    // AGE, FILTER, slots, echo and reverb silenced; the mix smoothers start the wet path from silence.
    resetChain();

    rampPreviousPhase = 0.0;
    rampRandomStart = 0.0f;
    rampRandomTarget = 0.0f;
    rampValue = 0.0f;
    stepValue = 0.0f;
    moduleGains.fill (1.0f);
}

const MemoryStore* ZembEngine::uiStore() const
{
    if (const auto* band = bandSource.load (std::memory_order_acquire))
        if (std::abs (band->sampleRate - sampleRate) < 1.0)
            return band;

    if (ownStore != nullptr)
        return ownStore.get();

    static const auto fallback = std::make_shared<const MemoryStore> (48000.0, 1024);
    return fallback.get();
}
} // namespace vimo::zemb
