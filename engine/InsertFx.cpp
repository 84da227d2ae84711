// The fifteen slot kinds, one sample at a time (ECHO and SPACE also over a run). Nothing here allocates, locks or frees on the audio
// thread: buffers are sized in prepare(), the echo and reverb arrive through atomic pointers.
#include "engine/InsertFx.h"

#include "engine/DspMath.h"
#include "engine/SpaceReverb.h"
#include "engine/TapeEcho.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vimo
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double pi = 3.141592653589793;

// Inputs are kept finite and within 120 dB above full scale, so squares, feedback sums and held
// samples can never turn a state into infinity or NaN.
constexpr float inputLimit = 1.0e6f;

float sanitise (float x)
{
    if (std::abs (x) <= inputLimit)
        return x;
    return std::isfinite (x) ? std::copysign (inputLimit, x) : 0.0f;
}

// 0..1, with NaN as 0
float clampUnit (float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }

// Soft clip: clamp to -3..3, then v (27 + v^2) / (27 + 9 v^2), which reaches +-1 at +-3.
// Linear read at a fractional position p, wrapped into a line of n samples.
float readLine (const float* line, int n, double p)
{
    while (p < 0.0)
        p += n;
    // p is not negative here, so truncation is the floor. The callers' positions lie within one
    // line length of the write index, so the modulo is almost never needed: skip its divide.
    const auto whole = static_cast<long long> (p);
    const auto i = whole < n ? static_cast<int> (whole) : static_cast<int> (whole % n);
    const auto j = i + 1 < n ? i + 1 : 0;
    const auto frac = static_cast<float> (p - static_cast<double> (whole));
    return line[i] + frac * (line[j] - line[i]);
}

// Four-point Catmull-Rom read at p (0 <= p <= n, n where rounding lands on it), indices wrapped
// modulo n: within that range one subtraction wraps each, with no integer divide.
float readCubic (const float* line, int n, double p)
{
    // p is not negative, so truncation is the floor
    auto i = static_cast<int> (p);
    const auto t = static_cast<float> (p - static_cast<double> (i));
    if (i >= n)
        i -= n;
    const auto s0 = line[i == 0 ? n - 1 : i - 1];
    const auto s1 = line[i];
    const auto s2 = line[i + 1 < n ? i + 1 : i + 1 - n];
    const auto s3 = line[i + 2 < n ? i + 2 : i + 2 - n];
    return dsp::cubicBetween (s0, s1, s2, s3, t);
}

// base^x for a fixed base, as exp (x ln base)
float powerOf (float logBase, float x) { return std::exp (logBase * x); }

const float log100 = std::log (100.0f);
const float log20 = std::log (20.0f);
const float log50 = std::log (50.0f);
const float log66_7 = std::log (66.7f);
const float log40 = std::log (40.0f);
const float log450 = std::log (450.0f);
const float log60 = std::log (60.0f);
const float log300 = std::log (300.0f);
const float log400 = std::log (400.0f);

double wrapUnit (double x) { return x - std::floor (x); }


using Float2 = InsertFx::Float2;

