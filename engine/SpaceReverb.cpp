// SPACE reverb: pre-delay, diffusers and an eight-line Hadamard feedback network in six kinds,
// with FREEZE. The audio path only reads and writes the buffers sized in prepare().
#include "engine/SpaceReverb.h"

#include "engine/DspMath.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

#include <emmintrin.h>
#include <xmmintrin.h>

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

// Flushes denormals to zero for its lifetime. The engine's block runs flushed already, and writing
// the control register twice would cost an effect slot's one-sample call a good part of its work,
// so the register is only written when the flags are not set.
class FlushDenormals
{
public:
    FlushDenormals() noexcept : saved (_mm_getcsr())
    {
        if ((saved & flushFlags) != flushFlags)
            _mm_setcsr (saved | flushFlags);
    }
    ~FlushDenormals()
    {
        if ((saved & flushFlags) != flushFlags)
            _mm_setcsr (saved);
    }
    FlushDenormals (const FlushDenormals&) = delete;
    FlushDenormals& operator= (const FlushDenormals&) = delete;

private:
    static constexpr unsigned flushFlags = 0x8040; // flush to zero (bit 15), denormals are zero (bit 6)
    const unsigned saved;
};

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
        lineLength[(size_t) j] = static_cast<int> (rate * 2.2 * lineMs[j] / 1000.0) + 64;
        lineMaxDelay[(size_t) j] = static_cast<double> (lineLength[(size_t) j] - 4);
    }
    networkRows = 1;
    while (networkRows < lineLength[numLines - 1])
        networkRows *= 2;
    network.assign (static_cast<size_t> (networkRows + 1) * numLines, 0.0f);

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
        lfoTurns[isCloud ? 1 : 0] = { stepCosine (stepA), stepSine (stepA), stepCosine (stepB), stepSine (stepB),
                                      lfoStepFor (isCloud, rate) };
    }
    shimmerPeriod = 0.045 * rate; // 45 ms grains
    shimmerStep = 1.0 / shimmerPeriod;
    workedOut.valid = false; // its pre-delay and gains belong to the old rate

    reset();
}

