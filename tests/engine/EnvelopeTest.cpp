// ENV: attack, decay, sustain and release under its four triggers.
#include "tests/engine/EngineTestRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using vimo::test::EngineRig;
using Engine = vimo::zemb::ZembEngine;

namespace
{
// Parameter indices into the engine's blockValues, written through rig.set before rendering.
constexpr int pSeqRate = 74;
constexpr int pEnvAttack = 177;
constexpr int pEnvDecay = 178;
constexpr int pEnvSustain = 179;
constexpr int pEnvRelease = 180;
constexpr int pEnvTrigger = 181;
constexpr int pEnvThreshold = 182;

// Selects trigger 1, the MIDI notes, with a fixed 5 ms decay so each test reaches sustain within a
// few chunks of its attack.
void useMidi (EngineRig& rig, float attackSeconds, float sustainLevel, float releaseSeconds)
{
    rig.set (pEnvTrigger, 1.0f);
    rig.set (pEnvAttack, attackSeconds);
    rig.set (pEnvDecay, 0.005f);
    rig.set (pEnvSustain, sustainLevel);
    rig.set (pEnvRelease, releaseSeconds);
}

// One chunk with the given note events at offsets within it.
void chunkWithNotes (EngineRig& rig, std::initializer_list<Engine::NoteEvent> notes, int n = 32)
{
    // Renders one chunk of n silent frames with the events at their offsets, then zeroes the count
    // so later renders do not replay them.
    rig->noteEventCount = 0;
    for (const auto& note : notes)
        rig->noteEvents[(size_t) rig->noteEventCount++] = note;

    rig.renderConstant (0.0f, n, n);
    rig->noteEventCount = 0;
}
} // namespace

TEST (Envelope, MidiAttackRisesLinearlyOverTheAttackTimeThenDecaysToSustain)
{
    EngineRig rig;   // 48000 Hz: an attack of 10 ms is 480 steps of 1/480
    useMidi (rig, 0.01f, 0.3f, 0.3f);

    chunkWithNotes (rig, { { 0, true } });
    // 32 samples of a 480-sample attack give 32/480, about 0.067.
    EXPECT_NEAR (rig->envelopeOutput(), 32.0f / 480.0f, 1e-5f);
    EXPECT_TRUE (rig->envelopeOpen());

    // 32 + 208 = 240 samples, half of 480, so the level reads 0.5.
    rig.renderConstant (0.0f, 208, 32);   // 240 samples in
    EXPECT_NEAR (rig->envelopeOutput(), 0.5f, 1e-4f);
    EXPECT_EQ (rig->envelope.stage, Engine::attack);

    // 2400 samples are 50 ms, ten times the decay.
    rig.renderConstant (0.0f, 2400);      // long past a 5 ms decay
    EXPECT_EQ (rig->envelope.stage, Engine::sustain);
    EXPECT_FLOAT_EQ (rig->envelopeOutput(), 0.3f);
}

TEST (Envelope, ReleaseFallsByTheReleaseCoefficientEverySample)
{
    EngineRig rig;
    useMidi (rig, 0.001f, 0.8f, 0.5f);
    chunkWithNotes (rig, { { 0, true } });
    rig.renderConstant (0.0f, 4800);
    ASSERT_FLOAT_EQ (rig->envelopeOutput(), 0.8f);

    chunkWithNotes (rig, { { 0, false } });
    // A 0.5 s release is 24000 samples, and each multiplies by e^(−4.4/24000), so after all of
    // them the level is e^−4.4 (about 0.012) of where it began; the note-off at offset 0 gives the
    // whole chunk, 32 steps, of release.
    const double coefficient = std::exp (-4.4 / (0.5 * 48000.0));
    EXPECT_NEAR (rig->envelopeOutput(), 0.8 * std::pow (coefficient, 32), 1e-5);
    EXPECT_FALSE (rig->envelopeOpen());

    // 32 + 23968 = 24000 samples of release.
    rig.renderConstant (0.0f, 24000 - 32);   // after the release time: e^−4.4 of the start
    EXPECT_NEAR (rig->envelopeOutput(), 0.8 * std::exp (-4.4), 1e-4);

    // One more second takes it from release to idle, with output exactly zero.
    rig.renderConstant (0.0f, 48000);
    EXPECT_EQ (rig->envelope.stage, Engine::idle);
    EXPECT_EQ (rig->envelopeOutput(), 0.0f);
}

