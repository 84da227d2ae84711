// SPACE reverb: pre-delay, diffusers and an eight-line Hadamard feedback network in six kinds,
// with FREEZE. The audio path only reads and writes the buffers sized in prepare().
#include "engine/SpaceReverb.h"

#include "engine/DspMath.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace vimo
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double ln10 = 2.302585092994046;

// Base lengths of the eight network lines, ms: mutually prime-ish so the echoes never line up.
constexpr double lineMs[8] = { 29.7, 37.1, 41.1, 43.7, 53.3, 59.1, 67.9, 73.1 };

// Allpass diffuser lengths, ms, in the order the signal passes them.
constexpr double diffuserMs[4] = { 4.77, 3.59, 12.73, 9.31 };

// SPRING's twelve allpass stages: y = -a z + z[-1] + a y[-1].
constexpr float springAllpass = 0.62f;

// Sylvester-ordered Hadamard matrix scaled by 1 / sqrt 8, so the mix neither adds nor loses energy.
constexpr float hadamardScale = 0.35355338f;

template <typename T>
T clampSetting (T value, T lower, T upper)
{
    return value >= lower ? (value <= upper ? value : upper) : lower;
}

inline float finiteOrSilence (float x) { return std::isfinite (x) ? x : 0.0f; }

// Fraction of a non-negative phase (truncation is floor here, and needs no library call).
inline double fractionOf (double x) { return x - static_cast<double> (static_cast<long long> (x)); }

// The LFO's per-sample step, Hz / rate.
double lfoStepFor (bool isCloud, double rate) { return (isCloud ? 0.17 : 0.31) / rate; }

// Linear read of a circular buffer at the non-negative position p.
inline float readLinear (const float* buffer, int length, double p)
{
    const int i = static_cast<int> (p);
    const auto t = static_cast<float> (p - i);
    const float a = buffer[i];
    const float b = buffer[i + 1 < length ? i + 1 : 0];
    return a + t * (b - a);
}
} // namespace

void SpaceReverb::prepare (double newSampleRate, int)
{
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate > 0.0) ? newSampleRate : 44100.0;
    const double rate = sampleRate;

    preBuffer.assign (static_cast<size_t> (static_cast<int> (0.26 * rate) + 8), 0.0f); // 250 ms and spare

    for (int d = 0; d < numDiffusers; ++d)
    {
        auto length = static_cast<int> (std::round (rate * diffuserMs[d] / 1000.0));
        if (length < 2)
            length = 1;
        diffuserLength[(size_t) d] = length;
        diffusers[(size_t) d].assign ((size_t) length, 0.0f);
        diffuserStart[(size_t) d] = diffusers[(size_t) d].data();
    }

    // Room for the largest size factor (2.2) plus the modulation and the interpolator.
    for (int j = 0; j < numLines; ++j)
    {
        // One spare slot past the end mirrors the first sample, so a read never wraps between neighbours.
        lineLength[(size_t) j] = static_cast<int> (rate * 2.2 * lineMs[j] / 1000.0) + 64;
        lines[(size_t) j].assign (static_cast<size_t> (lineLength[(size_t) j] + 1), 0.0f);
        lineStart[(size_t) j] = lines[(size_t) j].data();
        lineMaxDelay[(size_t) j] = static_cast<double> (lineLength[(size_t) j] - 4);
    }

    shimmerBuffer.assign (static_cast<size_t> (static_cast<int> (0.1 * rate) + 8), 0.0f);
    settledSizeFactor = -1.0; // the settled line values belong to the old rate

    sizeCoeff = static_cast<float> (1.0 - std::exp (-4.0 * juce::MathConstants<double>::pi / rate)); // 2 Hz
    const auto onePole = [rate] (double hz) { return static_cast<float> (1.0 - std::exp (-twoPi * hz / rate)); };
    shimmerLowCoeff = onePole (300.0);
    springLowCoeff = onePole (4200.0);
    springBandCoeff = onePole (180.0);

    // The step is a tiny angle (a few millionths of a turn), where short series are exact in double.
    const auto stepSine = [] (double x) { return x < 1.0e-3 ? x * (1.0 - x * x / 6.0 * (1.0 - x * x / 20.0)) : std::sin (x); };
    const auto stepCosine = [] (double x) { return x < 1.0e-3 ? 1.0 - x * x / 2.0 * (1.0 - x * x / 12.0) : std::cos (x); };
    for (const bool isCloud : { false, true })
    {
        const double stepA = twoPi * lfoStepFor (isCloud, rate), stepB = 1.53 * twoPi * lfoStepFor (isCloud, rate);
        lfoTurns[isCloud ? 1 : 0] = { stepCosine (stepA), stepSine (stepA), stepCosine (stepB), stepSine (stepB) };
    }

    reset();
}

