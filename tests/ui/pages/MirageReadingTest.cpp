// How the scene follows the sound: what it reads of the memory the engine wrote, where it puts the
// window and the grains, and its status text.
#include <gtest/gtest.h>

#include "engine/ParamIndex.h"
#include "processor/VimoZembProcessor.h"
#include "tests/support/OfflineRenderer.h"
#include "ui/pages/MirageView.h"

#include <cmath>
#include <vector>

using vimo::zemb::ui::MirageView;
namespace param = vimo::zemb::param;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 480;   // 10 ms

void setPlain (VimoZembProcessor& proc, int index, float value)
{
    proc.params[(size_t) index]->setValueNotifyingHost (proc.params[(size_t) index]->convertTo0to1 (value));
}

// Plays seconds of a square wave of the given peak through the processor (no host: 120 bpm, 2 s a bar).
void play (VimoZembProcessor& proc, double seconds, float peak)
{
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (int n = 0; n < (int) std::lround (seconds * rate / block); ++n)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                buffer.setSample (ch, i, i % 2 == 0 ? peak : -peak);
        proc.processBlock (buffer, midi);
    }
}

// Prepares the processor with a moment of silence played; returns its memory's length in seconds.
double playedSilence (VimoZembProcessor& proc)
{
    proc.prepareToPlay (rate, block);
    play (proc, 0.1, 0.0f);
    return proc.engine.uiStore()->capacity / proc.engine.sampleRate;
}
// A host playing a song through the processor from `firstBeat`, in pieces of any length, the way the
// scene's timer sees it: each piece starts on the beat the samples played so far have reached. The
// song's first sample is the memory's first, so a write count is the sample the song played then.
struct PlayingSong
{
    PlayingSong (VimoZembProcessor& p, double sampleRate, double bpm, double firstBeat) : proc (p), rate (sampleRate)
    {
        options.sampleRate = sampleRate;
        options.blockSize = 256;
        options.transport.playing = true;
        tempos.push_back ({ 0, firstBeat, 0.0 });
        changeTempo (bpm);
    }

    void play (int samples)
    {
        options.transport.startBeat = beatNow();
        vimo::test::renderOffline (proc, vimo::test::makeNoise (samples, 2, 0.25f, played + 1), options);
        options.prepare = false;
        played += samples;
    }

    // Plays on at the tempo of now up to the first sample at or past the first beat of `bar` (1-based).
    void playUpToBar (int bar)
    {
        const double samples = std::ceil ((4.0 * (bar - 1) - beatNow()) / beatsPerSample());
        if (samples > 0.0)
            play ((int) samples);
    }

    // The host plays at `bpm` from the next sample on.
    void changeTempo (double bpm)
    {
        if (tempos.back().from < played)
            tempos.push_back ({ played, beatNow(), 0.0 });
        tempos.back().beatsPerSample = bpm / 60.0 / rate;
        options.transport.bpm = bpm;
    }

    // The host's beat at a sample of the song (a write count of the memory), whatever tempos it played.
    double beatAt (double sample) const
    {
        auto tempo = tempos.front();
        for (const auto& t : tempos)
            if ((double) t.from <= sample)
                tempo = t;
        return tempo.beat + (sample - (double) tempo.from) * tempo.beatsPerSample;
    }

    double beatNow() const { return beatAt ((double) played); }
    double beatsPerSample() const { return tempos.back().beatsPerSample; }
    int barNow() const { return (int) std::floor (beatNow() / 4.0) + 1; }

    // The song bar (1-based) the host's beat puts the far end of the sounding window in; 0 within 2 ms
    // of a bar line, where the window stands at the line as the vimo reads a few samples behind.
    int barOfWindow() const
    {
        const auto& store = *proc.engine.uiStore();
        const auto written = (double) store.writeCount.load();
        const double start = proc.engine.readouts.windowStart.load() * store.capacity;
        const double behind = std::fmod (std::fmod (written, store.capacity) - start + store.capacity, store.capacity);
        const double farEnd = written - behind, beside = 0.002 * rate;
        const auto barAt = [this] (double sample) { return (int) std::floor (beatAt (sample) / 4.0) + 1; };
        return barAt (farEnd - beside) == barAt (farEnd + beside) ? barAt (farEnd) : 0;
    }

    struct Tempo
    {
        juce::int64 from;   // the first sample played at it
        double beat, beatsPerSample;
    };