Float2 loadPair (const float* p)
{
    Float2 v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

void storePair (float* p, Float2 v) { std::memcpy (p, &v, sizeof v); }

using Float4 = float __attribute__ ((vector_size (16)));

Float4 loadQuad (const float* p)
{
    Float4 v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

void storeQuad (float* p, Float4 v) { std::memcpy (p, &v, sizeof v); }

// Rounds halves away from zero.
int roundHalfAway (double x) { return static_cast<int> (std::round (x)); }
} // namespace

juce::String getInsertParamName (int kind, int knob)
{
    // Knob A then knob B of every kind, in kind order.
    static const char* const names[32] = {
        "A", "B",
        "DRIVE", "TONE",
        "FOLD", "BIAS",
        "BITS", "RATE",
        "SPEED", "DEPTH",
        "SPEED", "FEEDBK",
        "SPEED", "FEEDBK",
        "FREQ", "SHAPE",
        "LENGTH", "REPEAT",
        "PITCH", "DECAY",
        "TIME", "STOP",
        "SHIFT", "FEEDBK",
        "TIME", "FEEDBK",
        "SIZE", "DECAY",
        "CUTOFF", "RESO",
        "LP <> HP", "RESO",
    };

    if (kind >= 0 && kind < InsertFx::numKinds)
        return names[kind * 2 + (knob > 0 ? 1 : 0)];

    return knob == 0 ? "A" : "B";
}

InsertFx::InsertFx() = default;
InsertFx::~InsertFx() = default;

void InsertFx::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;

    // 300 ms one-pole for the level match
    follow = static_cast<float> (1.0 - std::exp (-1.0 / (0.3 * sampleRate)));
    toneCoefficient = static_cast<float> (1.0 - std::exp (-twoPi * 1200.0 / sampleRate));
    cutoffFollow = static_cast<float> (1.0 - std::exp (-1.0 / (0.008 * sampleRate)));
    logCutoffCeiling = static_cast<float> (std::log (0.45 * sampleRate));
    samplesPerMs = sampleRate / 1000.0;
    phaserSweep.prepare (sampleRate);
    // What was worked out for the old rate and line length
    lfoStepKind = off;
    sweepPhase = -1.0;
    resonatorKnobA = -1.0f;
    svfCutoffUsed = -1.0f;

    if (echoOwner != nullptr)
        sizeEcho (*echoOwner);
    if (reverbOwner != nullptr)
        reverbOwner->prepare (sampleRate, 0);

    // 50 ms short lines, 750 ms long buffers, plus interpolation headroom
    const auto shortLength = static_cast<size_t> (std::ceil (0.05 * sampleRate)) + 8;
    const auto longLength = static_cast<size_t> (std::ceil (0.75 * sampleRate)) + 8;
    lineL.assign (shortLength, 0.0f);
    lineR.assign (shortLength, 0.0f);
    longL.assign (longLength, 0.0f);
    longR.assign (longLength, 0.0f);

    reset();
}

void InsertFx::reset()
{
    power[0] = power[1] = 0.0f;
    gain = 1.0f;
    phase = ringPhase = shiftPhase = 0.0;

    std::fill (std::begin (toneState), std::end (toneState), 0.0f);
    std::fill (std::begin (foldState), std::end (foldState), 0.0f);
    std::fill (std::begin (held), std::end (held), 0.0f);
    holdCount = 0;

    std::fill (lineL.begin(), lineL.end(), 0.0f);
    std::fill (lineR.begin(), lineR.end(), 0.0f);
    writeIndex = 0;
    std::fill (std::begin (flangeLast), std::end (flangeLast), 0.0f);
    std::fill (std::begin (allpassState), std::end (allpassState), 0.0f);
    std::fill (std::begin (phaserLast), std::end (phaserLast), 0.0f);

    std::fill (longL.begin(), longL.end(), 0.0f);
    std::fill (longR.begin(), longR.end(), 0.0f);
    stutterPos = stutterSlice = stutterLength = 0;
    tapeWrite = 0;
    tapeRead = 0.0;
    tapeSpeed = 1.0;

    std::fill (std::begin (svfState), std::end (svfState), 0.0f);
    logCutoff = -1.0f;
    std::fill (std::begin (resonatorLow), std::end (resonatorLow), 0.0f);

    std::fill (std::begin (hilbertState), std::end (hilbertState), 0.0f);
    std::fill (std::begin (shiftDelayed), std::end (shiftDelayed), 0.0f);
    std::fill (std::begin (shiftFeedback), std::end (shiftFeedback), 0.0f);

    if (echoOwner != nullptr)
        echoOwner->reset();
    if (reverbOwner != nullptr)
        reverbOwner->reset();
}

void InsertFx::sizeEcho (TapeEcho& target) const
{
    // Four seconds of line at the slot's rate, silent
    target.prepare (sampleRate);
}

void InsertFx::ensureTimeEffects (int kind)
{
    if (kind == echoKind && echoOwner == nullptr)
    {
        auto made = std::make_unique<TapeEcho>();
        sizeEcho (*made);
        // Fully built before the audio thread can see it.
        echo.exchange (made.get());
        echoOwner = std::move (made);
    }
    else if (kind == space && reverbOwner == nullptr)
    {
        auto made = std::make_unique<SpaceReverb>();
        made->prepare (sampleRate > 0.0 ? sampleRate : 44100.0, 0);
        reverb.exchange (made.get());
        reverbOwner = std::move (made);
    }
}

