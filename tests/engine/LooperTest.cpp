#include "engine/Looper.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

using vimo::zemb::Looper;

namespace
{
// Drives a looper the way the engine does: parameters, then the request step, then one tick per
// sample, in chunks of up to 32 samples, with the beat advancing while the clock runs.
struct Rig
{
    explicit Rig (double rate = 48000.0) : sampleRate (rate), spb (0.5 * rate)
    {
        looper.prepare (rate);
        params.sync = false;
    }

    void chunk (int n = 32)
    {
        Looper::Clock clock { beat, spb, hostSync, running };
        looper.setParameters (params);
        looper.serveRequests (clock);
        for (int i = 0; i < n; ++i)
        {
            clock.beat = beat;
            float left = 0.0f, right = 0.0f;
            const float x = input (ticks);
            looper.tick (x, 0.5f * x, left, right, clock);
            if (capture)
                output.push_back (left);
            ++ticks;
            if (running)
                beat += 1.0 / spb;
        }
    }

    void run (std::int64_t samples)
    {
        while (samples > 0)
        {
            const int n = (int) std::min<std::int64_t> (32, samples);
            chunk (n);
            samples -= n;
        }
    }

    void press (int bits) { looper.request (bits); }
    int state() const { return looper.getState(); }  // readouts follow at the next chunk

    juce::AudioBuffer<float> loop()
    {
        juce::AudioBuffer<float> buffer;
        Looper::Snapshot snapshot;
        EXPECT_TRUE (looper.getSnapshot (buffer, snapshot));
        return buffer;
    }

    // Records `samples` of input freely and closes the loop.
    void recordFree (int samples)
    {
        params.sync = false;
        press (Looper::press);
        run (samples);
        press (Looper::press);
        chunk();
    }

    double sampleRate, spb;
    Looper looper;
    Looper::Parameters params;
    double beat = 0.0;
    bool hostSync = false, running = true;
    std::function<float (std::int64_t)> input = [] (std::int64_t) { return 0.0f; };
    std::int64_t ticks = 0;
    bool capture = false;
    std::vector<float> output;
};

float testSignal (std::int64_t t) { return (float) std::sin (0.001 * (double) t) * 0.5f + (float) ((t * 7919) % 101) * 0.001f; }

bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumSamples() != b.getNumSamples() || a.getNumChannels() != b.getNumChannels())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;
    return true;
}

enum class Start { empty, armed, recording, playing, overdubbing, stopped };

void bringTo (Rig& rig, Start start)
{
    rig.input = testSignal;
    switch (start)
    {
        case Start::empty: break;
        case Start::armed:
            rig.params.sync = true;
            rig.hostSync = true;
            rig.beat = 1.3;
            rig.press (Looper::press);
            rig.chunk();
            break;
        case Start::recording:
            rig.press (Looper::press);
            rig.run (4800);
            break;
        case Start::playing: rig.recordFree (4800); rig.run (1000); break;
        case Start::overdubbing:
            rig.recordFree (4800);
            rig.press (Looper::press);
            rig.run (1000);
            break;
        case Start::stopped:
            rig.recordFree (4800);
            rig.press (Looper::stop);
            rig.chunk();
            break;
    }
}
} // namespace

TEST (Looper, EveryRequestInEveryStateLeadsWhereTheKeyPromises)
{
    struct Case { Start start; int request; int expected; };
    const Case cases[] = {
        { Start::empty, Looper::press, Looper::recording },  { Start::empty, Looper::stop, Looper::empty },
        { Start::empty, Looper::clear, Looper::empty },      { Start::empty, Looper::undo, Looper::empty },
        { Start::empty, Looper::redo, Looper::empty },
        { Start::armed, Looper::press, Looper::empty },      { Start::armed, Looper::stop, Looper::empty },
        { Start::armed, Looper::clear, Looper::empty },      { Start::armed, Looper::undo, Looper::armed },
        { Start::armed, Looper::redo, Looper::armed },
        { Start::recording, Looper::press, Looper::playing }, { Start::recording, Looper::stop, Looper::stopped },
        { Start::recording, Looper::clear, Looper::empty },  { Start::recording, Looper::undo, Looper::recording },
        { Start::recording, Looper::redo, Looper::recording },
        { Start::playing, Looper::press, Looper::overdubbing }, { Start::playing, Looper::stop, Looper::stopped },
        { Start::playing, Looper::clear, Looper::empty },    { Start::playing, Looper::undo, Looper::playing },
        { Start::playing, Looper::redo, Looper::playing },
        { Start::overdubbing, Looper::press, Looper::playing }, { Start::overdubbing, Looper::stop, Looper::stopped },
        { Start::overdubbing, Looper::clear, Looper::empty }, { Start::overdubbing, Looper::undo, Looper::overdubbing },
        { Start::overdubbing, Looper::redo, Looper::overdubbing },
        { Start::stopped, Looper::press, Looper::playing },  { Start::stopped, Looper::stop, Looper::stopped },
        { Start::stopped, Looper::clear, Looper::empty },    { Start::stopped, Looper::undo, Looper::stopped },
        { Start::stopped, Looper::redo, Looper::stopped },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        bringTo (rig, c.start);
        rig.press (c.request);
        rig.chunk();
        EXPECT_EQ (rig.state(), c.expected) << "from " << (int) c.start << " with request " << c.request;
    }
}