    VimoZembProcessor& proc;
    const double rate;
    std::vector<Tempo> tempos;
    juce::int64 played = 0;
    vimo::test::RenderOptions options;
};
} // namespace

TEST (MirageReading, BarsOfTheMemoryShowTheLoudnessTheEngineWroteForThem)
{
    VimoZembProcessor proc;
    proc.prepareToPlay (rate, block);
    setPlain (proc, 167, 1.0f);   // reach BARS AGO

    // Five bars, each louder than the one before: peaks whose loudness sqrt (2 peak) is 0.2 .. 1.
    const float peaks[] = { 0.02f, 0.08f, 0.18f, 0.32f, 0.5f };
    for (const float peak : peaks)
        play (proc, 2.0, peak);

    MirageView view (proc);
    EXPECT_DOUBLE_EQ (view.reading.secondsPerBar, 2.0);

    // Index 0 is the bar just played; beyond the five bars the memory is silent.
    for (int i = 0; i < 36; ++i)
    {
        const float expected = i < 5 ? std::sqrt (2.0f * peaks[4 - i]) : 0.0f;
        EXPECT_NEAR (view.reading.farPeaks[(size_t) i], expected, 1e-3f) << "bar " << i;
    }

    // The silent vimo's window lies 4 bars back, half a bar long: from 4.125 bars back (first bar,
    // loudness 0.2) to 3.375 bars back (second bar, loudness 0.4).
    ASSERT_FLOAT_EQ (view.reading.windowFar, 4.0f);
    ASSERT_FLOAT_EQ (view.reading.windowLength, 0.5f);
    EXPECT_NEAR (view.reading.windowPeaks.front(), 0.2f, 1e-3f);
    EXPECT_NEAR (view.reading.windowPeaks.back(), 0.4f, 1e-3f);
    for (size_t i = 0; i < 72; ++i)
    {
        const float d = 4.125f - 0.75f * (float) i / 71.0f;
        if (std::abs (d - 4.0f) > 0.1f)
        {
            EXPECT_NEAR (view.reading.windowPeaks[i], d > 4.0f ? 0.2f : 0.4f, 1e-3f) << "point " << i;
        }
    }
}

TEST (MirageReading, TheSoundingWindowAndGrainsComeFromTheReadouts)
{
    VimoZembProcessor proc;
    const double memory = playedSilence (proc);
    auto& readouts = proc.engine.readouts;
    readouts.writeHead.store (0.25f);
    readouts.windowStart.store (0.24f);
    readouts.windowSize.store (0.004f);
    for (auto& mark : readouts.grainMarks)
        mark.store (-1.0f);
    readouts.grainMarks[3].store (0.245f);
    readouts.grainMarks[7].store (0.75f);   // half the memory back, through the ring's seam
    readouts.tempo.store (60.0);

    MirageView view (proc);
    const double spb = 4.0;
    EXPECT_DOUBLE_EQ (view.reading.secondsPerBar, spb);
    EXPECT_NEAR (view.reading.windowLength, 0.004 * memory / spb, 1e-4);
    EXPECT_NEAR (view.reading.windowFar, (0.25 - 0.244) * memory / spb + 0.004 * memory / spb, 1e-3);
    EXPECT_NEAR (view.reading.grainDistances[3], 0.005 * memory / spb, 1e-3);
    EXPECT_NEAR (view.reading.grainDistances[7], 0.5 * memory / spb, 1e-3);
    EXPECT_EQ (view.reading.grainDistances[0], -1.0f);
}

TEST (MirageReading, AWindowEndingAHairAheadOfTheWriteHeadEndsNowNotAMemoryBack)
{
    VimoZembProcessor proc;
    const double memory = playedSilence (proc);
    auto& readouts = proc.engine.readouts;
    readouts.tempo.store (60.0);
    const double spb = 4.0, size = 0.004;
    readouts.windowSize.store ((float) size);

    // The two readouts are written a moment apart, so the window's end may read a block ahead of
    // the head, or exactly at it; a second ahead is as far as that goes.
    for (const double ahead : { 0.0, 256.0 / rate, 0.9 })
    {
        readouts.writeHead.store (0.25f);
        readouts.windowStart.store ((float) (0.25 - size + ahead / memory));
        MirageView view (proc);
        EXPECT_NEAR (view.reading.windowFar, view.reading.windowLength, 1e-3) << ahead;
        EXPECT_NEAR (view.reading.windowLength, size * memory / spb, 1e-4) << ahead;
    }
}