void InsertFx::process (float& left, float& right, int kind, float a, float b, float mix, double samplesPerBeat)
{
    if (kind <= off || kind >= numKinds || ! (mix > 0.0f) || lineL.empty())
        return;

    const auto dryL = sanitise (left);
    const auto dryR = sanitise (right);
    a = clampUnit (a);
    b = clampUnit (b);
    samplesPerBeat = usableSamplesPerBeat (samplesPerBeat);

    auto wetL = dryL;
    auto wetR = dryR;

    switch (kind)
    {
        case drive:     processDrive (wetL, wetR, a, b); break;
        case fold:      processFold (wetL, wetR, a, b); break;
        case lofi:      processLofi (wetL, wetR, a, b); break;
        case chorus:    processChorus (wetL, wetR, a, b); break;
        case phaser:    processPhaser (wetL, wetR, a, b); break;
        case flanger:   processFlanger (wetL, wetR, a, b); break;
        case ring:      processRing (wetL, wetR, a, b); break;
        case stutter:   processStutter (wetL, wetR, a, b, samplesPerBeat); break;
        case resonator: processResonator (wetL, wetR, a, b); break;
        case tapeStop:  processTapeStop (wetL, wetR, a, b); break;
        case freqShift: processFreqShift (wetL, wetR, a, b); break;
        case echoKind:
            if (! processEcho (wetL, wetR, a, b, samplesPerBeat))
                return;
            break;
        case space:
            if (! processSpace (wetL, wetR, a, b))
                return;
            break;
        case filter:
        {
            // 40 x 450^A Hz (40..18000), drive 1..3.5, damping 2 down to 0.03
            processFilter (wetL, wetR, log40 + log450 * a, 1.0f + 2.5f * b, 2.0f - 1.97f * b, false);
            wetL = dsp::softClip (0.8f * wetL) * 1.25f;
            wetR = dsp::softClip (0.8f * wetR) * 1.25f;
            break;
        }
        case djFilter:
        {
            // A dead zone round the centre leaves the signal and the filter untouched.
            // Lowpass 60 x 300^(A / 0.47) Hz, highpass 20 x 400^((A - 0.53) / 0.47) Hz
            if (a < 0.47f)
                processFilter (wetL, wetR, log60 + log300 * (a / 0.47f), 1.0f, 2.0f - 1.6f * b, false);
            else if (a > 0.53f)
                processFilter (wetL, wetR, log20 + log400 * ((a - 0.53f) / 0.47f), 1.0f, 2.0f - 1.6f * b, true);
            break;
        }
        default: break;
    }

    mix = std::min (mix, 1.0f);
    if (++writeIndex == static_cast<int> (lineL.size()))
        writeIndex = 0;

    switch (kind)
    {
        case drive: case fold: case phaser: case flanger: case resonator: case freqShift:
            applyLevelMatch (dryL, dryR, wetL, wetR);
            break;
        default:
            gain = 1.0f;
            break;
    }

    left = dryL + mix * (wetL - dryL);
    right = dryR + mix * (wetR - dryR);
}

void InsertFx::applyLevelMatch (float dryL, float dryR, float& wetL, float& wetR)
{
    const auto powerIn = 0.5f * (dryL * dryL + dryR * dryR);
    const auto powerOut = 0.5f * (wetL * wetL + wetR * wetR);
    power[0] += follow * (powerIn - power[0]);
    power[1] += follow * (powerOut - power[1]);

    // Silence on either side holds the gain rather than chasing a meaningless ratio.
    if (power[0] > 1.0e-7f && power[1] > 1.0e-9f)
    {
        const auto target = std::clamp (std::sqrt (power[0] / power[1]), 0.125f, 4.0f);
        gain += follow * (target - gain);
    }

    wetL *= gain;
    wetR *= gain;
}

double InsertFx::lfoStep (int kind, float a)
{
    // Worked out again only when the kind or A moves: a settled knob costs no exp or divide.
    if (kind != lfoStepKind || a != lfoStepKnob)
    {
        float lfoRate = 0.0f;
        if (kind == chorus)
            lfoRate = 0.05f * powerOf (log100, a);    // 0.05..5 Hz
        else if (kind == phaser)
            lfoRate = 0.03f * powerOf (log100, a);    // 0.03..3 Hz
        else if (kind == flanger)
            lfoRate = 0.02f * powerOf (log50, a);     // 0.02..1 Hz

        lfoStepKind = kind;
        lfoStepKnob = a;
        lfoStepValue = lfoRate / sampleRate;
    }

    return lfoStepValue;
}

