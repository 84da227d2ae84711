/*
 * Renders the vimo's output one sample at a time from the rolling MemoryStore that another
 * instance writes. prepare sets the sample rate, block size, 6 ms fade step and voice summer, then
 * calls reset; renderSample depends on all of these. readSettings turns the raw parameter table
 * into a Settings value. renderSample fades between modes, works out how far behind now the window
 * ends, and then takes one of two paths: renderRepeat replays a beat-synced slice, or startGrain
 * fills the shared grains array from a scanned window or from pulse slices, and the sounding
 * voices are summed. describeMarks reports the current read positions as fractions of the ring.
 */
#include "engine/MemoryVimo.h"

#include "engine/RingWrap.h"

#include <algorithm>
#include <cmath>

namespace vimo::zemb
{
namespace
{
// Table indices of the vimo's parameters.
constexpr int modeIndex = 0;
constexpr int focusIndex = 1;
constexpr int lengthIndex = 2;
constexpr int speedIndex = 3;
constexpr int pitchIndex = 4;
constexpr int sizeIndex = 5;
constexpr int blurIndex = 6;
constexpr int densityIndex = 7;
constexpr int captureIndex = 10;
constexpr int reverseIndex = 11;
constexpr int reachIndex = 167;
constexpr int barsAgoIndex = 168;
constexpr int songBarIndex = 169;

constexpr double nearestToNow = 8.0;             // never read closer than 8 samples behind the writer
constexpr double shortestSlice = 64.0;           // a slice shorter than this plays as 64 samples

// Gives a value in [0, 1) for finite x, so -0.25 gives 0.75 rather than -0.25.
double frac (double x) noexcept { return x - std::floor (x); }

// Keeps a grain's start inside the memory: a forward grain must not overtake now, and the grain's
// whole travel must stay clear of the oldest end of the ring.
double limitDistance (double distance, double rate, double traveled, double own, double capacity) noexcept
{
    // A forward grain covers `traveled` samples while the writer moves `own` samples, so it has to
    // start at least traveled - own + 8 samples back. For example, rate 2 and length 100 give 200
    // - 100 + 8 = 108.
    const double minDistance = (rate > 0.0 && traveled > own) ? traveled - own + nearestToNow : nearestToNow;
    // The writer overwrites the ring's oldest end while the grain plays, and a reverse grain also
    // moves toward that end, so both amounts are taken off the farthest start.
    const double maxDistance = capacity - 16.0 - own - (rate < 0.0 ? traveled : 0.0);

    if (distance < minDistance)
        return minDistance;

    // When the limits cross, as with a small ring and a long grain, the minimum wins and the grain
    // never reads ahead of now.
    return std::min (std::max (maxDistance, minDistance), distance);
}

int roundedChoice (float value, int highest) noexcept
{
    // Rounds to nearest and then clamps. With highest 3, the value 2.6 gives 3 and -0.4 gives 0.
    return (int) std::clamp (std::lround (value), 0L, (long) highest);
}
} // namespace

//==============================================================================
void MemoryVimo::prepare (double newSampleRate, int newBlockSize)
{
    // A sample rate of zero or below falls back to 48000.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    blockSize = std::max (newBlockSize, 32);
    // At 48000 this step is 1/288, so any gain stepped by it goes from 0 to 1 in 288 samples.
    fadeStep6ms = (float) (1.0 / (0.006 * sampleRate));
    sumVoices = grainvoices::widest();
    reset();
}

void MemoryVimo::reset()
{
    // The running mode is off and modeGain is 0, so on the first sample the wanted mode is
    // installed at once and then fades in.
    runningModeNow = modeOff;
    modeGain = 0.0f;
    repeatPreviousPhase = 0.0;
    windowPosition = 0.0;
    windowLength = 0.0;
    repeatOffset = 0.0;
    readPosition = 0.0;
    readStep = 0.0;
    repeatRunning = false;
    fadePosition = 0.0;
    fadeStep = 0.0;
    fadeGain = 0.0f;
    readGain = 1.0f;
    slicePlays = true;
    gateGain = 1.0f;

    for (auto& g : grains)
        g = Grain {};

    grainCountdown = 0.0;
    scanPhase = 0.0;
    // -1 means no pulse slice has been seen yet.
    lastPulseSlice = -1;
}

MemoryVimo::Settings MemoryVimo::readSettings (const ParamValues& values) noexcept
{
    Settings s;
    s.captureOn = values[captureIndex] >= 0.5f;
    // The mode is clamped to 0..3. If capture is on while the mode is off, modeRepeat is forced.
    s.wantedMode = roundedChoice (values[modeIndex], 3);

    // Capturing with the vimo off still plays the held moment back.
    if (s.captureOn && s.wantedMode == modeOff)
        s.wantedMode = modeRepeat;

    s.focusSeconds = values[focusIndex];
    // The rounded choice indexes syncBeats from 0 to 13.
    s.sliceBeats = syncBeats[(size_t) roundedChoice (values[lengthIndex], 13)];
    s.speed = values[speedIndex];
    s.pitchSemitones = values[pitchIndex];
    // +12 semitones gives a ratio of 2.0, and -12 gives 0.5.
    s.pitchRatio = std::pow (2.0, s.pitchSemitones / 12.0);
    s.sizeSeconds = (double) values[sizeIndex] * 0.001;
    s.blur = values[blurIndex];
    s.density = values[densityIndex];
    // Density 0 gives a factor of 1, 0.5 gives about 6.32, and 1 gives 40.
    s.densityFactor = std::pow (40.0, s.density);
    s.direction = values[reverseIndex] >= 0.5f ? -1.0 : 1.0;
    s.reach = roundedChoice (values[reachIndex], 2);
    // These values are rounded but not clamped; renderSample checks the song bar itself.
    s.barsAgo = std::lround (values[barsAgoIndex]);
    s.songBar = std::lround (values[songBarIndex]);
    return s;
}

//==============================================================================
void MemoryVimo::startGrain (double position, double rate, int length, float pan, bool pulse)
{
    // The first free slot in index order is taken.
    int slot = -1;

    for (int i = 0; i < grainSlots && slot < 0; ++i)
        if (! grains[(size_t) i].active)
            slot = i;

    // All sounding: steal the oldest, the lowest index winning a tie.
    if (slot < 0)
    {
        slot = 0;

        for (int i = 1; i < grainSlots; ++i)
            if (grains[(size_t) i].age > grains[(size_t) slot].age)
                slot = i;
    }

    auto& g = grains[(size_t) slot];
    g.position = position;
    g.rate = rate;
    // Every grain lasts at least 16 samples.
    g.length = std::max (length, 16);
    g.age = 0;
    // Pan runs from -1 to 1. A pan of -0.5 gives a left gain of 1 and a right gain of 0.5.
    g.gainLeft = std::min (1.0f - pan, 1.0f);   // no pan law: the centre keeps both sides at 1
    g.gainRight = std::min (1.0f + pan, 1.0f);
    g.pulse = pulse;
    g.active = true;

    // Pulse grains skip the window; their edges come from the 3 ms length passed to the voice
    // summer.
    if (! pulse)
        g.window.start (g.length);
}

inline MemoryVimo::Frame MemoryVimo::readRing (const MemoryStore& store, double p) noexcept
{
    const int capacity = store.capacity;
    // A position that is negative, at or past the capacity, or NaN reads at index 0.
    const int i = std::clamp ((int) (p >= 0.0 && p < (double) capacity ? p : 0.0), 0, capacity - 1);
    const float t = (float) (p - (double) i);

    // The four neighbours; only reads at the ring's ends need their indices wrapped.
    int before = i - 1, next = i + 1, afterNext = i + 2;

    // For example, with capacity 1024 and i = 1023 the neighbours become 1022, 0 and 1.
    if (i == 0 || afterNext >= capacity)
    {
        before = i == 0 ? capacity - 1 : i - 1;
        next = i + 1 == capacity ? 0 : i + 1;
        afterNext = next + 1 == capacity ? 0 : next + 1;
    }

    // Catmull-Rom through the four neighbours.
    auto cubic = [t] (float ym1, float y0, float y1, float y2)
    {
        // This is the Catmull-Rom cubic in nested form. It returns y0 at t = 0 and y1 at t = 1.
        return y0 + t * (0.5f * (y1 - ym1)
                         + t * (ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2
                                + t * (1.5f * (y0 - y1) + 0.5f * (y2 - ym1))));
    };

    // The scale is a power of two, so interpolating the raw 16-bit values and scaling once gives
    // the same bits as scaling each sample first.
    const float scale = MemoryStore::toFloat;
    Frame f;
    f.left = scale * cubic ((float) store.readLeft (before), (float) store.readLeft (i),
                            (float) store.readLeft (next), (float) store.readLeft (afterNext));
    f.right = scale * cubic ((float) store.readRight (before), (float) store.readRight (i),
                             (float) store.readRight (next), (float) store.readRight (afterNext));
    return f;
}

MemoryVimo::Frame MemoryVimo::readStore (const MemoryStore& store, double p)
{
    return readRing (store, p);
}

double MemoryVimo::sliceChance (std::int64_t index)
{
    // The same index always gives the same value. The index is multiplied, xor-shifted and
    // multiplied again, and the top 24 bits are scaled by 1/2^24 into [0, 1).
    auto x = (std::uint64_t) index * 0x9E3779B97F4A7C15ull;
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    return (double) (x >> 40) * (1.0 / 16777216.0);
}

//==============================================================================
MemoryVimo::Frame MemoryVimo::renderSample (const MemoryStore& store, std::int64_t now, double nowPos,
                                            double samplesPerBeat, double beat, const Settings& settings,
                                            bool& captureRise, juce::Random& random)
{
    // Mode change: fade out over 6 ms, cut everything, fade the new mode in over 6 ms.
    if (settings.wantedMode != runningModeNow)
    {
        // The old mode keeps rendering while it fades. Only when modeGain reaches 0 is the new
        // mode installed, with every voice cut and the repeat restarted; after that the else
        // branch fades it in.
        modeGain -= fadeStep6ms;

        if (modeGain <= 0.0f)
        {
            modeGain = 0.0f;
            runningModeNow = settings.wantedMode;
            repeatRunning = false;
            fadeGain = 0.0f;

            for (auto& g : grains)
                g.active = false;

            lastPulseSlice = -1;
        }
    }
    else
    {
        modeGain = std::min (modeGain + fadeStep6ms, 1.0f);
    }

    if (runningModeNow == modeOff)
        return {};

    const double sr = sampleRate;
    const double capacity = (double) store.capacity;

    // Slice and window limits.
    const double rawSlice = settings.sliceBeats * samplesPerBeat;
    // At 48000 with a three-minute ring of 8,640,000 samples, this gives min(1,536,000, 3,888,000)
    // = 1,536,000.
    const double maxWindow = std::min (32.0 * sr, 0.45 * capacity);
    const double slice = rawSlice < shortestSlice ? shortestSlice : std::min (rawSlice, maxWindow);

    // Reach: how far back the window wants to end.
    double wanted = 0.0;

    switch (settings.reach)
    {
        case 0:
            wanted = settings.focusSeconds * sr;
            break;

        case 1:
            // The window ends one slice after the bar line that lies barsAgo bars back, so it
            // starts on that bar line.
            wanted = std::max ((double) settings.barsAgo * 4.0 * samplesPerBeat - slice, 0.0);
            break;

        default:
        {
            // SONG BAR counts from 1, so bars 1 to 1024 map to marks 0 to 1023. Anything else
            // gives silence.
            const long bar = settings.songBar - 1;

            if (bar < 0 || bar > 1023)
                return {};

            const std::int64_t mark = store.getBarMark ((int) bar);

            // An unmarked bar or one about to be overwritten: silence, and every voice holds.
            if (mark < 0 || now - mark >= (std::int64_t) (0.97 * capacity))
                return {};

            // The window ends one slice after the marked bar's first sample, so the window starts
            // at that mark.
            wanted = std::max ((double) (now - mark) - slice, 0.0);
            break;
        }
    }

    // Keep the window and four blocks of margin inside the ring, and 8 samples behind now.
    const double back = wanted < 0.0
                          ? nearestToNow
                          : std::min (std::max (capacity - 4.0 * blockSize - slice - 64.0, 0.0), wanted) + nearestToNow;
    // back is capped so the slice, four blocks and 64 samples all stay inside the ring, and 8 is
    // always added. A negative focus gives just 8. end is left unwrapped here.
    const double end = nowPos - back;

    const double grainSizeSamples = settings.sizeSeconds * sr;
    // The grain size is held between 16 samples and one second.
    const int grainSize = std::clamp ((int) grainSizeSamples, 16, (int) sr);

    Frame out;

    if (runningModeNow == modeRepeat)
    {
        out = renderRepeat (store, end, slice, rawSlice, samplesPerBeat, beat, settings, captureRise, random);
    }
    else
    {
        const double direction = settings.direction;
        const double blur = settings.blur;
        double normalisation = 1.0;

        if (runningModeNow == modeGrain)
        {
            windowLength = slice;
            windowPosition = wrap (end - slice, capacity);

            // The scan sweeps the window at SPEED; 0 = the oldest end.
            scanPhase = frac (scanPhase + settings.speed * direction / std::max (rawSlice, 1.0));

            const double densityFactor = settings.densityFactor;
            // The countdown falls by one per sample. When it reaches zero a grain starts and the
            // next interval is added, so any leftover carries over.
            grainCountdown -= 1.0;

            if (grainCountdown <= 0.0)
            {
                const double jitter = random.nextDouble();
                // The base interval is sr / (2 × densityFactor), varied by up to ±blur/2 and never
                // below 1 sample. At 48000, density 0 gives 24000 samples (two grains a second)
                // and density 1 gives 600.
                grainCountdown += std::max (((jitter - 0.5) * blur + 1.0) * sr / (2.0 * densityFactor), 1.0);

                const int len = grainSize;
                const double rate = settings.pitchRatio * direction;   // grains play at pitch; speed only moves the scan
                const double traveled = std::abs (rate) * len;
                const double own = settings.captureOn ? 0.0 : (double) len;   // a captured memory stands still

                const double scatter = random.nextDouble();
                const double h = blur * (scatter - 0.5) + scanPhase;
                // A scan phase of 0 gives distance slice + back, the window's oldest end. Phases
                // near 1 move toward back, the newest end. Blur scatters the start around the scan
                // point.
                const double distance = limitDistance ((1.0 - frac (h)) * slice + back, rate, traveled, own, capacity);

                const float panDraw = random.nextFloat();
                const auto pan = (float) ((2.0 * panDraw - 1.0) * blur);
                startGrain (wrap (nowPos - distance, capacity), rate, len, pan, false);
            }

            // This divides by the square root of the grain overlap. For example, factor 40 and
            // 4800-sample grains at 48000 overlap 4 times, giving a divisor of 2. The divisor is
            // never below 1.
            normalisation = std::sqrt (std::max (densityFactor * grainSize / sr, 1.0));
        }
        else
        {
            const double pulseSlice = std::max (rawSlice, shortestSlice);
            // As many slices as fit in maxWindow are used, between 1 and 16.
            const int count = (int) std::clamp (std::floor (maxWindow / pulseSlice), 1.0, 16.0);
            windowLength = count * pulseSlice;
            windowPosition = wrap (end - windowLength, capacity);

            // A pulse grain can start only when the beat enters a new slice.
            const auto sliceIndex = (std::int64_t) std::floor (beat / settings.sliceBeats);

            if (sliceIndex != lastPulseSlice)
            {
                lastPulseSlice = sliceIndex;

                const float startDraw = random.nextFloat();

                // A grain starts with a chance equal to density, and never when |SPEED| is 0.05 or
                // below.
                if (startDraw < settings.density && std::abs (settings.speed) > 0.05)
                {
                    int slicesBack = 1;

                    // With a chance equal to blur, the grain starts from a random slice between 1
                    // and count slices back instead of the latest one.
                    if (random.nextFloat() < blur)
                        slicesBack = random.nextInt (count) + 1;

                    double pitchRatio = settings.pitchRatio;

                    // With a chance of 0.4 × blur, the pitch moves an octave up or down.
                    if (random.nextFloat() < 0.4 * blur)
                        pitchRatio = random.nextBool() ? std::pow (2.0, (settings.pitchSemitones + 12.0) / 12.0)
                                                       : std::pow (2.0, (settings.pitchSemitones - 12.0) / 12.0);

                    const double rate = direction * pitchRatio * settings.speed;
                    const int len = std::min ((int) (2.0 * pulseSlice), grainSize);
                    const double traveled = std::abs (rate) * len;
                    const double own = settings.captureOn ? 0.0 : (double) len;

                    double distance = slicesBack * pulseSlice + back;

                    // A reverse grain starts nearer to now by its travel, capped at one slice, so
                    // it reads back into its slice.
                    if (rate < 0.0)
                        distance -= std::min (traveled, pulseSlice);

                    distance = limitDistance (distance, rate, traveled, own, capacity);

                    const float panDraw = random.nextFloat();
                    const auto pan = (float) ((2.0 * panDraw - 1.0) * blur * 0.6);
                    startGrain (wrap (nowPos - distance, capacity), rate, len, pan, true);
                }
            }
        }

        // Every sounding voice, in slot order.
        const auto sums = sumVoices (grains.data(), grainSlots, store, 0.003 * sr);   // PULSE edges: 3 ms

        // The raw 16-bit units scale to full scale by a power of two, exactly.
        out.left = (float) ((double) (sums.left * MemoryStore::toFloat) / normalisation);
        out.right = (float) ((double) (sums.right * MemoryStore::toFloat) / normalisation);
    }

    // Both paths are scaled here, so a mode change fades them equally.
    out.left *= modeGain;
    out.right *= modeGain;
    return out;
}

MemoryVimo::Frame MemoryVimo::renderRepeat (const MemoryStore& store, double end, double slice, double rawSlice,
                                            double samplesPerBeat, double beat, const Settings& settings,
                                            bool& captureRise, juce::Random& random)
{
    const double capacity = (double) store.capacity;
    const double density = settings.density;

    const double phaseAll = beat / settings.sliceBeats;
    const double phase = frac (phaseAll);
    const auto sliceIndex = (std::int64_t) std::floor (phaseAll);

    // Above half density each slice is stuttered into 2, 4, 8 or 16 repeats.
    int repeats = 1;

    // Density 0.55 gives 2 repeats, 0.7 gives 4 and 1.0 gives 16.
    if (density > 0.5)
        repeats = 1 << std::clamp ((int) std::ceil ((density - 0.5) * 8.0), 1, 4);

    // A new slice shows up as the phase wrapping downward. The first sample and a capture rise
    // also start one.
    if (! repeatRunning || phase < repeatPreviousPhase || captureRise)
    {
        // Below half density a slice sounds by a fixed hash of its index, so the song's same
        // beats always give the same pattern.
        slicePlays = captureRise || ! repeatRunning || density >= 0.5
                     || sliceChance (sliceIndex) < 1.5 * density + 0.25;
        // The capture rise is used up here, so the caller's flag starts only this one slice.
        captureRise = false;
        windowLength = slice;
        windowPosition = wrap (end - slice, capacity);
        repeatOffset = settings.blur > 0.0 ? settings.blur * random.nextFloat() : 0.0;
    }

    repeatPreviousPhase = phase;

    const double rate = settings.direction * settings.pitchRatio * settings.speed;
    const double phaseInRepeat = frac (phase * repeats);
    // Within each repeat the read restarts at the window's start. For example, with 2 repeats at
    // phase 0.75 and rate 1, f is 0.25.
    double f = frac (phaseInRepeat / repeats * std::abs (rate) + repeatOffset);

    // A reverse read runs from the window's end.
    if (rate < 0.0)
        f = 1.0 - f;

    const double p = wrap (windowPosition + f * windowLength, capacity);

    if (! repeatRunning)
    {
        repeatRunning = true;
        readStep = 0.0;
        // The first read starts at gain 0 and fades in.
        readGain = 0.0f;
        readPosition = p;
    }

    // A read that jumps (a new window, a wrap of the loop) crossfades from where the old read was heading.
    double step = p - readPosition;

    // The step is taken the short way around the ring.
    if (step > capacity * 0.5)
        step -= capacity;
    else if (step < -capacity * 0.5)
        step += capacity;

    // This is the step a steady read makes per sample, that is rate × window / slice.
    const double expected = rate * windowLength / std::max (rawSlice, 1.0);

    // A step off from the expected one by more than |expected| + 2 counts as a jump. The old read
    // carries on at its last step and fades out while the new read fades in.
    if (std::abs (step - expected) > std::abs (expected) + 2.0)
    {
        fadePosition = wrap (readPosition + readStep, capacity);
        fadeStep = readStep;
        fadeGain = 1.0f;
        readGain = 0.0f;
    }
    else
    {
        readStep = step;
    }

    readPosition = p;
    readGain = std::min (readGain + fadeStep6ms, 1.0f);

    // The gate lets each repeat sound for the grain size.
    const bool gateOpen = slicePlays
                          && (repeats == 1
                              || phaseInRepeat * settings.sliceBeats * samplesPerBeat / repeats
                                     < settings.sizeSeconds * sampleRate);
    gateGain = gateOpen ? std::min (gateGain + fadeStep6ms, 1.0f) : std::max (gateGain - fadeStep6ms, 0.0f);

    auto frame = readStore (store, p);
    frame.left *= readGain;
    frame.right *= readGain;

    if (fadeGain > 0.0f)
    {
        fadePosition = wrap (fadePosition + fadeStep, capacity);
        const auto old = readStore (store, fadePosition);
        frame.left += old.left * fadeGain;
        frame.right += old.right * fadeGain;
        fadeGain = std::max (fadeGain - fadeStep6ms, 0.0f);
    }

    // Slow speeds fade out below 0.08x instead of grinding.
    const auto gain = (float) std::min (1.0, std::abs (rate) / 0.08) * gateGain;
    // A rate of 0.04 halves the output, and a rate of 0 silences it.
    frame.left *= gain;
    frame.right *= gain;
    return frame;
}

//==============================================================================
void MemoryVimo::describeMarks (std::array<float, 16>& marks, int capacity) const noexcept
{
    // -1 marks an unused slot.
    marks.fill (-1.0f);

    if (runningModeNow == modeOff || capacity <= 0)
        return;

    if (runningModeNow == modeRepeat)
    {
        marks[0] = (float) (readPosition / capacity);
        return;
    }

    size_t next = 0;

    // Active grains are reported in slot order, at most 16 of them.
    for (const auto& g : grains)
        if (g.active && next < marks.size())
            marks[next++] = (float) (g.position / capacity);
}

} // namespace vimo::zemb