TEST (MirageReading, TempoGivesTheBarLength)
{
    VimoZembProcessor proc;
    struct Case { double tempo, secondsPerBar; };
    const Case cases[] = { { 0.0, 2.0 }, { -5.0, 2.0 }, { 20.0, 12.0 }, { 15.0, 12.0 }, { 20.5, 240.0 / 20.5 }, { 96.0, 2.5 } };
    for (const auto& c : cases)
    {
        proc.engine.readouts.tempo.store (c.tempo);
        MirageView view (proc);
        EXPECT_DOUBLE_EQ (view.reading.secondsPerBar, c.secondsPerBar) << c.tempo << " bpm";
    }
}

TEST (MirageReading, ASilentVimoShowsTheWindowWhereItsReachControlPutsIt)
{
    VimoZembProcessor proc;
    setPlain (proc, param::vimoLength, 12.0f); // 8 beats: 2 bars
    setPlain (proc, param::vimoFocus, 6.0f);   // 3 bars at 120 bpm
    setPlain (proc, 168, 9.0f);                // bars ago
    setPlain (proc, 169, 13.0f);               // song bar

    // NOW: the near end FOCUS back; SONG BAR: bar 13 starts 7 bars before bar 20; with no song bar
    // known, BARS AGO.
    struct Case { int reach, songBar; float far; };
    const Case cases[] = { { 0, 0, 3.0f + 2.0f }, { 1, 20, 9.0f }, { 2, 20, 7.0f }, { 2, 0, 9.0f } };
    for (const auto& c : cases)
    {
        setPlain (proc, 167, (float) c.reach);
        proc.engine.readouts.sourceSongBar.store (c.songBar);
        MirageView view (proc);
        EXPECT_FLOAT_EQ (view.reading.windowFar, c.far) << "reach " << c.reach << ", song bar " << c.songBar;
        EXPECT_FLOAT_EQ (view.reading.windowLength, 2.0f);
        EXPECT_EQ (view.reading.reach, c.reach);
    }
}

TEST (MirageReading, StatusTextSaysModeWhereAndHowLong)
{
    VimoZembProcessor proc;
    MirageView view (proc);
    auto& r = view.reading;
    r.secondsPerBar = 2.0;

    struct Case { int mode, reach, songBar; float far, length; const char* text; };
    const Case cases[] = {
        { 1, 0, 0, 2.5f, 2.0f, "REPEAT    5.0 S BACK    2 BARS LONG" },
        { 2, 1, 0, 2.5f, 0.25f, "GRAIN    2 BARS AGO    4/16 LONG" },   // 2.5 rounds to the even 2
        { 3, 1, 0, 3.5f, 1.0f, "PULSE    4 BARS AGO    1 BAR LONG" },
        { 0, 2, 9, 2.5f, 0.5f, "VIMO OFF    BAR 7    8/16 LONG" },
        { 0, 2, 2, 6.0f, 1.5f, "VIMO OFF    BAR 1    2 BARS LONG" },
        { 0, 2, 0, 6.0f, 0.98f, "VIMO OFF    6 BARS AGO    16/16 LONG" },
        { 7, 1, 0, 1.0f, 1.0f, "PULSE    1 BARS AGO    1 BAR LONG" },
    };
    for (const auto& c : cases)
    {
        r.mode = c.mode;
        r.reach = c.reach;
        r.songBar = c.songBar;
        r.windowFar = c.far;
        r.windowLength = c.length;
        EXPECT_EQ (view.caption(), c.text);
    }
}