Float2 InsertFx::sweepAt (double lfoPhase)
{
    if (lfoPhase != sweepPhase)
    {
        // The right channel's sweep runs 0.7 rad ahead of the left's.
        static constexpr double rightLead = 0.7 / twoPi;
        auto rightPhase = lfoPhase + rightLead;
        if (rightPhase >= 1.0)
            rightPhase -= 1.0;
        sweepCoefficients[0] = phaserSweep.coefficientAt (lfoPhase);
        sweepCoefficients[1] = phaserSweep.coefficientAt (rightPhase);
        sweepPhase = lfoPhase;
    }
    return loadPair (sweepCoefficients);
}

void InsertFx::advancePhase (double step)
{
    // Below two cycles keeping the fraction is one subtraction, exact as floor's.
    if (step > 0.0)
    {
        phase += step;
        if (phase >= 1.0)
            phase = phase < 2.0 ? phase - 1.0 : wrapUnit (phase);
    }
}

//==============================================================================
void InsertFx::processDrive (float& l, float& r, float a, float b)
{
    const auto g = 1.0f + 40.0f * a * a;
    const auto makeUp = 1.4f / std::sqrt (g);
    float* io[2] = { &l, &r };

    for (int c = 0; c < 2; ++c)
    {
        const auto z = dsp::softClip (g * *io[c]) * makeUp;
        toneState[c] += toneCoefficient * (z - toneState[c]);
        const auto low = toneState[c];
        // B tilts from the low band doubled (0) through z (0.5) to the high band doubled (1).
        *io[c] = 2.0f * (1.0f - b) * low + 2.0f * b * (z - low);
    }
}

void InsertFx::processFold (float& l, float& r, float a, float b)
{
    const auto g = 1.0f + 7.0f * a;
    const auto bias = 0.8f * (b - 0.5f);
    float* io[2] = { &l, &r };

    for (int c = 0; c < 2; ++c)
    {
        const auto y = std::sin (static_cast<float> (pi / 2) * (g * *io[c] + bias));
        auto& previousY = foldState[c * 2];
        auto& previousOut = foldState[c * 2 + 1];
        // DC blocker: the bias would otherwise leave an offset
        const auto out = y - previousY + 0.995f * previousOut;
        previousY = y;
        previousOut = out;
        *io[c] = 0.8f * out;
    }
}

void InsertFx::processLofi (float& l, float& r, float a, float b)
{
    if (holdCount > 0)
    {
        l = held[0];
        r = held[1];
        --holdCount;
        return;
    }

    // 15 bits down to 2 bits
    const auto q = std::exp2 (15.0f - 13.0f * a);
    l = std::round (l * q) / q;
    r = std::round (r * q) / q;
    held[0] = l;
    held[1] = r;
    holdCount = static_cast<int> (48.0f * b * b);
}

void InsertFx::processChorus (float& l, float& r, float a, float b)
{
    const auto depthMs = 0.3f + 7.0f * b;
    const auto n = static_cast<int> (lineL.size());
    const auto lfo = lfoOscillator.at (phase);

    lineL[static_cast<size_t> (writeIndex)] = l;
    lineR[static_cast<size_t> (writeIndex)] = r;

    // Right LFO a quarter cycle ahead: its sine is the left one's cosine
    const auto delayL = samplesPerMs * (14.0f + depthMs * static_cast<float> (lfo.sine));
    const auto delayR = samplesPerMs * (14.0f + depthMs * static_cast<float> (lfo.cosine));
    l = readLine (lineL.data(), n, writeIndex - delayL);
    r = readLine (lineR.data(), n, writeIndex - delayR);

    advancePhase (lfoStep (chorus, a));
    lfoOscillator.at (phase);    // ready for the next sample
}

void InsertFx::processPhaser (float& l, float& r, float a, float b)
{
    // The right channel's sweep runs 0.7 rad ahead of the left's.
    const auto coefficient = sweepAt (phase);
    const auto feedback = 0.94f * b;
    const Float2 input = { l, r };

    // Both channels at once, lane by lane the same float operations as one channel at a time
    auto z = input + feedback * loadPair (phaserLast);
    for (int stage = 0; stage < 6; ++stage)
    {
        auto* state = allpassState + 2 * stage;
        const auto y = coefficient * z + loadPair (state);
        storePair (state, z - coefficient * y);
        z = y;
    }
    storePair (phaserLast, z);

    const auto out = 0.7f * (input + z);
    l = out[0];
    r = out[1];

    advancePhase (lfoStep (phaser, a));
    sweepAt (phase);    // ready for the next sample: its stages then need not wait for the sweep
}

