// The control stage's movers: RAMP shapes and rates, STEPS timing and glide, and the sixteen DIPs.
#include "tests/engine/EngineTestRig.h"

#include <gtest/gtest.h>

#include <cmath>

using vimo::test::EngineRig;
using vimo::zemb::fromNormalised;
using vimo::zemb::toNormalised;

namespace
{
// Parameter indices as rig.set and chunkValues take them.
constexpr int pFocus = 1;
constexpr int pVimoMix = 9;
constexpr int pAgeWow = 20;
constexpr int pRampShape = 40;
constexpr int pRampRate = 41;
constexpr int pSeqRate = 74;
constexpr int pSeqLength = 75;
constexpr int pSeqGlide = 76;
constexpr int pEnvOn = 192;
constexpr int pStepsOn = 191;
constexpr int pRampOn = 190;
constexpr int pMoverClock = 195;

constexpr int oneBeatRate = 4;   // rampBeats[4] = 1 beat

// Each DIP has an on and depth pair starting at 42, so DIP 1 uses 42/43 and DIP 16 uses 72/73. The
// sources sit at 94 to 109. Steps 1 to 16 sit at 78 to 93, and steps 17 and up jump past the
// source block to 110 onward.
int dipOn (int dip) { return 42 + 2 * (dip - 1); }
int dipDepth (int dip) { return 43 + 2 * (dip - 1); }
int dipSource (int dip) { return 93 + dip; }
int step (int n) { return n <= 16 ? 77 + n : 93 + n; }

// The host stands still at a known position with FOLLOW DAW: the movers sit exactly on that beat.
void holdAt (EngineRig& rig, double beat)
{
    // The host is stopped (third field false) with a position (fourth field true). A single sample
    // renders one chunk at exactly that beat.
    rig.transport = { 120.0, beat, false, true };
    rig.renderConstant (0.0f, 1);
}
} // namespace

TEST (Ramp, EachShapeFollowsItsCurveOverOneCycle)
{
    struct Case { int shape; double beat; float expected; };
    // With a one-beat cycle the phase is the fraction of the beat. RISE gives the phase, FALL
    // gives 1 − phase, BOUNCE a triangle and SINE 0.5 − 0.5 cos(2π phase). A negative beat wraps,
    // so −0.25 is phase 0.75.
    const Case cases[] = {
        { 0, 0.3, -1.0f },                                         // OFF reads −1
        { 1, 0.25, 0.5f }, { 1, 0.5, 1.0f }, { 1, 0.75, 0.5f },    // BOUNCE
        { 2, 0.3, 0.3f }, { 2, 5.9, 0.9f },                        // RISE
        { 3, 0.3, 0.7f },                                          // FALL
        { 4, 0.5, 1.0f }, { 4, 0.25, 0.5f }, { 4, 1.0, 0.0f },     // SINE
        { 2, -0.25, 0.75f },                                       // before the song starts
    };

    for (const auto& c : cases)
    {
        EngineRig rig (1000.0, 32);
        rig.set (pRampShape, (float) c.shape);
        rig.set (pRampRate, (float) oneBeatRate);
        holdAt (rig, c.beat);
        EXPECT_NEAR (rig->readouts.rampValue.load(), c.expected, 1e-5f) << "shape " << c.shape << " beat " << c.beat;
    }
}

TEST (Ramp, TheRateChoosesTheCycleLengthInBeats)
{
    struct Case { int rate; double beat; float expected; };
    // Under RISE the value equals the beat divided by the cycle. Rate 0 is 1/16 beat, 6 is 4
    // beats, 8 is 16 and 10 is 64. Rate 99 clamps to 64 beats (32 ÷ 64 = 0.5), and −3 clamps to
    // rate 0.
    const Case cases[] = { { 0, 0.03125, 0.5f }, { 6, 1.0, 0.25f }, { 8, 4.0, 0.25f }, { 10, 48.0, 0.75f }, { 99, 32.0, 0.5f }, { -3, 0.03125, 0.5f } };

    for (const auto& c : cases)
    {
        EngineRig rig (1000.0, 32);
        rig.set (pRampShape, 2.0f);
        rig.set (pRampRate, (float) c.rate);
        holdAt (rig, c.beat);
        EXPECT_NEAR (rig->readouts.rampValue.load(), c.expected, 1e-6f) << "rate " << c.rate;
    }
}