TEST (Looper, ClearingTakesPrecedenceOverEverythingElseInTheSameChunk)
{
    Rig rig;
    bringTo (rig, Start::playing);
    rig.press (Looper::clear | Looper::press | Looper::undo);
    rig.chunk();
    EXPECT_EQ (rig.state(), Looper::empty);
    EXPECT_TRUE (rig.looper.readouts.canUndo.load());
}

TEST (Looper, SyncedRecordingStartsAndClosesOnBarLines)
{
    Rig rig;  // 120 bpm at 48 kHz: 24000 samples per beat
    rig.params.sync = true;
    rig.hostSync = true;
    rig.beat = 6.3;
    rig.press (Looper::press);
    rig.chunk (1);
    EXPECT_EQ (rig.state(), Looper::armed);

    double beatAtStart = -1.0;
    while (rig.state() == Looper::armed)
    {
        const double before = rig.beat;
        rig.chunk (1);
        if (rig.state() == Looper::recording)
            beatAtStart = before;
    }
    // The beat summed sample by sample reaches 8 give or take a rounding error: that sample is the bar's.
    EXPECT_NEAR (beatAtStart, 8.0, 0.01 / rig.spb);

    while (rig.beat < 21.5)
        rig.chunk (1);
    rig.press (Looper::press);
    double beatAtClose = -1.0;
    while (rig.state() == Looper::recording)
    {
        const double before = rig.beat;
        rig.chunk (1);
        if (rig.state() == Looper::playing)
            beatAtClose = before;
    }
    EXPECT_NEAR (beatAtClose, 24.0, 0.01 / rig.spb);
    rig.chunk (1);
    EXPECT_EQ (rig.looper.readouts.loopBeats.load(), 16.0);
    EXPECT_TRUE (rig.looper.readouts.loopLocked.load());

    juce::AudioBuffer<float> buffer;
    Looper::Snapshot snapshot;
    ASSERT_TRUE (rig.looper.getSnapshot (buffer, snapshot));
    EXPECT_EQ (snapshot.startBeat, 8.0);
    EXPECT_TRUE (snapshot.locked);
    EXPECT_EQ (buffer.getNumSamples(), 16 * 24000);
}

TEST (Looper, ArmingOnABarLineStartsAtOnceAndAFixedBarCountClosesItself)
{
    Rig rig;
    rig.params.sync = true;
    rig.params.bars = 2;
    rig.hostSync = true;
    rig.beat = 0.0;
    rig.press (Looper::press);
    rig.chunk (1);
    EXPECT_EQ (rig.state(), Looper::recording);

    rig.run (192000 - 2);
    EXPECT_EQ (rig.state(), Looper::recording);
    rig.chunk (1);
    EXPECT_EQ (rig.state(), Looper::playing);
    rig.chunk (1);
    EXPECT_EQ (rig.looper.readouts.loopSeconds.load(), 4.0);
    EXPECT_EQ (rig.looper.readouts.loopBeats.load(), 8.0);
}

// Where the tempo moved while recording, the bar count at the recording's tempo no longer fits: the
// loop closes where the bar line fell.
TEST (Looper, ALoopWhoseTempoMovedWhileRecordingClosesWhereTheBarLineFell)
{
    Rig rig;   // 120 bpm: 96000 samples a bar
    rig.params.sync = true;
    rig.hostSync = true;
    rig.press (Looper::press);   // beat 0 is a bar line: recording starts at once
    rig.run (96000);
    rig.spb = 28800.0;   // 100 bpm from the second bar on
    rig.run (2 * 28800);
    rig.press (Looper::press);
    rig.run (4 * 28800);

    EXPECT_EQ (rig.state(), Looper::playing);
    EXPECT_EQ (rig.loop().getNumSamples(), 96000 + 4 * 28800);
    EXPECT_EQ (rig.looper.readouts.loopBeats.load(), 8.0);
}

TEST (Looper, AHostStopCutsASyncedRecordingToWholeBarsOrDropsIt)
{
    struct Case { double barsRecorded; int expectedState; double expectedBeats; };
    for (const auto c : { Case { 2.7, Looper::playing, 8.0 }, Case { 0.7, Looper::empty, 0.0 } })
    {
        Rig rig;
        rig.params.sync = true;
        rig.hostSync = true;
        rig.press (Looper::press);
        rig.run ((std::int64_t) std::llround (c.barsRecorded * 4 * rig.spb));
        ASSERT_EQ (rig.state(), Looper::recording);

        rig.running = false;  // the host stops: its beat stands still
        rig.chunk();
        EXPECT_EQ (rig.state(), c.expectedState) << c.barsRecorded;
        rig.chunk();
        EXPECT_EQ (rig.looper.readouts.loopBeats.load(), c.expectedBeats);
        if (c.expectedState == Looper::playing)
        {
            EXPECT_EQ (rig.looper.readouts.loopSeconds.load(), 4.0);
            EXPECT_TRUE (rig.looper.readouts.loopHolding.load());  // held until the host plays again
        }
    }
}

