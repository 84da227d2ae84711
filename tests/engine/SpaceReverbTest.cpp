#include <gtest/gtest.h>

#include "engine/SpaceReverb.h"
#include "tests/support/AllocationCounter.h"

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

using vimo::SpaceReverb;

namespace
{
constexpr double rate = 48000.0;

struct Stereo
{
    std::vector<float> left, right;
};

// Renders the inputs in engine-sized chunks onto cleared outputs.
Stereo render (SpaceReverb& reverb, const std::vector<float>& inL, const std::vector<float>& inR,
               const SpaceReverb::Params& params, int chunk = 32)
{
    const int length = static_cast<int> (inL.size());
    Stereo out { std::vector<float> ((size_t) length, 0.0f), std::vector<float> ((size_t) length, 0.0f) };
    for (int start = 0; start < length; start += chunk)
    {
        const int n = std::min (chunk, length - start);
        reverb.process (inL.data() + start, inR.data() + start, out.left.data() + start,
                        out.right.data() + start, n, params);
    }
    return out;
}

Stereo renderSilence (SpaceReverb& reverb, int length, const SpaceReverb::Params& params)
{
    const std::vector<float> silence ((size_t) length, 0.0f);
    return render (reverb, silence, silence, params);
}

std::vector<float> impulse (int length, float height, int at = 0)
{
    std::vector<float> x ((size_t) length, 0.0f);
    x[(size_t) at] = height;
    return x;
}

std::vector<float> noise (int length, float amplitude, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> x ((size_t) length);
    for (auto& v : x)
        v = dist (generator);
    return x;
}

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
