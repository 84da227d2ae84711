// The engine frame and its control stage: clocks, RAMP, STEPS, ENV, the DIPs, the module gains and the
// memory write, with the later stages of the chain called at their places. Nothing on the audio path
// allocates, locks or waits; prepare does all the sizing.
#include "engine/ZembEngine.h"

#include "engine/DspMath.h"
#include "engine/ParamIndex.h"

#include <algorithm>
#include <cmath>

namespace vimo::zemb
{
namespace
{
constexpr int firstDipOn = 42;        // DIP n: on at 42 + 2(n − 1), depth one above
constexpr int firstDipSource = 94;    // DIP n: source at 93 + n

constexpr int rampOff = 0, rampBounce = 1, rampRise = 2, rampFall = 3, rampSine = 4;
constexpr int sourceRamp = 0, sourceSteps = 1;
constexpr int triggerInput = 0, triggerMidi = 1, triggerSteps = 2, triggerBeat = 3;

constexpr double pi = 3.14159265358979323846;

// Far beyond any song yet small enough to turn into a 64-bit count without overflow.
constexpr double beatLimit = 1.0e15;

int stepParameter (int index) noexcept { return index < 16 ? 78 + index : 94 + index; }   // step index 0..63

bool isOn (float value) noexcept { return value >= 0.5f; }

// A choice value rounded (halves away from zero) and clamped; not-a-number takes the lowest index.
int choiceIndex (float value, int lowest, int highest) noexcept
{
    if (! (value == value))
        return lowest;

    return (int) std::clamp (std::round (value), (float) lowest, (float) highest);
}

double fraction (double x) noexcept { return x - std::floor (x); }

int64_t wholeBeats (double beats) noexcept { return (int64_t) std::floor (std::clamp (beats, -beatLimit, beatLimit)); }

float softClip (float x) noexcept
{
    // above 0.9 the write saturates smoothly and never passes 1.2
    const float magnitude = std::abs (x);
    if (magnitude <= 0.9f)
        return x;

    return std::copysign (0.9f + 0.3f * dsp::fastTanh ((magnitude - 0.9f) / 0.3f), x);
}

float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }
} // namespace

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

void ZembEngine::runRamp (double moverBeat) noexcept
{
    const auto& values = blockValues;
    const int shape = choiceIndex (values[param::rampShape], 0, 5);
    const double length = rampBeats[(size_t) choiceIndex (values[param::rampRate], 0, 10)];
    const double p = fraction (moverBeat / length);

    // Every shape draws at the wrap, so switching to RANDOM starts from the last drawn values.
    if (p < rampPreviousPhase)
    {
        rampRandomStart = rampRandomTarget;
        rampRandomTarget = std::min (0.9999999f, random.nextFloat());
    }

    rampPreviousPhase = p;

    float value = 0.0f;
    switch (shape)
    {
        case rampOff:    value = 0.0f; break;
        case rampBounce: value = (float) (1.0 - std::abs (2.0 * p - 1.0)); break;
        case rampRise:   value = (float) p; break;
        case rampFall:   value = (float) (1.0 - p); break;
        case rampSine:   value = (float) (0.5 - 0.5 * std::cos (2.0 * pi * p)); break;
        default:         value = rampRandomStart + (rampRandomTarget - rampRandomStart) * (float) (0.5 - 0.5 * std::cos (pi * p)); break;
    }

    rampValue = value;
    readouts.rampValue.store (shape == rampOff ? -1.0f : value, std::memory_order_relaxed);
}