TEST (Looper, FreeLoopKeepsItsExactLengthAndCrossfadesTheSeam)
{
    Rig rig;
    rig.input = testSignal;
    const int length = 3 * 48000;
    rig.recordFree (length);  // the closing chunk already heard 32 samples past the end
    rig.run (400);

    const auto loop = rig.loop();
    ASSERT_EQ (loop.getNumSamples(), length);
    EXPECT_EQ (rig.looper.readouts.loopBeats.load(), 0.0);

    const int crossfade = 288;  // 6 ms at 48 kHz
    for (int i = 0; i < length; i += (i < crossfade + 8 ? 1 : 997))
    {
        const float recordedSample = testSignal (i);
        float expected = recordedSample;
        if (i < crossfade)
        {
            const float w = (float) i / (float) crossfade;
            expected = recordedSample * w + testSignal (length + i) * (1.0f - w);
        }
        ASSERT_FLOAT_EQ (loop.getSample (0, i), expected) << i;
    }
}

TEST (Looper, OverdubUndoAndRedoKeepTheAudioExact)
{
    Rig rig;
    rig.input = testSignal;
    rig.recordFree (4800);
    rig.run (1000);
    const auto before = rig.loop();

    rig.input = [] (std::int64_t) { return 0.25f; };
    rig.press (Looper::press);
    rig.run (3 * 4800);
    rig.press (Looper::press);
    rig.run (1000);
    const auto dubbed = rig.loop();
    EXPECT_EQ (rig.looper.readouts.loopLayers.load(), 2);

    // Well after the 5 ms fade-in the dub adds exactly its input, on the loop's whole length.
    int changed = 0;
    for (int i = 0; i < 4800; ++i)
        changed += dubbed.getSample (0, i) != before.getSample (0, i);
    EXPECT_EQ (changed, 4800);

    rig.press (Looper::undo);
    rig.chunk();
    EXPECT_TRUE (sameAudio (rig.loop(), before));
    EXPECT_EQ (rig.looper.readouts.loopLayers.load(), 1);
    EXPECT_TRUE (rig.looper.readouts.canRedo.load());

    rig.press (Looper::redo);
    rig.chunk();
    EXPECT_TRUE (sameAudio (rig.loop(), dubbed));
    EXPECT_EQ (rig.looper.readouts.loopLayers.load(), 2);
}

TEST (Looper, ClearThenUndoBringsTheSameLoopBackButANewRecordingForgetsIt)
{
    Rig rig;
    bringTo (rig, Start::playing);
    const auto before = rig.loop();

    rig.press (Looper::clear);
    rig.chunk();
    EXPECT_EQ (rig.state(), Looper::empty);
    EXPECT_TRUE (rig.looper.readouts.canUndo.load());
    rig.press (Looper::undo);
    rig.chunk();
    EXPECT_EQ (rig.state(), Looper::playing);
    EXPECT_TRUE (sameAudio (rig.loop(), before));

    rig.press (Looper::clear);
    rig.chunk();
    rig.press (Looper::press);
    rig.chunk();
    EXPECT_EQ (rig.state(), Looper::recording);
    EXPECT_FALSE (rig.looper.readouts.canUndo.load());
}

// The undo copy and the LOOP FADE bake of a long loop run over many chunks; what plays meanwhile,
// the dubbed loop and the undone loop must be exactly what an immediate copy would give.
TEST (Looper, OverdubStartOnALongFadedLoopSoundsAndUndoesExactly)
{
    Rig rig;
    rig.input = testSignal;
    const int length = 20 * 48000;
    rig.recordFree (length);
    rig.input = [] (std::int64_t) { return 0.0f; };
    rig.params.fade = 0.5f;
    rig.run (length - 32 + 12345);  // playing position ends at 12345 + 32 - 32
    const auto before = rig.loop();
    const float gain = rig.looper.readouts.loopGain.load();
    ASSERT_LT (gain, 0.9f);
    ASSERT_GT (gain, 0.6f);

    // Position of the next tick: closing chunk played 32 samples, then length - 32 + 12345 more.
    const std::int64_t startPosition = (32 + length - 32 + 12345) % length;
    rig.params.fade = 0.0f;
    rig.press (Looper::press);
    rig.capture = true;
    rig.chunk();
    rig.press (Looper::undo);  // arrives while the copy is still under way: it waits for it
    rig.run (length - 32);
    rig.capture = false;

    ASSERT_EQ (rig.output.size(), (size_t) length);
    int mismatches = 0;
    for (int t = 0; t < length; ++t)
    {
        // The undo lands once the copy is done; after that the unfaded loop plays.
        const int position = (int) ((startPosition + t) % length);
        const float faded = before.getSample (0, position) * gain;
        const float plain = before.getSample (0, position);
        mismatches += rig.output[(size_t) t] != faded && rig.output[(size_t) t] != plain;
    }
    EXPECT_EQ (mismatches, 0);
    EXPECT_TRUE (rig.looper.readouts.canRedo.load());
    EXPECT_TRUE (sameAudio (rig.loop(), before));

    rig.press (Looper::redo);
    rig.chunk();
    const auto redone = rig.loop();
    for (int i = 0; i < length; i += 13)
        ASSERT_EQ (redone.getSample (1, i), before.getSample (1, i) * gain) << i;
}

