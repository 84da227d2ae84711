// How the scene follows the sound: the reading it copies from the processor's readouts and memory
// overview (never the audio samples, never a lock), its status text, and the 33 ms timer that animates
// the picture at the chosen draw rate: the clocks, the fade while CAPTURE holds the memory, the tear on
// sudden loud input and the rings on sudden loud output.
#include "ui/pages/MirageView.h"

#include "engine/MemoryStore.h"
#include "engine/ParamIndex.h"
#include "processor/VimoZembProcessor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vimo::zemb::ui
{
namespace
{
// How far ahead of the write head a window readout may seem to end and still count as ending now.
constexpr double nearEndSlackSeconds = 1.0;
// How far before a bar line a window may begin and still stand at that bar: the vimo reads a few
// samples behind the place it is given, and the readouts are floats.
constexpr double barLineSlackSeconds = 0.001;
constexpr int reachIndex = 167, barsAgoIndex = 168, songBarIndex = 169;
constexpr int timerMs = 33;
constexpr auto relaxed = std::memory_order_relaxed;

double frac (double x) { return x - std::floor (x); }

// The song bar (1-based) in which the sample at ring position `position` was written, 0 when the
// memory marks no bar now or the sample was written in a count-in before bar 1. The memory keeps its
// latest bar lines in the order they came, each with the write count at its bar's first sample (for
// bars 1 to 1024 the count its mark holds), so the line before the sample names its bar whatever the
// tempo did between then and now. Only a sample older than every kept line (written before the song
// began, or behind more than a thousand bar lines) is placed as before: by the marks, up to the bar
// counted back from now in bars of the current tempo.
int songBarAt (const MemoryStore& store, double position, int songBar, double samplesPerBar)
{
    const auto now = store.getBarLine();
    if (now.bar < 0)
        return 0;

    const auto written = store.writeCount.load (relaxed);
    const double behind = frac (((double) (written % store.capacity) - position) / store.capacity) * store.capacity;
    const double count = (double) written - behind + barLineSlackSeconds * store.sampleRate;

    if (const auto line = store.getBarLineBefore ((int64_t) std::floor (count)))
        return (int) std::clamp<int64_t> (line->bar + 1, 0, std::numeric_limits<int>::max());

    const double beforeNow = (double) now.start - count;
    const auto counted = now.bar + 1 - (beforeNow > 0.0 ? (int64_t) std::ceil (beforeNow / samplesPerBar) : 0);
    if (counted > MemoryStore::barMarkCount)
        return (int) std::min<int64_t> (counted, std::numeric_limits<int>::max());

    for (int bar = std::min (songBar, MemoryStore::barMarkCount); bar >= 1; --bar)
    {
        const auto mark = store.getBarMark (bar - 1);
        if (mark >= 0 && (double) mark <= count)
            return bar;
    }
    return (int) std::max<int64_t> (counted, 0);
}
} // namespace

int& MirageView::viewRate()
{
    static int rateNow = 0;
    return rateNow;
}

void MirageView::read()
{
    const auto& engine = processor.engine;
    const auto& readouts = engine.readouts;
    Reading next;

    const double tempo = readouts.tempo.load (relaxed) > 0.0 ? readouts.tempo.load (relaxed) : 120.0;
    next.secondsPerBar = tempo > 20.0 ? 240.0 / tempo : 12.0;
    const double spb = next.secondsPerBar;

    const auto& store = *engine.uiStore();
    const double memory = std::max (1.0, store.capacity / engine.sampleRate);
    const double head = readouts.writeHead.load (relaxed);

    // The overview's peak at s seconds back from the write head; 0 outside the memory.
    const auto lookup = [&] (double s) -> float
    {
        if (s < 0.0 || s > memory)
            return 0.0f;
        const int bin = juce::jlimit (0, MemoryStore::overviewBins - 1,
                                      (int) (frac (head - s / memory) * MemoryStore::overviewBins));
        return store.overview[(size_t) bin].load (relaxed);
    };
    // A peak as the scene's loudness: square-root shaped so quiet bars still show.
    const auto loudness = [] (float peak) { return std::min (1.0f, std::sqrt (2.0f * peak)); };

    for (size_t i = 0; i < next.farPeaks.size(); ++i)
    {
        float peak = 0.0f;
        for (int j = 0; j < 8; ++j)
            peak = std::max (peak, lookup (((double) i + (j + 0.5) / 8.0) * spb));
        next.farPeaks[i] = loudness (peak);
    }

    // Halves away from zero, unlike the scene's other roundings.
    next.reach = (int) std::round (plainValue (reachIndex));
    next.songBar = readouts.sourceSongBar.load (relaxed);

    const double size = readouts.windowSize.load (relaxed);
    if (size > 0.0)
    {
        const double start = readouts.windowStart.load (relaxed);
        next.windowLength = (float) (size * memory / spb);
        // The window's near end lies in the past; read a hair ahead of the write head (the two
        // readouts are written a moment apart) it is at now, not a whole memory back, which made the
        // drawn window jump between now and the far end of the road on every other tick.
        double nearBack = frac (head - (start + size)) * memory;
        if (nearBack > memory - nearEndSlackSeconds)
            nearBack = 0.0;
        next.windowFar = (float) (nearBack / spb) + next.windowLength;

        // Its song bar comes from the bar lines the memory holds. Counted from now, the bars back would
        // take in the part of the current bar already played: a window standing at a bar line would
        // be tagged with the bar before it whenever more than half the current bar has played.
        if (next.songBar > 0)
            next.windowBar = songBarAt (store, start * store.capacity, next.songBar, spb * store.sampleRate);
    }
    else
    {
        // A silent vimo still shows where its reach control would put the window, LENGTH long: in NOW
        // its near end lies FOCUS back; in SONG BAR it starts at that bar while the song bar is known;
        // otherwise its far end lies BARS AGO back.
        const int k = juce::jlimit (0, (int) syncBeats.size() - 1, (int) plainValue (param::vimoLength));
        next.windowLength = (float) (syncBeats[(size_t) k] / 4.0);
        if (next.reach == 0)
            next.windowFar = (float) (plainValue (param::vimoFocus) / spb) + next.windowLength;
        else if (next.reach == 2 && next.songBar > 0)
            next.windowFar = (float) (next.songBar - juce::roundToInt (plainValue (songBarIndex)));
        else
            next.windowFar = plainValue (barsAgoIndex);
    }

    const int points = (int) next.windowPeaks.size();
    for (int i = 0; i < points; ++i)
    {
        const double d = next.windowFar + 0.25 * next.windowLength - 1.5 * next.windowLength * i / (points - 1);
        next.windowPeaks[(size_t) i] = loudness (lookup (d * spb));
    }

    for (size_t k = 0; k < next.grainDistances.size(); ++k)
    {
        const float mark = readouts.grainMarks[k].load (relaxed);
        next.grainDistances[k] = mark < 0.0f ? -1.0f : (float) (frac (head - mark) * memory / spb);
    }

    next.inLevel = readouts.inLevel.load (relaxed);
    next.outLevel = readouts.outLevel.load (relaxed);
    next.blur = plainValue (param::vimoBlur);
    next.mix = plainValue (param::vimoMix);
    next.cutoff = plainValue (param::filterCutoff);
    next.filterActive = plainValue (param::filterType) >= 0.5f && plainValue (param::filterOn) >= 0.5f;
    next.capturing = readouts.captureHeld.load (relaxed);
    next.vimoOn = plainValue (param::vimoOn) >= 0.5f;
    // Halves away from zero, unlike the scene's other roundings.
    next.mode = (int) std::round (plainValue (param::vimoMode));

    reading = next;
}

juce::String MirageView::caption() const
{
    static const char* const modes[] = { "VIMO OFF", "REPEAT", "GRAIN", "PULSE" };
    const auto& r = reading;
    const juce::String gap ("    ");

    juce::String where;
    if (r.reach == 0)
        where << juce::String (r.windowFar * r.secondsPerBar, 1) << " S BACK";
    else if (r.reach == 2 && r.songBar > 0)
        where << "BAR " << windowSongBar();
    else
        where << juce::roundToInt (r.windowFar) << " BARS AGO";

    juce::String length;
    if (r.windowLength < 0.99f)
        length << juce::roundToInt (16.0f * r.windowLength) << "/16 LONG";
    else
    {
        const int n = juce::roundToInt (r.windowLength);
        length << n << (n == 1 ? " BAR LONG" : " BARS LONG");
    }

    return modes[juce::jlimit (0, 3, r.mode)] + gap + where + gap + length;
}

int MirageView::windowSongBar() const
{
    const auto& r = reading;
    return r.windowBar > 0 ? r.windowBar : std::max (1, r.songBar - juce::roundToInt (r.windowFar));
}

//==============================================================================
void MirageView::visibilityChanged()
{
    runTimerWhileShowing();
}

void MirageView::runTimerWhileShowing()
{
    if (isShowing())
        startTimer (timerMs);
    else
        stopTimer();
}

void MirageView::resized()
{
    sceneImage = {};
}

void MirageView::timerCallback()
{
    // After a paint the next frame waits twice that paint's time, so on a machine too busy to paint
    // at the chosen rate the scene takes at most a third of the message thread. Frames back to back
    // would leave none for the window's input and the other controls: JUCE's Linux loop posts a timer
    // batch slower than 300 ms a second time and never reads the display while such batches follow
    // each other. A change waits too and shows with the next frame.
    if (const double since = juce::Time::getMillisecondCounterHiRes() - paintEnd; paintEnd > 0.0 && since < 2.0 * paintMs)
        return;

    read();

    const auto& r = reading;
    juce::String next;
    next << juce::String (r.blur, 3) << "|" << juce::String (r.mix, 3) << "|" << juce::String ((double) r.cutoff)
         << "|" << juce::String (r.windowFar, 2) << "|" << juce::String (r.windowLength, 2) << "|" << r.mode
         << "|" << r.reach << "|" << r.songBar << "|" << (r.capturing ? "1" : "0") << "|" << (r.filterActive ? "1" : "0");

    const double now = juce::Time::getMillisecondCounterHiRes();
    const bool deciphering = ! hudTitle.getCells().empty() && hudTitle.getEnd() > now;
    const bool changed = pressed || deciphering || next != signature;
    signature = next;

    rate = viewRate();
    dt = lastTick == 0.0 ? 1.0f / 30.0f : (float) juce::jlimit (0.0, 0.2, (now - lastTick) * 0.001);
    lastTick = now;

    if (! isShowing())
    {
        dt = 0.0f;
        return;
    }

    ++ticks;
    if (rate == 1)
    {
        // 15 FPS: every second tick animates over both ticks' time; the others only show changes.
        if (ticks % 2 == 0)
            dt *= 2.0f;
        else if (! changed)
            return;
    }
    else if (rate == 2 && ! changed)
    {
        return;
    }

    if (animate())
        repaint();
}

bool MirageView::animate()
{
    const auto& r = reading;
    const float a = juce::jlimit (0.0f, 0.2f, dt);

    fade += std::min (5.0f * a, 1.0f) * ((r.capturing ? 1.0f : 0.0f) - fade);
    travel += (0.08f + 0.9f * std::min (6.0f * (r.inLevel + r.outLevel), 1.0f)) * a * (1.0f - fade);
    flash = std::max (0.0f, flash - 4.0f * a);

    // A sudden loud input tears the picture now and then.
    if (fade < 0.5f && r.inLevel > 0.05f && r.inLevel > 1.8f * prevIn)
    {
        if (random.nextFloat() < 0.35f)
        {
            flash = 0.5f + 0.5f * random.nextFloat();
            flashX = 0.15f + 0.7f * random.nextFloat();
            flashHeight = 0.05f + 0.07f * random.nextFloat();
            flashSign = random.nextBool() ? 1.0f : -1.0f;
        }
    }
    prevIn = r.inLevel;

    const float target = (1.0f - fade) * juce::jlimit (0.0f, 1.0f, 5.0f * r.outLevel);
    clock += a * (1.0f - 0.9f * fade);
    outEnvelope += (target - outEnvelope) * std::min (a * (target > outEnvelope ? 18.0f : 2.5f), 1.0f);

    // A sudden loud output sends a ring out from the sun, at most one per 0.22 s and four at a time.
    sinceRipple += a;
    if (fade < 0.5f && r.outLevel > 0.04f && r.outLevel > 1.6f * prevOut + 0.02f && sinceRipple > 0.22f)
    {
        for (auto& ring : ripples)
        {
            if (ring < 0.0f)
            {
                ring = 0.0f;
                sinceRipple = 0.0f;
                break;
            }
        }
    }
    for (auto& ring : ripples)
    {
        if (ring >= 0.0f)
        {
            ring += 0.8f * a;
            if (ring > 1.0f)
                ring = -1.0f;
        }
    }
    prevOut = r.outLevel;

    if (rate != 0)
        return true;

    // At 30 FPS a slow paint halves the rate: 3 ms per frame, 6 ms on a 2x display.
    if (paintMs > 3.0 * juce::jlimit (1.0f, 2.0f, pixelScale))
        return ++skipCount % 2 == 0;
    return true;
}
} // namespace vimo::zemb::ui