TEST (MirageReading, AWindowStandingAtASongBarIsTaggedWithThatBarOnEveryTick)
{
    // Tempos whose bars are not whole samples (82687.5 at 44.1 kHz and 128 bpm), late bars of a song,
    // and a tick that is no whole number of blocks: the host plays on while the scene reads every 33 ms.
    struct Case { double sampleRate, bpm; int bar, mode; };
    const Case cases[] = {
        { 44100.0, 128.0, 583, 1 },   // REPEAT
        { 44100.0, 130.0, 486, 2 },   // GRAIN
        { 48000.0, 97.3, 501, 1 },
        { 48000.0, 140.0, 582, 2 },
    };
    const juce::String separator (juce::CharPointer_UTF8 ("  \xc2\xb7  "));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, " + juce::String (c.bpm) + " bpm, bar " + juce::String (c.bar));
        VimoZembProcessor proc;
        proc.setParameterPlain (param::vimoMode, (float) c.mode);
        proc.setParameterPlain (param::vimoLength, 11.0f);   // 1 BAR
        proc.setParameterPlain (167, 2.0f);                  // reach SONG BAR
        proc.setParameterPlain (169, (float) c.bar);

        // The song starts three bars before the window's bar and plays up to the end of the bar after
        // it; the scene then reads while three more bars play.
        PlayingSong song (proc, c.sampleRate, c.bpm, 4.0 * (c.bar - 4));
        const double beatsPerSample = song.beatsPerSample();
        const int tick = (int) std::lround (0.033 * c.sampleRate);
        song.play ((int) std::lround (5.0 * 4.0 / beatsPerSample));

        MirageView view (proc);
        ASSERT_GT (proc.engine.readouts.windowSize.load(), 0.0f);
        ASSERT_EQ (view.reading.songBar, c.bar + 1);

        const int ticks = (int) (3.0 * 4.0 / beatsPerSample / tick);
        for (int t = 0; t < ticks; ++t)
        {
            song.play (tick);
            view.timerCallback();
            const auto& r = view.reading;
            ASSERT_EQ (r.reach, 2);
            ASSERT_GT (r.windowLength, 0.0f);
            const auto tag = view.windowTag();
            ASSERT_EQ (tag, "BAR " + juce::String (c.bar) + separator + juce::String (r.songBar - c.bar) + " BARS AGO")
                << "tick " << t << ", " << juce::String (std::fmod ((double) song.played * beatsPerSample, 4.0) / 4.0, 3)
                << " of the bar played";
            ASSERT_TRUE (view.caption().contains ("    BAR " + juce::String (c.bar) + "    ")) << view.caption() << ", tick " << t;
        }
    }
}

// The memory marks the song's bars 1 to 1024 only; a song plays on past them (the app counts its own
// bars from the start, about 34 minutes at 120 bpm), or starts past them. Wherever it is, the window's
// tag names the song bar its far end stands in, as the host's own beat places that sample, on every
// tick: BARS AGO 2 holds it two bars behind the bar playing now, NOW sweeps it through the bars.
TEST (MirageReading, AWindowPastTheLastMarkedBarIsTaggedWithTheSongBarItStandsIn)
{
    struct Case { double sampleRate, bpm; int firstBar, lastBar, reach; };
    const Case cases[] = {
        { 48000.0, 120.0, 1018, 1031, 1 },   // through the last marked bar, BARS AGO
        { 44100.0, 128.0, 1020, 1028, 0 },   // through it, NOW; a bar of 82687.5 samples
        { 48000.0, 140.0, 2000, 2005, 1 },   // a song that begins past it
        { 44100.0, 97.3, 5000, 5004, 0 },
    };
    const juce::String separator (juce::CharPointer_UTF8 ("  \xc2\xb7  "));

    // A row stops at its first wrong tick; the next row still runs.
    const auto row = [&separator] (const Case& c)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, " + juce::String (c.bpm) + " bpm, bars " + juce::String (c.firstBar)
                      + " to " + juce::String (c.lastBar) + (c.reach == 0 ? ", NOW" : ", BARS AGO"));
        VimoZembProcessor proc;
        proc.setParameterPlain (param::vimoMode, 2.0f);      // GRAIN
        proc.setParameterPlain (param::vimoLength, 11.0f);   // 1 BAR
        proc.setParameterPlain (param::vimoFocus, 1.3f);     // NOW: the near end 1.3 s back
        proc.setParameterPlain (167, (float) c.reach);
        proc.setParameterPlain (168, 2.0f);                  // BARS AGO 2

        PlayingSong song (proc, c.sampleRate, c.bpm, 4.0 * (c.firstBar - 1));
        const int tick = (int) std::lround (0.033 * c.sampleRate);
        song.play ((int) std::lround (3.0 * 4.0 / song.beatsPerSample()));

        MirageView view (proc);
        int checked = 0, beside = 0;
        while (song.beatNow() < 4.0 * c.lastBar)
        {
            song.play (tick);
            view.timerCallback();
            const auto& r = view.reading;
            ASSERT_GT (r.windowLength, 0.0f);
            const int songBar = song.barNow();
            ASSERT_EQ (r.songBar, songBar);

            const int windowBar = song.barOfWindow();
            if (windowBar == 0)
            {
                ++beside;
                continue;
            }
            if (c.reach == 1)
            {
                ASSERT_EQ (windowBar, songBar - 2) << "tick " << checked;
            }

            const auto tag = view.windowTag();
            ASSERT_TRUE (tag.startsWith ("BAR " + juce::String (windowBar) + separator))
                << tag << " where bar " << songBar << " plays, tick " << checked;
            ++checked;
        }
        EXPECT_GT (checked, 20 * beside) << "ticks beside a bar line are few";
    };
    for (const auto& c : cases)
        row (c);
}