void InsertFx::processFlanger (float& l, float& r, float a, float b)
{
    const auto feedback = 0.97f * b;
    const auto n = static_cast<int> (lineL.size());
    const auto lfo = lfoOscillator.at (phase);
    // The right LFO half a radian ahead: the left pair turned by cos 0.5, sin 0.5
    const auto sineL = static_cast<float> (lfo.sine);
    const auto sineR = static_cast<float> (lfo.sine * 0.8775825618903728 + lfo.cosine * 0.479425538604203);

    lineL[static_cast<size_t> (writeIndex)] = l + feedback * flangeLast[0];
    lineR[static_cast<size_t> (writeIndex)] = r + feedback * flangeLast[1];

    // 0.6..7.6 ms sweep
    const auto delayL = samplesPerMs * (0.6f + 3.5f * (1.0f + sineL));
    const auto delayR = samplesPerMs * (0.6f + 3.5f * (1.0f + sineR));
    flangeLast[0] = readLine (lineL.data(), n, writeIndex - delayL);
    flangeLast[1] = readLine (lineR.data(), n, writeIndex - delayR);

    l = 0.7f * (flangeLast[0] + l);
    r = 0.7f * (flangeLast[1] + r);

    advancePhase (lfoStep (flanger, a));
    // Ready for the next sample: its delays then need not wait for the polynomial.
    lfoOscillator.at (phase);
}

void InsertFx::processRing (float& l, float& r, float a, float b)
{
    const auto frequency = 20.0f * powerOf (log100, a);    // 20..2000 Hz
    const auto s = static_cast<float> (dsp::sineCosineOfCycle (ringPhase).sine);
    // Sine morphing into a square as B rises
    const auto m = (1.0f - b) * s + (s >= 0.0f ? b : -b);
    l *= m;
    r *= m;
    ringPhase = wrapUnit (ringPhase + frequency / sampleRate);
}

void InsertFx::processStutter (float& l, float& r, float a, float b, double samplesPerBeat)
{
    // Slice lengths in beats for knob A
    static constexpr double divisions[] = { 0.0625, 0.125, 0.25, 0.5, 1.0 };

    if (stutterLength == 0 || stutterPos >= stutterLength)
    {
        const auto index = std::clamp (roundHalfAway (4.0 * a), 0, 4);
        const auto longest = static_cast<double> (longL.size()) - 4.0;
        auto slice = std::round (samplesPerBeat * divisions[index]);
        slice = slice < 32.0 ? 32.0 : std::min (slice, longest);

        stutterSlice = static_cast<int> (slice);
        stutterLength = stutterSlice * (roundHalfAway (7.0 * b) + 2);
        stutterPos = 0;
    }

    const auto slice = stutterSlice;

    if (stutterPos < slice)
    {
        // Capture, heard as it passes
        longL[static_cast<size_t> (stutterPos)] = l;
        longR[static_cast<size_t> (stutterPos)] = r;
    }
    else
    {
        const auto k = (stutterPos - slice) % slice;
        const auto fade = std::min (slice / 4, 64);
        auto envelope = 1.0f;
        if (k > slice - fade)
            envelope = static_cast<float> (slice - k) / static_cast<float> (fade);
        if (k < fade)
            envelope = static_cast<float> (k) / static_cast<float> (fade);

        l = longL[static_cast<size_t> (k)] * envelope;
        r = longR[static_cast<size_t> (k)] * envelope;
    }

    ++stutterPos;
}

void InsertFx::processResonator (float& l, float& r, float a, float b)
{
    const auto feedback = 0.5f + 0.49f * b;
    const auto n = static_cast<int> (lineL.size());

    // Worked out again only when A moves: a held pitch costs no exp2 or divide.
    if (a != resonatorKnobA)
    {
        const auto note = 24.0f + 72.0f * a;    // MIDI notes 24..96
        // Right string 0.12 semitone sharp, for width
        const double frequency[2] = { 440.0f * std::exp2 ((note - 69.0f) / 12.0f),
                                      440.0f * std::exp2 ((note + 0.12f - 69.0f) / 12.0f) };
        for (int c = 0; c < 2; ++c)
            resonatorPeriod[c] = std::clamp (sampleRate / frequency[c], 2.0, static_cast<double> (n - 4));
        resonatorKnobA = a;
    }

    float* lines[2] = { lineL.data(), lineR.data() };
    float* io[2] = { &l, &r };

    for (int c = 0; c < 2; ++c)
    {
        const auto y = readLine (lines[c], n, writeIndex - resonatorPeriod[c]);
        resonatorLow[c] += 0.55f * (y - resonatorLow[c]);
        const auto v = *io[c] + feedback * resonatorLow[c];
        lines[c][writeIndex] = dsp::softClip (v);
        *io[c] = 0.6f * v;
    }
}

