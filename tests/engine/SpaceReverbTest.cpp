#include <gtest/gtest.h>

#include "engine/SpaceReverb.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/BlockEffectRig.h"

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include <xmmintrin.h>

using vimo::SpaceReverb;

namespace
{
constexpr double rate = 48000.0;

using vimo::test::Stereo;

Stereo render (SpaceReverb& reverb, const std::vector<float>& inL, const std::vector<float>& inR,
               const SpaceReverb::Params& params, int chunk = 32)
{
    return vimo::test::renderChunked (reverb, inL, inR, params, chunk);
}

Stereo renderSilence (SpaceReverb& reverb, int length, const SpaceReverb::Params& params)
{
    const std::vector<float> silence ((size_t) length, 0.0f);
    return render (reverb, silence, silence, params);
}

using vimo::test::impulse;
using vimo::test::noise;

SpaceReverb::Params reverbParams (int kind, float decay = 2.0f)
{
    SpaceReverb::Params p;
    p.size = 0.5f; // a new reverb's size glide rests at 0.5, so this size holds from the first sample
    p.decay = decay;
    p.damping = 0.3f;
    p.preDelay = 0.0f;
    p.freeze = false;
    p.level = 1.0f;
    p.mode = kind;
    return p;
}

// Mean power of both channels over [from, from + length).
double power (const Stereo& s, int from, int length)
{
    double sum = 0.0;
    for (int j = from; j < from + length; ++j)
        sum += double (s.left[(size_t) j]) * s.left[(size_t) j] + double (s.right[(size_t) j]) * s.right[(size_t) j];
    return sum / (2.0 * length);
}

// Noise through two 500 Hz one-pole lowpasses: the loop's interpolated reads act as a gentle lowpass
// on every pass, so measuring the decay law itself wants material below where that loss matters.
std::vector<float> darkNoise (int length, float amplitude, unsigned seed)
{
    auto x = noise (length, amplitude, seed);
    const auto c = static_cast<float> (1.0 - std::exp (-2.0 * 3.141592653589793 * 500.0 / rate));
    float a = 0.0f, b = 0.0f;
    for (auto& v : x)
    {
        a += c * (v - a);
        b += c * (a - b);
        v = 4.0f * b;
    }
    return x;
}

double decibels (double powerRatio) { return 10.0 * std::log10 (powerRatio); }

bool isDenormal (float x) { return x != 0.0f && std::abs (x) < FLT_MIN; }
} // namespace

TEST (SpaceReverb, FirstReflectionArrivesAfterPreDelayPlusTheShortestLine)
{
    struct Case
    {
        int kind;
        double sizeBase, sizeScale;
        float preDelayMs;
    };
    const Case cases[] = {
        { SpaceReverb::hall, 0.4, 1.8, 0.0f },     { SpaceReverb::hall, 0.4, 1.8, 10.0f },
        { SpaceReverb::room, 0.22, 0.55, 0.0f },   { SpaceReverb::room, 0.22, 0.55, 25.0f },
        { SpaceReverb::plate, 0.35, 0.75, 0.0f },  { SpaceReverb::spring, 0.18, 0.3, 5.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "kind " << c.kind << " pre-delay " << c.preDelayMs);
        SpaceReverb reverb;
        reverb.prepare (rate, 32);
        auto params = reverbParams (c.kind);
        params.preDelay = c.preDelayMs;

        // The diffusers answer at once, so the first sound is the 29.7 ms line scaled by the kind's
        // size factor (size 0.5), read after the pre-delay. Its slow modulation stays well under a
        // sample this early, so the read first touches the impulse at the floor of that length.
        const int preDelay = static_cast<int> (c.preDelayMs * rate / 1000.0);
        const double sizeFactor = c.sizeBase + c.sizeScale * 0.5;
        const int expected = preDelay + static_cast<int> (29.7 * sizeFactor * rate / 1000.0);

        const auto out = render (reverb, impulse (expected + 50, 1.0f), impulse (expected + 50, 1.0f), params);
        int first = -1;
        for (int j = 0; j < expected + 50 && first < 0; ++j)
            if (out.left[(size_t) j] != 0.0f || out.right[(size_t) j] != 0.0f)
                first = j;
        EXPECT_EQ (first, expected);
    }
}

