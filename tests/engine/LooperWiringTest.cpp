// The looper inside the engine: where it sits in the chain (THROUGH FX or ON TOP), the clock the engine
// gives it (the host's beat, held while the host stands still, or our own) and the request word.
#include "tests/engine/EngineTestRig.h"

#include <gtest/gtest.h>

using vimo::test::EngineRig;
using Engine = vimo::zemb::ZembEngine;
using vimo::zemb::Looper;

namespace
{
constexpr int pWetMix = 37, pOutputGain = 38, pLoopPlace = 162, pLoopSync = 163;

int looperState (EngineRig& rig) { return rig->looper.readouts.looperState.load(); }

// Records half a second of a constant level without sync, closes the loop and lets it play for a while.
void recordConstantLoop (EngineRig& rig, float level)
{
    rig.set (pLoopSync, 0.0f);
    rig->loopRequests.fetch_or (Engine::press);
    rig.renderConstant (level, 24000);
    rig->loopRequests.fetch_or (Engine::press);
    rig.renderConstant (level, 960);
    ASSERT_EQ (looperState (rig), Looper::playing);
}
} // namespace

TEST (LooperWiring, TheEngineRequestWordIsTheLoopersOwn)
{
    EngineRig rig;
    EXPECT_EQ (&rig->loopRequests, &rig->looper.loopRequests);

    // a request pending at a restart is dropped with the looper's reset
    rig->loopRequests.fetch_or (Engine::press);
    rig->prepare (48000.0, 512);
    EXPECT_EQ (rig->loopRequests.load(), 0);
    rig.renderConstant (0.1f, 256);
    EXPECT_EQ (looperState (rig), Looper::empty);
}

TEST (LooperWiring, ThroughFxPlaysBeforeTheOutputGainAndOnTopAfterIt)
{
    // Recorded at 0 dB, played back at −24 dB output gain on the dry setting with silent input.
    // THROUGH FX the loop joins the input, so the output gain applies; ON TOP it is added to the
    // finished mix, so it keeps its recorded level.
    const float quieter = std::pow (10.0f, -24.0f / 20.0f);
    struct Case { const char* name; float place; float expected; };
    const Case cases[] = { { "THROUGH FX", 0.0f, 0.5f * quieter }, { "ON TOP", 1.0f, 0.5f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EngineRig rig;
        rig.set (pWetMix, 0.0f);
        rig.set (pLoopPlace, c.place);
        recordConstantLoop (rig, 0.5f);

        rig.set (pOutputGain, -24.0f);
        rig.inPeak = 0.0f;
        const float out = rig.renderConstant (0.0f, 4800);   // the output gain settles in 100 ms
        EXPECT_NEAR (out, c.expected, 1.0e-4f);

        // the input meter sees the loop only where it joins the input
        if (c.place == 0.0f)
            EXPECT_NEAR (rig.inPeak, 0.5f, 1.0e-4f);
        else
            EXPECT_EQ (rig.inPeak, 0.0f);
    }
}

TEST (LooperWiring, ASyncedLoopArmedWhileTheHostStandsStillRunsOnTheEnginesOwnClock)
{
    // Host stopped at a known beat: an empty looper latches onto our own clock, so the armed
    // looper still reaches the next bar line and records.
    EngineRig rig;
    rig.transport = { 120.0, 6.3, false, true };
    rig->loopRequests.fetch_or (Engine::press);
    rig.renderConstant (0.2f, 32);
    EXPECT_EQ (looperState (rig), Looper::armed);

    rig.renderConstant (0.2f, 4 * 24000 + 64);   // four beats on our own clock pass a bar line
    EXPECT_EQ (looperState (rig), Looper::recording);
    EXPECT_FALSE (rig->looper.readouts.loopHolding.load());

    // The latch keeps the recording on our clock: on the stopped host's beat it would be cut at once.
    rig.renderConstant (0.2f, 2 * 24000);
    EXPECT_EQ (looperState (rig), Looper::recording);
}

TEST (LooperWiring, ASyncedLoopFollowsTheHostsBeatAndHoldsWhenTheHostStops)
{
    EngineRig rig;
    rig.transport = { 120.0, 6.3, true, true };
    rig->loopRequests.fetch_or (Engine::press);
    rig.renderConstant (0.2f, 32);
    EXPECT_EQ (looperState (rig), Looper::armed);

    // 6.3 → 7.9 beats: still waiting for the bar at beat 8
    rig.renderConstant (0.2f, (int) (1.6 * 24000) - 32);
    EXPECT_EQ (looperState (rig), Looper::armed);
    rig.renderConstant (0.2f, (int) (0.2 * 24000));
    EXPECT_EQ (looperState (rig), Looper::recording);

    // close on the bar at beat 12, then play
    rig.renderConstant (0.2f, 2 * 24000);
    rig->loopRequests.fetch_or (Engine::press);
    rig.renderConstant (0.2f, (int) (2.5 * 24000));
    EXPECT_EQ (looperState (rig), Looper::playing);
    EXPECT_TRUE (rig->looper.readouts.loopLocked.load());

    // the host stops at a known beat: the locked loop holds there
    rig.transport.playing = false;
    rig.renderConstant (0.2f, 480);
    EXPECT_TRUE (rig->looper.readouts.loopHolding.load());
    const float heldAt = rig->looper.readouts.loopPosition.load();
    rig.renderConstant (0.2f, 4800);
    EXPECT_EQ (rig->looper.readouts.loopPosition.load(), heldAt);

    // and goes on with the host
    rig.transport.playing = true;
    rig.renderConstant (0.2f, 4800);
    EXPECT_FALSE (rig->looper.readouts.loopHolding.load());
    EXPECT_NE (rig->looper.readouts.loopPosition.load(), heldAt);
}