void InsertFx::processTapeStop (float& l, float& r, float a, float b)
{
    const auto n = static_cast<int> (longL.size());
    const auto targetSpeed = 1.0 - b;
    // A sets 0.05..2 s from full speed to standstill
    const auto maxSlew = 1.0 / ((0.05 + 1.95 * a) * sampleRate);
    tapeSpeed += std::clamp (targetSpeed - tapeSpeed, -maxSlew, maxSlew);

    longL[static_cast<size_t> (tapeWrite)] = l;
    longR[static_cast<size_t> (tapeWrite)] = r;

    auto lag = tapeWrite - tapeRead;
    if (lag < 0.0)
        lag += n;

    const auto running = targetSpeed >= 0.999;
    auto step = tapeSpeed;
    if (running && tapeSpeed >= 0.999)
    {
        // Back at speed: catch up on the lag, at most 1.5 times speed
        const auto x = lag / (0.15 * sampleRate);
        step = x < 0.5 ? 1.0 + x : 1.5;
    }

    if (running && lag < 2.0)
    {
        tapeRead = tapeWrite;    // in sync: straight through
    }
    else if (lag > n - 8)
    {
        l = r = 0.0f;
    }
    else
    {
        auto p = tapeWrite - std::max (lag, 1.0);
        if (p < 0.0)
            p += n;
        const auto fadeOut = static_cast<float> (std::min (1.0, 4.0 * std::abs (step)));
        l = readCubic (longL.data(), n, p) * fadeOut;
        r = readCubic (longR.data(), n, p) * fadeOut;

        tapeRead += step;
        if (tapeRead >= n)
            tapeRead -= n;
    }

    if (++tapeWrite == n)
        tapeWrite = 0;
}

void InsertFx::processFreqShift (float& l, float& r, float a, float b)
{
    // Two allpass chains whose outputs stay 90 degrees apart across the audio band
    static constexpr float chainP[4] = { 0.161758497f, 0.733028889f, 0.945349634f, 0.990599155f };
    static constexpr float chainQ[4] = { 0.479400903f, 0.876218498f, 0.976597548f, 0.997499228f };

    // -1000..+1000 Hz; a positive shift moves the spectrum down, a negative one up
    const auto shift = 2000.0 * (a - 0.5);
    const auto feedback = b * (0.6f + 0.33f * std::min (1.0f, static_cast<float> (std::abs (shift)) / 60.0f));
    const auto oscillator = shiftOscillator.at (shiftPhase);
    const auto cosine = static_cast<float> (oscillator.cosine);
    const auto sine = static_cast<float> (oscillator.sine);

    // The four chains (P and Q of each channel) run side by side, one lane each, lanes P left,
    // Q left, P right, Q right. Each section keeps z[n-1], z[n-2], y[n-1], y[n-2] as four lanes
    // apiece: y = c (z + y[n-2]) - z[n-2].
    const float zL = l + feedback * shiftFeedback[0];
    const float zR = r + feedback * shiftFeedback[1];
    Float4 z = { zL, zL, zR, zR };
    for (int section = 0; section < 4; ++section)
    {
        const Float4 c = { chainP[section], chainQ[section], chainP[section], chainQ[section] };
        auto* state = hilbertState + 16 * section;
        const auto z1 = loadQuad (state), z2 = loadQuad (state + 4), y1 = loadQuad (state + 8), y2 = loadQuad (state + 12);
        const auto y = c * (z + y2) - z2;
        storeQuad (state, z);
        storeQuad (state + 4, z1);
        storeQuad (state + 8, y);
        storeQuad (state + 12, y1);
        z = y;
    }

    float* io[2] = { &l, &r };
    for (int c = 0; c < 2; ++c)
    {
        const auto p = z[2 * c];
        const auto q = z[2 * c + 1];

        // Q's output one sample late is what stands 90 degrees from P across the band (within a
        // degree from 100 Hz to 15 kHz at 48 kHz); with P delayed instead the pair drifts to 75
        // degrees at 1 kHz and the mirror sideband comes through.
        const auto out = cosine * shiftDelayed[c] - sine * p;
        shiftDelayed[c] = q;
        shiftFeedback[c] = out / (1.0f + 0.25f * std::abs (out));
        *io[c] = out;
    }

    // x - floor x, one branch for either direction: the same sums as the floor's for steps below a cycle
    shiftPhase += shift / sampleRate;
    if (shiftPhase >= 1.0)
        shiftPhase = shiftPhase < 2.0 ? shiftPhase - 1.0 : wrapUnit (shiftPhase);
    else if (shiftPhase < 0.0)
        shiftPhase = shiftPhase >= -1.0 ? shiftPhase + 1.0 : wrapUnit (shiftPhase);

    shiftOscillator.at (shiftPhase);    // ready for the next sample
}