void SpaceReverb::reset()
{
    std::fill (preBuffer.begin(), preBuffer.end(), 0.0f);
    preWrite = 0;

    for (auto& buffer : diffusers)
        std::fill (buffer.begin(), buffer.end(), 0.0f);
    diffuserPos.fill (0);

    std::fill (network.begin(), network.end(), 0.0f);
    networkWrite = 0;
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

void SpaceReverb::runSpring (float* block, int count) noexcept
{
    float previousIn[numSpringStages], previousOut[numSpringStages];
    for (int k = 0; k < numSpringStages; ++k)
    {
        previousIn[k] = springState[(size_t) (2 * k)];
        previousOut[k] = springState[(size_t) (2 * k + 1)];
    }
    // Twelve allpasses smear the highs behind the lows: the spring's drip. The terms that do not
    // depend on this sample's z are summed first, keeping the chain through z short.
    for (int i = 0; i < count; ++i)
    {
        float z = block[i];
        for (int k = 0; k < numSpringStages; ++k)
        {
            const float y = (previousIn[k] + springAllpass * previousOut[k]) - springAllpass * z;
            previousIn[k] = z;
            previousOut[k] = y;
            z = y;
        }
        block[i] = z;
    }
    for (int k = 0; k < numSpringStages; ++k)
    {
        springState[(size_t) (2 * k)] = previousIn[k];
        springState[(size_t) (2 * k + 1)] = previousOut[k];
    }
}

void SpaceReverb::process (const float* inL, const float* inR, float* outL, float* outR, int count,
                           const Params& params)
{
    if (network.empty() || count <= 0)
        return;

    // A decaying tail must not crawl through denormals when the caller has not flushed them.
    const FlushDenormals flushDenormals;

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
    const double depth = shape.modulationDepth;
    const int preLength = static_cast<int> (preBuffer.size());
    const auto sameSettings = [] (const Params& x, const Params& y)
    {
        return x.size == y.size && x.decay == y.decay && x.damping == y.damping && x.preDelay == y.preDelay
               && x.freeze == y.freeze && x.level == y.level && x.mode == y.mode;
    };
    if (! workedOut.valid || ! sameSettings (params, workedOut.from))
    {
        auto& w = workedOut;
        w.from = params;
        w.valid = true;
        w.targetSize = clampSetting (params.size, 0.0f, 1.0f);
        const double decayTime = clampSetting (static_cast<double> (params.decay), 0.2, static_cast<double> (shape.longestDecay));
        const float dampingAmount = std::clamp (clampSetting (params.damping, 0.0f, 1.0f) * shape.dampingScale, 0.0f, 1.0f);
        w.loopLowCoeff = freezing ? 1.0f : 1.0f - 0.85f * dampingAmount;
        w.preDelay = std::clamp (static_cast<int> (clampSetting (params.preDelay, 0.0f, 250.0f) * rate / 1000.0),
                                 0, preLength - 2);
        // Each line loses 60 dB in decayTime seconds.
        w.gainPerSample = -3.0 * ln10 / (rate * decayTime);
        w.level = std::isfinite (params.level) ? params.level : 0.0f;
        // CLOUD's series for its swung gains needs |x| < 0.05, and x is at most |gainPerSample| times
        // the deepest swing, (0.6 + 0.08 x 7) x depth: checked once here, not on every sample.
        w.cloudSeriesHolds = freezing || std::abs (w.gainPerSample) * ((0.6 + 0.08 * 7) * depth) < 0.049;
    }
    const float targetSize = workedOut.targetSize;
    const float loopLowCoeff = workedOut.loopLowCoeff;
    const float g = shape.diffusion;
    const int preDelay = workedOut.preDelay;
    const double gainPerSample = workedOut.gainPerSample;
    const float level = workedOut.level;
    const bool cloudSeriesHolds = workedOut.cloudSeriesHolds;

    const double lfoStep = lfoTurns[isCloud ? 1 : 0].phaseStep;
    const int shimmerLength = static_cast<int> (shimmerBuffer.size());
    const double grainLength = shimmerPeriod, grainStep = shimmerStep;
    const float shimmerLowPole = shimmerLowCoeff, springLowPole = springLowCoeff, springBandPole = springBandCoeff;
    const float sizeGlide = sizeCoeff;

    // Lines and diffusers are read and written in place: a call of one sample copies nothing in or out.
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
    // The lines' gains for the current sample, lines 0..3 and 4..7, and their settled values.
    __m128 settledGainLow = _mm_loadu_ps (&settledGain[0]), settledGainHigh = _mm_loadu_ps (&settledGain[4]);
    __m128 gainLow = settledGainLow, gainHigh = settledGainHigh;
    const auto settleLines = [&] (double sizeFactor)
    {
        settledS = sizeFactor;
        for (int j = 0; j < numLines; ++j)
        {
            const double unclamped = lineMs[j] * sizeFactor * rate / 1000.0;
            const double length = std::clamp (unclamped, 2.0, lineMaxDelay[(size_t) j]);
            settledLength[(size_t) j] = unclamped;
            settledExponent[(size_t) j] = gainPerSample * length;
            settledGain[(size_t) j] = freezing ? 1.0f : static_cast<float> (std::exp (settledExponent[(size_t) j]));
            setLineRead (j, length);
        }
        settledGainLow = gainLow = _mm_loadu_ps (&settledGain[0]);
        settledGainHigh = gainHigh = _mm_loadu_ps (&settledGain[4]);
    };
    // A modulated line swings a few samples around its settled length, so its gain is the settled one
    // times exp of a tiny exponent x, which a series to x^4 gives to float precision (its error is
    // below x^5 / 100, under 4e-9 for |x| < 0.05).
    const auto modulateLine = [&] (int j, double modulation)
    {
        const double length = std::clamp (settledLength[(size_t) j] + modulation, 2.0, lineMaxDelay[(size_t) j]);
        setLineRead (j, length);
        if (freezing)
            return settledGain[(size_t) j];
        const double x = gainPerSample * length - settledExponent[(size_t) j];
        return std::abs (x) < 0.05
                   ? settledGain[(size_t) j] * static_cast<float> (1.0 + x * (1.0 + x * (0.5 + x * (1.0 / 6.0 + x * (1.0 / 24.0)))))
                   : static_cast<float> (std::exp (gainPerSample * length));
    };

    // CLOUD swings every line by (0.6 + 0.08 j) x depth x (b for even j, a for odd j): a pair of
    // neighbouring lines swings by { b, a } times its two depths, so the lines go two at a time.
    alignas (16) double cloudSwing[numLines] {};
    if (isCloud)
        for (int j = 0; j < numLines; ++j)
            cloudSwing[j] = (0.6 + 0.08 * j) * depth;
    const auto modulateCloud = [&] (double a, double b)
    {
        const __m128d swingBy = _mm_set_pd (a, b); // lane 0: even line, lane 1: odd line
        const __m128d lowest = _mm_set1_pd (2.0), one = _mm_set1_pd (1.0), zero = _mm_setzero_pd();
        const __m128d gainPerSampleV = _mm_set1_pd (gainPerSample), seriesLimit = _mm_set1_pd (0.05);
        const __m128d absMask = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
        bool seriesEverywhere = true;
        __m128 pairGains[numLines / 2];
        for (int j = 0; j < numLines; j += 2)
        {
            __m128d length = _mm_add_pd (_mm_loadu_pd (&settledLength[(size_t) j]), _mm_mul_pd (_mm_load_pd (&cloudSwing[j]), swingBy));
            length = _mm_min_pd (_mm_max_pd (length, lowest), _mm_loadu_pd (&lineMaxDelay[(size_t) j]));
            const __m128i whole = _mm_cvttpd_epi32 (length);
            const __m128d fraction = _mm_sub_pd (length, _mm_cvtepi32_pd (whole));
            const __m128d between = _mm_cmpgt_pd (fraction, zero);
            // readBack = whole + 1 where the length has a fraction; the fraction toward the newer sample.
            const __m128i betweenInt = _mm_shuffle_epi32 (_mm_castpd_si128 (between), _MM_SHUFFLE (3, 3, 2, 0));
            const __m128i back = _mm_sub_epi32 (whole, betweenInt);
            readBack[(size_t) j] = _mm_cvtsi128_si32 (back);
            readBack[(size_t) j + 1] = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (back, _MM_SHUFFLE (1, 1, 1, 1)));
            const __m128 toNewer = _mm_cvtpd_ps (_mm_and_pd (_mm_sub_pd (one, fraction), between));
            _mm_storel_pi (reinterpret_cast<__m64*> (&readFraction[(size_t) j]), toNewer);
            pairGains[j / 2] = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (&settledGain[(size_t) j])));
            if (freezing)
                continue;
            const __m128d x = _mm_sub_pd (_mm_mul_pd (gainPerSampleV, length), _mm_loadu_pd (&settledExponent[(size_t) j]));
            seriesEverywhere = seriesEverywhere && _mm_movemask_pd (_mm_cmplt_pd (_mm_and_pd (x, absMask), seriesLimit)) == 3;
            // 1 + x (1 + x (1/2 + x (1/6 + x / 24))), as the single line's series, in both lanes.
            __m128d series = _mm_add_pd (_mm_set1_pd (1.0 / 6.0), _mm_mul_pd (x, _mm_set1_pd (1.0 / 24.0)));
            series = _mm_add_pd (_mm_set1_pd (0.5), _mm_mul_pd (x, series));
            series = _mm_add_pd (one, _mm_mul_pd (x, series));
            series = _mm_add_pd (one, _mm_mul_pd (x, series));
            pairGains[j / 2] = _mm_mul_ps (pairGains[j / 2], _mm_cvtpd_ps (series));
        }
        gainLow = _mm_movelh_ps (pairGains[0], pairGains[1]);
        gainHigh = _mm_movelh_ps (pairGains[2], pairGains[3]);
        return seriesEverywhere;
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
    float* const ring = network.data();
    const int rows = networkRows, rowMask = networkRows - 1;
    int write = networkWrite;
    const __m128 lowCoeff = _mm_set1_ps (loopLowCoeff);
    __m128 lowLow = _mm_load_ps (&lineLow[0]), lowHigh = _mm_load_ps (&lineLow[4]);
    float* shimmerData = shimmerBuffer.data();
    int preW = preWrite, shimmerW = shimmerWrite;
    double lfo = lfoPhase, shimmerPh = shimmerPhase;
    float sizeNow = smoothedSize;
    float feed = shimmerFeed, shimLow = shimmerLow, shimHigh = shimmerHigh;
    float sprLow = springLow, sprBand = springBand;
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

    // The input stage runs ahead over blocks of up to 64 samples: SPRING's allpass chain takes
    // nothing from the network, so its twelve stages overlap from sample to sample when run apart.
    constexpr int blockLength = 64;
    float dry[blockLength];
    for (int blockStart = 0; blockStart < count; blockStart += blockLength)
    {
        const int blockCount = std::min (blockLength, count - blockStart);
        for (int i = 0; i < blockCount; ++i)
        {
            const float xL = inL != nullptr ? finiteOrSilence (inL[blockStart + i]) : 0.0f;
            const float xR = inR != nullptr ? finiteOrSilence (inR[blockStart + i]) : 0.0f;
            dry[i] = freezing ? 0.0f : 0.5f * (xL + xR);
        }
        if (isSpring && ! freezing)
            runSpring (dry, blockCount);

        for (int i = 0; i < blockCount; ++i)
        {
            sizeNow += sizeGlide * (targetSize - sizeNow);
            const double s = std::min (shape.sizeBase + shape.sizeScale * sizeNow, 2.2);

            float z = dry[i];
            if (isShimmer && ! freezing)
            {
                // Two half-overlapping grains read at twice the writing speed: the output an octave up.
                shimmerData[shimmerW] = feed;
                // The phase is kept within 0..1, so its fraction is itself and the other grain's is at most
                // one turn over; a read point is never more than one buffer length behind.
                const double q1 = shimmerPh;
                const double q2 = shimmerPh + 0.5 >= 1.0 ? (shimmerPh + 0.5) - 1.0 : shimmerPh + 0.5;
                float u = 0.0f;
                for (const double q : { q1, q2 })
                {
                    const double p = shimmerW - ((1.0 - q) * grainLength + 2.0);
                    u += static_cast<float> (1.0 - std::abs (2.0 * q - 1.0))
                         * readLinear (shimmerData, shimmerLength, p < 0.0 ? p + shimmerLength : p);
                }
                if (++shimmerW == shimmerLength)
                    shimmerW = 0;
                shimmerPh += grainStep;
                if (shimmerPh >= 1.0)
                    shimmerPh -= 1.0;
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
                if (! cloudSeriesHolds || ! modulateCloud (a, b))
                {
                    float gains[numLines];
                    for (int j = 0; j < numLines; ++j)
                        gains[j] = modulateLine (j, cloudSwing[j] * ((j & 1) != 0 ? a : b));
                    gainLow = _mm_setr_ps (gains[0], gains[1], gains[2], gains[3]);
                    gainHigh = _mm_setr_ps (gains[4], gains[5], gains[6], gains[7]);
                }
            }
            else
            {
                // Lane 0 of the low four and lane 1 of the high four swing; the rest keep their settled gains.
                gainLow = _mm_move_ss (settledGainLow, _mm_set_ss (modulateLine (0, depth * a)));
                const __m128 line5 = _mm_unpacklo_ps (settledGainHigh, _mm_set_ss (modulateLine (5, depth * b)));
                gainHigh = _mm_shuffle_ps (line5, settledGainHigh, _MM_SHUFFLE (3, 2, 1, 0));
            }

            // Each line's linear read between the rows readBack and readBack - 1 behind the writer.
            float read[numLines];
            for (int j = 0; j < numLines; ++j)
            {
                const float* older = ring + ((write - readBack[(size_t) j]) & rowMask) * numLines + j;
                read[j] = older[0] + readFraction[(size_t) j] * (older[numLines] - older[0]);
            }
            lowLow = _mm_add_ps (lowLow, _mm_mul_ps (lowCoeff, _mm_sub_ps (_mm_setr_ps (read[0], read[1], read[2], read[3]), lowLow)));
            lowHigh = _mm_add_ps (lowHigh, _mm_mul_ps (lowCoeff, _mm_sub_ps (_mm_setr_ps (read[4], read[5], read[6], read[7]), lowHigh)));
            const __m128 outLow = _mm_mul_ps (lowLow, gainLow), outHigh = _mm_mul_ps (lowHigh, gainHigh);

            // 8-point Walsh-Hadamard transform, Sylvester order: butterflies at strides 1 and 2 within
            // each four, then 4 between them; a butterfly's difference is a sum with the sign flipped.
            const auto butterflies = [] (__m128 v)
            {
                const __m128 plusMinus = _mm_setr_ps (1.0f, -1.0f, 1.0f, -1.0f), plusPlusMinusMinus = _mm_setr_ps (1.0f, 1.0f, -1.0f, -1.0f);
                v = _mm_add_ps (_mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 2, 0, 0)), _mm_mul_ps (_mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 1, 1)), plusMinus));
                return _mm_add_ps (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 0, 1, 0)), _mm_mul_ps (_mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 2, 3, 2)), plusPlusMinusMinus));
            };
            const __m128 t0123 = butterflies (outLow), t4567 = butterflies (outHigh);
            const __m128 freshSigned = _mm_mul_ps (_mm_set1_ps (fresh), _mm_setr_ps (1.0f, -1.0f, 1.0f, -1.0f));
            const __m128 scale = _mm_set1_ps (hadamardScale);
            const __m128 rowLow = _mm_add_ps (_mm_mul_ps (scale, _mm_add_ps (t0123, t4567)), freshSigned);
            const __m128 rowHigh = _mm_add_ps (_mm_mul_ps (scale, _mm_sub_ps (t0123, t4567)), freshSigned);
            float* row = ring + write * numLines;
            _mm_storeu_ps (row, rowLow);
            _mm_storeu_ps (row + 4, rowHigh);
            if (write == 0)
            {
                _mm_storeu_ps (row + rows * numLines, rowLow);
                _mm_storeu_ps (row + rows * numLines + 4, rowHigh);
            }
            write = (write + 1) & rowMask;

            float o[numLines];
            _mm_storeu_ps (o, outLow);
            _mm_storeu_ps (o + 4, outHigh);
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

            outL[blockStart + i] += level * left;
            outR[blockStart + i] += level * right;
        }
    }

    lfoCarried = true;
    carriedSinA = sinA;
    carriedCosA = cosA;
    carriedSinB = sinB;
    carriedCosB = cosB;
    settledSizeFactor = settledS;
    networkWrite = write;
    _mm_store_ps (&lineLow[0], lowLow);
    _mm_store_ps (&lineLow[4], lowHigh);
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