void ZembEngine::runSteps (double moverBeat, double samplesPerBeat, int n) noexcept
{
    const auto& values = blockValues;
    const double stepBeats = rampBeats[(size_t) choiceIndex (values[param::seqRate], 0, 10)];

    const float lengthValue = values[param::seqLength];
    const int roundedLength = (lengthValue == lengthValue) ? (int) std::clamp (std::round (lengthValue), -1.0f, 63.0f) : 0;
    const int count = roundedLength < 0 ? 1 : std::min (roundedLength, 63) + 1;

    // modulo in double, so a negative or enormous beat still lands on a valid step
    double wrapped = std::fmod (std::floor (moverBeat / stepBeats), (double) count);
    if (wrapped < 0.0)
        wrapped += count;
    const int index = std::clamp ((int) wrapped, 0, count - 1);

    const float target = values[(size_t) stepParameter (index)];
    const float glide = values[param::seqGlide];

    if (! (glide >= 0.001f))
        stepValue = target;
    else
        stepValue += (target - stepValue) * (float) (1.0 - std::exp (-n / (0.5 * glide * stepBeats * samplesPerBeat)));

    if (index != lastStepIndex)
    {
        stepTrigger = target > 0.05f ? 1 : -1;
        lastStepIndex = index;
    }

    readouts.currentStep.store (index, std::memory_order_relaxed);
}

void ZembEngine::modulate (int index, float amount) noexcept
{
    const float base = toNormalised (index, blockValues[(size_t) index]);

    // at either end of its range a DIP turns round instead of pushing into the stop
    if ((base >= 0.999f && amount > 0.0f) || (base <= 0.001f && amount < 0.0f))
        amount = -amount;

    chunkValues[(size_t) index] = fromNormalised (index, base + amount);
}

void ZembEngine::applyDips() noexcept
{
    chunkValues = blockValues;

    const auto& values = blockValues;
    const bool rampRuns = isOn (values[param::rampOn]) && choiceIndex (values[param::rampShape], 0, 5) != rampOff;
    const bool stepsRun = isOn (values[param::stepsOn]);
    const bool envRuns = isOn (values[param::envOn]);
    const auto& targets = getDipTargets();

    for (int dip = 0; dip < 16; ++dip)
    {
        if (! isOn (values[(size_t) (firstDipOn + 2 * dip)]))
            continue;

        const int source = choiceIndex (values[(size_t) (firstDipSource + dip)], 0, 2);

        float sourceValue = 0.0f;
        if (source == sourceRamp)
        {
            if (! rampRuns)
                continue;
            sourceValue = rampValue;
        }
        else if (source == sourceSteps)
        {
            if (! stepsRun)
                continue;
            sourceValue = stepValue;
        }
        else
        {
            if (! envRuns)
                continue;
            sourceValue = envelope.output;   // as the previous chunk's last sample left it
        }

        const float amount = sourceValue * values[(size_t) (firstDipOn + 2 * dip + 1)];
        if (! std::isfinite (amount))
            continue;

        const int target = targets[(size_t) dip];

        if (target == param::ageWow)
        {
            // the AGE DIP moves the whole AGE group, each control turning at its own ends
            for (int age = param::ageWow; age <= param::ageDropout; ++age)
                modulate (age, amount);
        }
        else
        {
            modulate (target, amount);
        }
    }
}

void ZembEngine::chooseReadStore (bool captureOn) noexcept
{
    const auto* band = bandSource.load (std::memory_order_acquire);
    const bool readBand = band != nullptr && band != ownStore.get() && std::abs (band->sampleRate - sampleRate) < 1.0;

    if (! captureOn)
    {
        frozenCount = -1;
        frozenSource = nullptr;
    }

    if (! readBand)
    {
        readStore = ownStore.get();
        readCapacity = ownStore->capacity;
        presentCount = ownWriteCount;
        presentPosition = writeIndex;
        return;
    }

    readStore = band;
    readCapacity = band->capacity;

    if (captureOn)
    {
        // capture holds the source where it stood when capture began, or when the source changed
        if (frozenCount < 0 || frozenSource != band)
        {
            frozenCount = band->writeCount.load (std::memory_order_relaxed);
            frozenSource = band;
        }

        presentCount = frozenCount;
    }
    else
    {
        presentCount = band->writeCount.load (std::memory_order_relaxed);
    }

    presentPosition = (double) (presentCount % readCapacity);
}

