// A stereo echo in four characters with ping-pong; the feedback is filtered and limited so the loop
// stays bounded. The audio path only reads and writes the lines sized in prepare().
#include "engine/TapeEcho.h"

#include "engine/DspMath.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace vimo
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// Like jlimit, but a NaN setting lands on the lower bound instead of travelling into the state.
template <typename T>
T clampSetting (T value, T lower, T upper)
{
    return value >= lower ? (value <= upper ? value : upper) : lower;
}

// Audio that is not a number or infinite enters as silence, so it can never poison the loop.
inline float finiteOrSilence (float x) { return std::isfinite (x) ? x : 0.0f; }

// Four-point Catmull-Rom read of a circular line at the non-negative position p.
inline float readCubic (const float* line, int n, double p)
{
    const int i1 = static_cast<int> (p);
    const float t = static_cast<float> (p - i1);
    const float s0 = line[i1 == 0 ? n - 1 : i1 - 1];
    const float s1 = line[i1];
    const float s2 = line[i1 + 1 < n ? i1 + 1 : i1 + 1 - n];
    const float s3 = line[i1 + 2 < n ? i1 + 2 : i1 + 2 - n];
    return dsp::cubicBetween (s0, s1, s2, s3, t);
}

inline double wrapBack (double p, int n)
{
    while (p < 0.0)
        p += n;
    // A position a rounding short of zero comes back as n, one past the line's end: it is position 0.
    return p < n ? p : p - n;
}

// Fraction of a non-negative phase (truncation is floor here, and needs no library call).
inline double fractionOf (double x) { return x - static_cast<double> (static_cast<long long> (x)); }

// One channel of the feedback path's tone: a lowpass (two poles for BUCKET), then a highpass.
inline float feedbackTone (float y, float lowCoeff, float highCoeff, bool bucket, float& low, float& low2, float& high)
{
    low += lowCoeff * (y - low);
    float v = low;
    if (bucket)
    {
        low2 += lowCoeff * (low - low2);
        v = low2;
    }
    high += highCoeff * (v - high);
    return v - high;
}

// sin(2 pi phase) for a phase that advances by a fixed step each sample: evaluated afresh at the start
// of a call and whenever the phase wraps, rotated by the step's angle in between.
struct SineTracker
{
    double sine = 0.0, cosine = 1.0, stepSine = 0.0, stepCosine = 1.0;

    void start (double phase)
    {
        sine = std::sin (twoPi * phase);
        cosine = std::cos (twoPi * phase);
    }

    void advance (double newPhase, bool wrapped)
    {
        if (wrapped)
        {
            sine = std::sin (twoPi * newPhase);
            cosine = std::cos (twoPi * newPhase);
            return;
        }
        const double nextSine = sine * stepCosine + cosine * stepSine;
        cosine = cosine * stepCosine - sine * stepSine;
        sine = nextSine;
    }
};
} // namespace

void TapeEcho::prepare (double newSampleRate, int)
{
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate > 0.0) ? newSampleRate : 44100.0;
    settledMode = -1; // the coefficients and settings belong to the old rate and line length
    settings.valid = false;

    // Four seconds of line, plus room for the interpolator's neighbours.
    const auto n = static_cast<size_t> (static_cast<int> (4.0 * sampleRate) + 16);
    lineL.assign (n, 0.0f);
    lineR.assign (n, 0.0f);
    clearState();
}

void TapeEcho::reset()
{
    std::fill (lineL.begin(), lineL.end(), 0.0f);
    std::fill (lineR.begin(), lineR.end(), 0.0f);
    clearState();
}

void TapeEcho::clearState()
{
    writePos = 0;
    smoothedDelay = 0.0;
    wowPhase = flutterPhase = 0.0;
    lowL = lowR = highL = highR = low2L = low2R = 0.0f;
    reversePhase = 0.0;
    wobbleCarried = false;
}