TEST (Ramp, RandomDrawsAtEveryWrapEvenUnderAnotherShape)
{
    EngineRig rig (1000.0, 32);
    rig.set (pRampRate, (float) oneBeatRate);
    rig.set (pRampShape, 2.0f);   // RISE: the draws still happen
    holdAt (rig, 0.9);
    holdAt (rig, 1.1);            // wrap 1
    holdAt (rig, 1.9);
    holdAt (rig, 2.2);            // wrap 2

    // Seed 7749 is used to reproduce the draws: after two wraps the ramp holds the first and
    // second values.
    juce::Random replay (7749);
    const float first = replay.nextFloat();
    const float second = replay.nextFloat();

    rig.set (pRampShape, 5.0f);
    holdAt (rig, 2.5);
    const float halfway = first + (second - first) * 0.5f;   // 0.5 − 0.5 cos(π/2) = 0.5
    EXPECT_NEAR (rig->readouts.rampValue.load(), halfway, 1e-6f);

    holdAt (rig, 2.0);   // a wrap backwards: the phase fell, so a third value is drawn
    EXPECT_NEAR (rig->readouts.rampValue.load(), second, 1e-6f);
}

TEST (Ramp, FollowDawStandsStillWithTheHostAndFreeRunKeepsMovingFromItsLastBeat)
{
    for (const int moverClock : { 0, 1 })
    {
        EngineRig rig (1000.0, 32);   // 500 samples per beat
        rig.set (pRampShape, 2.0f);
        rig.set (pRampRate, (float) oneBeatRate);
        rig.set (pMoverClock, (float) moverClock);

        // At 500 samples per beat, 250 samples from beat 10 end at 10.5, where RISE reads 0.5. The
        // rig advances ppqPosition while playing.
        rig.transport = { 120.0, 10.0, true, true };
        rig.renderConstant (0.0f, 32);
        rig.renderConstant (0.0f, 218);   // chunkValues now hold the clock choice
        const double stoppedAt = rig.transport.ppqPosition;   // 10.5

        rig.transport = { 120.0, stoppedAt, false, true };
        rig.renderConstant (0.0f, 100);   // 0.2 beat later on the own clock

        // the last chunk of the 100 starts 96 samples (0.192 beat) after the stop
        const float expected = moverClock == 0 ? 0.5f : 0.5f + 0.192f;
        EXPECT_NEAR (rig->readouts.rampValue.load(), expected, 1e-4f) << "mover clock " << moverClock;
    }
}

TEST (Steps, SixteenSixteenthsAtOneHundredTwentyCycleEveryFourBeats)
{
    EngineRig rig;
    // The length value is one less than the step count. At 0.25 beat per step, beat 3.9 is step
    // 15. −0.1 wraps back to step 15, and 1e18 beats still lands on a whole cycle, step 0.
    rig.set (pSeqRate, 2.0f);     // 1/16 = 0.25 beat
    rig.set (pSeqLength, 15.0f);  // 16 steps

    struct Case { double beat; int index; };
    const Case cases[] = { { 0.0, 0 }, { 0.24, 0 }, { 0.25, 1 }, { 3.9, 15 }, { 4.0, 0 }, { 4.3, 1 }, { -0.1, 15 }, { 1e18, 0 } };

    for (const auto& c : cases)
    {
        holdAt (rig, c.beat);
        EXPECT_EQ (rig->readouts.currentStep.load(), c.index) << "beat " << c.beat;
    }
}

TEST (Steps, TheLengthChoiceIsClampedToOneToSixtyFourSteps)
{
    struct Case { float length; double beat; int index; };
    // 63 gives 64 steps and 200 clamps to 64. −4 and 0 both give one step, so any beat is step 0.
    // 2 gives three steps, so beat 4 is step 4 mod 3 = 1.
    const Case cases[] = { { 63.0f, 63.0, 63 }, { 63.0f, 64.0, 0 }, { 200.0f, 63.0, 63 }, { -4.0f, 7.0, 0 }, { 0.0f, 3.0, 0 }, { 2.0f, 4.0, 1 } };

    for (const auto& c : cases)
    {
        EngineRig rig (1000.0, 32);
        rig.set (pSeqRate, (float) oneBeatRate);
        rig.set (pSeqLength, c.length);
        holdAt (rig, c.beat);
        EXPECT_EQ (rig->readouts.currentStep.load(), c.index) << "length " << c.length << " beat " << c.beat;
    }
}

