// The engine frame: construction, prepare, the beat clock under absurd tempos and rates, the module
// gains, the looper request word and the dry path.
#include "tests/engine/EngineTestRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vimo::test::EngineRig;
using Engine = vimo::zemb::ZembEngine;

namespace
{
// Row 183 is vimo_on, the first of the ten module switches that run 183 to 192, so pVimoOn + k
// reaches the others.
constexpr int pVimoOn = 183;
constexpr int pRampShape = 40;
constexpr int pEnvTrigger = 181;
// Double NaN and infinity are used below as impossible sample rates, tempos and host positions.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
} // namespace

TEST (ZembEngine, ABuiltEngineHoldsTheTableDefaultsAndRendersNothingBeforePrepare)
{
    Engine engine;
    EXPECT_EQ (engine.sampleRate, 48000.0);
    EXPECT_EQ (engine.blockSize, 512);
    EXPECT_EQ (engine.ownStore, nullptr);
    EXPECT_EQ (engine.blockValues[37], 0.5f);    // wet_mix
    // 10 is the place of "1/2" in the fourteen sync names, which run from "1/32" at 0 to "4 BARS"
    // at 13.
    EXPECT_EQ (engine.blockValues[2], 10.0f);    // vimo_length "1/2"
    // Both value arrays start from the same table defaults, so the per-chunk copy equals the
    // per-block one until something is set.
    EXPECT_EQ (engine.chunkValues, engine.blockValues);
    for (const float gain : engine.moduleGains)
        EXPECT_EQ (gain, 1.0f);

    float left[8] = { 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f };
    float right[8] = { -0.3f, -0.3f, -0.3f, -0.3f, -0.3f, -0.3f, -0.3f, -0.3f };
    float inPeak = 0.0f, outPeak = 0.0f;
    // The transport is default-constructed. With no prepare, the expectations below hold the
    // buffer untouched, inPeak at 0 and the clock still, so nothing is measured or advanced.
    engine.processChunk (left, right, 8, {}, inPeak, outPeak);
    EXPECT_EQ (left[7], 0.3f);
    EXPECT_EQ (inPeak, 0.0f);
    EXPECT_EQ (engine.clock, 0.0);
}

TEST (ZembEngine, PrepareMakesAThreeMinuteMemoryForTheRateAndSafeDefaultsForBadRates)
{
    struct Case { double rate; int block; double expectedRate; int expectedCapacity; int expectedBlock; };
    // Capacity is 180 seconds at the rate: 44100 × 180 = 7938000, 96000 × 180 = 17280000, and
    // 48000 × 180 = 8640000 for every bad rate. A rate of zero, a negative rate, NaN or infinity
    // falls back to 48000. A block below 32 (16, 0, -5) is raised to 32, while 64, 128 and 512 are
    // kept.
    const Case cases[] = {
        { 44100.0, 512, 44100.0, 7938000, 512 },
        { 96000.0, 16, 96000.0, 17280000, 32 },
        { 0.0, 0, 48000.0, 8640000, 32 },
        { -44100.0, -5, 48000.0, 8640000, 32 },
        { notANumber, 128, 48000.0, 8640000, 128 },
        { infinity, 64, 48000.0, 8640000, 64 },
    };

    for (const auto& c : cases)
    {
        Engine engine;
        engine.prepare (c.rate, c.block);
        EXPECT_EQ (engine.sampleRate, c.expectedRate) << c.rate;
        EXPECT_EQ (engine.blockSize, c.expectedBlock) << c.rate;
        ASSERT_NE (engine.ownStore, nullptr);
        EXPECT_EQ (engine.ownStore->capacity, c.expectedCapacity) << c.rate;
        EXPECT_EQ (engine.ownStore->sampleRate, c.expectedRate) << c.rate;
        // Reads go to the engine's own store until something else is given, and the wet and dry
        // buffers are sized to the block.
        EXPECT_EQ (engine.readStore, engine.ownStore.get());
        EXPECT_EQ (engine.readCapacity, c.expectedCapacity);
        EXPECT_EQ (engine.wetLeft.size(), (size_t) c.expectedBlock);
        EXPECT_EQ (engine.dryRight.size(), (size_t) c.expectedBlock);
    }
}