TEST (Looper, AnOverdubStartWaitsForThePreviousUndoCopy)
{
    Rig rig;
    rig.input = testSignal;
    rig.recordFree (10 * 48000);
    rig.press (Looper::press);
    rig.chunk();
    rig.press (Looper::press);
    rig.chunk();
    rig.press (Looper::press);
    rig.chunk();
    EXPECT_EQ (rig.state(), Looper::playing);  // the second start is held back
    rig.run (48000);
    EXPECT_EQ (rig.state(), Looper::overdubbing);
    EXPECT_EQ (rig.looper.readouts.loopLayers.load(), 3);
}

TEST (Looper, LoopFadeLosesAQuarterPerPassAndRecoversInAQuarterSecond)
{
    Rig rig;
    rig.input = testSignal;
    rig.recordFree (4800);
    rig.run (480);  // play gain fully up
    const float start = rig.looper.readouts.loopGain.load();
    rig.params.fade = 0.5f;
    rig.run (4800);
    EXPECT_NEAR (rig.looper.readouts.loopGain.load() / start, 0.75f, 1e-3f);

    // Recovery climbs at 1 / (0.25 s) per sample.
    const auto recovery = (std::int64_t) ((1.0f - rig.looper.readouts.loopGain.load()) * 12000.0f);
    rig.params.fade = 0.0f;
    rig.run (recovery - 50);
    EXPECT_LT (rig.looper.readouts.loopGain.load(), 1.0f);
    rig.run (100);
    EXPECT_EQ (rig.looper.readouts.loopGain.load(), 1.0f);
}

TEST (Looper, SectionAtDoubleSpeedRunsThroughTheSecondQuarter)
{
    Rig rig;
    rig.input = testSignal;
    rig.recordFree (4800);
    rig.params.sectionStart = 0.25;
    rig.params.sectionEnd = 0.5;
    rig.params.speed = 2.0;
    rig.run (64);
    float last = rig.looper.readouts.loopPosition.load();
    int wraps = 0;
    for (int i = 0; i < 2400; ++i)
    {
        rig.chunk (1);
        const float now = rig.looper.readouts.loopPosition.load();
        ASSERT_GE (now, 0.25f);
        ASSERT_LT (now, 0.5f);
        if (now < last)
            ++wraps;
        else
            ASSERT_NEAR ((now - last) * 4800.0f, 2.0f, 1e-3f);
        last = now;
    }
    EXPECT_EQ (wraps, 4);  // 1200 samples of section at 2 per tick, over 2400 ticks
}

// A locked loop follows the host's tempo: under a faster host its head moves more than one sample per
// sample (under a slower one, less), at double speed two. A steady input dubbed over a silent loop
// for eight of the host's bars must still add itself to every sample once per pass, never skipping
// one nor adding twice. The input turns on and off on bar lines, where the head crosses the loop's
// start, so the few samples it crosses between the last silent tick and the first loud one (or the
// last loud and the first silent) may count a pass more or less; every other sample holds the exact
// sum, a power of two times the passes.
TEST (Looper, EveryPassOfADubReachesEverySampleWhateverTheHostsTempo)
{
    struct Case { double bpm, speed; bool reverse; double recordedBpm = 120.0; };
    constexpr int dubBars = 8;
    constexpr float input = 0.125f;
    constexpr double dubFrom = 8.0, dubTo = dubFrom + 4.0 * dubBars;

    // The last row is the fastest head a real loop has: recorded at 20 bpm, dubbed at 400 bpm at
    // double speed, 40 samples a tick.
    for (const auto c : { Case { 131.0, 1.0, false }, Case { 131.0, 1.0, true }, Case { 111.0, 1.0, false },
                          Case { 120.0, 2.0, false }, Case { 173.3, 2.0, true }, Case { 400.0, 2.0, false, 20.0 } })
    {
        SCOPED_TRACE (testing::Message() << c.bpm << " bpm, speed " << c.speed << (c.reverse ? ", reversed" : "")
                                         << ", recorded at " << c.recordedBpm << " bpm");
        Rig rig;   // a bar of silence: 96000 samples at 120 bpm
        const int barLength = (int) std::llround (4.0 * 60.0 / c.recordedBpm * rig.sampleRate);
        rig.spb = 60.0 / c.recordedBpm * rig.sampleRate;
        rig.params.sync = true;
        rig.params.bars = 1;
        rig.hostSync = true;
        rig.press (Looper::press);
        rig.run (barLength + 2 * rig.looper.getCrossfade());
        ASSERT_EQ (rig.state(), Looper::playing);

        rig.spb = 60.0 / c.bpm * rig.sampleRate;
        rig.params.speed = c.speed;
        rig.params.reverse = c.reverse;
        rig.input = [&rig] (std::int64_t) { return rig.beat >= dubFrom && rig.beat < dubTo ? input : 0.0f; };
        rig.press (Looper::press);
        while (rig.beat < dubTo + 1.0)
            rig.chunk();
        ASSERT_EQ (rig.state(), Looper::overdubbing);

        const auto loop = rig.loop();
        const int length = loop.getNumSamples();
        ASSERT_EQ (length, barLength);
        const double passes = dubBars * c.speed;
        const int crossedAtASwitch = (int) std::ceil (c.speed * c.bpm / c.recordedBpm) + 1;   // the head's move per tick, and one
        int wrong = 0, first = -1;
        for (int i = 0; i < length; ++i)
        {
            const bool nearStart = i < crossedAtASwitch || i >= length - crossedAtASwitch;
            const double heard = loop.getSample (0, i) / input;
            const bool right = loop.getSample (1, i) == 0.5f * loop.getSample (0, i);
            if ((! right || (nearStart ? std::abs (heard - passes) > 1.0 : heard != passes)) && wrong++ == 0)
                first = i;
        }
        EXPECT_EQ (wrong, 0) << "the first at " << first << " holds " << (first >= 0 ? loop.getSample (0, first) / input : 0.0f)
                             << " passes of " << passes;
    }
}