TEST (Envelope, OverlappingNotesHoldTheEnvelopeUntilTheLastIsReleased)
{
    EngineRig rig;
    useMidi (rig, 0.001f, 0.5f, 0.2f);

    // Both note-ons land in one chunk and are counted, so one note-off leaves a note held and the
    // envelope open.
    chunkWithNotes (rig, { { 0, true }, { 10, true } });
    EXPECT_EQ (rig->heldNotes, 2);
    chunkWithNotes (rig, { { 5, false } });
    EXPECT_TRUE (rig->envelopeOpen());
    chunkWithNotes (rig, { { 3, false } });
    EXPECT_EQ (rig->envelope.stage, Engine::release);

    // A note off with nothing held does nothing.
    chunkWithNotes (rig, { { 0, false } });
    EXPECT_EQ (rig->heldNotes, 0);
}

TEST (Envelope, NoteEventsCountFromTheSubBlockNotTheChunk)
{
    EngineRig rig;
    useMidi (rig, 0.001f, 0.5f, 0.2f);
    // The event's offset 40 is relative to the sub-block; the count is left at 1 so both chunks
    // see it.
    rig->noteEventCount = 1;
    rig->noteEvents[0] = { 40, true };   // in the second chunk of the sub-block

    // This chunk covers sub-block offsets 0 to 31, before the event.
    rig->chunkOffset = 0;
    float l[32] = {}, r[32] = {};
    rig->processChunk (l, r, 32, rig.transport, rig.inPeak, rig.outPeak);
    EXPECT_EQ (rig->envelope.stage, Engine::idle);

    // This chunk covers 32 to 63, so the note-on lands at its sample 8, leaving 24 samples of a 1
    // ms (48-sample) attack: 24/48 = 0.5.
    rig->chunkOffset = 32;
    rig->processChunk (l, r, 32, rig.transport, rig.inPeak, rig.outPeak);
    EXPECT_EQ (rig->envelope.stage, Engine::attack);
    EXPECT_NEAR (rig->envelopeOutput(), 24.0f / 48.0f, 1e-5f);   // 24 samples of a 48-sample attack
}

TEST (Envelope, ASecondNoteRestartsTheAttackFromThePresentLevel)
{
    EngineRig rig;
    // A 10 ms attack is 480 samples; the 0.5 s decay toward 0.2 is slow enough that the level is
    // still above 0.3 at 4800 samples in.
    useMidi (rig, 0.01f, 0.2f, 0.2f);
    rig.set (pEnvDecay, 0.5f);

    chunkWithNotes (rig, { { 0, true } });
    rig.renderConstant (0.0f, 480 + 4800);   // into the decay
    ASSERT_EQ (rig->envelope.stage, Engine::decay);
    const float before = rig->envelopeOutput();
    ASSERT_GT (before, 0.3f);

    // A one-sample chunk shows a single attack step, 1/480, added to the level the decay had
    // reached.
    chunkWithNotes (rig, { { 0, true } }, 1);
    EXPECT_EQ (rig->envelope.stage, Engine::attack);
    EXPECT_NEAR (rig->envelopeOutput(), before + 1.0f / 480.0f, 1e-5f);
}

TEST (Envelope, AnAttackShorterThanOneSampleReachesFullLevelAtOnce)
{
    EngineRig rig;
    // 0.00001 s at 48000 Hz is 0.48 of a sample.
    useMidi (rig, 0.00001f, 0.5f, 0.2f);
    chunkWithNotes (rig, { { 0, true } }, 1);
    EXPECT_EQ (rig->envelopeOutput(), 1.0f);
    EXPECT_EQ (rig->envelope.stage, Engine::decay);
}

TEST (Envelope, InputOnsetsRetriggerAtMostEverySixtyMilliseconds)
{
    EngineRig rig;
    // Trigger 0 follows the input; −30 dB is about 0.032 in amplitude.
    rig.set (pEnvTrigger, 0.0f);
    rig.set (pEnvThreshold, -30.0f);
    rig.set (pEnvAttack, 0.001f);

    // A sustained tone stays "onset-like" (fast above 1.6 × slow) for about a quarter second.
    std::vector<int> attackStarts;
    // One sample per render, so each attack start is found to the sample; a start is taken as
    // retriggerCount back at zero after being above it, or the first sample.
    for (int i = 0; i < 24000; ++i)
    {
        float l = 0.5f, r = 0.5f;
        const int retriggerBefore = rig->envelope.retriggerCount;
        rig.render (&l, &r, 1, 1);
        if (rig->envelope.retriggerCount == 0 && (retriggerBefore > 0 || i == 0))
            attackStarts.push_back (i);
    }

    ASSERT_GE (attackStarts.size(), 3u);
    EXPECT_LE (attackStarts.size(), 6u);
    // Each gap must be exactly 0.06 × 48000 = 2880 samples.
    for (size_t k = 1; k < attackStarts.size(); ++k)
        EXPECT_EQ (attackStarts[k] - attackStarts[k - 1], (int) (0.06 * 48000)) << k;
}

