// A synced loop recorded through the whole processor with a playing host is whole bars to the sample,
// however it closes: LOOP on the bar line, a fixed bar count, or the host stopping; and one pass of
// overdub on it reaches every sample.
#include "engine/ParamIndex.h"
#include "processor/VimoZembProcessor.h"
#include "tests/support/LoopRecording.h"

#include <gtest/gtest.h>

#include <cmath>

using vimo::zemb::Looper;
using Engine = vimo::zemb::ZembEngine;

namespace
{
enum class Close { onTheBarLine, fixedBars, hostStop };

const char* nameOf (Close c)
{
    return c == Close::onTheBarLine ? "LOOP on the bar line" : c == Close::fixedBars ? "LOOP BARS" : "host stop";
}

int barsChoice (int bars) { return bars == 1 ? 1 : bars == 2 ? 2 : 3; }
} // namespace

TEST (LoopLength, ASyncedLoopIsWholeBarsToTheSampleHoweverItCloses)
{
    for (const double rate : { 44100.0, 48000.0 })
        for (const double bpm : { 100.0, 120.0, 128.0, 140.0 })
            for (const int bars : { 1, 2, 4 })
                for (const auto close : { Close::onTheBarLine, Close::fixedBars, Close::hostStop })
                {
                    SCOPED_TRACE (testing::Message() << rate << " Hz, " << bpm << " bpm, " << bars << " bars, " << nameOf (close));
                    VimoZembProcessor processor;
                    processor.setParameterPlain (vimo::zemb::param::loopSync, 1.0f);
                    processor.setParameterPlain (vimo::zemb::param::loopBars,
                                                 close == Close::fixedBars ? (float) barsChoice (bars) : 0.0f);
                    vimo::test::PlayingHost host (processor, rate, bpm);

                    // Armed in the first bar, recording from the bar line at beat 4.
                    host.playTo (1.5);
                    processor.engine.loopRequests.fetch_or (Engine::press);
                    const double end = 4.0 + 4.0 * bars;
                    host.playTo (end - 2.0);
                    ASSERT_EQ (processor.engine.readouts.looperState.load(), Looper::recording);

                    if (close == Close::onTheBarLine)
                        processor.engine.loopRequests.fetch_or (Engine::press);
                    if (close == Close::hostStop)
                    {
                        host.playTo (end + 2.8);   // 0.7 bar into the next bar: cut back to whole bars
                        host.playing = false;
                    }
                    else
                    {
                        host.playTo (end + 1.0);
                    }
                    for (int b = 0; b < 4; ++b)
                        host.block();

                    juce::AudioBuffer<float> loop;
                    Looper::Snapshot snapshot;
                    ASSERT_TRUE (processor.engine.looper.getSnapshot (loop, snapshot));
                    EXPECT_EQ (loop.getNumSamples(), std::llround (4.0 * bars * 60.0 / bpm * rate));
                    EXPECT_EQ (snapshot.loopBeats, 4.0 * bars);
                    EXPECT_EQ (snapshot.startBeat, 4.0);
                }
}

// Locked to the host, the play position comes from the beat the processor hands on chunk by chunk; on
// a loop of whole bars it lands on whole samples up to a rounding error either way, and the overdub
// must still take each sample once per pass, the wrap from the last to the first included.
TEST (LoopLength, OnePassOfOverdubOnALockedLoopReachesEverySample)
{
    struct Case { double rate, bpm; };
    for (const auto c : { Case { 48000.0, 120.0 }, Case { 48000.0, 100.0 }, Case { 44100.0, 140.0 }, Case { 44100.0, 100.0 } })
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.bpm << " bpm");
        VimoZembProcessor processor;
        processor.setParameterPlain (vimo::zemb::param::loopSync, 1.0f);
        processor.setParameterPlain (vimo::zemb::param::loopBars, (float) barsChoice (1));
        vimo::test::PlayingHost host (processor, c.rate, c.bpm);
        host.playTo (1.5);
        processor.engine.loopRequests.fetch_or (Engine::press);
        host.playTo (9.5);

        juce::AudioBuffer<float> before, after;
        Looper::Snapshot snapshot;
        ASSERT_TRUE (processor.engine.looper.getSnapshot (before, snapshot));
        ASSERT_TRUE (snapshot.locked);
        const int length = before.getNumSamples();
        ASSERT_EQ (length, std::llround (4.0 * 60.0 / c.bpm * c.rate));

        // Noise in, so every sample the dub reaches changes.
        processor.engine.loopRequests.fetch_or (Engine::press);
        for (int done = 0; done < length; done += vimo::test::PlayingHost::blockSize)
            host.block();
        ASSERT_TRUE (processor.engine.looper.getSnapshot (after, snapshot));

        int missed = 0;
        for (int i = 0; i < length; ++i)
            missed += after.getSample (0, i) == before.getSample (0, i);
        EXPECT_EQ (missed, 0) << "of " << length;
    }
}