void TapeEcho::settleCoefficients (int mode, float lowCutoff)
{
    settledMode = mode;
    settledLowCutoff = lowCutoff;
    const bool isDigital = mode == digital;
    const bool isBucket = mode == bucket;

    // 10 ms glide for DIGITAL, 120 ms for the others: a new time bends the pitch rather than jumping.
    settledGlide = 1.0 - std::exp (-1.0 / ((isDigital ? 0.01 : 0.12) * sampleRate));

    const double highCutoff = isDigital ? 30.0 : (isBucket ? 140.0 : 90.0);
    settledLowCoeff = static_cast<float> (1.0 - std::exp (-twoPi * lowCutoff / sampleRate));
    settledHighCoeff = static_cast<float> (1.0 - std::exp (-twoPi * highCutoff / sampleRate));

    // The wobble sines turn by these angles each sample.
    const double wowStep = (isBucket ? 0.9 : 0.55) / sampleRate;
    const double flutterStep = 6.3 / sampleRate;
    wowStepSine = std::sin (twoPi * wowStep);
    wowStepCosine = std::cos (twoPi * wowStep);
    flutterStepSine = std::sin (twoPi * flutterStep);
    flutterStepCosine = std::cos (twoPi * flutterStep);
}

bool TapeEcho::sameParams (const Params& a, const Params& b) noexcept
{
    return a.delay == b.delay && a.feedback == b.feedback && a.tone == b.tone && a.wow == b.wow
           && a.pingPong == b.pingPong && a.level == b.level && a.mode == b.mode;
}

void TapeEcho::workOutSettings (const Params& params, int mode)
{
    auto& s = settings;
    s.params = params;
    s.valid = true;

    const int n = static_cast<int> (lineL.size());
    const bool isDigital = mode == digital;
    const bool isBucket = mode == bucket;
    const bool isReverse = mode == reverse;

    const double highestDelay = isReverse ? static_cast<double> (n / 2 - 8) : static_cast<double> (n - 8);
    s.target = params.delay >= 1.0 ? std::min (params.delay, highestDelay) : 1.0;

    // BUCKET is darker: its tone tops out at 3 kHz before the common 200..16000 Hz range.
    float lowCutoff = clampSetting (params.tone, 0.0f, 1.0e30f);
    if (isBucket)
        lowCutoff = std::min (lowCutoff, 3000.0f);
    lowCutoff = std::clamp (lowCutoff, 200.0f, 16000.0f);
    if (mode != settledMode || lowCutoff != settledLowCutoff)
        settleCoefficients (mode, lowCutoff);

    s.feedback = clampSetting (params.feedback, 0.0f, 1.3f);
    s.hardLimit = isDigital && s.feedback <= 1.0f;
    s.drive = isBucket ? 1.8f : 1.1f;

    const float wow = clampSetting (params.wow, 0.0f, 1.0f);
    s.depth = isDigital ? 0.0 : (isBucket ? 0.35 * wow : static_cast<double> (wow));
    s.wowStep = (isBucket ? 0.9 : 0.55) / sampleRate;
    s.flutterStep = 6.3 / sampleRate;
    s.wowSwing = 0.0035 * sampleRate;     // 3.5 ms at full depth
    s.flutterSwing = 0.0006 * sampleRate; // 0.6 ms at full depth

    s.level = std::isfinite (params.level) ? params.level : 0.0f;
}

void TapeEcho::process (const float* inL, const float* inR, float* outL, float* outR, int count,
                        const Params& params)
{
    // Decaying feedback must not crawl through denormals when the caller has not flushed them.
    const juce::ScopedNoDenormals noDenormals;
    processFlushed (inL, inR, outL, outR, count, params);
}