// However a loop's beat grid was damaged, one overdub tick writes no more than 64 samples: a locked
// 32-second loop of 0.167 beats (9.2 million samples a beat, a tempo no one plays) has its head move
// 383 samples a tick under a 120 bpm host, and every one of them would be written each tick. The
// writes are counted through the looper's change count, which moves on with each one.
TEST (Looper, ADamagedBeatGridCostsAnOverdubTickNoMoreWritesThanARealLoopMay)
{
    struct Case { double speed; bool reverse; };
    for (const auto c : { Case { 1.0, false }, Case { 2.0, false }, Case { 2.0, true } })
    {
        SCOPED_TRACE (testing::Message() << "speed " << c.speed << (c.reverse ? ", reversed" : ""));
        Rig rig;
        juce::AudioBuffer<float> silence (2, 32 * 48000);
        silence.clear();
        ASSERT_TRUE (rig.looper.giveBack (silence, { Looper::playing, true, 0.167, 0.0, 9.2e6, 1 }));
        rig.params.sync = true;
        rig.params.speed = c.speed;
        rig.params.reverse = c.reverse;
        rig.hostSync = true;
        rig.input = [] (std::int64_t) { return 0.25f; };
        rig.chunk();
        rig.press (Looper::press);
        rig.run (48000);   // past the dub's fade-in and the spread undo copy
        ASSERT_EQ (rig.state(), Looper::overdubbing);

        std::uint64_t most = 0, total = 0;
        constexpr int ticks = 4800;
        for (int i = 0; i < ticks; ++i)
        {
            const auto before = rig.looper.changeCount();
            rig.chunk (1);
            const auto writes = rig.looper.changeCount() - before;
            most = std::max (most, writes);
            total += writes;
        }
        EXPECT_LE (most, 64u);
        EXPECT_GE (total, (std::uint64_t) ticks) << "the dub still writes where the head lands";
    }
}

TEST (Looper, PitchUpAnOctaveDoublesTheFrequency)
{
    Rig rig;
    const double cycle = 480.0;  // 100 Hz
    rig.input = [cycle] (std::int64_t t) { return (float) std::sin (2.0 * juce::MathConstants<double>::pi * (double) t / cycle); };
    rig.recordFree (48000);
    rig.input = [] (std::int64_t) { return 0.0f; };
    rig.params.pitch = 12.0;
    rig.run (4800);
    rig.capture = true;
    rig.run (24000);

    int crossings = 0;
    for (size_t i = 1; i < rig.output.size(); ++i)
        crossings += (rig.output[i - 1] < 0.0f) != (rig.output[i] < 0.0f);
    // The taps' crossfades every 50 ms add a few crossings; an unshifted loop would give 100.
    const double hertz = crossings / 2.0 / 0.5;
    EXPECT_NEAR (hertz, 200.0, 25.0);
}

TEST (Looper, AGivenBackLoopPlaysFromTheNextChunkInItsSavedState)
{
    Rig rig;
    juce::AudioBuffer<float> audio (2, 9600);
    for (int i = 0; i < 9600; ++i)
    {
        audio.setSample (0, i, testSignal (i));
        audio.setSample (1, i, -testSignal (i));
    }
    Looper::Snapshot saved { Looper::stopped, true, 8.0, 4.0, 1200.0, 3 };
    ASSERT_TRUE (rig.looper.giveBack (audio, saved));
    rig.chunk();
    EXPECT_EQ (rig.state(), Looper::stopped);
    EXPECT_EQ (rig.looper.readouts.loopLayers.load(), 3);

    juce::AudioBuffer<float> copy;
    Looper::Snapshot snapshot;
    ASSERT_TRUE (rig.looper.getSnapshot (copy, snapshot));
    EXPECT_TRUE (sameAudio (copy, audio));
    EXPECT_EQ (snapshot.loopBeats, 8.0);
    EXPECT_EQ (snapshot.startBeat, 4.0);
    EXPECT_EQ (snapshot.samplesPerBeat, 1200.0);
    EXPECT_TRUE (snapshot.locked);

    juce::AudioBuffer<float> tooShort (1, 575);
    tooShort.clear();
    EXPECT_FALSE (rig.looper.giveBack (tooShort, saved));

    juce::AudioBuffer<float> tooLong (1, 33 * 48000);
    tooLong.clear();
    ASSERT_TRUE (rig.looper.giveBack (tooLong, Looper::Snapshot {}));
    rig.chunk();
    EXPECT_EQ (rig.state(), Looper::playing);
    EXPECT_EQ (rig.looper.readouts.loopSeconds.load(), 32.0);
}

