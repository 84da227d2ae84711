// The looper's per-sample work: recording, the seam crossfade, the locked or free play position, the
// gains and LOOP FADE, the pitch shifter's two taps and the overdub write. Runs once per sample on the
// audio thread: never allocates, locks or waits.
#include "engine/Looper.h"

#include "engine/LooperWrap.h"

#include <algorithm>
#include <cmath>

namespace vimo::zemb
{
namespace
{
// A beat summed from 1 / spb steps (per sample, per chunk, or by the host) can come out a few ulps
// short of a bar line; a thousandth of a sample short still counts as on it, so the bar line lands on
// its own sample rather than the one after.
constexpr double barLineSlack = 1.0e-3;

std::int64_t barOf (double beat, double samplesPerBeat) noexcept
{
    return (std::int64_t) std::floor ((beat + barLineSlack / samplesPerBeat) / 4.0);
}

// The overdub's loop sample: a locked play position on a whole sample is worked out from the beat and
// can land a rounding error below it (at the loop's end, held just below it), which truncation would
// take for the sample before.
constexpr double dubIndexSlack = 1.0e-3;

// The most samples one overdub tick writes, the one it lands on included. The fastest head a real loop
// has moves 40 samples a tick (recorded at 20 bpm, played at 400 bpm at double speed); a beat grid
// that no one could have recorded would otherwise make every tick write hundreds.
constexpr int mostDubWritesPerTick = 64;
} // namespace

float Looper::heard (const float* data, int index) const noexcept
{
    return lazyGainActive() && awaitsBake (index) ? data[index] * prepGain : data[index];
}

bool Looper::awaitsBake (int index) const noexcept
{
    if (index < prepProgress || index >= prepEnd)
        return false;
    const auto marks = prepMarks[(size_t) (index >> 6)].load (std::memory_order_relaxed);
    return ((marks >> (index & 63)) & 1u) == 0;
}

// Both channels share the index and the fraction; a sample still awaiting the LOOP FADE bake is
// heard with its gain, as the bake will leave it. Inlined: it runs two or three times per sample.
[[gnu::always_inline]] inline Looper::Frame Looper::readLinear (const float* left, const float* right, double position,
                                                                bool lazy) const noexcept
{
    const int i0 = std::clamp ((int) position, 0, length - 1);
    const int i1 = i0 + 1 >= length ? 0 : i0 + 1;
    const float frac = (float) (position - i0);
    float aL = left[i0], aR = right[i0], bL = left[i1], bR = right[i1];
    if (lazy)
    {
        if (awaitsBake (i0))
        {
            aL *= prepGain;
            aR *= prepGain;
        }
        if (awaitsBake (i1))
        {
            bL *= prepGain;
            bR *= prepGain;
        }
    }
    return { aL + (bL - aL) * frac, aR + (bR - aR) * frac };
}

void Looper::blendSeam() noexcept
{
    beginEdit();
    auto& pair = buffers[(size_t) current.load (std::memory_order_relaxed)];
    float* left = pair.left.data();
    float* right = pair.right.data();
    const int len = length;
    const int n = crossfade;

    for (int i = 0; i < n; ++i)
    {
        prepareIndexForWrite (i);
        prepareIndexForWrite (len + i);
        const float w = (float) i / (float) n;
        left[i] = left[i] * w + left[len + i] * (1.0f - w);
        right[i] = right[i] * w + right[len + i] * (1.0f - w);
    }
}

// Two taps behind the head crossfade over the window while their distance to it sweeps; gives their
// sum before the loop's gain and moves the phase on. Inlined into tick, its only caller.
[[gnu::always_inline]] inline Looper::Frame Looper::playPitched (const float* left, const float* right, double rate,
                                                                 double dir, double speedEff) noexcept
{
    const auto window = (double) shiftWindow;
    const auto len = (double) length;
    const double p = shiftPhase;
    const double phase = p / window;
    const double ramp = 2.0 * phase - 1.0;   // 2p / W: doubling before or after the division is exact
    const auto gainA = (float) (1.0 - std::abs (ramp));
    const auto gainB = (float) std::abs (ramp);

    const bool lazy = lazyGainActive();
    const double tapA = wrapIntoLoop (playPos - dir * p, len);
    const double tapB = wrapIntoLoop (playPos - dir * fractionOf (phase + 0.5) * window, len);
    const Frame a = readLinear (left, right, tapA, lazy);
    const Frame b = readLinear (left, right, tapB, lazy);

    if (! holding)
    {
        double next = p + speedEff * (1.0 - rate);
        if (! (next >= 0.0 && next < window))   // fmod only where it changes something
            next = std::fmod (next, window);
        if (next < 0.0)
            next += window;
        shiftPhase = next >= window ? 0.0 : next;
    }

    return { a.left * gainA + b.left * gainB, a.right * gainA + b.right * gainB };
}

// The samples between the last overdub write and index that the head passed over on its way, in the
// play direction. A longer way than the head's move per tick (rounded up, and one for the beat's
// rounding) is a jump, a relocated host or a wrap inside the section: nothing was passed over. So is
// one longer than a tick may write, whatever the move: a damaged grid costs no more than a real one.
int Looper::passedOver (int index, int step, double move) const noexcept
{
    if (lastDubIndex < 0 || lastDubIndex >= length)
        return 0;

    int way = step > 0 ? index - lastDubIndex : lastDubIndex - index;
    if (way < 0)
        way += length;
    // min with the bound first, so that a huge or NaN move never reaches the conversion
    const int longestMove = (int) std::min ((double) mostDubWritesPerTick, std::ceil (move) + 1.0);
    return way >= 2 && way <= longestMove ? way - 1 : 0;
}

// One overdub write: the sample kept at the LOOP FADE level plus the input, logged before it is made
// so a snapshot copy that sees it can also replay it.
void Looper::writeDub (float* left, float* right, int index, float keep, float addL, float addR) noexcept
{
    if (prepUnderway())
        prepareIndexForWrite (index);

    const float newL = left[index] * keep + addL;
    const float newR = right[index] * keep + addR;

    const auto sequence = dubSequence.load (std::memory_order_relaxed) + 1;
    auto& entry = dubLog[(size_t) (sequence & (dubLogSize - 1))];
    entry.index.store (index, std::memory_order_relaxed);
    entry.left.store (newL, std::memory_order_relaxed);
    entry.right.store (newR, std::memory_order_relaxed);
    dubSequence.store (sequence, std::memory_order_release);
    std::atomic_thread_fence (std::memory_order_release);

    left[index] = newL;
    right[index] = newR;
    writeOverviewPeak (index, std::max (std::abs (newL), std::abs (newR)));
}

void Looper::tick (float inL, float inR, float& outL, float& outR, const Clock& clock) noexcept
{
    if (! std::isfinite (inL)) inL = 0.0f;
    if (! std::isfinite (inR)) inR = 0.0f;

    const double clockSpb = clock.samplesPerBeat > 0.0 ? clock.samplesPerBeat : 24000.0;
    const double beat = clock.beat;
    const bool held = clock.hostSync && ! clock.running;

    // 1. Armed: wait for the next bar line; recording starts on its first sample.
    if (state == armed)
    {
        holding = held;
        if (held)
        {
            armBar = -1;
        }
        else
        {
            const auto bar = barOf (beat, clockSpb);
            if (armBar < 0)
            {
                if ((beat / 4.0 - (double) bar) * 4.0 * clockSpb < 1.0)
                    startRecording (clock);
                else
                    armBar = bar;
            }
            if (state == armed && armBar >= 0 && bar != armBar)
                startRecording (clock);
        }

        if (state == armed)
        {
            endEdit();
            return;
        }
    }

    const int cur = current.load (std::memory_order_relaxed);
    auto& pair = buffers[(size_t) cur];
    float* left = pair.left.data();
    float* right = pair.right.data();

    // 2. Recording.
    if (state == recording)
    {
        if (synced && held)
        {
            // The host stopped: keep the whole bars, or drop a recording shorter than one.
            const auto wholeBars = (std::int64_t) std::floor (recorded / (4.0 * samplesPerBeat));
            if (wholeBars >= 1)
            {
                recorded = (int) std::llround (samplesPerBeat * 4.0 * (double) wholeBars);
                close();
                loopBeats = 4.0 * (double) wholeBars;
                layers = 1;
            }
            else
            {
                reset();
            }
            endEdit();
            return;
        }

        // The bar line is seen before this sample is taken: it is the next bar's first.
        if (closePending && closeLength < 0)
        {
            const auto bar = barOf (beat, clockSpb);
            if (closeBar < 0)
                closeBar = bar;
            else if (bar != closeBar)
                closeLength = wholeBarLength();
        }

        if (closeLength >= 0 && recorded >= closeLength)
        {
            closeOnWholeBars();   // this sample goes on into the seam below
        }
        else
        {
            left[recorded] = inL;
            right[recorded] = inR;
            writeOverviewPeak (recorded, std::max (std::abs (inL), std::abs (inR)));
            recorded += 1;

            const bool shouldClose = (params.bars > 0 && recorded >= std::llround (4.0 * params.bars * clockSpb))
                                     || (closeLength >= 0 && recorded >= closeLength) || recorded >= capacity;
            if (shouldClose)
                close();
            endEdit();
            return;
        }
    }

    // 3.
    if (state == empty || length <= 0)
    {
        endEdit();
        return;
    }

    // 4. Seam: record what follows the loop's end, then blend it into the loop's start.
    if (tailCount > 0 && ! held)
    {
        const int index = length + (crossfade - tailCount);
        prepareIndexForWrite (index);
        left[index] = inL;
        right[index] = inR;
        if (--tailCount == 0)
            blendSeam();
    }

    // 5.
    const bool locked = synced && loopBeats > 0.0;
    holding = held && locked;
    const double speed = params.speed;
    const double speedEff = locked ? speed * (samplesPerBeat / clockSpb) : speed;
    const double sectionStart = params.sectionStart;
    const double sectionEnd = params.sectionEnd;
    const double sectionWidth = sectionEnd - sectionStart;
    const auto len = (double) length;

    // 6. A locked loop takes its position from the beat.
    if (locked)
    {
        const double f = fractionOf ((beat - startBeat) * speed / (loopBeats * sectionWidth)) * sectionWidth;
        const double fraction = params.reverse ? sectionEnd - f : sectionStart + f;
        double target = std::min (fraction * len, len - 1e-6);
        if (target < 0.0)
            target = 0.0;

        double distance = std::abs (target - playPos);
        distance = std::min (distance, len - distance);
        if (distance > 2.0 * speedEff + 4.0)
            playGain = 0.0f;  // a jump fades in

        playPos = target >= len ? 0.0 : target;
    }

    // 7. Gains.
    const bool sounding = (state == playing || state == overdubbing) && ! holding;
    playGain = sounding ? std::min (1.0f, playGain + gainStep) : std::max (0.0f, playGain - gainStep);
    const bool dubbing = state == overdubbing && ! holding;
    dubGain = dubbing ? std::min (1.0f, dubGain + gainStep) : std::max (0.0f, dubGain - gainStep);

    if (playGain <= 0.0f && dubGain <= 0.0f)
    {
        endEdit();
        return;
    }

    // 8. LOOP FADE: each pass of the section loses (1 - 0.5 fade) of its level.
    const float fade = params.fade;
    if (state == playing && ! holding)
    {
        if (fade > 0.0f)
            fadeGain *= 1.0f - (1.0f - fadeFactor) * playGain;
        else
            fadeGain = std::min (1.0f, fadeGain + recoverStep);
    }
    const float g = playGain * params.level * fadeGain;

    // 9. Pitch, and with STRETCH on a locked loop the tempo change undone.
    double rate = pitchRatio;
    if (locked && params.stretch)
        rate *= clockSpb / samplesPerBeat;
    const double dir = params.reverse ? -1.0 : 1.0;

    // 10. Play: two crossfading taps behind the head shift the pitch; the sum joins out at the end.
    const Frame played = std::abs (rate - 1.0) > 1e-6 ? playPitched (left, right, rate, dir, speedEff)
                                                       : readLinear (left, right, playPos, lazyGainActive());

    // 11. Overdub, once per loop sample. The head can pass over a sample between two ticks: locked to
    // a beat whose bar is not a whole number of samples it moves a hair more than one sample per tick
    // (82,688 samples in a bar of 82,687.5), and more at double speed or under a faster host. The
    // samples it passed over take this tick's input too, so every pass of a dub reaches every sample.
    int index = std::max ((int) (playPos + dubIndexSlack), 0);
    if (index >= length)
        index = 0;   // a hair short of the loop's end is its start: the position held below it wraps there
    if (index != lastDubIndex && dubGain > 0.0f && ! holding)
    {
        const float keep = 1.0f - 0.5f * fade * playGain;
        const float addL = inL * dubGain;
        const float addR = inR * dubGain;
        const int step = params.reverse ? -1 : 1;
        for (int passed = passedOver (index, step, speedEff); passed > 0; --passed)
        {
            int skipped = index - step * passed;
            skipped += skipped < 0 ? length : skipped >= length ? -length : 0;
            writeDub (left, right, skipped, keep, addL, addR);
        }
        writeDub (left, right, index, keep, addL, addR);
        lastDubIndex = index;
    }

    // 12. Advance, wrapping inside the section.
    if (! locked)
    {
        const double lo = sectionStart * len;
        const double hi = sectionEnd * len;
        double pos = playPos + dir * speed;
        if (pos >= hi)
            pos -= hi - lo;
        else if (pos < lo)
            pos += hi - lo;
        if (pos < lo || pos >= hi)
            pos = lo;
        playPos = pos;
    }

    // 13.
    readouts.loopPosition.store ((float) (playPos / len), std::memory_order_relaxed);
    readouts.loopGain.store (fadeGain, std::memory_order_relaxed);
    endEdit();

    outL += played.left * g;
    outR += played.right * g;
}
} // namespace vimo::zemb