double InsertFx::usableSamplesPerBeat (double samplesPerBeat)
{
    // NaN or below one sample per beat acts as one; the ceiling keeps sample counts representable.
    return samplesPerBeat >= 1.0 ? std::min (samplesPerBeat, 1.0e9) : 1.0;
}

TapeEcho::Params InsertFx::echoParams (float a, float b, double samplesPerBeat)
{
    // Echo times in quarter-note beats for knob A
    static constexpr double beats[] = { 0.25, 1.0 / 3.0, 0.5, 2.0 / 3.0, 0.75, 1.0, 1.5, 2.0, 4.0 };

    TapeEcho::Params params;
    // 8 A is 0..8 and exact in double, so adding a half and truncating rounds halves away from zero.
    params.delay = samplesPerBeat * beats[static_cast<int> (8.0 * a + 0.5)];
    params.feedback = b;
    params.tone = 6000.0f;
    params.wow = 0.15f;
    params.pingPong = true;
    params.level = 1.0f;
    params.mode = TapeEcho::tape;
    return params;
}

SpaceReverb::Params InsertFx::spaceParams (float a, float b)
{
    // Worked out again only when B moves: once its glide settles, a sample costs no exp or sqrt.
    if (b != spaceKnobB)
    {
        spaceKnobB = b;
        spaceDecay = 0.3f * powerOf (log66_7, b);    // 0.3..20 s
        spaceLevel = 1.0f / std::sqrt (1.0f + spaceDecay / 4.0f);    // long tails come in quieter
    }

    SpaceReverb::Params params;
    params.size = a;
    params.decay = spaceDecay;
    params.damping = 0.4f;
    params.preDelay = std::clamp (spacePreMs, 0.0f, 250.0f);
    params.freeze = false;
    params.level = spaceLevel;
    params.mode = SpaceReverb::hall;
    return params;
}

bool InsertFx::processEcho (float& l, float& r, float a, float b, double samplesPerBeat)
{
    // Published by ensureTimeEffects on the message thread; never freed while the slot lives.
    auto* slotEcho = echo.load();
    if (slotEcho == nullptr)
        return false;

    const float inL = l, inR = r;
    float outL = 0.0f, outR = 0.0f;
    // The slot runs under processBlock's flushed denormals, as all its other kinds' feedback does.
    slotEcho->processSample (inL, inR, outL, outR, echoParams (a, b, samplesPerBeat));
    l = inL + outL;
    r = inR + outR;
    return true;
}

bool InsertFx::processSpace (float& l, float& r, float a, float b)
{
    auto* slotReverb = reverb.load();
    if (slotReverb == nullptr)
        return false;

    const float inL = l, inR = r;
    float outL = 0.0f, outR = 0.0f;
    slotReverb->process (&inL, &inR, &outL, &outR, 1, spaceParams (a, b));
    l = inL + outL;
    r = inR + outR;
    return true;
}

void InsertFx::processChunk (float* left, float* right, int count, int kind, const float* a, const float* b,
                             const float* mix, double samplesPerBeat)
{
    if (processTimeEffectRun (left, right, count, kind, a, b, mix, samplesPerBeat))
        return;

    for (int i = 0; i < count; ++i)
        process (left[i], right[i], kind, a[i], b[i], mix[i], samplesPerBeat);
}