TEST (ZembEngine, PrepareStartsTheMemoryAndMoversOverButKeepsValuesAndOtherReadouts)
{
    // At 1000 Hz with blocks of 32, the 3000 samples rendered below are three seconds.
    EngineRig rig (1000.0, 32);
    rig.set (pRampShape, 5.0f);
    rig.set (pEnvTrigger, 1.0f);
    rig.set (pVimoOn, 0.0f);
    rig.transport = { 120.0, 5.5, true, true };
    // A single note-on at offset 0 is seen during the first 32-sample chunk. It is then cleared,
    // so it is not delivered again, and one note stays held.
    rig->noteEventCount = 1;
    rig->noteEvents[0] = { 0, true };
    rig.renderConstant (0.4f, 32);
    rig->noteEventCount = 0;
    // 32 + 2968 = 3000 samples, which later gives the old store's write count.
    rig.renderConstant (0.4f, 3000 - 32);
    rig->captureRise = true;
    rig->readouts.grainMarks[3].store (0.25f);
    rig->loopRequests.store (Engine::press | Engine::undo);

    // These preconditions make sure each reset checked below has something to undo. The vimo gain
    // has faded well below half after three seconds switched off.
    ASSERT_NE (rig->ownWriteCount, 0);
    ASSERT_NE (rig->currentSongBar, -1);
    ASSERT_NE (rig->clock, 0.0);
    ASSERT_EQ (rig->heldNotes, 1);
    ASSERT_LT (rig->moduleGains[Engine::vimoModule], 0.5f);

    // The copy of the shared pointer keeps the old store alive, so its use count and write count
    // can be read after prepare replaces it.
    const auto oldStore = rig->ownStore;
    const int stepReadout = rig->readouts.currentStep.load();
    const auto chunkValuesBefore = rig->chunkValues;

    // The same rate and block size still rebuild the memory and the movers.
    rig->prepare (1000.0, 32);

    EXPECT_NE (rig->ownStore, oldStore);
    EXPECT_EQ (rig->ownStore->writeCount.load(), 0);
    EXPECT_EQ (rig->writeIndex, 0);
    EXPECT_EQ (rig->ownWriteCount, 0);
    EXPECT_EQ (rig->presentCount, 0);
    EXPECT_EQ (rig->presentPosition, 0.0);
    EXPECT_EQ (rig->frozenCount, -1);
    EXPECT_EQ (rig->currentSongBar, -1);
    EXPECT_EQ (rig->overviewBin, 0);
    EXPECT_EQ (rig->overviewPeak, 0.0f);
    for (auto& mark : rig->readouts.grainMarks)
        EXPECT_EQ (mark.load(), -1.0f);
    EXPECT_FALSE (rig->captureRise);
    EXPECT_EQ (rig->clock, 0.0);
    EXPECT_EQ (rig->loopRequests.load(), 0);
    EXPECT_EQ (rig->envelope.stage, Engine::idle);
    EXPECT_EQ (rig->envelopeOutput(), 0.0f);
    EXPECT_EQ (rig->envelope.fast, 0.0f);
    EXPECT_EQ (rig->envelope.slow, 0.0f);
    EXPECT_FALSE (rig->envelope.gateOpen);
    EXPECT_EQ (rig->lastStepIndex, -1);
    EXPECT_EQ (rig->lastWholeBeat, -1);
    EXPECT_FALSE (rig->freeRunLatch);
    EXPECT_EQ (rig->heldNotes, 0);
    EXPECT_EQ (rig->rampPreviousPhase, 0.0);
    EXPECT_EQ (rig->rampRandomStart, 0.0f);
    EXPECT_EQ (rig->rampRandomTarget, 0.0f);
    EXPECT_EQ (rig->rampValue, 0.0f);
    EXPECT_EQ (rig->stepValue, 0.0f);
    for (const float gain : rig->moduleGains)
        EXPECT_EQ (gain, 1.0f);

    // Not reset: the values and the readouts other than the grain marks.
    EXPECT_EQ (rig->chunkValues, chunkValuesBefore);
    // vimo_on is still 0 although its table default is 1, so prepare keeps values that were set.
    EXPECT_EQ (rig->blockValues[pVimoOn], 0.0f);
    EXPECT_EQ (rig->readouts.currentStep.load(), stepReadout);

    // The old memory lives on for whoever still holds it.
    EXPECT_EQ (oldStore.use_count(), 1);
    EXPECT_EQ (oldStore->writeCount.load(), 3000);
}

TEST (ZembEngine, AbsurdTempoIsHeldToTwentyToFourHundredBeatsPerMinute)
{
    struct Case { double bpm; double secondsPerBeat; };
    // Seconds per beat is 60 / bpm after holding the tempo to 20..400. So 0, -90 and -infinity
    // become 20 (3 s), while 10000 and +infinity become 400 (0.15 s).
    const Case cases[] = {
        { 120.0, 0.5 }, { 20.0, 3.0 }, { 400.0, 0.15 },
        { 0.0, 3.0 }, { -90.0, 3.0 }, { 10000.0, 0.15 }, { infinity, 0.15 }, { -infinity, 3.0 },
        { notANumber, 0.5 },   // no tempo at all: the host's usual 120
    };

    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.transport = { c.bpm, 0.0, false, false };
        rig.renderConstant (0.0f, 32);
        // The clock counts beats, so 32 samples at 48 kHz and 120 bpm move it 32 / 24000 ≈
        // 0.00133.
        EXPECT_NEAR (rig->clock, 32.0 / (c.secondsPerBeat * 48000.0), 1e-12) << "bpm " << c.bpm;
    }
}