TEST (SpaceReverb, ProcessNeverAllocatesInAnyKind)
{
    const auto input = noise (4800, 0.5f, 3);
    std::vector<float> outL (input.size()), outR (input.size());
    SpaceReverb reverb;
    reverb.prepare (rate, 32);
    vimo::test::AllocationCounter counter;
    for (int kind = SpaceReverb::hall; kind <= SpaceReverb::cloud; ++kind)
    {
        for (const bool freeze : { false, true })
        {
            auto params = reverbParams (kind);
            params.freeze = freeze;
            params.preDelay = 40.0f;
            params.size = freeze ? 1.0f : 0.2f;
            for (size_t start = 0; start < input.size(); start += 32)
                reverb.process (input.data() + start, input.data() + start, outL.data() + start,
                                outR.data() + start, 32, params);
            // One sample at a time, as an effect slot calls it, and with no input at all.
            for (size_t j = 0; j < 256; ++j)
                reverb.process (j % 2 == 0 ? input.data() + j : nullptr, nullptr, outL.data() + j, outR.data() + j, 1, params);
        }
    }
    EXPECT_EQ (counter.allocations(), 0);
}

TEST (SpaceReverb, TailFallsSixtyDecibelsInTheDecayTime)
{
    struct Case
    {
        int kind;
        float decay;
    };
    for (const auto c : { Case { SpaceReverb::hall, 2.0f }, Case { SpaceReverb::room, 1.0f },
                          Case { SpaceReverb::plate, 1.5f }, Case { SpaceReverb::cloud, 3.0f } })
    {
        SCOPED_TRACE (testing::Message() << "kind " << c.kind << " decay " << c.decay);
        SpaceReverb reverb;
        reverb.prepare (rate, 32);
        auto params = reverbParams (c.kind, c.decay);
        params.damping = 0.0f; // an open loop lowpass: only the line gains take energy out

        const int burst = 2400, window = 4800;
        const int total = burst + static_cast<int> ((c.decay + 0.6) * rate);
        auto in = darkNoise (total, 0.5f, 21);
        std::fill (in.begin() + burst, in.end(), 0.0f);
        const auto out = render (reverb, in, in, params);

        const int early = static_cast<int> (0.4 * rate);
        const int late = early + static_cast<int> (c.decay * rate);
        EXPECT_NEAR (decibels (power (out, late, window) / power (out, early, window)), -60.0, 3.0);
    }
}

TEST (SpaceReverb, FreezeHoldsTheTailIgnoresInputAndReleasesIntoTheDecay)
{
    SpaceReverb frozenOnNoise, frozenOnSilence;
    auto params = reverbParams (SpaceReverb::hall, 1.0f);
    params.damping = 0.6f;
    const auto loud = darkNoise (48000, 0.5f, 8);
    for (auto* reverb : { &frozenOnNoise, &frozenOnSilence })
    {
        reverb->prepare (rate, 32);
        render (*reverb, loud, loud, params);
    }

    params.freeze = true;
    const int seconds = 10;
    const auto moreNoise = noise (seconds * 48000, 0.5f, 9);
    const auto held = render (frozenOnNoise, moreNoise, moreNoise, params);
    const auto heldQuietly = renderSilence (frozenOnSilence, seconds * 48000, params);

    // Frozen, the input does not enter at all.
    for (size_t j = 0; j < held.left.size(); ++j)
        ASSERT_TRUE (held.left[j] == heldQuietly.left[j] && held.right[j] == heldQuietly.right[j]) << "at " << j;

    // With unit line gains and an open loop filter the tail keeps its energy for the whole ten
    // seconds (the interpolated reads would slowly dull a bright tail; this one is dark).
    const double firstSecond = power (held, 48000, 48000);
    const double lastSecond = power (held, (seconds - 1) * 48000, 48000);
    EXPECT_GT (firstSecond, 1.0e-4);
    EXPECT_NEAR (decibels (lastSecond / firstSecond), 0.0, 3.0);

    // Released, it decays again: about 60 dB within the one-second decay.
    params.freeze = false;
    const auto released = renderSilence (frozenOnNoise, 2 * 48000, params);
    EXPECT_NEAR (decibels (power (released, 48000, 4800) / power (released, 0, 4800)), -60.0, 3.0);
}