void TapeEcho::processSample (float inL, float inR, float& outL, float& outR, const Params& params)
{
    const int mode = std::clamp (params.mode, static_cast<int> (tape), static_cast<int> (reverse));
    const auto& s = settings;
    const bool wobbles = s.depth != 0.0;
    if (lineL.empty() || lineR.empty() || mode == reverse || mode != lastMode || ! s.valid
        || ! sameParams (params, s.params) || (wobbles && ! wobbleCarried) || smoothedDelay <= 0.0)
    {
        processFlushed (&inL, &inR, &outL, &outR, 1, params);
        return;
    }

    // One turn of processFlushed's loop, on the members themselves.
    const int n = static_cast<int> (lineL.size());
    const bool isBucket = mode == bucket;
    float* lineLeft = lineL.data();
    float* lineRight = lineR.data();

    smoothedDelay += settledGlide * (s.target - smoothedDelay);

    double d = smoothedDelay;
    if (wobbles)
        d += s.depth * (s.wowSwing * carriedWowSine + s.flutterSwing * carriedFlutterSine);
    d = std::clamp (d, 1.0, static_cast<double> (n - 8));
    const double p = wrapBack (writePos - d, n);
    const float yL = readCubic (lineLeft, n, p);
    const float yR = readCubic (lineRight, n, p);

    const float wL = feedbackTone (yL, settledLowCoeff, settledHighCoeff, isBucket, lowL, low2L, highL);
    const float wR = feedbackTone (yR, settledLowCoeff, settledHighCoeff, isBucket, lowR, low2R, highR);

    float fbL = s.feedback * wL, fbR = s.feedback * wR;
    if (s.hardLimit)
    {
        fbL = std::clamp (fbL, -2.0f, 2.0f);
        fbR = std::clamp (fbR, -2.0f, 2.0f);
    }
    else
    {
        fbL = dsp::softClip (s.drive * fbL) / s.drive;
        fbR = dsp::softClip (s.drive * fbR) / s.drive;
    }

    const float heardL = isBucket ? wL : yL;
    const float heardR = isBucket ? wR : yR;

    const float xL = finiteOrSilence (inL);
    const float xR = finiteOrSilence (inR);
    if (params.pingPong)
    {
        lineLeft[writePos] = 0.5f * (xL + xR) + fbR;
        lineRight[writePos] = fbL;
    }
    else
    {
        lineLeft[writePos] = xL + fbL;
        lineRight[writePos] = xR + fbR;
    }

    wowPhase += s.wowStep;
    flutterPhase += s.flutterStep;
    const bool wowWrapped = wowPhase >= 1.0, flutterWrapped = flutterPhase >= 1.0;
    wowPhase = fractionOf (wowPhase);
    flutterPhase = fractionOf (flutterPhase);
    if (wobbles)
    {
        SineTracker wow { carriedWowSine, carriedWowCosine, wowStepSine, wowStepCosine };
        SineTracker flutter { carriedFlutterSine, carriedFlutterCosine, flutterStepSine, flutterStepCosine };
        wow.advance (wowPhase, wowWrapped);
        flutter.advance (flutterPhase, flutterWrapped);
        carriedWowSine = wow.sine;
        carriedWowCosine = wow.cosine;
        carriedFlutterSine = flutter.sine;
        carriedFlutterCosine = flutter.cosine;
    }
    else
    {
        // as a call without wobble leaves them
        carriedWowSine = carriedFlutterSine = 0.0;
        carriedWowCosine = carriedFlutterCosine = 1.0;
    }
    wobbleCarried = wobbles;

    if (++writePos == n)
        writePos = 0;

    outL += s.level * heardL;
    outR += s.level * heardR;
}

