// The COLOR and MOTION slot: every kind against what it is meant to do to a signal, the pass-through
// cases bit for bit, the shared state between kinds, robustness and the audio thread's allocations.
#include "engine/InsertFx.h"
#include "engine/SpaceReverb.h"
#include "engine/TapeEcho.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
using vimo::InsertFx;

constexpr double rate = 48000.0;
constexpr double spb120 = 24000.0;    // samples per beat at 120 BPM, 48 kHz
constexpr double twoPi = 6.283185307179586;

struct Stereo
{
    std::vector<float> left, right;
    size_t size() const { return left.size(); }
};

Stereo noise (size_t n, float amplitude = 0.5f, unsigned seed = 1)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    Stereo s;
    for (size_t i = 0; i < n; ++i)
    {
        s.left.push_back (dist (gen));
        s.right.push_back (dist (gen));
    }
    return s;
}

Stereo sine (size_t n, double hz, float amplitude = 0.5f)
{
    Stereo s;
    for (size_t i = 0; i < n; ++i)
    {
        const auto v = amplitude * static_cast<float> (std::sin (twoPi * hz * static_cast<double> (i) / rate));
        s.left.push_back (v);
        s.right.push_back (v);
    }
    return s;
}

Stereo silence (size_t n) { return { std::vector<float> (n, 0.0f), std::vector<float> (n, 0.0f) }; }

Stereo impulse (size_t n, bool rightToo = true)
{
    auto s = silence (n);
    s.left[0] = 1.0f;
    if (rightToo)
        s.right[0] = 1.0f;
    return s;
}

Stereo render (InsertFx& fx, Stereo in, int kind, float a, float b, float mix = 1.0f, double spb = spb120)
{
    for (size_t i = 0; i < in.size(); ++i)
        fx.process (in.left[i], in.right[i], kind, a, b, mix, spb);
    return in;
}