TEST (SpaceReverb, ChangingTheKindSilencesTheTailAtOnce)
{
    for (int from = SpaceReverb::hall; from <= SpaceReverb::cloud; ++from)
    {
        const int to = (from + 1) % 6;
        SCOPED_TRACE (testing::Message() << from << " -> " << to);
        const auto loud = noise (24000, 0.5f, 4);
        SpaceReverb staying, switching;
        for (auto* reverb : { &staying, &switching })
        {
            reverb->prepare (rate, 32);
            render (*reverb, loud, loud, reverbParams (from, 5.0f));
        }
        EXPECT_GT (power (renderSilence (staying, 4800, reverbParams (from, 5.0f)), 0, 4800), 1.0e-6);

        const auto cleared = renderSilence (switching, 48000, reverbParams (to, 5.0f));
        for (size_t j = 0; j < cleared.left.size(); ++j)
            ASSERT_TRUE (cleared.left[j] == 0.0f && cleared.right[j] == 0.0f) << "at " << j;
    }
}

// Each kind swings its own lines; after a switch the new kind must read every line where it belongs,
// not where the old kind's swing left it. With the size at rest, a switched reverb and a fresh one of
// that kind are the same machine from the switch on: bit for bit, called a sample at a time as a slot does.
TEST (SpaceReverb, AKindSwitchedToSoundsExactlyLikeAFreshOneOfThatKind)
{
    const auto before = noise (9600, 0.5f, 5), after = noise (24000, 0.5f, 6);
    for (int from = SpaceReverb::hall; from <= SpaceReverb::cloud; ++from)
    {
        for (int to = SpaceReverb::hall; to <= SpaceReverb::cloud; ++to)
        {
            if (to == from)
                continue;
            SCOPED_TRACE (testing::Message() << from << " -> " << to);
            SpaceReverb switching, fresh;
            switching.prepare (rate, 32);
            fresh.prepare (rate, 32);
            render (switching, before, before, reverbParams (from), 1);
            const auto switched = render (switching, after, after, reverbParams (to), 1);
            const auto expected = render (fresh, after, after, reverbParams (to), 1);
            for (size_t j = 0; j < after.size(); ++j)
                ASSERT_TRUE (switched.left[j] == expected.left[j] && switched.right[j] == expected.right[j]) << "at " << j;
        }
    }
}

TEST (SpaceReverb, StaysFiniteAndFreeOfDenormalsThroughAMinuteOfSilenceAfterLoudInput)
{
    for (int kind = SpaceReverb::hall; kind <= SpaceReverb::cloud; ++kind)
    {
        SCOPED_TRACE (testing::Message() << "kind " << kind);
        SpaceReverb reverb;
        reverb.prepare (rate, 32);
        // A short decay drives the tail toward the smallest floats within seconds.
        auto params = reverbParams (kind, 0.3f);
        params.preDelay = 30.0f;

        auto loud = noise (48000, 4.0f, 13);
        loud[100] = std::nanf ("");
        loud[200] = INFINITY;
        loud[300] = -INFINITY;
        const auto first = render (reverb, loud, loud, params);
        for (size_t j = 0; j < loud.size(); ++j)
            ASSERT_TRUE (std::isfinite (first.left[j]) && std::isfinite (first.right[j])) << "at " << j;

        float lastSecondPeak = 0.0f;
        for (int second = 0; second < 60; ++second)
        {
            const auto out = renderSilence (reverb, 48000, params);
            for (size_t j = 0; j < out.left.size(); ++j)
            {
                for (const float v : { out.left[j], out.right[j] })
                {
                    ASSERT_TRUE (std::isfinite (v)) << "second " << second;
                    ASSERT_FALSE (isDenormal (v)) << "second " << second;
                }
                if (second == 59)
                    lastSecondPeak = std::max (lastSecondPeak, std::abs (out.left[j]) + std::abs (out.right[j]));
            }
        }
        EXPECT_LT (lastSecondPeak, 1.0e-20f);
    }
}