TEST (Envelope, InputReleaseStartsThirtyMillisecondsAfterTheLevelFallsBelowHalfTheThreshold)
{
    EngineRig rig;
    rig.set (pEnvTrigger, 0.0f);
    rig.set (pEnvThreshold, -30.0f);
    // Half of 10^(−1.5), about 0.016.
    const float halfThreshold = 0.5f * std::pow (10.0f, -30.0f / 20.0f);

    // 20 ms of a 0.5 level opens the gate.
    rig.renderConstant (0.5f, 960);
    ASSERT_TRUE (rig->envelope.gateOpen);

    int fellBelow = -1, released = -1;
    for (int i = 0; i < 48000 && released < 0; ++i)
    {
        float l = 0.0f, r = 0.0f;
        rig.render (&l, &r, 1, 1);
        if (fellBelow < 0 && rig->envelope.fast < halfThreshold)
            fellBelow = i;
        if (rig->envelope.stage == Engine::release)
            released = i;
    }

    ASSERT_GE (fellBelow, 0);
    ASSERT_GE (released, 0);
    // 30 ms at 48000 Hz is 1440 samples; the expected gap is one less.
    EXPECT_EQ (released - fellBelow, (int) (0.03 * 48000) - 1);
    EXPECT_FALSE (rig->envelope.gateOpen);
}

TEST (Envelope, StepsTriggerAttacksOnLoudStepsAndReleasesOnQuietOnes)
{
    EngineRig rig;
    // Trigger 2 follows the steps; parameters 78 and 79 are the first two step levels.
    rig.set (pEnvTrigger, 2.0f);
    rig.set (pEnvAttack, 0.001f);
    rig.set (pSeqRate, 4.0f);   // one beat per step
    rig.set (78, 1.0f);         // step 1 loud
    rig.set (79, 0.01f);        // step 2 quiet

    // 120 bpm at 48000 Hz is 24000 samples per beat.
    rig.transport = { 120.0, 0.0, true, true };
    rig.renderConstant (0.0f, 32);
    EXPECT_EQ (rig->envelope.stage, Engine::attack);
    EXPECT_EQ (rig->stepTrigger, 0);

    // 32 + 23968 + 64 = 24064 samples, 64 past the first beat, inside the quiet second step.
    rig.renderConstant (0.0f, 24000 - 32 + 64);   // past beat 1: step 2
    EXPECT_EQ (rig->readouts.currentStep.load(), 1);
    EXPECT_EQ (rig->envelope.stage, Engine::release);
}

TEST (Envelope, BeatTriggerOpensOnEachBeatAndReleasesAtItsMiddle)
{
    // At 1000 Hz and 120 bpm a beat is 500 samples, and a 1 ms attack is one sample.
    EngineRig rig (1000.0, 32);   // 500 samples per beat
    rig.set (pEnvTrigger, 3.0f);
    rig.set (pEnvAttack, 0.001f);
    rig.set (pEnvSustain, 0.5f);
    rig.transport = { 120.0, 0.0, true, true };

    rig.renderConstant (0.0f, 200);
    EXPECT_TRUE (rig->envelopeOpen());
    // 300 samples in, past the half-beat at 250.
    rig.renderConstant (0.0f, 100);   // past half a beat
    EXPECT_EQ (rig->envelope.stage, Engine::release);
    // 510 samples in, past the beat at 500.
    rig.renderConstant (0.0f, 210);   // the next beat
    EXPECT_TRUE (rig->envelopeOpen());
    EXPECT_EQ (rig->lastWholeBeat, 1);
}

TEST (Envelope, BeatTriggerFollowingAStoppedHostNeverOpens)
{
    EngineRig rig (1000.0, 32);
    rig.set (pEnvTrigger, 3.0f);
    // With the host stopped the rig never advances ppqPosition, so 2000 frames never reach a beat.
    rig.transport = { 120.0, 3.25, false, true };   // FOLLOW DAW by default
    rig.renderConstant (0.0f, 2000);
    EXPECT_EQ (rig->envelope.stage, Engine::idle);
}