// What a copy comes to: the loop when nothing overtakes it (with no patience at all, one attempt);
// no loop for an empty, recording or cleared looper; and "overtaken", never a torn loop and never
// "no loop", when the audio thread edits the loop or dubs more than the copy's log holds under every
// attempt. The interference runs inside each attempt, where the audio thread would.
TEST (Looper, ACopyTellsALoopItCouldNotCatchFromNoLoop)
{
    using Copy = Looper::Copy;
    const auto playing = [] (Rig& rig) { bringTo (rig, Start::playing); };
    const auto overdubbing = [] (Rig& rig) { bringTo (rig, Start::overdubbing); };
    struct Case
    {
        const char* name;
        std::function<void (Rig&)> setUp, interference;
        Copy expected;
    };
    const Case cases[] = {
        { "playing", playing, nullptr, Copy::taken },
        { "stopped", [] (Rig& rig) { bringTo (rig, Start::stopped); }, nullptr, Copy::taken },
        { "overdubbing, a chunk under each attempt", overdubbing, [] (Rig& rig) { rig.chunk(); }, Copy::taken },
        { "playing, a request served under each attempt", playing,
          [] (Rig& rig) { rig.press (Looper::redo); rig.chunk(); }, Copy::overtaken },
        { "overdubbing, twice the writes the log holds under each attempt", overdubbing,
          [] (Rig& rig) { rig.run (2 * 16384); }, Copy::overtaken },
        { "empty", [] (Rig& rig) { bringTo (rig, Start::empty); }, nullptr, Copy::noLoop },
        { "recording", [] (Rig& rig) { bringTo (rig, Start::recording); }, [] (Rig& rig) { rig.chunk(); }, Copy::noLoop },
        { "cleared", [&] (Rig& rig) { playing (rig); rig.press (Looper::clear); rig.chunk(); }, nullptr, Copy::noLoop },
        { "cleared and undone", [&] (Rig& rig) { playing (rig); rig.press (Looper::clear); rig.chunk(); rig.press (Looper::undo); rig.chunk(); },
          nullptr, Copy::taken },
    };

    for (const auto& c : cases)
    {
        for (const double patienceMs : { 0.0, 20.0 })
        {
            SCOPED_TRACE (testing::Message() << c.name << ", patience " << patienceMs << " ms");
            Rig rig;
            c.setUp (rig);
            juce::AudioBuffer<float> undisturbed;
            Looper::Snapshot shape;
            const bool hasLoop = rig.looper.getSnapshot (undisturbed, shape);

            if (c.interference)
                rig.looper.duringCopy = [&rig, &c] { c.interference (rig); };
            juce::AudioBuffer<float> copy;
            Looper::Snapshot snapshot;
            const auto result = rig.looper.copyLoop (copy, snapshot, patienceMs);
            rig.looper.duringCopy = nullptr;

            EXPECT_EQ (result, c.expected);
            EXPECT_EQ (hasLoop, c.expected != Copy::noLoop) << "the looper holds a loop exactly when the copy says so";
            if (result == Copy::taken && ! c.interference)
            {
                EXPECT_TRUE (sameAudio (copy, undisturbed));
                EXPECT_EQ (snapshot.state, shape.state);
                EXPECT_EQ (snapshot.layers, shape.layers);
            }
        }
    }
}

// While undo and redo flip the pairs on the audio thread, a give-back must still land whole.
TEST (Looper, AGiveBackWhileAudioFlipsPairsArrivesIntact)
{
    for (int round = 0; round < 20; ++round)
    {
        Rig rig;
        rig.input = testSignal;
        rig.recordFree (4800);
        rig.press (Looper::press);
        rig.run (10000);
        rig.press (Looper::press);
        rig.run (64);

        juce::AudioBuffer<float> audio (2, 96000);
        for (int i = 0; i < 96000; ++i)
        {
            audio.setSample (0, i, (float) (i % 1000) * 0.001f);
            audio.setSample (1, i, (float) (i % 777) * -0.001f);
        }

        std::atomic<bool> given { false };
        std::atomic<bool> taken { false };
        std::thread audioThread ([&]
        {
            int chunks = 0;
            while (! taken.load())
            {
                rig.press ((chunks++ & 1) ? Looper::redo : Looper::undo);
                rig.chunk();
                if (given.load() && rig.looper.readouts.loopSeconds.load() == 2.0)
                    taken = true;
            }
        });

        std::this_thread::sleep_for (std::chrono::microseconds (200 * round));
        ASSERT_TRUE (rig.looper.giveBack (audio, Looper::Snapshot { Looper::playing, false, 0.0, 0.0, 24000.0, 1 }));
        given = true;
        audioThread.join();

        EXPECT_TRUE (sameAudio (rig.loop(), audio)) << "round " << round;
    }
}