void ZembEngine::prepareEnvelopeChunk() noexcept
{
    const auto& values = chunkValues;
    const double rate = envelope.rate;

    envelope.attackStep = (float) (1.0 / std::max (1.0, values[param::envAttack] * rate));
    envelope.decayCoefficient = (float) std::exp (-4.4 / std::max (1.0, values[param::envDecay] * rate));
    envelope.releaseCoefficient = (float) std::exp (-4.4 / std::max (1.0, values[param::envRelease] * rate));
    envelope.sustain = std::clamp (finiteOrZero (values[param::envSustain]), 0.0f, 1.0f);
    envelope.trigger = choiceIndex (values[param::envTrigger], 0, 3);

    const float threshold = values[param::envThreshold];
    envelope.thresholdGain = threshold <= -100.0f ? 0.0f : std::pow (10.0f, threshold / 20.0f);
}

void ZembEngine::triggerEnvelope (int sample, float wetLeftSample, float wetRightSample, const Clocks& clocks) noexcept
{
    auto& env = envelope;
    bool startAttack = false;
    bool startRelease = false;

    switch (env.trigger)
    {
        case triggerInput:
        {
            const float x = std::max (std::abs (wetLeftSample), std::abs (wetRightSample));
            env.fast += (x - env.fast) * (x > env.fast ? env.fastRise : env.fastFall);
            env.slow += (env.fast - env.slow) * env.slowFollow;
            env.retriggerCount = std::min (env.retriggerCount + 1, 1 << 30);

            // an onset: louder than the threshold and clearly above the recent level, at most every 60 ms
            const int retriggerGap = (int) (0.06 * env.rate);
            if (env.fast > env.thresholdGain && env.fast > 1.6f * env.slow
                && (! env.gateOpen || env.retriggerCount >= retriggerGap))
            {
                env.gateOpen = true;
                env.retriggerCount = 0;
                env.holdCount = (int) (0.03 * env.rate);
                startAttack = true;
            }

            // the gate closes 30 ms after the level fell below half the threshold
            if (env.gateOpen && env.fast < 0.5f * env.thresholdGain)
            {
                if (env.holdCount-- < 2)
                {
                    env.gateOpen = false;
                    startRelease = true;
                }
            }
            break;
        }

        case triggerMidi:
        {
            const int offset = chunkOffset + sample;
            for (int e = 0; e < std::min (noteEventCount, maxNoteEvents); ++e)
            {
                const auto& event = noteEvents[(size_t) e];
                if (event.offset != offset)
                    continue;

                if (event.on)
                {
                    ++heldNotes;
                    startAttack = true;
                }
                else if (heldNotes >= 1)
                {
                    if (--heldNotes == 0)
                        startRelease = true;
                }
            }
            break;
        }

        case triggerSteps:
            if (sample == 0)
            {
                startAttack = stepTrigger > 0;
                startRelease = stepTrigger < 0;
            }
            break;

        default:   // BEAT
        {
            const double b = clocks.follow ? clocks.moverBeat : clocks.beat + sample / clocks.samplesPerBeat;

            if (! clocks.follow)
            {
                const int64_t whole = wholeBeats (b);
                if (whole != lastWholeBeat)
                {
                    lastWholeBeat = whole;
                    startAttack = true;
                }
            }

            // the beat's attack comes first, so a beat landing in its second half releases at once
            if (startAttack)
            {
                env.stage = attack;
                startAttack = false;
            }

            const bool sounding = env.stage == attack || env.stage == decay || env.stage == sustain;
            if (sounding && fraction (b) >= 0.5)
                startRelease = true;
            break;
        }
    }

    if (startAttack)
        env.stage = attack;   // from the present level, no reset to 0
    else if (startRelease && env.stage != idle)
        env.stage = release;
}

void ZembEngine::stepEnvelope() noexcept
{
    auto& env = envelope;

    switch (env.stage)
    {
        case attack:
            env.level += env.attackStep;
            if (env.level >= 1.0f)
            {
                env.level = 1.0f;
                env.stage = decay;
            }
            break;

        case decay:
            env.level = env.sustain + (env.level - env.sustain) * env.decayCoefficient;
            if (env.level - env.sustain < 0.0001f)
            {
                env.level = env.sustain;
                env.stage = sustain;
            }
            break;

        case sustain:
            env.level = env.sustain;
            break;

        case release:
            env.level *= env.releaseCoefficient;
            if (env.level < 0.0001f)
            {
                env.level = 0.0f;
                env.stage = idle;
            }
            break;

        default:
            break;
    }

    env.output = env.level;
}