TEST (ZembEngine, TheOwnClockContinuesFromTheHostsLastBeatAndIgnoresANonsensePosition)
{
    EngineRig rig;   // 24000 samples per beat
    rig.transport = { 120.0, 9.0, true, true };
    rig.renderConstant (0.0f, 32);
    // The host's beat 9 is taken as the start, and this chunk adds 32 / 24000.
    EXPECT_NEAR (rig->clock, 9.0 + 32.0 / 24000.0, 1e-12);

    rig.transport = { 120.0, notANumber, true, true };
    rig.renderConstant (0.0f, 32);
    // With a NaN position the clock keeps its own count: 64 samples past beat 9 over the two
    // chunks.
    EXPECT_NEAR (rig->clock, 9.0 + 64.0 / 24000.0, 1e-12);
    EXPECT_TRUE (std::isfinite (rig->rampPreviousPhase));
}

TEST (ZembEngine, AModuleSwitchFadesItsGainOverTenMilliseconds)
{
    EngineRig rig;
    rig.set (pVimoOn, 0.0f);
    rig.renderConstant (0.0f, 32);
    // The gain decays by exp(-n / 480) over n samples, and 480 samples is 10 ms at 48 kHz. One
    // chunk of 32 gives ≈ 0.936, and only the switched module moves.
    EXPECT_NEAR (rig->moduleGains[Engine::vimoModule], std::exp (-32.0 / 480.0), 1e-6);
    EXPECT_EQ (rig->moduleGains[Engine::filterModule], 1.0f);

    rig.renderConstant (0.0f, 32 * 149);
    // After 150 chunks (4800 samples) it is exp(-10) ≈ 4.5e-5.
    EXPECT_NEAR (rig->moduleGains[Engine::vimoModule], std::exp (-150.0 * 32.0 / 480.0), 1e-6);
}

TEST (ZembEngine, EachChunkTakesTheLooperRequestWordOnce)
{
    EngineRig rig;
    // Two request bits are ORed in, and one chunk must consume and clear both together.
    rig->loopRequests.fetch_or (Engine::press);
    rig->loopRequests.fetch_or (Engine::clear);
    rig.renderConstant (0.0f, 32);
    EXPECT_EQ (rig->loopRequests.load(), 0);
}

TEST (ZembEngine, AtDefaultSettingsTheInputPassesAndPeaksAreMeasured)
{
    EngineRig rig;
    juce::Random noise (3);
    std::vector<float> l (4800), r (4800), inL, inR;
    for (size_t i = 0; i < l.size(); ++i)
    {
        l[i] = 0.2f * (noise.nextFloat() * 2.0f - 1.0f);
        r[i] = 0.2f * (noise.nextFloat() * 2.0f - 1.0f);
    }
    // One sample larger than any noise value (at most 0.2) fixes the input peak at exactly 0.5 as
    // a magnitude.
    l[1000] = -0.5f;
    inL = l;
    inR = r;

    rig.render (l.data(), r.data(), (int) l.size());

    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_NEAR (l[i], inL[i], 1e-4f) << i;
        ASSERT_NEAR (r[i], inR[i], 1e-4f) << i;
    }
    EXPECT_EQ (rig.inPeak, 0.5f);
    // The output peak may differ from the input by the same 1e-4 the samples are allowed.
    EXPECT_NEAR (rig.outPeak, 0.5f, 1e-4f);
}

TEST (ZembEngine, ALongCallIsRenderedAsChunksOfThirtyTwoWithTheTransportMovingOn)
{
    // At 1000 Hz and 120 bpm there are 500 samples per beat.
    EngineRig rig (1000.0, 512);   // 500 samples per beat
    // Row 74 offers the ramp list, where entry 4 is 2^(4-4) = 1 beat.
    rig->blockValues[74] = 4.0f;   // steps of one beat
    std::vector<float> l (100, 0.1f), r (100, 0.1f);
    Engine::Transport playing { 120.0, 0.0, true, true };
    // A 100-sample call is cut into pieces of 32, 32, 32 and 4, and the transport is moved on
    // before each piece.
    rig->processChunk (l.data(), r.data(), 100, playing, rig.inPeak, rig.outPeak);

    EXPECT_EQ (rig->ownWriteCount, 100);
    // 100 samples over 500 per beat gives 0.2 beats.
    EXPECT_NEAR (rig->clock, 100.0 / 500.0, 1e-12);   // the last piece started at beat 96/500
    EXPECT_EQ (rig->chunkOffset, 0);
}

TEST (ZembEngine, ASingleChannelGivenAsBothSidesIsProcessedInPlace)
{
    EngineRig rig;
    float mono[32];
    std::fill (mono, mono + 32, 0.25f);
    // Both channel pointers are the same buffer, so left and right must be read before either is
    // written.
    rig->processChunk (mono, mono, 32, rig.transport, rig.inPeak, rig.outPeak);

    EXPECT_NEAR (mono[31], 0.25f, 1e-5f);
    // Position 5 was written from one shared buffer, so both sides of the store agree.
    EXPECT_EQ (rig->ownStore->readLeft (5), rig->ownStore->readRight (5));

    float other[32];
    std::fill (other, other + 32, 0.5f);
    // No right channel is given.
    rig->processChunk (other, nullptr, 32, rig.transport, rig.inPeak, rig.outPeak);
    // Position 40 lies in this second call's samples, at 32 + 8.
    EXPECT_EQ (rig->ownStore->readRight (40), 8192);
}