TEST (Steps, StepsSeventeenOnReadTheirOwnRowsAndGlideFollowsTheOnePoleLaw)
{
    EngineRig rig;   // 24000 samples per beat
    rig.set (pSeqRate, (float) oneBeatRate);
    rig.set (pSeqLength, 63.0f);
    rig.set (step (17), 0.8f);
    rig.set (step (16), 0.3f);

    // At one beat per step, beat 16.5 is the seventeenth step (index 16), read from parameter 110.
    // Beat 15.5 is the sixteenth, read from 93.
    holdAt (rig, 16.5);
    EXPECT_FLOAT_EQ (rig->stepValue, 0.8f);
    holdAt (rig, 15.5);
    EXPECT_FLOAT_EQ (rig->stepValue, 0.3f);

    // With glide g the step moves by 1 − exp(−n ÷ (0.5 g × stepBeats × spb)) per chunk of n.
    rig.set (pSeqGlide, 0.5f);
    holdAt (rig, 16.5);   // one sample
    // τ = 0.5 × g (0.5) × 1 beat × 24000 = 6000 samples, so a single sample moves the step 1 −
    // e^(−1/6000) of the way from 0.3 toward 0.8.
    const double tau = 0.5 * 0.5 * 1.0 * 24000.0;
    float expected = 0.3f + 0.5f * (float) (1.0 - std::exp (-1.0 / tau));
    EXPECT_NEAR (rig->stepValue, expected, 1e-6f);

    // This time one chunk of 32 samples is rendered, so the remaining gap closes by 1 −
    // e^(−32/6000).
    rig.transport = { 120.0, 16.5, false, true };
    rig.renderConstant (0.0f, 32);
    expected += (0.8f - expected) * (float) (1.0 - std::exp (-32.0 / tau));
    EXPECT_NEAR (rig->stepValue, expected, 1e-6f);
}

TEST (Dips, ASourceValueTimesDepthMovesTheNormalisedTarget)
{
    EngineRig rig (1000.0, 32);
    rig.set (pRampShape, 2.0f);
    rig.set (pRampRate, (float) oneBeatRate);
    rig.set (dipOn (1), 1.0f);
    rig.set (dipDepth (1), 0.5f);
    rig.set (pFocus, 2.0f);   // the skew centre: normalised 0.5

    // RISE at beat 0.4 gives 0.4, and with depth 0.5 that is +0.2 in normalised units. blockValues
    // keep the raw 2.0.
    holdAt (rig, 0.4);
    const float base = toNormalised (pFocus, 2.0f);
    EXPECT_NEAR (base, 0.5f, 1e-5f);
    EXPECT_NEAR (rig->chunkValues[pFocus], fromNormalised (pFocus, base + 0.2f), 1e-5f);
    EXPECT_EQ (rig->blockValues[pFocus], 2.0f);

    // The working copy is rebuilt from the raw values every chunk: a DIP never stacks on itself.
    holdAt (rig, 0.4);
    EXPECT_NEAR (rig->chunkValues[pFocus], fromNormalised (pFocus, base + 0.2f), 1e-5f);
}