// A copy taken on the message thread while the audio thread overdubs must show the loop at one
// instant: every sample has been dubbed the same number of times, or once more up to the write head.
TEST (Looper, ASnapshotTakenWhileOverdubbingIsNeverTorn)
{
    Rig rig;
    const int length = 10 * 48000;
    rig.recordFree (length);
    rig.input = [] (std::int64_t) { return 1.0f; };
    rig.press (Looper::press);
    rig.run (2 * length);  // past the fade-in: from here every pass adds exactly 1 to every sample
    const auto base = rig.loop();

    std::atomic<bool> done { false };
    std::thread audioThread ([&]
    {
        while (! done.load())
        {
            rig.chunk();
            std::this_thread::sleep_for (std::chrono::microseconds (10));
        }
    });

    int torn = 0;
    juce::AudioBuffer<float> copy;
    for (int attempt = 0; attempt < 40; ++attempt)
    {
        Looper::Snapshot snapshot;
        ASSERT_TRUE (rig.looper.getSnapshot (copy, snapshot));
        ASSERT_EQ (copy.getNumSamples(), length);

        // Passes added at each index must be a run of k + 1 followed by a run of k.
        int previous = INT32_MAX, drops = 0, lowest = INT32_MAX, highest = INT32_MIN;
        for (int i = 0; i < length; ++i)
        {
            const int passes = (int) std::lround (copy.getSample (0, i) - base.getSample (0, i));
            drops += passes < previous && i > 0;
            previous = passes;
            lowest = std::min (lowest, passes);
            highest = std::max (highest, passes);
        }
        torn += drops > 1 || highest - lowest > 1;
        std::this_thread::sleep_for (std::chrono::milliseconds (3));
    }

    done = true;
    audioThread.join();
    EXPECT_EQ (torn, 0);
}

TEST (Looper, NothingIsAllocatedInAnyStateOrOnAnOverdubStartOfAFullLoop)
{
    Rig rig (96000.0);
    rig.input = testSignal;
    const Looper::Clock clock { 0.0, rig.spb, false, true };

    auto chunks = [&] (int count)
    {
        for (int c = 0; c < count; ++c)
        {
            rig.looper.setParameters (rig.params);
            rig.looper.serveRequests (clock);
            for (int i = 0; i < 32; ++i)
            {
                float l = 0.0f, r = 0.0f;
                rig.looper.tick (0.1f, -0.1f, l, r, clock);
            }
        }
    };

    vimo::test::AllocationCounter counter;
    rig.params.sync = true;
    rig.looper.request (Looper::press);  // armed
    chunks (4);
    rig.looper.request (Looper::press);  // back to empty
    chunks (1);
    rig.params.sync = false;
    rig.params.fade = 0.5f;
    rig.params.pitch = 7.0;
    rig.looper.request (Looper::press);  // recording up to the 32-second limit
    chunks (32 * 96000 / 32 + 2);
    chunks (200);                        // playing, fading, pitched
    rig.looper.request (Looper::press);  // overdub start on the full loop
    chunks (400);
    rig.looper.request (Looper::undo);
    chunks (2);
    rig.looper.request (Looper::redo);
    chunks (2);
    rig.looper.request (Looper::stop);
    chunks (2);
    rig.looper.request (Looper::clear);
    chunks (2);
    rig.looper.request (Looper::undo);
    chunks (2);
    EXPECT_EQ (counter.allocations(), 0);
    EXPECT_EQ (rig.state(), Looper::stopped);
    EXPECT_EQ (rig.looper.readouts.loopLayers.load(), 2);
}

TEST (Looper, NonFiniteInputAndControlsNeverReachTheLoop)
{
    Rig rig;
    rig.input = [] (std::int64_t t) { return t % 3 == 0 ? std::nanf ("") : 0.5f; };
    rig.params.pitch = std::numeric_limits<double>::infinity();
    rig.params.level = std::nanf ("");
    rig.recordFree (4800);
    rig.capture = true;
    rig.run (4800);
    const auto loop = rig.loop();
    for (int i = 0; i < loop.getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (loop.getSample (0, i)));
    for (float x : rig.output)
        ASSERT_TRUE (std::isfinite (x));
}

