// The FILTER at its cutoff: each shape's gain there follows from the state-variable filter's
// response at its tuning, |H| = 1/k for the low, band and high outputs, 0 for the notch. And every
// shape against its formulas written out literally, sample for sample.
#include "engine/ResonantFilter.h"

#include "engine/DspMath.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

using vimo::zemb::ResonantFilter;

namespace
{
// Amplitude of a sine at the given frequency after the filter has settled.
double gainAt (int type, float resonance, double frequency, float cutoff = 1000.0f, double rate = 48000.0)
{
    ResonantFilter filter;
    filter.prepare (rate);
    filter.setChunk (type, cutoff, resonance, 0.0f, 0.0f);

    const int settle = (int) rate;   // a second: even the sharpest resonance has rung down
    const int measure = (int) rate;  // whole cycles of 1000 Hz at 48 kHz
    double sumSquares = 0.0;

    for (int i = 0; i < settle + measure; ++i)
    {
        float l = (float) std::sin (6.283185307179586 * frequency * i / rate);
        float r = l;
        filter.process (l, r, 0.0f, 1.0f);
        if (i >= settle)
            sumSquares += (double) l * l;
    }

    return std::sqrt (2.0 * sumSquares / measure);
}
} // namespace

TEST (ResonantFilter, EachShapeHasTheGainItsDampingGivesAtTheCutoff)
{
    // k = 1 / (0.5 + 18 reso²): 2 without resonance, 0.2 at reso 0.5. Cascaded shapes run their
    // first stage at k = 1.4144272.
    constexpr double first = 1.4144272;
    struct Case { const char* name; int type; float reso; double expected; };
    const Case cases[] = {
        { "LP 12", ResonantFilter::lowPass12, 0.0f, 0.5 },
        { "LP 12 reso", ResonantFilter::lowPass12, 0.5f, 5.0 },
        { "HP 12", ResonantFilter::highPass12, 0.0f, 0.5 },
        { "BP", ResonantFilter::bandPass, 0.0f, 0.5 },
        { "BP reso", ResonantFilter::bandPass, 0.5f, 5.0 * 1.5 },   // band × (1 + reso)
        { "LP 24", ResonantFilter::lowPass24, 0.0f, 0.5 / first },
        { "LP 24 reso", ResonantFilter::lowPass24, 0.5f, 5.0 / first },
        { "HP 24", ResonantFilter::highPass24, 0.0f, 0.5 / first },   // second stage k = 2 at no resonance
        { "HP 24 reso", ResonantFilter::highPass24, 0.5f, 5.0 / first },
        { "NOTCH", ResonantFilter::notch, 0.0f, 0.0 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (gainAt (c.type, c.reso, 1000.0), c.expected, 0.005 * c.expected + 0.002) << c.name;
}

TEST (ResonantFilter, LowShapesPassTheLowsHighShapesTheHighsAndTheNotchBoth)
{
    EXPECT_NEAR (gainAt (ResonantFilter::lowPass24, 0.0f, 50.0), 1.0, 0.02);
    EXPECT_LT (gainAt (ResonantFilter::lowPass24, 0.0f, 8000.0), 0.001);
    EXPECT_NEAR (gainAt (ResonantFilter::highPass24, 0.0f, 16000.0), 1.0, 0.05);
    EXPECT_LT (gainAt (ResonantFilter::highPass24, 0.0f, 100.0), 0.001);
    EXPECT_NEAR (gainAt (ResonantFilter::notch, 0.0f, 50.0), 1.0, 0.01);
    EXPECT_NEAR (gainAt (ResonantFilter::notch, 0.0f, 16000.0), 1.0, 0.1);
}

TEST (ResonantFilter, CutoffOutsideTheAudibleRangeIsHeldAtItsLimitsAndStaysFinite)
{
    for (const float cutoff : { -5.0f, 0.0f, 1.0e9f, std::numeric_limits<float>::quiet_NaN() })
    {
        ResonantFilter filter;
        filter.prepare (44100.0);
        filter.setChunk (ResonantFilter::lowPass12, cutoff, 1.0f, 1.0f, 6.0f);
        float l = 0.0f, r = 0.0f;
        for (int i = 0; i < 44100; ++i)
        {
            l = r = (i % 100 < 50) ? 4.0f : -4.0f;
            filter.process (l, r, 1.0f, 1.0f);
            ASSERT_TRUE (std::isfinite (l)) << cutoff;
        }
    }
}

TEST (ResonantFilter, TheModuleGainFadesFromThePlainToTheFilteredFrame)
{
    ResonantFilter full, half;
    full.prepare (48000.0);
    half.prepare (48000.0);
    full.setChunk (ResonantFilter::highPass12, 1000.0f, 0.0f, 0.0f, 0.0f);
    half.setChunk (ResonantFilter::highPass12, 1000.0f, 0.0f, 0.0f, 0.0f);

    for (int i = 0; i < 200; ++i)
    {
        const float x = (float) std::sin (0.01 * i);
        float fl = x, fr = x, hl = x, hr = x;
        full.process (fl, fr, 0.0f, 1.0f);
        half.process (hl, hr, 0.0f, 0.5f);
        EXPECT_NEAR (hl, x + 0.5f * (fl - x), 1.0e-6f);
    }
}

namespace
{
struct Knobs
{
    int type;
    float cutoff, resonance, drive, envOctaves;
};

// The filter's formulas written out one channel at a time, everything worked out afresh every
// sample, in the filter's own precision (float, the tuning in double, the drive through fastTanh).
struct LiteralFilter
{
    double rate;
    float logCutoff = -1.0f;
    float z1[2][2] {}, z2[2][2] {};   // [stage][channel]

    struct Stage
    {
        float low, band, high;
    };

    Stage tick (int stage, int channel, float x, float g, float k)
    {
        const float a1 = 1.0f / (1.0f + g * (g + k));
        const float a2 = g * a1;
        const float a3 = g * a2;
        float& s1 = z1[stage][channel];
        float& s2 = z2[stage][channel];
        const float e = x - s2;
        const float b = a1 * s1 + a2 * e;
        const float l = s2 + a2 * s1 + a3 * e;
        s1 = 2.0f * b - s1;
        s2 = 2.0f * l - s2;
        return { l, b, x - k * b - l };
    }

    void process (float& left, float& right, float envelope, float amount, const Knobs& knobs)
    {
        const float target = std::clamp (std::exp2 (envelope * knobs.envOctaves) * knobs.cutoff, 20.0f, 20000.0f);
        const float glide = (float) (1.0 - std::exp (-1.0 / (0.002 * rate)));
        logCutoff = logCutoff < 0.0f ? std::log2 (target) : logCutoff + (std::log2 (target) - logCutoff) * glide;
        const float g = (float) std::tan (std::min ((double) std::exp2 (logCutoff), 0.45 * rate) * 3.14159265358979323846 / rate);

        const float k = 1.0f / (0.5f + 18.0f * knobs.resonance * knobs.resonance);
        const float kNotch = std::max (k, 0.2f);
        const float d = 1.0f + 8.0f * knobs.drive;
        const float cascade = ResonantFilter::cascadeDamping;

        float* frame[2] = { &left, &right };
        for (int c = 0; c < 2; ++c)
        {
            const float x = *frame[c];
            const float in = knobs.drive > 0.0f ? 1.2f / std::sqrt (d) * vimo::dsp::fastTanh (d * x) : x;
            float y = in;
            switch (knobs.type)
            {
                case ResonantFilter::lowPass24:  y = tick (1, c, tick (0, c, in, g, cascade).low, g, k).low; break;
                case ResonantFilter::lowPass12:  y = tick (0, c, in, g, k).low; break;
                case ResonantFilter::bandPass:   y = tick (0, c, in, g, k).band * (1.0f + knobs.resonance); break;
                case ResonantFilter::highPass12: y = tick (0, c, in, g, k).high; break;
                case ResonantFilter::highPass24: y = tick (1, c, tick (0, c, in, g, cascade).high, g, k).high; break;
                case ResonantFilter::notch:      y = in - kNotch * tick (0, c, in, g, kNotch).band; break;
                default: break;
            }
            *frame[c] = x + (y - x) * amount;
        }
    }
};

std::uint32_t bitsOf (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}
} // namespace

// Seventeen seconds of loud noise per shape, and as many with the shape changing every 150 chunks,
// at two rates, in chunks of 32 with the knobs and the module gain moving from chunk to chunk and
// the envelope from sample to sample: sweeps, jumps past both ends of the cutoff range, the drive
// switching in and out, stretches of held knobs and of an idle or sustaining envelope where the
// cutoff glide comes to rest, a cutoff or envelope amount that moves again after such a rest, and
// a reset halfway. The filter gives the literal formulas' bits.
TEST (ResonantFilter, EveryShapeFollowsItsFormulasBitForBitWhileEverythingMoves)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        constexpr int everyShapeInTurn = ResonantFilter::notch + 1;
        for (int plan = ResonantFilter::lowPass24; plan <= everyShapeInTurn; ++plan)
        {
            ResonantFilter filter;
            LiteralFilter literal { rate };
            filter.prepare (rate);

            juce::Random random (plan);
            float envelope = 0.0f;
            const int chunks = (int) (17.0 * rate / 32.0);

            for (int chunk = 0; chunk < chunks; ++chunk)
            {
                const int phase = chunk / 400;   // held knobs for 400 chunks at a time
                const bool held = phase % 2 == 1;
                const double t = (double) (held ? phase * 400 : chunk) / chunks;

                const int type = plan == everyShapeInTurn ? 1 + (chunk / 150) % 6 : plan;
                Knobs knobs { type, (float) (20.0 * std::pow (1000.0, 0.5 + 0.6 * std::sin (37.0 * t))),
                              (float) (0.5 + 0.5 * std::sin (23.0 * t)), std::max (0.0f, (float) std::sin (11.0 * t + 1.0)),
                              phase % 4 == 1 || phase % 4 == 2 ? 0.0f : (float) (6.0 * std::sin (5.0 * t)) };
                if (held && chunk % 400 >= 250)
                    knobs.cutoff *= 1.5f;   // the cutoff moves under a held envelope amount...
                if (held && chunk % 400 >= 330 && knobs.envOctaves != 0.0f)
                    knobs.envOctaves = -2.0f;   // ...and the amount under a held cutoff
                if (chunk % 1300 < 40)
                    knobs.cutoff = chunk % 2 == 0 ? 3.0f : 40000.0f;

                if (chunk == chunks / 2)
                {
                    filter.reset();
                    literal = LiteralFilter { rate };
                }

                filter.setChunk (knobs.type, knobs.cutoff, knobs.resonance, knobs.drive, knobs.envOctaves);
                const float amount = chunk % 900 < 100 ? (float) (chunk % 100) / 100.0f : 1.0f;

                for (int i = 0; i < 32; ++i)
                {
                    envelope += ((chunk % 20 < 8 ? 1.0f : 0.0f) - envelope) * 0.02f;
                    if ((chunk / 100) % 3 != 0)
                        envelope = (chunk / 100) % 3 == 1 ? 0.0f : 0.35f;   // idle, then sustaining
                    float left = 3.0f * (random.nextFloat() - 0.5f), right = 0.5f * (random.nextFloat() - 0.5f);
                    float literalLeft = left, literalRight = right;

                    filter.process (left, right, envelope, amount);
                    literal.process (literalLeft, literalRight, envelope, amount, knobs);

                    ASSERT_EQ (bitsOf (left), bitsOf (literalLeft)) << "type " << type << ", rate " << rate << ", chunk " << chunk << ", sample " << i;
                    ASSERT_EQ (bitsOf (right), bitsOf (literalRight)) << "type " << type << ", rate " << rate << ", chunk " << chunk << ", sample " << i;
                }
            }
        }
    }
}