void TapeEcho::processFlushed (const float* inL, const float* inR, float* outL, float* outR, int count,
                               const Params& params)
{
    if (lineL.empty() || lineR.empty() || count <= 0)
        return;

    const int mode = std::clamp (params.mode, static_cast<int> (tape), static_cast<int> (reverse));
    if (mode != lastMode)
    {
        // A new character starts from silence.
        lastMode = mode;
        reset();
    }

    if (! settings.valid || ! sameParams (params, settings.params))
        workOutSettings (params, mode);
    const CallSettings& s = settings;

    const int n = static_cast<int> (lineL.size());
    const bool isBucket = mode == bucket;
    const bool isReverse = mode == reverse;

    const double target = s.target;
    if (smoothedDelay <= 0.0)
        smoothedDelay = target;

    const double glide = settledGlide;
    const float lowCoeff = settledLowCoeff, highCoeff = settledHighCoeff;
    const float f = s.feedback;
    const bool hardLimit = s.hardLimit;
    const float drive = s.drive;
    const double depth = s.depth;
    const double wowStep = s.wowStep;
    const double flutterStep = s.flutterStep;
    const double wowSwing = s.wowSwing;
    const double flutterSwing = s.flutterSwing;
    const double shortest = 1.0, longest = static_cast<double> (n - 8);
    const bool pingPong = params.pingPong;
    const float level = s.level;

    float* lineLeft = lineL.data();
    float* lineRight = lineR.data();
    int pos = writePos;
    double delay = smoothedDelay;
    double wowPh = wowPhase, flutterPh = flutterPhase, reversePh = reversePhase;
    float lowLeft = lowL, lowRight = lowR, highLeft = highL, highRight = highR;
    float low2Left = low2L, low2Right = low2R;

    const bool wobbles = depth != 0.0 && ! isReverse; // REVERSE reads without wobble
    SineTracker wowSine, flutterSine;
    if (wobbles)
    {
        wowSine.stepSine = wowStepSine;
        wowSine.stepCosine = wowStepCosine;
        flutterSine.stepSine = flutterStepSine;
        flutterSine.stepCosine = flutterStepCosine;
        if (wobbleCarried)
        {
            wowSine.sine = carriedWowSine;
            wowSine.cosine = carriedWowCosine;
            flutterSine.sine = carriedFlutterSine;
            flutterSine.cosine = carriedFlutterCosine;
        }
        else
        {
            wowSine.start (wowPh);
            flutterSine.start (flutterPh);
        }
    }

    for (int j = 0; j < count; ++j)
    {
        delay += glide * (target - delay);

        float yL, yR;
        if (! isReverse)
        {
            double d = delay;
            if (wobbles)
                d += depth * (wowSwing * wowSine.sine + flutterSwing * flutterSine.sine);
            d = std::clamp (d, shortest, longest);
            const double p = wrapBack (pos - d, n);
            yL = readCubic (lineLeft, n, p);
            yR = readCubic (lineRight, n, p);
        }
        else
        {
            // Two half-overlapping grains whose read offset grows two samples per sample: each plays
            // the recent past backwards at normal speed, and their triangle windows sum to one.
            const double h = std::max (delay, 64.0);
            yL = yR = 0.0f;
            for (const double g : { fractionOf (reversePh), fractionOf (reversePh + 0.5) })
            {
                const double offset = std::clamp (2.0 * g * h + 1.0, shortest, longest);
                const double p = wrapBack (pos - offset, n);
                const auto weight = static_cast<float> (1.0 - std::abs (2.0 * g - 1.0));
                yL += weight * readCubic (lineLeft, n, p);
                yR += weight * readCubic (lineRight, n, p);
            }
            reversePh = fractionOf (reversePh + 1.0 / h);
        }

        // Feedback path: lowpass (two poles for BUCKET), then highpass, then the limiter.
        const float wL = feedbackTone (yL, lowCoeff, highCoeff, isBucket, lowLeft, low2Left, highLeft);
        const float wR = feedbackTone (yR, lowCoeff, highCoeff, isBucket, lowRight, low2Right, highRight);

        float fbL = f * wL, fbR = f * wR;
        if (hardLimit)
        {
            fbL = std::clamp (fbL, -2.0f, 2.0f);
            fbR = std::clamp (fbR, -2.0f, 2.0f);
        }
        else
        {
            fbL = dsp::softClip (drive * fbL) / drive;
            fbR = dsp::softClip (drive * fbR) / drive;
        }

        const float heardL = isBucket ? wL : yL;
        const float heardR = isBucket ? wR : yR;

        // The input is read before the output is written, so in-place calls work.
        const float xL = inL != nullptr ? finiteOrSilence (inL[j]) : 0.0f;
        const float xR = inR != nullptr ? finiteOrSilence (inR[j]) : 0.0f;
        if (pingPong)
        {
            lineLeft[pos] = 0.5f * (xL + xR) + fbR;
            lineRight[pos] = fbL;
        }
        else
        {
            lineLeft[pos] = xL + fbL;
            lineRight[pos] = xR + fbR;
        }

        wowPh += wowStep;
        flutterPh += flutterStep;
        const bool wowWrapped = wowPh >= 1.0, flutterWrapped = flutterPh >= 1.0;
        wowPh = fractionOf (wowPh);
        flutterPh = fractionOf (flutterPh);
        if (wobbles)
        {
            wowSine.advance (wowPh, wowWrapped);
            flutterSine.advance (flutterPh, flutterWrapped);
        }
        if (++pos == n)
            pos = 0;

        outL[j] += level * heardL;
        outR[j] += level * heardR;
    }

    // Carried only while every call wobbles: a call without leaves the sines behind their phases.
    wobbleCarried = wobbles;
    carriedWowSine = wowSine.sine;
    carriedWowCosine = wowSine.cosine;
    carriedFlutterSine = flutterSine.sine;
    carriedFlutterCosine = flutterSine.cosine;

    writePos = pos;
    smoothedDelay = delay;
    wowPhase = wowPh;
    flutterPhase = flutterPh;
    reversePhase = reversePh;
    lowL = lowLeft;
    lowR = lowRight;
    highL = highLeft;
    highR = highRight;
    low2L = low2Left;
    low2R = low2Right;
}
} // namespace vimo
