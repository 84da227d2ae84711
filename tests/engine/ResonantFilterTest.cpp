// The FILTER at its cutoff: each shape's gain there follows from the state-variable filter's
// response at its tuning, |H| = 1/k for the low, band and high outputs, 0 for the notch.
#include "engine/ResonantFilter.h"

#include <gtest/gtest.h>

#include <cmath>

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