TEST (Dips, ATargetAtAnEndOfItsRangeTurnsBackInsteadOfPushingIntoTheStop)
{
    struct Case { float base; float depth; float expectedNormalised; };
    const Case cases[] = {
        { 1.0f, 1.0f, 1.0f - 0.4f },     // at the top, a rise turns down
        { 1.0f, -1.0f, 1.0f - 0.4f },    // a fall goes down anyway
        { 0.0f, -1.0f, 0.4f },           // at the bottom, a fall turns up
        { 0.9995f, 0.5f, 0.9995f - 0.2f },
        { 0.5f, 1.0f, 0.9f },
        { 0.9f, 1.0f, 1.0f },            // inside the range a push is clamped at the end
    };

    for (const auto& c : cases)
    {
        EngineRig rig (1000.0, 32);
        rig.set (pRampShape, 2.0f);
        rig.set (pRampRate, (float) oneBeatRate);
        rig.set (dipOn (7), 1.0f);   // DIP 7 moves vimo_mix, linear 0..1
        rig.set (dipDepth (7), c.depth);
        rig.set (pVimoMix, c.base);
        holdAt (rig, 0.4);
        EXPECT_NEAR (rig->chunkValues[pVimoMix], c.expectedNormalised, 1e-5f) << "base " << c.base << " depth " << c.depth;
    }
}

TEST (Dips, TheAgeDipRaisesTheWholeAgeGroupFromZero)
{
    EngineRig rig (1000.0, 32);
    rig.set (pRampShape, 2.0f);
    rig.set (pRampRate, (float) oneBeatRate);
    rig.set (dipOn (12), 1.0f);
    rig.set (dipDepth (12), -0.5f);
    // The ramp at beat 0.6 with depth −0.5 gives −0.3. The four age parameters left at 0 sit at
    // the bottom, so the fall turns up to 0.3. Loss at 0.5 goes down to 0.2.
    rig.set (pAgeWow + 3, 0.5f);   // loss in the middle goes down

    holdAt (rig, 0.6);
    for (int p = pAgeWow; p <= pAgeWow + 4; ++p)
    {
        const float expected = p == pAgeWow + 3 ? 0.2f : 0.3f;
        EXPECT_NEAR (rig->chunkValues[(size_t) p], expected, 1e-5f) << "parameter " << p;
    }
}

TEST (Dips, ASourceWhoseModuleIsOffLeavesItsTargetAtTheBase)
{
    struct Case { int source; int switchIndex; };
    // Sources 0, 1 and 2 are RAMP, STEPS and ENV, each paired with the on-switch of its own
    // module.
    const Case cases[] = { { 0, pRampOn }, { 1, pStepsOn }, { 2, pEnvOn } };

    for (const auto& c : cases)
    {
        EngineRig rig (1000.0, 32);
        rig.set (pRampShape, 2.0f);
        rig.set (pRampRate, (float) oneBeatRate);
        rig.set (pSeqRate, (float) oneBeatRate);
        rig.set (step (1), 1.0f);
        rig.set (dipOn (7), 1.0f);
        rig.set (dipDepth (7), -0.5f);
        rig.set (dipSource (7), (float) c.source);
        rig.set (pVimoMix, 0.8f);
        rig->envelope.output = 1.0f;

        holdAt (rig, 0.5);
        ASSERT_LT (rig->chunkValues[pVimoMix], 0.8f) << "source " << c.source << " should move while on";

        rig.set (c.switchIndex, 0.0f);
        // The envelope output is forced again because the first render may have changed it. With
        // it held at 1, only the switch can explain the mix returning to 0.8.
        rig->envelope.output = 1.0f;
        holdAt (rig, 0.5);
        EXPECT_EQ (rig->chunkValues[pVimoMix], 0.8f) << "source " << c.source;
    }
}

TEST (Dips, EnvSourceReadsTheEnvelopeAsThePreviousChunkLeftIt)
{
    EngineRig rig (1000.0, 32);
    rig.set (dipOn (16), 1.0f);
    rig.set (dipDepth (16), 0.25f);
    rig.set (dipSource (16), 2.0f);
    // The envelope is set in sustain with both its level and its sustain at 0.8, so it stays at
    // 0.8. DIP 16 then adds 0.8 × 0.25 = 0.2 to parameter 37's base.
    rig->envelope.output = 0.8f;
    rig->envelope.level = 0.8f;
    rig->envelope.stage = vimo::zemb::ZembEngine::sustain;
    rig->envelope.sustain = 0.8f;
    rig.set (179, 0.8f);   // env_sustain, so the envelope holds

    holdAt (rig, 0.0);
    EXPECT_NEAR (rig->chunkValues[37], 0.5f + 0.2f, 1e-5f);   // wet_mix 0.5 + 0.8 × 0.25
}