TEST (SpaceReverb, SettingsBeyondTheirRangesActAsTheNearestEnd)
{
    struct Case
    {
        const char* what;
        SpaceReverb::Params beyond, atEnd, inside;
    };
    const auto with = [] (int kind, auto change)
    {
        auto p = reverbParams (kind);
        change (p);
        return p;
    };
    const Case cases[] = {
        { "ROOM decay 30 s acts as 2.5 s", with (SpaceReverb::room, [] (auto& p) { p.decay = 30.0f; }),
          with (SpaceReverb::room, [] (auto& p) { p.decay = 2.5f; }), with (SpaceReverb::room, [] (auto& p) { p.decay = 2.0f; }) },
        { "SPRING decay 20 s acts as 6 s", with (SpaceReverb::spring, [] (auto& p) { p.decay = 20.0f; }),
          with (SpaceReverb::spring, [] (auto& p) { p.decay = 6.0f; }), with (SpaceReverb::spring, [] (auto& p) { p.decay = 5.0f; }) },
        // (0.2 itself is not a float: both of these sit below it and act as the 0.2 s floor.)
        { "decay 0.05 s acts as 0.1 s", with (SpaceReverb::hall, [] (auto& p) { p.decay = 0.05f; }),
          with (SpaceReverb::hall, [] (auto& p) { p.decay = 0.1f; }), with (SpaceReverb::hall, [] (auto& p) { p.decay = 0.3f; }) },
        { "pre-delay 400 ms acts as 250 ms", with (SpaceReverb::hall, [] (auto& p) { p.preDelay = 400.0f; }),
          with (SpaceReverb::hall, [] (auto& p) { p.preDelay = 250.0f; }), with (SpaceReverb::hall, [] (auto& p) { p.preDelay = 200.0f; }) },
        { "negative pre-delay acts as none", with (SpaceReverb::plate, [] (auto& p) { p.preDelay = -30.0f; }),
          with (SpaceReverb::plate, [] (auto& p) { p.preDelay = 0.0f; }), with (SpaceReverb::plate, [] (auto& p) { p.preDelay = 5.0f; }) },
        { "damping 3 acts as 1", with (SpaceReverb::hall, [] (auto& p) { p.damping = 3.0f; }),
          with (SpaceReverb::hall, [] (auto& p) { p.damping = 1.0f; }), with (SpaceReverb::hall, [] (auto& p) { p.damping = 0.5f; }) },
        { "size 1.7 acts as 1", with (SpaceReverb::cloud, [] (auto& p) { p.size = 1.7f; }),
          with (SpaceReverb::cloud, [] (auto& p) { p.size = 1.0f; }), with (SpaceReverb::cloud, [] (auto& p) { p.size = 0.9f; }) },
        { "kind 9 acts as CLOUD", with (9, [] (auto&) {}), with (SpaceReverb::cloud, [] (auto&) {}), with (SpaceReverb::shimmer, [] (auto&) {}) },
        { "kind -2 acts as HALL", with (-2, [] (auto&) {}), with (SpaceReverb::hall, [] (auto&) {}), with (SpaceReverb::room, [] (auto&) {}) },
        { "NaN size acts as 0", with (SpaceReverb::hall, [] (auto& p) { p.size = std::nanf (""); }),
          with (SpaceReverb::hall, [] (auto& p) { p.size = 0.0f; }), with (SpaceReverb::hall, [] (auto& p) { p.size = 0.1f; }) },
    };

    const auto in = noise (36000, 0.5f, 17);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto run = [&] (const SpaceReverb::Params& p)
        {
            SpaceReverb reverb;
            reverb.prepare (rate, 32);
            return render (reverb, in, in, p);
        };
        const auto beyond = run (c.beyond), atEnd = run (c.atEnd), inside = run (c.inside);
        EXPECT_EQ (beyond.left, atEnd.left);
        EXPECT_EQ (beyond.right, atEnd.right);
        EXPECT_NE (beyond.left, inside.left); // the setting is heard at all
    }
}