// A host that changes its tempo: the bars before the change are longer or shorter than the bars of
// now, so no count back in today's bars finds them. FOCUS sweeps the window back from now to 40 s ago
// while one bar plays, through the bars on both sides of the change and of the last marked bar (1024);
// every tag names the bar the host's own beat puts the window's far end in.
TEST (MirageReading, AWindowIsTaggedWithTheBarItStandsInAcrossATempoChange)
{
    struct Case { double bpmBefore; int changeBar; double bpmAfter; int readBar; };
    const Case cases[] = {
        { 240.0, 1031, 60.0, 1032 },   // long bars now, short ones behind: the marks and bars 1025 to 1030
        { 60.0, 1028, 240.0, 1036 },   // short bars now, long ones behind: bars 1025 to 1027 among them
        { 90.0, 1012, 150.0, 1030 },   // changes among the marked bars
        { 240.0, 1020, 60.0, 1027 },
    };
    constexpr double sampleRate = 48000.0, sweepSeconds = 40.0;
    constexpr int reads = 200;
    const juce::String separator (juce::CharPointer_UTF8 ("  \xc2\xb7  "));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bpmBefore) + " to " + juce::String (c.bpmAfter) + " bpm at bar " + juce::String (c.changeBar)
                      + ", read in bar " + juce::String (c.readBar));
        VimoZembProcessor proc;
        proc.setParameterPlain (param::vimoMode, 2.0f);      // GRAIN
        proc.setParameterPlain (param::vimoLength, 11.0f);   // 1 BAR
        proc.setParameterPlain (167, 0.0f);                  // reach NOW
        proc.setParameterPlain (param::vimoFocus, 0.0f);

        // The song starts far enough back that the sweep's far end still finds it.
        const double beforeChange = sweepSeconds + 8.0 - (c.readBar - c.changeBar) * 240.0 / c.bpmAfter;
        const int firstBar = c.changeBar - (int) std::ceil (std::max (beforeChange, 0.0) * c.bpmBefore / 240.0) - 1;
        PlayingSong song (proc, sampleRate, c.bpmBefore, 4.0 * (firstBar - 1));
        song.playUpToBar (c.changeBar);
        song.changeTempo (c.bpmAfter);
        song.playUpToBar (c.readBar);

        MirageView view (proc);
        const int barSamples = (int) std::floor (4.0 / song.beatsPerSample());
        int checked = 0, marked = 0, pastTheMarks = 0;
        juce::StringArray wrong;
        for (int n = 0; n < reads; ++n)
        {
            const auto focus = (float) (sweepSeconds * n / (reads - 1));
            proc.setParameterPlain (param::vimoFocus, focus);
            song.play ((barSamples - 1) / reads);
            view.timerCallback();
            ASSERT_EQ (view.reading.songBar, c.readBar);
            ASSERT_GT (view.reading.windowLength, 0.0f);

            const int windowBar = song.barOfWindow();
            if (windowBar == 0)
                continue;
            const auto tag = view.windowTag();
            if (! tag.startsWith ("BAR " + juce::String (windowBar) + separator))
                wrong.add (tag + " in bar " + juce::String (windowBar) + " at FOCUS " + juce::String (focus, 1) + " s");
            ++checked;
            ++(windowBar <= 1024 ? marked : pastTheMarks);
        }
        EXPECT_EQ (wrong.size(), 0) << "of " << checked << " tags; the first: "
                                    << wrong.joinIntoString (", ", 0, 4);
        EXPECT_GT (checked, reads * 9 / 10) << "reads beside a bar line are few";
        EXPECT_GT (marked, 0) << "the sweep reached back into the marked bars";
        EXPECT_GT (pastTheMarks, 0) << "the sweep stood past the last marked bar";
    }
}
