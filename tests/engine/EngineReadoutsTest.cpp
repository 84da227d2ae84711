// What the user interface reads of the looper through the engine's readouts: the loop's state, length,
// peaks, position, layers and undo, and whether it waits for a stopped host.
#include "tests/engine/EngineTestRig.h"

#include <gtest/gtest.h>

#include <cmath>

using vimo::test::EngineRig;
using Engine = vimo::zemb::ZembEngine;
using vimo::zemb::Looper;

namespace
{
constexpr int pLoopSync = 163;
constexpr int binSamples = 2400;   // 50 ms at 48000 Hz
} // namespace

TEST (EngineReadouts, ALooperThatNeverRecordedShowsNoLoop)
{
    EngineRig rig;
    rig.renderConstant (0.3f, 4800);

    const auto& r = rig->readouts;
    EXPECT_EQ (r.looperState.load(), Looper::empty);
    EXPECT_EQ (r.loopLayers.load(), 0);
    EXPECT_EQ (r.loopPoints.load(), 0);
    EXPECT_EQ (r.loopSeconds.load(), 0.0);
    EXPECT_EQ (r.loopBeats.load(), 0.0);
    EXPECT_FALSE (r.loopLocked.load());
    EXPECT_FALSE (r.canUndo.load());
    EXPECT_FALSE (r.canRedo.load());
    EXPECT_FALSE (r.dawStopped.load());
    EXPECT_EQ (r.loopGain.load(), 1.0f);
}

TEST (EngineReadouts, AFreeLoopShowsItsGrowingLengthItsPeaksItsPositionAndItsLayers)
{
    EngineRig rig;
    rig.set (pLoopSync, 0.0f);
    const auto& r = rig->readouts;

    // Half a second at 0.25, then half a second at 0.75: the peaks change between bins 9 and 10.
    rig->loopRequests.fetch_or (Engine::press);
    rig.renderConstant (0.25f, 24000);
    EXPECT_EQ (r.looperState.load(), Looper::recording);
    // the readouts are published at the start of the last chunk, 32 frames before the end
    EXPECT_DOUBLE_EQ (r.loopSeconds.load(), (24000 - 32) / 48000.0);
    EXPECT_EQ (r.loopPoints.load(), 10);

    rig.renderConstant (0.75f, 24000);
    rig->loopRequests.fetch_or (Engine::press);
    rig.renderConstant (0.0f, 32);

    EXPECT_EQ (r.looperState.load(), Looper::playing);
    EXPECT_DOUBLE_EQ (r.loopSeconds.load(), 1.0);
    EXPECT_EQ (r.loopPoints.load(), 48000 / binSamples);
    EXPECT_EQ (r.loopBeats.load(), 0.0) << "a free loop has no length in beats";
    EXPECT_FALSE (r.loopLocked.load());
    EXPECT_EQ (r.loopLayers.load(), 1);
    for (int k = 0; k < 20; ++k)
        EXPECT_FLOAT_EQ (r.loopOverview[(size_t) k].load(), k < 10 ? 0.25f : 0.75f) << "point " << k;

    // a quarter of the loop later the play position reads a quarter, to the frame
    rig.renderConstant (0.0f, 12000 - 32);
    EXPECT_NEAR (r.loopPosition.load(), 0.25f, 1.0f / 48000.0f);

    // a dub is one more layer and can be undone, then redone
    rig->loopRequests.fetch_or (Engine::press);
    rig.renderConstant (0.1f, 4800);
    EXPECT_EQ (r.looperState.load(), Looper::overdubbing);
    EXPECT_EQ (r.loopLayers.load(), 2);
    EXPECT_TRUE (r.canUndo.load());

    rig->loopRequests.fetch_or (Engine::press);
    rig.renderConstant (0.0f, 48000);   // the undo copy is spread over many chunks
    rig->loopRequests.fetch_or (Engine::undo);
    rig.renderConstant (0.0f, 32);
    EXPECT_EQ (r.loopLayers.load(), 1);
    EXPECT_FALSE (r.canUndo.load());
    EXPECT_TRUE (r.canRedo.load());

    // CLEAR empties the loop, which can still come back
    rig->loopRequests.fetch_or (Engine::clear);
    rig.renderConstant (0.0f, 32);
    EXPECT_EQ (r.looperState.load(), Looper::empty);
    EXPECT_EQ (r.loopPoints.load(), 0);
    EXPECT_TRUE (r.canUndo.load());
}

TEST (EngineReadouts, ALoopOnTheHostsBarsShowsItsBeatsAndWaitsWhileTheHostIsStopped)
{
    EngineRig rig;
    rig.transport = { 120.0, 3.5, true, true };
    const auto& r = rig->readouts;

    rig->loopRequests.fetch_or (Engine::press);
    rig.renderConstant (0.2f, 32);
    EXPECT_EQ (r.looperState.load(), Looper::armed);
    EXPECT_FALSE (r.dawStopped.load());

    // the bar at beat 4 starts the recording; a press in its second bar closes it at beat 12
    rig.renderConstant (0.2f, 5 * 24000);
    EXPECT_EQ (r.looperState.load(), Looper::recording);
    rig->loopRequests.fetch_or (Engine::press);
    rig.renderConstant (0.2f, 4 * 24000);

    EXPECT_EQ (r.looperState.load(), Looper::playing);
    EXPECT_TRUE (r.loopLocked.load());
    EXPECT_EQ (r.loopBeats.load(), 8.0);
    EXPECT_NEAR (r.loopSeconds.load(), 4.0, 1.0 / 48000.0);   // the bar line falls between two frames
    EXPECT_FALSE (r.dawStopped.load());

    rig.transport.playing = false;
    rig.renderConstant (0.2f, 480);
    EXPECT_TRUE (r.dawStopped.load());
    EXPECT_EQ (r.looperState.load(), Looper::playing);

    rig.transport.playing = true;
    rig.renderConstant (0.2f, 480);
    EXPECT_FALSE (r.dawStopped.load());
}