// Undo and redo flip between two loops that differ everywhere; a copy must be one of them, whole.
TEST (Looper, ASnapshotTakenWhileUndoAndRedoFlipIsOneLoopOrTheOther)
{
    Rig rig;
    const int length = 10 * 48000;
    rig.recordFree (length);
    rig.run (length);
    const auto plain = rig.loop();
    rig.input = [] (std::int64_t) { return 1.0f; };
    rig.press (Looper::press);
    rig.run (length + 64);
    rig.press (Looper::press);
    rig.run (2 * length);
    const auto dubbed = rig.loop();

    std::atomic<bool> done { false };
    std::thread audioThread ([&]
    {
        for (int chunk = 0; ! done.load(); ++chunk)
        {
            if (chunk % 100 == 0)
                rig.press ((chunk / 100) % 2 == 0 ? Looper::undo : Looper::redo);
            rig.chunk();
            std::this_thread::sleep_for (std::chrono::microseconds (10));
        }
    });

    int torn = 0;
    juce::AudioBuffer<float> copy;
    for (int attempt = 0; attempt < 40; ++attempt)
    {
        Looper::Snapshot snapshot;
        ASSERT_TRUE (rig.looper.getSnapshot (copy, snapshot));
        torn += ! sameAudio (copy, plain) && ! sameAudio (copy, dubbed);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    done = true;
    audioThread.join();
    EXPECT_EQ (torn, 0);
}

// The rebuild after an overdub start reads the loop in small pieces over many chunks; every bin must
// still end up with its own loudest sample, wherever in the bin (and whichever piece) it lies.
TEST (Looper, TheOverviewRebuiltPieceByPieceHoldsEachBinsLoudestSample)
{
    Rig rig;
    const int bin = (int) (0.05 * rig.sampleRate);
    const int bins = 40;
    // one spike per bin, at its start, its end, or across the places where a piece of the rebuild ends
    const int spikeAt[] = { 0, bin - 1, 2047, 2048, 1, 1000 };
    rig.input = [bin, &spikeAt] (std::int64_t t)
    {
        const int k = (int) (t / bin);
        const bool spike = (int) (t % bin) == spikeAt[k % 6];
        return spike ? 0.2f + 0.01f * (float) k : 0.05f * (float) std::sin (0.01 * (double) t);
    };
    rig.recordFree (bins * bin);
    rig.input = [] (std::int64_t) { return 0.0f; };

    // The head in the last bin: overdub one chunk of silence there, then play on.
    rig.run ((bins - 1) * bin + 100 - 32);
    rig.press (Looper::press);
    rig.chunk();
    rig.press (Looper::press);
    rig.run (rig.sampleRate);

    const auto loop = rig.loop();
    ASSERT_EQ (loop.getNumSamples(), bins * bin);
    for (int k = 0; k < bins; ++k)
    {
        float peak = 0.0f;
        for (int i = k * bin; i < (k + 1) * bin; ++i)
            peak = std::max ({ peak, std::abs (loop.getSample (0, i)), std::abs (loop.getSample (1, i)) });
        EXPECT_EQ (rig.looper.getOverview (k), peak) << "bin " << k;
        EXPECT_GE (peak, 0.2f) << "bin " << k;
    }
}

// Recording and overdubbing keep a running peak per overview bin, bin (int)(i / (0.05 rate)) of loop
// sample i. Each sample must land in its own bin, also where a bin is not a whole number of samples
// long and when the overdub runs backwards through the loop.
TEST (Looper, RecordedAndDubbedPeaksLandInTheirOwnOverviewBins)
{
    for (const double rate : { 8001.0, 11025.5, 22050.0, 48000.0 })
        for (const bool reverse : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "rate " << rate << (reverse ? ", reverse" : ""));
            const double binSamples = 0.05 * rate;
            const auto binOf = [binSamples] (std::int64_t i) { return std::min ((int) ((double) i / binSamples), Looper::overviewPoints - 1); };

            // A loud sample on each side of every bin's edge, alternately: one in the wrong bin
            // shows as a peak where it does not belong.
            Rig rig (rate);
            rig.params.reverse = reverse;
            rig.input = [binOf] (std::int64_t t)
            {
                const int bin = binOf (t);
                const bool edge = bin % 2 == 0 ? t > 0 && binOf (t - 1) != bin : binOf (t + 1) != bin;
                return edge ? 0.5f + 0.001f * (float) bin : 0.4f * testSignal (t);
            };
            const int samples = (int) (1.37 * rate);
            rig.recordFree (samples);

            auto expectBinPeaks = [&] (int skipFirst, int skipLast)
            {
                const auto loop = rig.loop();
                std::vector<float> peaks ((size_t) binOf (loop.getNumSamples() - 1) + 1, 0.0f);
                for (int i = 0; i < loop.getNumSamples(); ++i)
                    peaks[(size_t) binOf (i)] = std::max ({ peaks[(size_t) binOf (i)], std::abs (loop.getSample (0, i)),
                                                            std::abs (loop.getSample (1, i)) });
                for (int bin = 0; bin < (int) peaks.size(); ++bin)
                {
                    if (bin >= skipFirst && bin <= skipLast)
                        continue;
                    EXPECT_EQ (rig.looper.getOverview (bin), peaks[(size_t) bin]) << "bin " << bin;
                }
            };

            // Just closed: the seam is not blended yet, so the loop is the recording as it came in.
            expectBinPeaks (-1, -1);

            // Three passes of overdub: the last whole pass wrote every bin after the rebuild that the
            // overdub start asks for. The bin under the head is still being written.
            rig.press (Looper::press);
            rig.run (3 * samples);
            const auto head = (int) (rig.looper.readouts.loopPosition.load() * (float) samples);
            expectBinPeaks (binOf (std::max (head - 2, 0)), binOf (head + 2));
        }
}
