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

// A bar is rarely a whole number of samples (82687.5 at 44.1 kHz and 128 bpm): the loop is the bar
// rounded, so the position locked to the beat moves a hair more (128, 140, 97.3 bpm) or less (130 bpm)
// than one sample per sample. Over a recorded silence, a steady input dubbed for eight bars must add
// itself to every sample of the loop once per pass, whichever way and at whatever speed it plays. The
// input turns on and off on bar lines, where the locked head crosses the loop's start: the few samples
// it crosses between the last silent sample and the first loud one (or the last loud and the first
// silent) may count a pass more or less; every other sample holds the exact sum, a power of two times
// the passes.
TEST (LoopLength, EveryPassOfALongOverdubReachesEverySampleWhateverTheBarsLength)
{
    struct Case { double rate, bpm; int speedChoice; bool reverse; };
    constexpr int dubBars = 8;
    constexpr float input = 0.125f;
    constexpr double dubFrom = 16.0, dubTo = dubFrom + 4.0 * dubBars;

    for (const auto c : { Case { 44100.0, 128.0, 1, false }, Case { 44100.0, 130.0, 1, false },
                          Case { 48000.0, 140.0, 1, false }, Case { 48000.0, 97.3, 1, false },
                          Case { 48000.0, 120.0, 1, false }, Case { 48000.0, 140.0, 1, true },
                          Case { 44100.0, 128.0, 2, false } })
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.bpm << " bpm, speed choice " << c.speedChoice
                                         << (c.reverse ? ", reversed" : ""));
        VimoZembProcessor processor;
        processor.setParameterPlain (vimo::zemb::param::loopSync, 1.0f);
        processor.setParameterPlain (vimo::zemb::param::loopBars, (float) barsChoice (1));
        processor.setParameterPlain (vimo::zemb::param::loopSpeed, (float) c.speedChoice);
        processor.setParameterPlain (vimo::zemb::param::loopReverse, c.reverse ? 1.0f : 0.0f);
        vimo::test::PlayingHost host (processor, c.rate, c.bpm);
        host.input = [&] (double beat) { return beat >= dubFrom && beat < dubTo ? input : 0.0f; };

        // One bar of silence from beat 4, then the dub, still silent until its first bar line.
        host.playTo (1.5);
        processor.engine.loopRequests.fetch_or (Engine::press);
        host.playTo (10.5);
        processor.engine.loopRequests.fetch_or (Engine::press);
        host.playTo (dubTo + 2.0);
        ASSERT_EQ (processor.engine.readouts.looperState.load(), Looper::overdubbing);

        juce::AudioBuffer<float> loop;
        Looper::Snapshot snapshot;
        ASSERT_TRUE (processor.engine.looper.getSnapshot (loop, snapshot));
        ASSERT_TRUE (snapshot.locked);
        const int length = loop.getNumSamples();
        ASSERT_EQ (length, std::llround (4.0 * 60.0 / c.bpm * c.rate));

        const int speed = c.speedChoice == 2 ? 2 : 1;
        const float passes = (float) (dubBars * speed);
        const int crossedAtASwitch = speed + 2;   // the head's move per sample rounded up, and one
        int wrong = 0, first = -1;
        for (int i = 0; i < length; ++i)
        {
            const bool nearStart = i < crossedAtASwitch || i >= length - crossedAtASwitch;
            const float heard = loop.getSample (0, i) / input;
            const bool same = loop.getSample (1, i) == loop.getSample (0, i);
            if ((! same || (nearStart ? std::abs (heard - passes) > 1.0f : heard != passes)) && wrong++ == 0)
                first = i;
        }
        EXPECT_EQ (wrong, 0) << "of " << length << " samples; the first at " << first << " holds "
                             << (first >= 0 ? loop.getSample (0, first) / input : 0.0f) << " passes of " << passes;
    }
}