void ZembEngine::writeMemory (int sample, float inL, float inR, float vimoL, float vimoR, const Clocks& clocks) noexcept
{
    auto& store = *ownStore;

    // REGEN feeds the vimo back into what is remembered, softly limited
    const float regen = moduleGains[vimoModule] * chunkValues[param::vimoRegen];
    float xL = inL, xR = inR;

    if (regen > 0.0f)
    {
        xL = softClip (inL + regen * vimoL);
        xR = softClip (inR + regen * vimoR);
    }

    store.writeFrame (writeIndex, MemoryStore::encode (xL), MemoryStore::encode (xR));

    if (clocks.marksBars)
    {
        const double b = clocks.barBeat + sample / clocks.samplesPerBeat;
        const double quarterBar = std::clamp (b * 0.25, -beatLimit, beatLimit);
        const int64_t bar = (int64_t) std::floor (quarterBar);

        if (bar != currentSongBar)
        {
            // the count that the bar's first sample had (or would have had)
            if (bar >= 0 && bar < MemoryStore::barMarkCount)
                store.barMarks[(size_t) bar].store (ownWriteCount - std::llround ((quarterBar - (double) bar) * 4.0 * clocks.samplesPerBeat),
                                                    std::memory_order_relaxed);
            currentSongBar = bar;
        }
    }
    else
    {
        currentSongBar = -1;
    }

    ++ownWriteCount;
    store.writeCount.store (ownWriteCount, std::memory_order_relaxed);

    const float peak = std::max ({ overviewPeak, std::abs (xL), std::abs (xR) });
    overviewPeak = std::isfinite (peak) ? peak : overviewPeak;

    const int bin = (int) ((int64_t) writeIndex * MemoryStore::overviewBins / store.capacity);
    if (bin != overviewBin)
    {
        store.overview[(size_t) overviewBin].store (overviewPeak, std::memory_order_relaxed);
        overviewBin = bin;
        overviewPeak = 0.0f;
    }

    if (++writeIndex >= store.capacity)
        writeIndex = 0;
}

void ZembEngine::publishVimoReadouts() noexcept
{
    // The window and the sounding voices as fractions of the store read; the last chunk of a
    // sub-block leaves what the user interface sees.
    std::array<float, numGrainMarks> marks;
    vimo.describeMarks (marks, readCapacity);

    for (size_t m = 0; m < marks.size(); ++m)
        readouts.grainMarks[m].store (marks[m], std::memory_order_relaxed);

    const bool running = vimo.runningMode() != MemoryVimo::modeOff && readCapacity > 0;
    readouts.windowStart.store (running ? (float) (vimo.windowStart() / readCapacity) : -1.0f, std::memory_order_relaxed);
    readouts.windowSize.store (running ? (float) (vimo.windowSize() / readCapacity) : 0.0f, std::memory_order_relaxed);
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

        // FILTER, COLOR slot, AGE, MOTION slot
        shapeWet (outL, outR, clocks.samplesPerBeat);

        wetL[i] = outL;
        wetR[i] = outR;
    }

    inPeak = peakIn;
    publishVimoReadouts();

    // STEPS triggers are one-shot per step change, whichever ENV mode heard them.
    stepTrigger = 0;

    // 7. ECHO, then SPACE, on the wet buffers.
    runEchoAndSpace (n, clocks.samplesPerBeat);

    // 8. Per sample: dry/wet mix and output gain, looper ON TOP, limiter.
    mixOutput (left, right, n, outPeak);

    // 9. The own clock runs on from this chunk's beat.
    clock = clocks.beat + n / clocks.samplesPerBeat;
}
} // namespace vimo::zemb