TEST (SpaceReverb, ShimmerGrowsAnOctaveAboveASustainedTone)
{
    // The HALL network is linear, so a 440 Hz tone leaves it with no 880 Hz content beyond the slow
    // modulation's sidebands; SHIMMER feeds its output back an octave up.
    const auto goertzelPower = [] (const std::vector<float>& x, int from, double frequency)
    {
        const double w = 2.0 * 3.141592653589793 * frequency / rate, k = 2.0 * std::cos (w);
        double s1 = 0.0, s2 = 0.0;
        for (size_t j = (size_t) from; j < x.size(); ++j)
        {
            const double s0 = x[j] + k * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return s1 * s1 + s2 * s2 - k * s1 * s2;
    };
    const int length = 3 * 48000;
    std::vector<float> tone ((size_t) length);
    for (int j = 0; j < length; ++j)
        tone[(size_t) j] = 0.3f * static_cast<float> (std::sin (2.0 * 3.141592653589793 * 440.0 * j / rate));

    double octaveShare[2];
    for (const int kind : { SpaceReverb::hall, SpaceReverb::shimmer })
    {
        SpaceReverb reverb;
        reverb.prepare (rate, 32);
        const auto out = render (reverb, tone, tone, reverbParams (kind, 4.0f));
        octaveShare[kind == SpaceReverb::shimmer] = goertzelPower (out.left, length - 48000, 880.0)
                                                    / goertzelPower (out.left, length - 48000, 440.0);
    }
    // Orders of magnitude apart: SHIMMER's octave is a real part of its tail, HALL's only leakage.
    EXPECT_LT (octaveShare[0], 1.0e-6);
    EXPECT_GT (octaveShare[1], 1.0e-4);
}

TEST (SpaceReverb, SpringCommonPartIsBandLimitedWhileItsSidesDifferByHalfTheNetworks)
{
    // A steady input settles the 4200 Hz and 180 Hz lowpasses on the same value, so the common
    // (mid) part of SPRING's output dies away, while the network's left-right difference, at
    // half, remains in the sides.
    const std::vector<float> steady (4 * 48000, 0.5f);
    SpaceReverb reverb;
    reverb.prepare (rate, 32);
    const auto out = render (reverb, steady, steady, reverbParams (SpaceReverb::spring, 3.0f));

    double midPower = 0.0, sidePower = 0.0;
    for (size_t j = 3 * 48000; j < steady.size(); ++j)
    {
        const double mid = 0.5 * (out.left[j] + out.right[j]), side = 0.5 * (out.left[j] - out.right[j]);
        midPower += mid * mid;
        sidePower += side * side;
    }
    EXPECT_GT (sidePower, 1.0e3 * midPower);
    EXPECT_GT (sidePower, 1.0e-6 * 48000);
}

namespace
{
// The reverb's formulas written out literally, one sample at a time, with no caching, no rotated
// sines and no series for the gains: the fast path must agree with it to float rounding.
struct LiteralSpace
{
    static constexpr double shapes[6][6] = {
        { 0.4, 1.8, 0.65, 6, 1.0, 30 },  { 0.22, 0.55, 0.6, 2, 1.15, 2.5 }, { 0.35, 0.75, 0.78, 3, 0.35, 30 },
        { 0.18, 0.3, 0.55, 1, 0.6, 6 },  { 0.6, 1.55, 0.7, 8, 0.7, 30 },    { 0.8, 1.4, 0.8, 28, 0.9, 30 },
    };
    static constexpr double lineMs[8] = { 29.7, 37.1, 41.1, 43.7, 53.3, 59.1, 67.9, 73.1 };

    const double rate; // declared first: the buffers below are sized from it
    std::vector<double> pre = std::vector<double> ((size_t) (0.26 * rate) + 8);
    std::vector<std::vector<double>> diff, lines;
    std::vector<double> shim = std::vector<double> ((size_t) (0.1 * rate) + 8);
    int preW = 0, shimW = 0, dPos[4] {}, lPos[8] {};
    float size = 0.5f; // the size glide is float state, like the reverb's own
    double low[8] {}, lfo = 0, spring[24] {}, sprLow = 0, sprBand = 0;
    double shimPh = 0, feed = 0, shimLow = 0, shimHigh = 0;

    explicit LiteralSpace (double sampleRate = ::rate) : rate (sampleRate)
    {
        for (const double ms : { 4.77, 3.59, 12.73, 9.31 })
            diff.emplace_back ((size_t) std::round (rate * ms / 1000.0));
        for (const double ms : lineMs)
            lines.emplace_back ((size_t) (int) (rate * 2.2 * ms / 1000.0) + 64);
    }

    static double readLinear (const std::vector<double>& b, double p)
    {
        const auto i = (size_t) p;
        return b[i] + (p - (double) i) * (b[(i + 1) % b.size()] - b[i]);
    }
    static double softClip (double x)
    {
        const double v = std::clamp (x, -3.0, 3.0);
        return v * (27 + v * v) / (27 + 9 * v * v);
    }

    std::pair<double, double> step (double inL, double inR, const SpaceReverb::Params& p)
    {
        const double pi = 3.141592653589793;
        const auto& row = shapes[p.mode];
        const double T = std::clamp ((double) p.decay, 0.2, row[5]);
        const double c = p.freeze ? 1.0 : 1.0 - 0.85 * std::clamp (std::clamp ((double) p.damping, 0.0, 1.0) * row[4], 0.0, 1.0);
        const double g = row[2], depth = row[3];
        const int P = std::clamp ((int) (std::clamp ((double) p.preDelay, 0.0, 250.0) * rate / 1000.0), 0, (int) pre.size() - 2);
        const double E = 0.045 * rate;

        size += (float) (1.0 - std::exp (-4.0 * pi / rate)) * (std::clamp (p.size, 0.0f, 1.0f) - size);
        const double s = std::min (row[0] + row[1] * size, 2.2);
        double z = p.freeze ? 0.0 : 0.5 * (inL + inR);
        shimHigh = 0.0;
        if (p.mode == SpaceReverb::spring && ! p.freeze)
            for (int k = 0; k < 12; ++k)
            {
                const double y = -0.62 * z + spring[2 * k] + 0.62 * spring[2 * k + 1];
                spring[2 * k] = z;
                spring[2 * k + 1] = y;
                z = y;
            }
        if (p.mode == SpaceReverb::shimmer && ! p.freeze)
        {
            shim[(size_t) shimW] = feed;
            double u = 0.0;
            for (const double q : { shimPh - std::floor (shimPh), shimPh + 0.5 - std::floor (shimPh + 0.5) })
            {
                double at = shimW - ((1.0 - q) * E + 2.0);
                while (at < 0.0)
                    at += (double) shim.size();
                u += (1.0 - std::abs (2.0 * q - 1.0)) * readLinear (shim, at);
            }
            shimW = (shimW + 1) % (int) shim.size();
            shimPh += 1.0 / E;
            shimPh -= std::floor (shimPh);
            shimLow += (1.0 - std::exp (-2.0 * pi * 300.0 / rate)) * (u - shimLow);
            shimHigh = u - shimLow;
            z += softClip (2.0 * shimHigh);
        }
        pre[(size_t) preW] = z;
        z = pre[(size_t) ((preW - P + (int) pre.size()) % (int) pre.size())];
        preW = (preW + 1) % (int) pre.size();
        for (int d = 0; d < 4; ++d)
        {
            auto& stored = diff[(size_t) d][(size_t) dPos[d]];
            const double y = -g * z + stored;
            stored = z + g * y;
            z = y;
            dPos[d] = (dPos[d] + 1) % (int) diff[(size_t) d].size();
        }
        const double G = 0.35 * z;
        const double a = std::sin (2.0 * pi * lfo), b = std::sin (1.53 * 2.0 * pi * lfo + 1.1);
        lfo += (p.mode == SpaceReverb::cloud ? 0.17 : 0.31) / rate;
        lfo -= std::floor (lfo);

        double o[8];
        for (int j = 0; j < 8; ++j)
        {
            double L = lineMs[j] * s * rate / 1000.0;
            if (p.mode == SpaceReverb::cloud)
                L += (0.6 + 0.08 * j) * depth * (j % 2 == 1 ? a : b);
            else if (j == 0 || j == 5)
                L += depth * (j == 0 ? a : b);
            const auto& line = lines[(size_t) j];
            L = std::clamp (L, 2.0, (double) line.size() - 4.0);
            double at = lPos[j] - L;
            if (at < 0.0)
                at += (double) line.size();
            low[j] += c * (readLinear (line, at) - low[j]);
            o[j] = low[j] * (p.freeze ? 1.0 : std::pow (10.0, -3.0 * L / (rate * T)));
        }
        for (int r = 0; r < 8; ++r)
        {
            double sum = 0.0;
            for (int j = 0; j < 8; ++j)
                sum += (__builtin_popcount ((unsigned) (r & j)) % 2 == 0 ? 1.0 : -1.0) * o[j];
            lines[(size_t) r][(size_t) lPos[r]] = 0.35355338 * sum + (r % 2 == 0 ? G : -G);
            lPos[r] = (lPos[r] + 1) % (int) lines[(size_t) r].size();
        }
        double left = 0.3 * (o[0] + o[2] + o[4] + o[6]), right = 0.3 * (o[1] + o[3] + o[5] + o[7]);
        const double m = 0.5 * (left + right);
        if (p.mode == SpaceReverb::spring)
        {
            sprLow += (1.0 - std::exp (-2.0 * pi * 4200.0 / rate)) * (m - sprLow);
            sprBand += (1.0 - std::exp (-2.0 * pi * 180.0 / rate)) * (sprLow - sprBand);
            const double band = 1.4 * (sprLow - sprBand), side = 0.5 * (left - right);
            left = band + 0.5 * side;
            right = band - 0.5 * side;
            feed = band;
        }
        else
        {
            feed = m;
            if (p.mode == SpaceReverb::shimmer)
            {
                left += 0.7 * shimHigh;
                right += 0.7 * shimHigh;
            }
        }
        return { p.level * left, p.level * right };
    }
};
// One call of the reverb against the literal model over the same samples: the largest difference
// and the largest literal output so far.
template <typename Reverb, typename Literal, typename Params>
void compareCall (Reverb& reverb, Literal& literal, const std::vector<float>& inL, const std::vector<float>& inR,
                  int start, int n, const Params& params, std::vector<float>& outL, std::vector<float>& outR,
                  double& worst, double& peak)
{
    std::fill (outL.begin(), outL.end(), 0.0f);
    std::fill (outR.begin(), outR.end(), 0.0f);
    reverb.process (inL.data() + start, inR.data() + start, outL.data(), outR.data(), n, params);
    for (int j = 0; j < n; ++j)
    {
        const auto [l, r] = literal.step (inL[(size_t) (start + j)], inR[(size_t) (start + j)], params);
        worst = std::max ({ worst, (double) std::abs (outL[(size_t) j] - l), (double) std::abs (outR[(size_t) j] - r) });
        peak = std::max ({ peak, (double) std::abs (l), (double) std::abs (r) });
    }
}
} // namespace

TEST (SpaceReverb, EveryKindFollowsItsFormulasThroughSizeGlideFreezeAndDecayChange)
{
    const int length = 40000;
    const auto inL = noise (length, 0.5f, 31), inR = noise (length, 0.5f, 32);
    // The engine calls in chunks of 32; an effect slot calls one sample at a time, and a host's odd
    // block sizes give odd chunks: every call pattern must give the formulas.
    for (const int callSize : { 32, 1, 7 })
    {
        for (int kind = SpaceReverb::hall; kind <= SpaceReverb::cloud; ++kind)
        {
            SCOPED_TRACE (testing::Message() << "kind " << kind << " calls of " << callSize);
            SpaceReverb reverb;
            reverb.prepare (rate, 32);
            LiteralSpace literal;
            auto params = reverbParams (kind, 1.5f);
            params.preDelay = 12.0f;
            params.level = 0.8f;

            std::vector<float> outL (32), outR (32);
            double worst = 0.0, peak = 0.0;
            for (int start = 0; start < length; start += callSize)
            {
                const int n = std::min (callSize, length - start);
                // The size glides from 0.5 toward 0.9; FREEZE holds from 0.4 s to 0.6 s; the decay
                // shortens at 0.7 s.
                params.size = start < 4000 ? 0.5f : 0.9f;
                params.freeze = start >= 19200 && start < 28800;
                params.decay = start < 33600 ? 1.5f : 0.8f;
                compareCall (reverb, literal, inL, inR, start, n, params, outL, outR, worst, peak);
            }
            EXPECT_GT (peak, 0.05);
            // Float state against double formulas: agreement to about a part in a hundred thousand of the peak.
            EXPECT_LT (worst, 1.0e-5 * peak);
        }
    }
}

TEST (SpaceReverb, EveryKindFollowsItsFormulasAtTheLongestLinesInLongCallsAndAtALowRate)
{
    // Size 1 reads the lines up to their full length; calls of 512 span several of the input stage's
    // blocks; at 8 kHz a 0.2 s decay swings CLOUD's gains too far for the short series.
    struct Case
    {
        double rate;
        float size, decay;
        int callSize;
    };
    for (const Case c : { Case { 48000.0, 1.0f, 30.0f, 512 }, Case { 8000.0, 0.2f, 0.2f, 100 } })
    {
        const int length = 30000;
        const auto inL = noise (length, 0.5f, 41), inR = noise (length, 0.5f, 42);
        for (int kind = SpaceReverb::hall; kind <= SpaceReverb::cloud; ++kind)
        {
            SCOPED_TRACE (testing::Message() << "kind " << kind << " at " << c.rate << " Hz");
            SpaceReverb reverb;
            reverb.prepare (c.rate, c.callSize);
            LiteralSpace literal (c.rate);
            auto params = reverbParams (kind, c.decay);
            params.size = c.size;
            params.preDelay = 3.0f;

            std::vector<float> outL ((size_t) c.callSize), outR ((size_t) c.callSize);
            double worst = 0.0, peak = 0.0;
            for (int start = 0; start < length; start += c.callSize)
            {
                const int n = std::min (c.callSize, length - start);
                params.freeze = start >= 20000 && start < 24000;
                compareCall (reverb, literal, inL, inR, start, n, params, outL, outR, worst, peak);
            }
            EXPECT_GT (peak, 0.05);
            EXPECT_LT (worst, 1.0e-5 * peak);
        }
    }
}

TEST (SpaceReverb, ProcessHandsTheCallersFloatingPointModeBackAsItFoundIt)
{
    // Flush to zero (bit 15) and denormals are zero (bit 6): off, one of them, or both, as a caller may run.
    const unsigned before = _mm_getcsr();
    for (const unsigned flags : { 0x0000u, 0x8000u, 0x0040u, 0x8040u })
    {
        SCOPED_TRACE (testing::Message() << "flags " << flags);
        SpaceReverb reverb;
        reverb.prepare (rate, 32);
        const auto in = noise (64, 0.5f, 7);
        std::vector<float> outL (64, 0.0f), outR (64, 0.0f);
        const unsigned callers = (before & ~0x8040u) | flags;
        _mm_setcsr (callers);
        reverb.process (in.data(), in.data(), outL.data(), outR.data(), 64, reverbParams (SpaceReverb::hall));
        const unsigned after = _mm_getcsr();
        _mm_setcsr (before);
        EXPECT_EQ (after, callers);
    }
}

TEST (SpaceReverb, PreparedAgainForAnotherRateItSoundsExactlyLikeAFreshOneAtThatRate)
{
    for (int kind = SpaceReverb::hall; kind <= SpaceReverb::cloud; ++kind)
    {
        SCOPED_TRACE (testing::Message() << "kind " << kind);
        auto params = reverbParams (kind, 1.0f);
        params.preDelay = 12.0f;
        const auto in = noise (6000, 0.5f, 23);

        SpaceReverb used;
        used.prepare (rate, 32);
        render (used, in, in, params);
        used.prepare (8000.0, 32);
        const auto again = render (used, in, in, params);

        SpaceReverb fresh;
        fresh.prepare (8000.0, 32);
        const auto expected = render (fresh, in, in, params);
        EXPECT_EQ (again.left, expected.left);
        EXPECT_EQ (again.right, expected.right);
    }
}