void SpaceReverb::reset()
{
    std::fill (preBuffer.begin(), preBuffer.end(), 0.0f);
    preWrite = 0;

    for (auto& buffer : diffusers)
        std::fill (buffer.begin(), buffer.end(), 0.0f);
    diffuserPos.fill (0);

    for (auto& buffer : lines)
        std::fill (buffer.begin(), buffer.end(), 0.0f);
    linePos.fill (0);
    lineLow.fill (0.0f);

    lfoPhase = 0.0;
    lfoCarried = false;

    springState.fill (0.0f);
    springLow = springBand = 0.0f;

    std::fill (shimmerBuffer.begin(), shimmerBuffer.end(), 0.0f);
    shimmerWrite = 0;
    shimmerPhase = 0.0;
    shimmerFeed = shimmerLow = shimmerHigh = 0.0f;
}

void SpaceReverb::process (const float* inL, const float* inR, float* outL, float* outR, int count,
                           const Params& params)
{
    if (lines[0].empty() || count <= 0)
        return;

    // A decaying tail must not crawl through denormals when the caller has not flushed them.
    const juce::ScopedNoDenormals noDenormals;

    struct Shape
    {
        double sizeBase, sizeScale;
        float diffusion, modulationDepth, dampingScale, longestDecay;
    };
    static constexpr Shape shapes[6] = {
        { 0.4,  1.8,  0.65f, 6.0f,  1.0f,  30.0f }, // HALL
        { 0.22, 0.55, 0.6f,  2.0f,  1.15f, 2.5f },  // ROOM
        { 0.35, 0.75, 0.78f, 3.0f,  0.35f, 30.0f }, // PLATE
        { 0.18, 0.3,  0.55f, 1.0f,  0.6f,  6.0f },  // SPRING
        { 0.6,  1.55, 0.7f,  8.0f,  0.7f,  30.0f }, // SHIMMER
        { 0.8,  1.4,  0.8f,  28.0f, 0.9f,  30.0f }, // CLOUD
    };

    const int kind = std::clamp (params.mode, static_cast<int> (hall), static_cast<int> (cloud));
    if (kind != mode)
    {
        // A new kind starts from silence, and modulates other lines: every line's read is settled afresh.
        mode = kind;
        reset();
        settledSizeFactor = -1.0;
    }
    const Shape& shape = shapes[kind];
    const bool isSpring = kind == spring;
    const bool isShimmer = kind == shimmer;
    const bool isCloud = kind == cloud;

    const double rate = sampleRate;
    const bool freezing = params.freeze;
    const float targetSize = clampSetting (params.size, 0.0f, 1.0f);
    const double decayTime = clampSetting (static_cast<double> (params.decay), 0.2, static_cast<double> (shape.longestDecay));
    const float dampingAmount = std::clamp (clampSetting (params.damping, 0.0f, 1.0f) * shape.dampingScale, 0.0f, 1.0f);
    const float loopLowCoeff = freezing ? 1.0f : 1.0f - 0.85f * dampingAmount;
    const float g = shape.diffusion;

    const int preLength = static_cast<int> (preBuffer.size());
    const int preDelay = std::clamp (static_cast<int> (clampSetting (params.preDelay, 0.0f, 250.0f) * rate / 1000.0),
                                     0, preLength - 2);
    const double lfoStep = lfoStepFor (isCloud, rate);
    const double depth = shape.modulationDepth;
    const double shimmerPeriod = 0.045 * rate; // 45 ms grains
    const int shimmerLength = static_cast<int> (shimmerBuffer.size());
    const float shimmerLowPole = shimmerLowCoeff, springLowPole = springLowCoeff, springBandPole = springBandCoeff;
    const float sizeGlide = sizeCoeff;

    // Each line loses 60 dB in decayTime seconds.
    const double gainPerSample = -3.0 * ln10 / (rate * decayTime);
    const float level = std::isfinite (params.level) ? params.level : 0.0f;

    // Lines and diffusers are read and written in place: a call of one sample copies nothing in or out.
    const auto& lineData = lineStart;
    const auto& lineSize = lineLength;
    auto& pos = linePos;
    auto& low = lineLow;
    const auto& diffuserData = diffuserStart;
    auto& diffuserAt = diffuserPos;

    // Each line's read: (samples back from the write position to the older neighbour, fraction toward
    // the newer one) for a delay of L samples, and its gain 10^(-3 L / (rate T)) = exp(gainPerSample L).
    // Unmodulated lines only change with the size factor, the decay and FREEZE: their values are
    // settled once and kept from call to call while those stay put.
    if (gainPerSample != settledGainPerSample || freezing != settledFreezing)
    {
        settledGainPerSample = gainPerSample;
        settledFreezing = freezing;
        settledSizeFactor = -1.0;
    }
    double settledS = settledSizeFactor;
    const auto setLineRead = [&] (int j, double length)
    {
        const int whole = static_cast<int> (length);
        const double fraction = length - whole;
        readBack[(size_t) j] = fraction > 0.0 ? whole + 1 : whole;
        readFraction[(size_t) j] = fraction > 0.0 ? static_cast<float> (1.0 - fraction) : 0.0f;
    };
    const auto settleLines = [&] (double sizeFactor)
    {
        settledS = sizeFactor;
        for (int j = 0; j < numLines; ++j)
        {
            auto& line = settled[(size_t) j];
            const double length = std::clamp (lineMs[j] * sizeFactor * rate / 1000.0, 2.0, lineMaxDelay[(size_t) j]);
            line.exponent = gainPerSample * length;
            line.gain = freezing ? 1.0f : static_cast<float> (std::exp (line.exponent));
            setLineRead (j, length);
            line.readBack = readBack[(size_t) j];
            line.readFraction = readFraction[(size_t) j];
            lineGain[(size_t) j] = line.gain;
        }
    };
    // A modulated line swings a few samples around its settled length, so its gain is the settled one
    // times exp of a tiny exponent, which a short series gives to float precision.
    const auto modulateLine = [&] (int j, double sizeFactor, double modulation)
    {
        const double length = std::clamp (lineMs[j] * sizeFactor * rate / 1000.0 + modulation, 2.0, lineMaxDelay[(size_t) j]);
        setLineRead (j, length);
        if (freezing)
            return;
        const double x = gainPerSample * length - settled[(size_t) j].exponent;
        lineGain[(size_t) j] = std::abs (x) < 0.05
                          ? settled[(size_t) j].gain * static_cast<float> (1.0 + x * (1.0 + x * (0.5 + x * (1.0 / 6.0 + x * (1.0 / 24.0)))))
                          : static_cast<float> (std::exp (gainPerSample * length));
    };

    // The two modulation sines advance by a fixed angle per sample: rotate them from call to call and
    // evaluate them afresh after a reset and whenever the phase wraps.
    const LfoTurn& turn = lfoTurns[isCloud ? 1 : 0];
    const double cosStepA = turn.cosA, sinStepA = turn.sinA;
    const double cosStepB = turn.cosB, sinStepB = turn.sinB;
    double sinA = 0.0, cosA = 1.0, sinB = 0.0, cosB = 1.0;
    const auto evaluateSines = [&] (double phase)
    {
        sinA = std::sin (twoPi * phase);
        sinB = std::sin (1.53 * twoPi * phase + 1.1);
        cosA = std::cos (twoPi * phase);
        cosB = std::cos (1.53 * twoPi * phase + 1.1);
    };

    float* pre = preBuffer.data();
    float* shimmerData = shimmerBuffer.data();
    int preW = preWrite, shimmerW = shimmerWrite;
    double lfo = lfoPhase, shimmerPh = shimmerPhase;
    float sizeNow = smoothedSize;
    float feed = shimmerFeed, shimLow = shimmerLow, shimHigh = shimmerHigh;
    float sprLow = springLow, sprBand = springBand;
    float springIn[numSpringStages], springOut[numSpringStages];
    if (isSpring)
    {
        for (int k = 0; k < numSpringStages; ++k)
        {
            springIn[k] = springState[(size_t) (2 * k)];
            springOut[k] = springState[(size_t) (2 * k + 1)];
        }
    }
    if (lfoCarried)
    {
        sinA = carriedSinA;
        cosA = carriedCosA;
        sinB = carriedSinB;
        cosB = carriedCosB;
    }
    else
    {
        evaluateSines (lfo);
    }

    for (int i = 0; i < count; ++i)
    {
        sizeNow += sizeGlide * (targetSize - sizeNow);
        const double s = std::min (shape.sizeBase + shape.sizeScale * sizeNow, 2.2);

        const float xL = inL != nullptr ? finiteOrSilence (inL[i]) : 0.0f;
        const float xR = inR != nullptr ? finiteOrSilence (inR[i]) : 0.0f;
        float z = freezing ? 0.0f : 0.5f * (xL + xR);

        if (isSpring && ! freezing)
        {
            // Twelve allpasses smear the highs behind the lows: the spring's drip. The terms that do
            // not depend on this sample's z are summed first, keeping the chain through z short.
            for (int k = 0; k < numSpringStages; ++k)
            {
                const float y = (springIn[k] + springAllpass * springOut[k]) - springAllpass * z;
                springIn[k] = z;
                springOut[k] = y;
                z = y;
            }
            shimHigh = 0.0f;
        }
        else if (isShimmer && ! freezing)
        {
            // Two half-overlapping grains read at twice the writing speed: the output an octave up.
            shimmerData[shimmerW] = feed;
            float u = 0.0f;
            for (const double q : { fractionOf (shimmerPh), fractionOf (shimmerPh + 0.5) })
            {
                double p = shimmerW - ((1.0 - q) * shimmerPeriod + 2.0);
                while (p < 0.0)
                    p += shimmerLength;
                u += static_cast<float> (1.0 - std::abs (2.0 * q - 1.0)) * readLinear (shimmerData, shimmerLength, p);
            }
            if (++shimmerW == shimmerLength)
                shimmerW = 0;
            shimmerPh = fractionOf (shimmerPh + 1.0 / shimmerPeriod);
            shimLow += shimmerLowPole * (u - shimLow);
            shimHigh = u - shimLow;
            z += dsp::softClip (2.0f * shimHigh);
        }
        else
        {
            shimHigh = 0.0f;
        }

        pre[preW] = z;
        z = pre[preW >= preDelay ? preW - preDelay : preW - preDelay + preLength];
        if (++preW == preLength)
            preW = 0;

        for (int d = 0; d < numDiffusers; ++d)
        {
            float& stored = diffuserData[d][diffuserAt[d]];
            const float y = -g * z + stored;
            stored = z + g * y;
            z = y;
            if (++diffuserAt[d] == diffuserLength[(size_t) d])
                diffuserAt[d] = 0;
        }
        const float fresh = 0.35f * z;

        // Modulation: a = sin(2 pi phase), b = sin(1.53 x 2 pi phase + 1.1).
        const double a = sinA, b = sinB;
        lfo += lfoStep;
        if (lfo >= 1.0)
        {
            lfo = fractionOf (lfo);
            evaluateSines (lfo);
        }
        else
        {
            const double nextSinA = sinA * cosStepA + cosA * sinStepA;
            cosA = cosA * cosStepA - sinA * sinStepA;
            sinA = nextSinA;
            const double nextSinB = sinB * cosStepB + cosB * sinStepB;
            cosB = cosB * cosStepB - sinB * sinStepB;
            sinB = nextSinB;
        }

        // Lengths: CLOUD swings every line; the others only line 0 (by a) and line 5 (by b).
        if (s != settledS)
            settleLines (s);
        if (isCloud)
        {
            for (int j = 0; j < numLines; ++j)
                modulateLine (j, s, (0.6 + 0.08 * j) * depth * ((j & 1) != 0 ? a : b));
        }
        else
        {
            modulateLine (0, s, depth * a);
            modulateLine (5, s, depth * b);
        }

        float o[numLines];
        for (int j = 0; j < numLines; ++j)
        {
            const float* line = lineData[j];
            int older = pos[j] - readBack[j];
            if (older < 0)
                older += lineSize[j];
            const float read = line[older] + readFraction[j] * (line[older + 1] - line[older]);
            low[j] += loopLowCoeff * (read - low[j]);
            o[j] = low[j] * lineGain[j];
        }

        // 8-point Walsh-Hadamard transform, Sylvester order: butterflies at strides 1, 2 and 4.
        const float s0 = o[0] + o[1], s1 = o[0] - o[1], s2 = o[2] + o[3], s3 = o[2] - o[3];
        const float s4 = o[4] + o[5], s5 = o[4] - o[5], s6 = o[6] + o[7], s7 = o[6] - o[7];
        const float t0 = s0 + s2, t1 = s1 + s3, t2 = s0 - s2, t3 = s1 - s3;
        const float t4 = s4 + s6, t5 = s5 + s7, t6 = s4 - s6, t7 = s5 - s7;
        const float h[numLines] = { t0 + t4, t1 + t5, t2 + t6, t3 + t7, t0 - t4, t1 - t5, t2 - t6, t3 - t7 };

        for (int r = 0; r < numLines; ++r)
        {
            const float v = hadamardScale * h[r] + ((r & 1) == 0 ? fresh : -fresh);
            lineData[r][pos[r]] = v;
            if (pos[r] == 0)
                lineData[r][lineSize[r]] = v;
            if (++pos[r] == lineSize[r])
                pos[r] = 0;
        }

        float left = 0.3f * (o[0] + o[2] + o[4] + o[6]);
        float right = 0.3f * (o[1] + o[3] + o[5] + o[7]);
        const float mid = 0.5f * (left + right);

        if (isSpring)
        {
            // The spring's common part is band-limited to 180..4200 Hz; the sides pass at half.
            sprLow += springLowPole * (mid - sprLow);
            sprBand += springBandPole * (sprLow - sprBand);
            const float band = 1.4f * (sprLow - sprBand);
            const float side = 0.5f * (left - right);
            left = band + 0.5f * side;
            right = band - 0.5f * side;
            feed = band;
        }
        else
        {
            feed = mid;
            if (isShimmer)
            {
                left += 0.7f * shimHigh;
                right += 0.7f * shimHigh;
            }
        }

        outL[i] += level * left;
        outR[i] += level * right;
    }

    if (isSpring)
    {
        for (int k = 0; k < numSpringStages; ++k)
        {
            springState[(size_t) (2 * k)] = springIn[k];
            springState[(size_t) (2 * k + 1)] = springOut[k];
        }
    }
    lfoCarried = true;
    carriedSinA = sinA;
    carriedCosA = cosA;
    carriedSinB = sinB;
    carriedCosB = cosB;
    settledSizeFactor = settledS;
    preWrite = preW;
    shimmerWrite = shimmerW;
    lfoPhase = lfo;
    shimmerPhase = shimmerPh;
    smoothedSize = sizeNow;
    shimmerFeed = feed;
    shimmerLow = shimLow;
    shimmerHigh = shimHigh;
    springLow = sprLow;
    springBand = sprBand;
}
} // namespace vimo