bool InsertFx::processTimeEffectRun (float* left, float* right, int count, int kind, const float* a, const float* b,
                                     const float* mix, double samplesPerBeat)
{
    if ((kind != echoKind && kind != space) || count <= 0 || lineL.empty())
        return false;

    // Only a run whose knobs hold still can go through in one call; a sample without mix leaves
    // the slot untouched sample by sample, so such a run goes that way too.
    for (int i = 0; i < count; ++i)
        if (! (a[i] == a[0] && b[i] == b[0] && mix[i] > 0.0f))
            return false;

    auto* slotEcho = kind == echoKind ? echo.load() : nullptr;
    auto* slotReverb = kind == space ? reverb.load() : nullptr;
    if (slotEcho == nullptr && slotReverb == nullptr)
        return false;

    const float knobA = clampUnit (a[0]);
    const float knobB = clampUnit (b[0]);
    const auto echoSettings = echoParams (knobA, knobB, usableSamplesPerBeat (samplesPerBeat));

    // The run in pieces that fit on the stack; the echo and reverb sound the same for any call length.
    constexpr int piece = 64;
    for (int start = 0; start < count; start += piece)
    {
        const int length = std::min (piece, count - start);
        float* l = left + start;
        float* r = right + start;
        float dryL[piece], dryR[piece], addedL[piece] {}, addedR[piece] {};
        for (int i = 0; i < length; ++i)
        {
            dryL[i] = sanitise (l[i]);
            dryR[i] = sanitise (r[i]);
        }

        if (slotEcho != nullptr)
            slotEcho->processFlushed (dryL, dryR, addedL, addedR, length, echoSettings);
        else
            slotReverb->process (dryL, dryR, addedL, addedR, length, spaceParams (knobA, knobB));

        // where process() leaves the short lines' write position after as many samples
        writeIndex += length;
        while (writeIndex >= static_cast<int> (lineL.size()))
            writeIndex -= static_cast<int> (lineL.size());

        for (int i = 0; i < length; ++i)
        {
            const float wetL = dryL[i] + addedL[i];
            const float wetR = dryR[i] + addedR[i];
            const float m = std::min (mix[start + i], 1.0f);
            l[i] = dryL[i] + m * (wetL - dryL[i]);
            r[i] = dryR[i] + m * (wetR - dryR[i]);
        }
    }

    gain = 1.0f;
    return true;
}

void InsertFx::processFilter (float& l, float& r, float logCutoffTarget, float inputDrive, float dampingTarget, bool highpass)
{
    // Cutoff held within 20 Hz..0.45 x rate
    const auto logTarget = std::clamp (logCutoffTarget, log20, logCutoffCeiling);
    if (logCutoff < 0.0f)
        logCutoff = logTarget;
    else
        logCutoff += cutoffFollow * (logTarget - logCutoff);

    damping += 0.002f * (dampingTarget - damping);

    // Both glides come to rest on a value they no longer move from; until one moves again the
    // coefficients are the ones already worked out, and a sample costs no exp, tan or divide.
    if (logCutoff != svfCutoffUsed || damping != svfDampingUsed)
    {
        svfCutoffUsed = logCutoff;
        svfDampingUsed = damping;
        const auto g = std::tan (static_cast<float> (pi / sampleRate) * std::exp (logCutoff));
        const auto k = std::max (damping, 0.02f);
        const auto a1 = 1.0f / (1.0f + g * (g + k));
        svfK = k;
        svfA1 = a1;
        svfA2 = g * a1;
        svfA3 = g * svfA2;
    }
    const auto k = svfK, a1 = svfA1, a2 = svfA2, a3 = svfA3;
    float* io[2] = { &l, &r };

    for (int c = 0; c < 2; ++c)
    {
        auto z = *io[c];
        if (inputDrive > 1.0f)
            z = dsp::softClip (z * inputDrive) / inputDrive * 1.15f;

        // Trapezoidal state-variable filter
        auto& s1 = svfState[c * 2];
        auto& s2 = svfState[c * 2 + 1];
        const auto t = z - s2;
        const auto band = a1 * s1 + a2 * t;
        const auto low = s2 + a2 * s1 + a3 * t;
        s1 = 2.0f * band - s1;
        s2 = 2.0f * low - s2;

        *io[c] = highpass ? z - k * band - low : low;
    }
}
} // namespace vimo