// Amplitude of the component at hz over samples [from, to) of x (Goertzel, single bin).
double amplitudeAt (const std::vector<float>& x, double hz, size_t from, size_t to)
{
    const auto w = twoPi * hz / rate;
    const auto coefficient = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < to; ++i)
    {
        const auto s0 = x[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const auto power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return 2.0 * std::sqrt (std::max (power, 0.0)) / static_cast<double> (to - from);
}

double rms (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return std::sqrt (sum / static_cast<double> (to - from));
}

size_t peakIndex (const std::vector<float>& x, size_t from, size_t to)
{
    auto best = from;
    for (size_t i = from; i < to; ++i)
        if (std::abs (x[i]) > std::abs (x[best]))
            best = i;
    return best;
}

bool bitEqual (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

struct PreparedSlot : ::testing::Test
{
    InsertFx fx;
    void SetUp() override { fx.prepare (rate); }
};

//==============================================================================
TEST (InsertParamNames, EveryKindNamesItsTwoKnobs)
{
    const char* const expected[16][2] = {
        { "A", "B" }, { "DRIVE", "TONE" }, { "FOLD", "BIAS" }, { "BITS", "RATE" },
        { "SPEED", "DEPTH" }, { "SPEED", "FEEDBK" }, { "SPEED", "FEEDBK" }, { "FREQ", "SHAPE" },
        { "LENGTH", "REPEAT" }, { "PITCH", "DECAY" }, { "TIME", "STOP" }, { "SHIFT", "FEEDBK" },
        { "TIME", "FEEDBK" }, { "SIZE", "DECAY" }, { "CUTOFF", "RESO" }, { "LP <> HP", "RESO" },
    };

    for (int kind = 0; kind < 16; ++kind)
    {
        EXPECT_EQ (vimo::getInsertParamName (kind, 0), expected[kind][0]) << kind;
        EXPECT_EQ (vimo::getInsertParamName (kind, 1), expected[kind][1]) << kind;
        // Any knob above 0 is B, any at or below 0 is A.
        EXPECT_EQ (vimo::getInsertParamName (kind, 7), expected[kind][1]) << kind;
        EXPECT_EQ (vimo::getInsertParamName (kind, -3), expected[kind][0]) << kind;
    }
}

TEST (InsertParamNames, UnknownKindsFallBackToAAndB)
{
    EXPECT_EQ (vimo::getInsertParamName (20, 0), "A");
    EXPECT_EQ (vimo::getInsertParamName (-1, 1), "B");
    EXPECT_EQ (vimo::getInsertParamName (16, 0), "A");
    EXPECT_EQ (vimo::getInsertParamName (16, 1), "B");
}

//==============================================================================
TEST (InsertFx, PassThroughSettingsLeaveTheSignalBitForBit)
{
    struct Case
    {
        const char* what;
        bool prepared;
        int kind;
        float a, b, mix;
    };
    const Case cases[] = {
        { "kind OFF", true, InsertFx::off, 0.7f, 0.7f, 1.0f },
        { "negative kind", true, -2, 0.7f, 0.7f, 1.0f },
        { "mix 0", true, InsertFx::drive, 1.0f, 1.0f, 0.0f },
        { "negative mix", true, InsertFx::ring, 1.0f, 1.0f, -0.5f },
        { "NaN mix", true, InsertFx::fold, 1.0f, 1.0f, std::numeric_limits<float>::quiet_NaN() },
        { "unprepared slot", false, InsertFx::chorus, 0.5f, 0.5f, 1.0f },
        { "ECHO before its echo is made", true, InsertFx::echoKind, 0.5f, 0.5f, 1.0f },
        { "SPACE before its reverb is made", true, InsertFx::space, 0.5f, 0.5f, 1.0f },
        { "DJ FILTER at centre", true, InsertFx::djFilter, 0.5f, 0.8f, 1.0f },
        { "DJ FILTER inside the dead zone", true, InsertFx::djFilter, 0.47f, 0.3f, 1.0f },
        { "TAPE STOP running, in sync", true, InsertFx::tapeStop, 0.5f, 0.0f, 1.0f },
    };

    const auto in = noise (4096);
    for (const auto& c : cases)
    {
        InsertFx fx;
        if (c.prepared)
            fx.prepare (rate);
        const auto out = render (fx, in, c.kind, c.a, c.b, c.mix);
        for (size_t i = 0; i < in.size(); ++i)
        {
            ASSERT_TRUE (bitEqual (out.left[i], in.left[i])) << c.what << " at " << i;
            ASSERT_TRUE (bitEqual (out.right[i], in.right[i])) << c.what << " at " << i;
        }
    }
}

TEST_F (PreparedSlot, DjFilterCentreLeavesTheFilterStateWhereItWas)
{
    InsertFx reference;
    reference.prepare (rate);
    const auto before = noise (2000, 0.5f, 3);
    const auto after = noise (2000, 0.5f, 4);

    render (fx, before, InsertFx::djFilter, 0.2f, 0.6f);
    render (fx, noise (3000, 0.5f, 5), InsertFx::djFilter, 0.5f, 0.6f);
    const auto resumed = render (fx, after, InsertFx::djFilter, 0.2f, 0.6f);

    render (reference, before, InsertFx::djFilter, 0.2f, 0.6f);
    const auto continued = render (reference, after, InsertFx::djFilter, 0.2f, 0.6f);

    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_TRUE (bitEqual (resumed.left[i], continued.left[i])) << i;
}

//==============================================================================
TEST_F (PreparedSlot, DriveAtNeutralToneIsTheSoftClipperBeforeTheLevelMatchMoves)
{
    // A = 0, B = 0.5: 1.4 x softclip (x); the 300 ms level match has barely moved in 32 samples.
    const auto in = noise (32, 2.0f);
    const auto out = render (fx, in, InsertFx::drive, 0.0f, 0.5f);
    for (size_t i = 0; i < in.size(); ++i)
    {
        const auto v = std::clamp (in.left[i], -3.0f, 3.0f);
        const auto expected = 1.4f * v * (27.0f + v * v) / (27.0f + 9.0f * v * v);
        EXPECT_NEAR (out.left[i], expected, 2.0e-3f * std::abs (expected) + 1.0e-6f) << i;
    }
}

TEST_F (PreparedSlot, LevelMatchBringsTheWetPowerToTheInputPower)
{
    struct Case { int kind; float a, b; };
    const Case cases[] = {
        { InsertFx::drive, 0.0f, 0.5f },    // 1.4 x louder: matched down
        { InsertFx::drive, 1.0f, 0.5f },    // hard drive
        { InsertFx::fold, 0.6f, 0.3f },
        { InsertFx::phaser, 0.3f, 0.5f },
        { InsertFx::flanger, 0.3f, 0.5f },
        { InsertFx::resonator, 0.3f, 0.2f },
    };

    for (const auto& c : cases)
    {
        InsertFx slot;
        slot.prepare (rate);
        // Broadband noise keeps the power ratio steady while the phaser and flanger sweep.
        const auto in = noise (static_cast<size_t> (4.0 * rate), 0.3f);
        const auto out = render (slot, in, c.kind, c.a, c.b);
        // 4 s is more than ten time constants of the 300 ms smoothing.
        const auto from = static_cast<size_t> (3.0 * rate);
        EXPECT_NEAR (rms (out.left, from, in.size()) / rms (in.left, from, in.size()), 1.0, 0.05) << c.kind;
    }
}

TEST_F (PreparedSlot, DriveToneTiltsBetweenLowAndHighBands)
{
    auto level = [] (double hz, float tone)
    {
        InsertFx slot;
        slot.prepare (rate);
        // Quiet, and only 20 ms: the drive is near linear and the level match has not moved.
        const auto out = render (slot, sine (960, hz, 0.05f), InsertFx::drive, 0.0f, tone);
        return rms (out.left, 480, 960);
    };

    EXPECT_GT (level (100.0, 0.0f), 3.0 * level (100.0, 1.0f));
    EXPECT_GT (level (10000.0, 1.0f), 3.0 * level (10000.0, 0.0f));
}

TEST_F (PreparedSlot, FoldBiasLeavesNoDcBehind)
{
    const auto out = render (fx, sine (static_cast<size_t> (rate), 100.0, 0.8f), InsertFx::fold, 0.5f, 1.0f);
    double mean = 0.0;
    const auto from = static_cast<size_t> (0.5 * rate);
    for (size_t i = from; i < out.size(); ++i)
        mean += out.left[i];
    mean /= static_cast<double> (out.size() - from);
    EXPECT_LT (std::abs (mean), 0.01);
    EXPECT_GT (rms (out.left, from, out.size()), 0.1);
}

TEST_F (PreparedSlot, LofiQuantisesAndHoldsEachSampleForTheRateKnob)
{
    // A = 1: 2^2 steps per unit; B = 1: each new sample held for 48 more.
    const auto in = noise (1000, 0.9f);
    const auto out = render (fx, in, InsertFx::lofi, 1.0f, 1.0f);
    for (size_t i = 0; i < in.size(); ++i)
    {
        const auto source = in.left[i / 49 * 49];
        const auto wet = std::round (source * 4.0f) / 4.0f;
        EXPECT_FLOAT_EQ (out.left[i], in.left[i] + (wet - in.left[i])) << i;
    }
}

TEST_F (PreparedSlot, ChorusRightVoiceRunsAQuarterCycleAhead)
{
    // A = 0, B = 0: 0.3 ms depth, the LFO all but still: left at 14 ms (sin 0), right at 14.3 ms (sin 90).
    const auto out = render (fx, impulse (2000), InsertFx::chorus, 0.0f, 0.0f);
    EXPECT_NEAR (static_cast<double> (peakIndex (out.left, 1, 2000)), 0.014 * rate, 1.0);
    EXPECT_NEAR (static_cast<double> (peakIndex (out.right, 1, 2000)), 0.0143 * rate, 1.0);
    EXPECT_EQ (out.left[0], 0.0f);
}

TEST_F (PreparedSlot, PhaserNotchesTheToneAtItsAllpassFrequency)
{
    // A = 0 (0.03 Hz LFO, all but still) and B = 0: left stages at 200 x 20^0.5 Hz put a notch there;
    // the right channel's LFO sits 0.7 rad ahead, its notch elsewhere.
    const auto notch = 200.0 * std::sqrt (20.0);
    const auto out = render (fx, sine (4800, notch), InsertFx::phaser, 0.0f, 0.0f);
    EXPECT_LT (rms (out.left, 1200, 2400), 0.1 * rms (out.right, 1200, 2400));
}

// The whole kind, sweep, six stages, feedback, level match, worked in double beside the slot: the
// slot's float arithmetic keeps it within 5e-5 through the strongest feedback, its tabulated sweep
// (within 5e-7 of the formula) adds next to nothing to that.
TEST_F (PreparedSlot, PhaserFollowsItsFormulasSampleForSample)
{
    struct Case { float a, b; };
    const Case cases[] = { { 0.4f, 0.6f }, { 1.0f, 1.0f }, { 0.0f, 0.2f } };

    for (const auto& c : cases)
    {
        InsertFx slot;
        slot.prepare (rate);
        const auto in = noise (24000, 0.5f, 21);
        const auto out = render (slot, in, InsertFx::phaser, c.a, c.b);

        const double follow = 1.0 - std::exp (-1.0 / (0.3 * rate));
        const double step = 0.03 * std::pow (100.0, (double) c.a) / rate;
        double phase = 0.0, power[2] = {}, gain = 1.0, last[2] = {}, state[2][6] = {};
        double worst = 0.0;

        for (size_t i = 0; i < in.size(); ++i)
        {
            const double input[2] = { in.left[i], in.right[i] };
            double wet[2];
            for (int ch = 0; ch < 2; ++ch)
            {
                const double s = std::sin (twoPi * phase + (ch == 0 ? 0.0 : 0.7));
                const double t = std::tan (3.141592653589793 * std::min (200.0 * std::pow (20.0, 0.5 + 0.5 * s), 0.45 * rate) / rate);
                const double k = (t - 1.0) / (t + 1.0);
                double z = input[ch] + 0.94 * c.b * last[ch];
                for (auto& st : state[ch])
                {
                    const double y = k * z + st;
                    st = z - k * y;
                    z = y;
                }
                last[ch] = z;
                wet[ch] = 0.7 * (input[ch] + z);
            }
            phase += step;
            phase -= std::floor (phase);

            power[0] += follow * (0.5 * (input[0] * input[0] + input[1] * input[1]) - power[0]);
            power[1] += follow * (0.5 * (wet[0] * wet[0] + wet[1] * wet[1]) - power[1]);
            if (power[0] > 1.0e-7 && power[1] > 1.0e-9)
                gain += follow * (std::clamp (std::sqrt (power[0] / power[1]), 0.125, 4.0) - gain);

            worst = std::max ({ worst, std::abs (out.left[i] - gain * wet[0]), std::abs (out.right[i] - gain * wet[1]) });
        }

        EXPECT_LT (worst, 1.0e-4) << "A " << c.a << " B " << c.b;
    }
}

TEST_F (PreparedSlot, FlangerRepeatsAtItsSweptDelay)
{
    // A = 0, B = 0 at the LFO's start: left 0.6 + 3.5 ms, right 0.6 + 3.5 (1 + sin 0.5) ms.
    const auto out = render (fx, impulse (1000), InsertFx::flanger, 0.0f, 0.0f);
    EXPECT_NEAR (static_cast<double> (peakIndex (out.left, 1, 1000)), 0.0041 * rate, 1.0);
    EXPECT_NEAR (static_cast<double> (peakIndex (out.right, 1, 1000)),
                 (0.6 + 3.5 * (1.0 + std::sin (0.5))) / 1000.0 * rate, 1.0);
}

TEST_F (PreparedSlot, RingModulatorMovesASineIntoTwoSidebands)
{
    // A = 0.5: 200 Hz carrier. B = 0 (sine): 1000 Hz becomes 800 and 1200 Hz at half amplitude each.
    const auto n = static_cast<size_t> (rate);
    const auto out = render (fx, sine (n, 1000.0, 1.0f), InsertFx::ring, 0.5f, 0.0f);
    EXPECT_NEAR (amplitudeAt (out.left, 800.0, 0, n), 0.5, 0.01);
    EXPECT_NEAR (amplitudeAt (out.left, 1200.0, 0, n), 0.5, 0.01);
    EXPECT_LT (amplitudeAt (out.left, 1000.0, 0, n), 0.01);

    // B = 1 (square carrier, odd harmonics 4 / (pi h)): 1050 Hz gets sidebands at 1050 +- 200 Hz
    // of 2 / pi and at 1050 +- 600 Hz of 2 / (3 pi); no two sidebands land on the same bin.
    InsertFx square;
    square.prepare (rate);
    const auto squared = render (square, sine (n, 1050.0, 1.0f), InsertFx::ring, 0.5f, 1.0f);
    const auto pi = 3.141592653589793;
    EXPECT_NEAR (amplitudeAt (squared.left, 850.0, 0, n), 2.0 / pi, 0.015);
    EXPECT_NEAR (amplitudeAt (squared.left, 1250.0, 0, n), 2.0 / pi, 0.015);
    EXPECT_NEAR (amplitudeAt (squared.left, 450.0, 0, n), 2.0 / (3.0 * pi), 0.015);
    EXPECT_NEAR (amplitudeAt (squared.left, 1650.0, 0, n), 2.0 / (3.0 * pi), 0.015);
    EXPECT_LT (amplitudeAt (squared.left, 1050.0, 0, n), 0.015);
}

TEST_F (PreparedSlot, RingAtHalfMixIsTheInputTimesHalfPlusHalfSine)
{
    const auto in = noise (2000);
    const auto out = render (fx, in, InsertFx::ring, 0.5f, 0.0f, 0.5f);
    for (size_t i = 0; i < in.size(); ++i)
    {
        const auto s = std::sin (twoPi * 200.0 * static_cast<double> (i) / rate);
        EXPECT_NEAR (out.left[i], in.left[i] * (0.5 + 0.5 * s), 1.0e-5) << i;
    }
}

TEST_F (PreparedSlot, StutterCapturesASliceThenRepeatsItWithFades)
{
    struct Case { float a, b; int slice, repeats; };
    const Case cases[] = {
        { 0.5f, 0.0f, 6000, 1 },     // a quarter beat, played once more
        { 0.0f, 1.0f, 1500, 8 },     // a sixteenth of a beat, played eight times more
        { 0.75f, 0.5f, 12000, 5 },   // half a beat; 7 x 0.5 rounds to 4, plus one
    };

    for (const auto& c : cases)
    {
        InsertFx slot;
        slot.prepare (rate);
        const auto eventLength = static_cast<size_t> (c.slice * (c.repeats + 1));
        const auto in = noise (eventLength + static_cast<size_t> (c.slice), 0.5f, 9);
        const auto out = render (slot, in, InsertFx::stutter, c.a, c.b);
        const auto fade = std::min (c.slice / 4, 64);

        for (size_t i = 0; i < out.size(); ++i)
        {
            const auto position = static_cast<int> (i % eventLength);
            if (position < c.slice)
            {
                // Capture (and the next event's capture) passes the input through.
                ASSERT_TRUE (bitEqual (out.left[i], in.left[i])) << i;
                continue;
            }
            const auto k = (position - c.slice) % c.slice;
            auto envelope = 1.0f;
            if (k > c.slice - fade)
                envelope = static_cast<float> (c.slice - k) / static_cast<float> (fade);
            if (k < fade)
                envelope = static_cast<float> (k) / static_cast<float> (fade);
            const auto wet = in.left[static_cast<size_t> (k)] * envelope;
            ASSERT_NEAR (out.left[i], wet, 1.0e-6f) << "slice " << c.slice << " at " << i;
        }
    }
}

TEST_F (PreparedSlot, StutterSliceStaysInsideItsBuffer)
{
    // A 4-second beat asks for more than the 750 ms buffer; one sample per beat for less than 32.
    for (double spb : { 4.0 * rate, 1.0, 0.0, std::numeric_limits<double>::quiet_NaN(), 1.0e300 })
    {
        InsertFx slot;
        slot.prepare (rate);
        const auto out = render (slot, noise (static_cast<size_t> (2.0 * rate)), InsertFx::stutter, 1.0f, 1.0f, 1.0f, spb);
        for (auto v : out.left)
            ASSERT_TRUE (std::isfinite (v));
    }
}

TEST_F (PreparedSlot, ResonatorRingsAtTheNoteOfItsPitchKnob)
{
    // A = 45/72: MIDI note 69, 440 Hz on the left; the right string 0.12 semitone sharp.
    const auto a = 45.0f / 72.0f;
    auto in = noise (480, 0.5f, 11);
    in.left.resize (24000, 0.0f);
    in.right.resize (24000, 0.0f);
    const auto out = render (fx, in, InsertFx::resonator, a, 1.0f);

    EXPECT_GT (amplitudeAt (out.left, 440.0, 4800, 24000), 10.0 * amplitudeAt (out.left, 660.0, 4800, 24000));
    EXPECT_GT (amplitudeAt (out.left, 440.0, 4800, 24000), 10.0 * amplitudeAt (out.left, 330.0, 4800, 24000));

    // The ringing repeats every loop: the period (48000 / 440 = 109.1 samples left, 108.3 right)
    // plus the loop lowpass's delay of under a sample.
    auto loopLength = [] (const std::vector<float>& x)
    {
        auto correlation = [&x] (int lag)
        {
            double sum = 0.0;
            for (size_t i = 4800; i < 20000; ++i)
                sum += static_cast<double> (x[i]) * x[i + static_cast<size_t> (lag)];
            return sum;
        };
        int best = 90;
        for (int lag = 90; lag <= 130; ++lag)
            if (correlation (lag) > correlation (best))
                best = lag;
        // Parabola through the peak and its neighbours
        const auto before = correlation (best - 1), at = correlation (best), after = correlation (best + 1);
        return best + 0.5 * (before - after) / (before - 2.0 * at + after);
    };
    const auto left = loopLength (out.left);
    const auto right = loopLength (out.right);
    EXPECT_GT (left, 48000.0 / 440.0);
    EXPECT_LT (left, 48000.0 / 440.0 + 1.0);
    EXPECT_NEAR (left - right, 48000.0 / 440.0 * (1.0 - std::exp2 (-0.12 / 12.0)), 0.2);
}

TEST_F (PreparedSlot, TapeStopWindsDownThenCatchesUpAndRunsStraightThrough)
{
    // A = 0: 50 ms (2400 samples) from full speed to standstill.
    const auto in = sine (static_cast<size_t> (4.0 * rate), 440.0);
    Stereo out = in;
    const size_t stopAt = 4800, releaseAt = 12000;

    for (size_t i = 0; i < out.size(); ++i)
    {
        const auto b = (i >= stopAt && i < releaseAt) ? 1.0f : 0.0f;
        fx.process (out.left[i], out.right[i], InsertFx::tapeStop, 0.0f, b, 1.0f, spb120);
    }

    // Before the stop: untouched.
    for (size_t i = 0; i < stopAt; ++i)
        ASSERT_TRUE (bitEqual (out.left[i], in.left[i])) << i;
    // Slowing: still sounding while above a quarter speed.
    EXPECT_GT (rms (out.left, stopAt, stopAt + 1200), 0.1);
    // Standstill from 2400 samples on: silence.
    for (size_t i = stopAt + 2400 + 1; i < releaseAt; ++i)
        ASSERT_EQ (out.left[i], 0.0f) << i;
    // Released: sounding again while it catches up...
    EXPECT_GT (rms (out.left, releaseAt + 2400, releaseAt + 4800), 0.1);
    // ...and within 2.5 s back in sync, passing the input straight through.
    for (size_t i = releaseAt + static_cast<size_t> (2.5 * rate); i < out.size(); ++i)
        ASSERT_TRUE (bitEqual (out.left[i], in.left[i])) << i;
}

TEST_F (PreparedSlot, FrequencyShifterMovesAToneByTheShiftKnobsDistanceFromCentre)
{
    // shift = 2000 (A - 0.5) Hz: a positive shift lands below the tone, a negative one above it,
    // and the mirror sideband stays more than 30 dB down.
    struct Case { float a; double expectedHz, mirrorHz; };
    const Case cases[] = {
        { 0.75f, 500.0, 1500.0 },
        { 0.25f, 1500.0, 500.0 },
        { 0.6f, 800.0, 1200.0 },
    };

    for (const auto& c : cases)
    {
        InsertFx slot;
        slot.prepare (rate);
        const auto n = static_cast<size_t> (rate);
        const auto out = render (slot, sine (n, 1000.0, 0.5f), InsertFx::freqShift, c.a, 0.0f);
        const auto wanted = amplitudeAt (out.left, c.expectedHz, n / 2, n);
        EXPECT_GT (wanted, 0.3) << c.a;
        EXPECT_LT (amplitudeAt (out.left, 1000.0, n / 2, n), 0.01 * wanted) << c.a;
        EXPECT_LT (amplitudeAt (out.left, c.mirrorHz, n / 2, n), 0.03 * wanted) << c.a;
    }
}

TEST_F (PreparedSlot, FilterResponseAtCutoffIsOneOverTheDamping)
{
    // A trapezoidal SVF's lowpass and highpass both have |H| = 1 / k at the cutoff. Quiet input
    // keeps the drive and the output clipper linear; 1 s lets the damping glide settle.
    struct Case { int kind; float a, b; double cutoff, expected; };
    const auto filterA = static_cast<float> (std::log (1000.0 / 40.0) / std::log (450.0));
    const Case cases[] = {
        { InsertFx::filter, filterA, 0.0f, 1000.0, 1.0 / 2.0 },
        // B = 0.5: drive 2.25 (small-signal gain 1.15), k = 2 - 0.985
        { InsertFx::filter, filterA, 0.5f, 1000.0, 1.15 / (2.0 - 0.985) },
        { InsertFx::djFilter, 0.2f, 0.0f, 60.0 * std::pow (300.0, 0.2 / 0.47), 1.0 / 2.0 },
        { InsertFx::djFilter, 0.2f, 1.0f, 60.0 * std::pow (300.0, 0.2 / 0.47), 1.0 / 0.4 },
        { InsertFx::djFilter, 0.8f, 0.0f, 20.0 * std::pow (400.0, 0.27 / 0.47), 1.0 / 2.0 },
        { InsertFx::djFilter, 0.8f, 0.5f, 20.0 * std::pow (400.0, 0.27 / 0.47), 1.0 / 1.2 },
    };

    for (const auto& c : cases)
    {
        InsertFx slot;
        slot.prepare (rate);
        const auto n = static_cast<size_t> (rate);
        const auto amplitude = 0.001f;
        const auto out = render (slot, sine (n, c.cutoff, amplitude), c.kind, c.a, c.b);
        EXPECT_NEAR (amplitudeAt (out.left, c.cutoff, n / 2, n) / amplitude, c.expected, 0.02 * c.expected)
            << c.kind << " a " << c.a << " b " << c.b;
    }
}

TEST_F (PreparedSlot, DjFilterSidesAreLowpassAndHighpass)
{
    auto levelAt = [] (float a, double hz)
    {
        InsertFx slot;
        slot.prepare (rate);
        const auto out = render (slot, sine (24000, hz, 0.1f), InsertFx::djFilter, a, 0.0f);
        return amplitudeAt (out.left, hz, 12000, 24000) / 0.1;
    };

    // A = 0.1: lowpass at 202 Hz; A = 0.9: highpass at 2232 Hz (k = 2 on both sides).
    EXPECT_NEAR (levelAt (0.1f, 20.0), 1.0, 0.03);
    EXPECT_LT (levelAt (0.1f, 8000.0), 0.01);
    EXPECT_NEAR (levelAt (0.9f, 16000.0), 1.0, 0.05);
    EXPECT_LT (levelAt (0.9f, 100.0), 0.01);
}

//==============================================================================
TEST_F (PreparedSlot, EchoRepeatsTheInputOnTheBeatOnceMade)
{
    fx.ensureTimeEffects (InsertFx::echoKind);
    // A = 0: a quarter of a beat, 6000 samples at 120 BPM; ping-pong sends the first repeat left.
    const auto out = render (fx, impulse (9000, false), InsertFx::echoKind, 0.0f, 0.0f);
    EXPECT_EQ (out.left[0], 1.0f);
    EXPECT_NEAR (static_cast<double> (peakIndex (out.left, 1, 9000)), 6000.0, 24.0);
    EXPECT_GT (std::abs (out.left[peakIndex (out.left, 1, 9000)]), 0.2f);
    EXPECT_LT (rms (out.right, 0, 9000), 1.0e-6);
}

TEST_F (PreparedSlot, SpaceAddsADecayingHallTail)
{
    fx.ensureTimeEffects (InsertFx::space);
    const auto n = static_cast<size_t> (2.0 * rate);
    // B = 0: a 0.3 s decay.
    const auto out = render (fx, impulse (n), InsertFx::space, 0.5f, 0.0f);

    // Nothing comes back before the 10 ms pre-delay has passed.
    for (size_t i = 0; i < 480; ++i)
        ASSERT_TRUE (bitEqual (out.left[i], i == 0 ? 1.0f : 0.0f)) << i;

    const auto early = rms (out.left, 480, 24000);
    const auto late = rms (out.left, 48000, n);
    EXPECT_GT (early, 1.0e-4);
    EXPECT_LT (late, 0.01 * early);
}

// The slot keeps what it works out from its knobs between samples; with both knobs moving on every
// sample it must still be the echo and reverb the knobs describe, sample for sample.
TEST_F (PreparedSlot, EchoAndSpaceFollowTheirKnobsAsTheyMove)
{
    const size_t n = 30000;
    const auto in = noise (n);
    const auto knobA = [] (size_t i) { return 0.1f + 0.8f * static_cast<float> (i) / 30000.0f; };
    const auto knobB = [] (size_t i) { return i < 20000 ? 0.7f - 0.6f * static_cast<float> (i) / 20000.0f : 0.1f; };
    static constexpr double beats[] = { 0.25, 1.0 / 3.0, 0.5, 2.0 / 3.0, 0.75, 1.0, 1.5, 2.0, 4.0 };

    fx.ensureTimeEffects (InsertFx::echoKind);
    vimo::TapeEcho echo;
    echo.prepare (rate);
    fx.ensureTimeEffects (InsertFx::space);
    InsertFx spaceSlot;
    spaceSlot.prepare (rate);
    spaceSlot.ensureTimeEffects (InsertFx::space);
    vimo::SpaceReverb reverb;
    reverb.prepare (rate, 0);

    double worstEcho = 0.0, worstSpace = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const float a = knobA (i), b = knobB (i);

        float l = in.left[i], r = in.right[i];
        fx.process (l, r, InsertFx::echoKind, a, b, 1.0f, spb120);
        vimo::TapeEcho::Params ep;
        ep.delay = spb120 * beats[std::lround (8.0f * a)];
        ep.feedback = b;
        ep.tone = 6000.0f;
        ep.wow = 0.15f;
        ep.pingPong = true;
        ep.mode = vimo::TapeEcho::tape;
        float el = in.left[i], er = in.right[i];
        echo.process (&in.left[i], &in.right[i], &el, &er, 1, ep);
        worstEcho = std::max ({ worstEcho, std::abs ((double) l - el), std::abs ((double) r - er) });

        float sl = in.left[i], sr = in.right[i];
        spaceSlot.process (sl, sr, InsertFx::space, a, b, 1.0f, spb120);
        vimo::SpaceReverb::Params sp;
        sp.size = a;
        sp.decay = 0.3f * std::pow (66.7f, b);
        sp.damping = 0.4f;
        sp.preDelay = 10.0f;
        sp.level = 1.0f / std::sqrt (1.0f + sp.decay / 4.0f);
        sp.mode = vimo::SpaceReverb::hall;
        float rl = in.left[i], rr = in.right[i];
        reverb.process (&in.left[i], &in.right[i], &rl, &rr, 1, sp);
        worstSpace = std::max ({ worstSpace, std::abs ((double) sl - rl), std::abs ((double) sr - rr) });
    }

    // The slot's own rounding (its mix, exp against pow for the decay) stays within a few float steps.
    EXPECT_LT (worstEcho, 1.0e-5);
    EXPECT_LT (worstSpace, 1.0e-5);
}

TEST_F (PreparedSlot, TimeEffectsAreMadeOnceAndSurviveOtherKindsAndPrepare)
{
    fx.ensureTimeEffects (InsertFx::echoKind);
    fx.ensureTimeEffects (InsertFx::space);

    {
        // Already there: asking again makes nothing new, whatever the kind.
        vimo::test::AllocationCounter counter;
        for (int kind = -1; kind <= 16; ++kind)
            fx.ensureTimeEffects (kind);
        EXPECT_EQ (counter.allocations(), 0);
    }

    // The echo started under ECHO still arrives after the slot passed through another kind
    // and back: switching kinds frees nothing.
    auto in = impulse (9000, false);
    render (fx, { { in.left.begin(), in.left.begin() + 1 }, { 0.0f } }, InsertFx::echoKind, 0.0f, 0.0f);
    render (fx, silence (100), InsertFx::space, 0.5f, 0.5f);
    const auto out = render (fx, silence (8000), InsertFx::echoKind, 0.0f, 0.0f);
    EXPECT_GT (std::abs (out.left[peakIndex (out.left, 0, 8000)]), 0.2f);

    // A new rate keeps the echo, now timed at that rate.
    fx.prepare (96000.0);
    const auto at96 = render (fx, impulse (18000, false), InsertFx::echoKind, 0.0f, 0.0f, 1.0f, 48000.0);
    EXPECT_NEAR (static_cast<double> (peakIndex (at96.left, 1, 18000)), 12000.0, 48.0);
}

//==============================================================================
TEST_F (PreparedSlot, SwitchingKindsKeepsSharedStateAndResetsTheGain)
{
    // CHORUS fills the short lines; a RESONATOR chosen next hears what is left in them.
    render (fx, noise (4800), InsertFx::chorus, 0.5f, 0.5f);
    const auto heard = render (fx, silence (480), InsertFx::resonator, 0.5f, 0.5f);
    EXPECT_GT (rms (heard.left, 0, 480), 1.0e-3);

    InsertFx fresh;
    fresh.prepare (rate);
    const auto quiet = render (fresh, silence (480), InsertFx::resonator, 0.5f, 0.5f);
    EXPECT_EQ (rms (quiet.left, 0, 480), 0.0);
}

TEST (InsertFxGain, AKindWithoutLevelMatchPutsTheGainBackToUnity)
{
    // DRIVE at A = 0, B = 0.5 makes a sine 1.4 times louder; the level match settles near 1 / 1.4.
    InsertFx matched, interrupted;
    matched.prepare (rate);
    interrupted.prepare (rate);
    const auto in = sine (static_cast<size_t> (3.0 * rate), 220.0, 0.3f);
    render (matched, in, InsertFx::drive, 0.0f, 0.5f);
    render (interrupted, in, InsertFx::drive, 0.0f, 0.5f);

    float l = 0.3f, r = 0.3f;
    interrupted.process (l, r, InsertFx::ring, 0.5f, 0.5f, 1.0f, spb120);

    float matchedL = 0.3f, matchedR = 0.3f, freshL = 0.3f, freshR = 0.3f;
    matched.process (matchedL, matchedR, InsertFx::drive, 0.0f, 0.5f, 1.0f, spb120);
    interrupted.process (freshL, freshR, InsertFx::drive, 0.0f, 0.5f, 1.0f, spb120);
    EXPECT_NEAR (freshL / matchedL, 1.4, 0.05);
}

TEST_F (PreparedSlot, ResetSilencesEveryKind)
{
    fx.ensureTimeEffects (InsertFx::echoKind);
    fx.ensureTimeEffects (InsertFx::space);

    for (int kind = 1; kind < InsertFx::numKinds; ++kind)
    {
        // FOLD's bias would make a decaying step out of silence: take it at centre.
        const auto b = kind == InsertFx::fold ? 0.5f : 0.7f;
        render (fx, noise (9600), kind, 0.4f, b);
        fx.reset();
        const auto out = render (fx, silence (4800), kind, 0.4f, b);
        EXPECT_EQ (rms (out.left, 0, 4800) + rms (out.right, 0, 4800), 0.0) << kind;
    }
}

TEST (InsertFxRobustness, LoudOrBrokenInputThenSilenceLeavesEveryKindFinite)
{
    for (double sampleRate : { 0.0, 22050.0, 48000.0, 192000.0 })
    {
        for (int kind = 1; kind < InsertFx::numKinds; ++kind)
        {
            for (float knob : { 0.0f, 0.5f, 1.0f })
            {
                InsertFx slot;
                slot.prepare (sampleRate);
                slot.ensureTimeEffects (kind);

                auto loud = noise (8000, 1000.0f, static_cast<unsigned> (kind));
                loud.left[100] = std::numeric_limits<float>::quiet_NaN();
                loud.right[200] = std::numeric_limits<float>::infinity();
                loud.left[300] = -std::numeric_limits<float>::infinity();
                loud.left[400] = 3.0e38f;
                render (slot, loud, kind, knob, 1.0f - knob, 1.0f);
                render (slot, noise (100), kind, std::numeric_limits<float>::quiet_NaN(), 2.0f, 5.0f);

                const auto after = render (slot, silence (8000), kind, knob, 1.0f - knob, 1.0f);
                for (size_t i = 0; i < after.size(); ++i)
                {
                    ASSERT_TRUE (std::isfinite (after.left[i]) && std::isfinite (after.right[i]))
                        << "kind " << kind << " knob " << knob << " rate " << sampleRate << " at " << i;
                }
            }
        }
    }
}

TEST_F (PreparedSlot, ProcessingAllocatesNothingInAnyKind)
{
    fx.ensureTimeEffects (InsertFx::echoKind);
    fx.ensureTimeEffects (InsertFx::space);
    auto in = noise (4800);

    vimo::test::AllocationCounter counter;
    for (int kind = 0; kind < InsertFx::numKinds; ++kind)
        for (float knob : { 0.0f, 0.33f, 1.0f })
            for (size_t i = 0; i < in.size(); ++i)
                fx.process (in.left[i], in.right[i], kind, knob, 1.0f - knob, 0.8f, spb120);

    EXPECT_EQ (counter.allocations(), 0);
    EXPECT_EQ (counter.frees(), 0);
}
} // namespace
