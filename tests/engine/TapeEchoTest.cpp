/*
 * Checks TapeEcho's four characters (tape, digital, bucket, reverse) against exact expectations:
 * repeats land on the right sample, the delay is clamped and glides, ping-pong alternates,
 * feedback is clamped or limited, a change of character clears the lines, reverse grains share
 * impulses out, and long silence stays finite. Every test prepares a fresh echo at 48 kHz and
 * renders through the shared chunked rig with neutral settings from echoParams. The last test
 * steps LiteralEcho, a double-precision model holding its own line, phases and filter states, once
 * for every sample the engine produces, with the same Params, so the two must see identical
 * parameter sequences to agree.
 */
#include <gtest/gtest.h>

#include "engine/TapeEcho.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/BlockEffectRig.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

using vimo::TapeEcho;

namespace
{
constexpr double rate = 48000.0;
// Line length in samples as the literal model uses it; the longest usable delay is eight short of
// it (192008 at 48 kHz), as the clamping test expects.
constexpr int lineLength = 4 * 48000 + 16; // four seconds plus the interpolator's spare

using vimo::test::Stereo;

// Default chunk of 32 matches the engine's call size; tests pass 1 to mimic single-sample effect
// slots.
Stereo render (TapeEcho& echo, const std::vector<float>& inL, const std::vector<float>& inR,
               const TapeEcho::Params& params, int chunk = 32)
{
    return vimo::test::renderChunked (echo, inL, inR, params, chunk);
}

using vimo::test::impulse;
using vimo::test::noise;

// Neutral settings: no wow, unit level and tone 16000, the top of the tone range the literal model
// clamps to; feedback defaults to 0, so an impulse gives exactly one repeat.
TapeEcho::Params echoParams (int mode, double delay, float feedback = 0.0f)
{
    TapeEcho::Params p;
    p.delay = delay;
    p.feedback = feedback;
    p.tone = 16000.0f;
    p.wow = 0.0f;
    p.pingPong = false;
    p.level = 1.0f;
    p.mode = mode;
    return p;
}

// A nonzero float below FLT_MIN in magnitude is subnormal; zero itself is allowed.
bool isDenormal (float x) { return x != 0.0f && std::abs (x) < FLT_MIN; }
} // namespace

// With zero feedback and an integer delay the cubic read lands at t = 0 and returns the stored
// sample unchanged, and non-bucket modes output the read before the tone filters, so exact float
// equality is expected.
TEST (TapeEcho, RepeatArrivesExactlyOneDelayLaterAndNowhereElse)
{
    struct Case
    {
        int mode;
        float wow;
    };
    // DIGITAL ignores the wobble, so even full wow leaves its timing exact.
    for (const auto c : { Case { TapeEcho::tape, 0.0f }, Case { TapeEcho::digital, 0.0f }, Case { TapeEcho::digital, 1.0f } })
    {
        SCOPED_TRACE (c.mode);
        TapeEcho echo;
        echo.prepare (rate, 32);
        auto params = echoParams (c.mode, 24000.0);
        params.wow = c.wow;
        params.level = 0.8f;

        // Left impulse 1.0 and right 0.5, scaled by level 0.8, must come back as 0.8 and 0.4 at
        // sample 24000 and be zero everywhere else.
        const auto out = render (echo, impulse (30000, 1.0f), impulse (30000, 0.5f), params);
        for (int j = 0; j < 30000; ++j)
        {
            EXPECT_EQ (out.left[(size_t) j], j == 24000 ? 0.8f : 0.0f) << "left at " << j;
            EXPECT_EQ (out.right[(size_t) j], j == 24000 ? 0.4f : 0.0f) << "right at " << j;
        }
    }
}

TEST (TapeEcho, DelayOutsideTheLineIsClampedToItsEnds)
{
    struct Case
    {
        double delay;
        int expectedArrival;
    };
    // At least one sample; at most the four-second line less the interpolator's eight.
    for (const auto c : { Case { 0.0, 1 }, Case { -300.0, 1 }, Case { 10.0 * rate, lineLength - 8 } })
    {
        SCOPED_TRACE (c.delay);
        TapeEcho echo;
        echo.prepare (rate, 32);
        // The extra 100 samples check that nothing follows the single repeat.
        const int length = c.expectedArrival + 100;
        const auto out = render (echo, impulse (length, 1.0f), impulse (length, 0.0f), echoParams (TapeEcho::tape, c.delay));
        for (int j = 0; j < length; ++j)
            ASSERT_EQ (out.left[(size_t) j], j == c.expectedArrival ? 1.0f : 0.0f) << "at " << j;
    }
}

// Exact arrival at 300000 shows the target is recomputed for the new rate and the glide starts
// from it, rather than from the value clamped at 48 kHz.
TEST (TapeEcho, TheSameSettingsAfterANewRateAreWorkedOutAgainForThatRate)
{
    // 300000 samples: beyond the line at 48 kHz (clamped to its end), within it at 96 kHz.
    TapeEcho echo;
    echo.prepare (rate, 32);
    const auto params = echoParams (TapeEcho::digital, 300000.0);
    // Silence rendered only to run the echo once with these settings at the old rate.
    render (echo, impulse (64, 0.0f), impulse (64, 0.0f), params);

    echo.prepare (2.0 * rate, 32);
    const auto out = render (echo, impulse (300100, 1.0f), impulse (300100, 0.0f), params);
    for (int j = 0; j < 300100; ++j)
        ASSERT_EQ (out.left[(size_t) j], j == 300000 ? 1.0f : 0.0f) << "at " << j;
}

// processFlushed called one sample at a time must equal process through the rig at chunk size 1,
// with denormals already flushed by the scoped guard; high feedback and wow exercise the full
// path.
TEST (TapeEcho, UnderFlushedDenormalsProcessFlushedIsProcessBitForBit)
{
    const juce::ScopedNoDenormals flushed;
    for (int mode = TapeEcho::tape; mode <= TapeEcho::reverse; ++mode)
    {
        SCOPED_TRACE (mode);
        TapeEcho guarded, unguarded;
        guarded.prepare (rate, 32);
        unguarded.prepare (rate, 32);
        auto params = echoParams (mode, 700.0, 0.9f);
        params.wow = 0.6f;
        // Ping-pong is switched on only for bucket, so one character also covers the crossed
        // write.
        params.pingPong = mode == TapeEcho::bucket;

        const auto inL = noise (20000, 0.5f, 3), inR = noise (20000, 0.5f, 4);
        std::vector<float> outL (inL.size(), 0.0f), outR (inR.size(), 0.0f);
        for (size_t j = 0; j < inL.size(); ++j)
            unguarded.processFlushed (&inL[j], &inR[j], &outL[j], &outR[j], 1, params);
        const auto expected = render (guarded, inL, inR, params, 1);

        for (size_t j = 0; j < inL.size(); ++j)
        {
            ASSERT_EQ (outL[j], expected.left[j]) << "at " << j;
            ASSERT_EQ (outR[j], expected.right[j]) << "at " << j;
        }
    }
}

// Both outputs are prefilled with the same nonzero values, so the two entry points must also agree
// on how they treat what is already in the output.
TEST (TapeEcho, OneSampleCallsAreProcessOfOneSampleBitForBit)
{
    // Every character, settings that change part way (a new time, feedback and wobble, then a new
    // character), with and without ping-pong: processSample against process, one sample a call.
    const juce::ScopedNoDenormals flushed;
    for (int mode = TapeEcho::tape; mode <= TapeEcho::reverse; ++mode)
    {
        for (bool pingPong : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "mode " << mode << " ping-pong " << pingPong);
            TapeEcho reference, oneByOne;
            reference.prepare (rate, 32);
            oneByOne.prepare (rate, 32);

            const auto inL = noise (24000, 0.5f, 5), inR = noise (24000, 0.5f, 6);
            for (size_t j = 0; j < inL.size(); ++j)
            {
                // At 8000 the delay moves to a fractional 1500.5 and feedback to 1.1, above unity;
                // at 16000 the character steps to the next of the four, wrapping from reverse back
                // to tape.
                auto params = echoParams (j < 16000 ? mode : (mode + 1) % 4, j < 8000 ? 900.0 : 1500.5, j < 8000 ? 0.7f : 1.1f);
                params.wow = j < 8000 ? 0.3f : 0.0f;
                params.tone = 5000.0f;
                params.pingPong = pingPong;

                float expectedL = 0.1f, expectedR = -0.1f, outL = 0.1f, outR = -0.1f;
                reference.process (&inL[j], &inR[j], &expectedL, &expectedR, 1, params);
                oneByOne.processSample (inL[j], inR[j], outL, outR, params);
                ASSERT_EQ (outL, expectedL) << "at " << j;
                ASSERT_EQ (outR, expectedR) << "at " << j;
            }
        }
    }
}

// Tape glides with 0.12 s, digital with 0.01 s; the arrival of an impulse sent at the change
// measures the glide.
TEST (TapeEcho, NewDelayTimeGlidesWithTheModesTimeConstant)
{
    struct Case
    {
        int mode;
        double timeConstant;
    };
    for (const auto c : { Case { TapeEcho::tape, 0.12 }, Case { TapeEcho::digital, 0.01 } })
    {
        SCOPED_TRACE (c.mode);
        TapeEcho echo;
        echo.prepare (rate, 32);
        // One chunk at 24000 samples sets the starting point of the glide.
        render (echo, std::vector<float> (32, 0.0f), std::vector<float> (32, 0.0f), echoParams (c.mode, 24000.0));

        // An impulse sent right after the change meets the read head where m = d(m), with
        // d(m) = 12000 + 12000 exp(-m / (tau rate)) gliding from the old time to the new one.
        double arrival = 12000.0;
        // Fixed-point iteration of the arrival equation; for tape tau times rate is 5760 and it
        // settles near 13211 (12000 + 12000 exp(-13211/5760)), for digital it is 480 and the
        // exponential term vanishes, giving 12000.
        for (int k = 0; k < 100; ++k)
            arrival = 12000.0 + 12000.0 * std::exp (-arrival / (c.timeConstant * rate));

        const auto out = render (echo, impulse (30000, 1.0f), impulse (30000, 0.0f), echoParams (c.mode, 12000.0));
        // Index of the largest magnitude on the left stands in for where the repeat arrived,
        // allowed two samples either way.
        int peak = 0;
        for (int j = 1; j < 30000; ++j)
            if (std::abs (out.left[(size_t) j]) > std::abs (out.left[(size_t) peak]))
                peak = j;
        EXPECT_NEAR (peak, arrival, 2.0);
        EXPECT_GT (std::abs (out.left[(size_t) peak]), 0.5f);
    }
}

// The crossed write puts half the mono sum plus the right's feedback on the left line and only the
// left's feedback on the right line, so repeats alternate left, right, left, each a delay apart.
TEST (TapeEcho, PingPongStartsLeftAtHalfLevelThenAlternates)
{
    constexpr int d = 4800;
    TapeEcho echo;
    echo.prepare (rate, 32);
    auto params = echoParams (TapeEcho::tape, d, 0.8f);
    params.pingPong = true;

    // Impulse on the left only: the mono sum is 0.5, read back unfiltered as the first repeat.
    const auto out = render (echo, impulse (4 * d, 1.0f), impulse (4 * d, 0.0f), params);

    // First repeat: the mono sum at half level, left only.
    EXPECT_EQ (out.left[d], 0.5f);
    float rightBeforeSecond = 0.0f, leftBetween = 0.0f, rightSecondPeak = 0.0f, leftThirdPeak = 0.0f;
    // The right must stay silent until its first repeat near 2d.
    for (int j = 0; j < 2 * d; ++j)
        rightBeforeSecond = std::max (rightBeforeSecond, std::abs (out.right[(size_t) j]));
    // Apart from sample d, the left must be silent until its second repeat near 3d.
    for (int j = 0; j < 3 * d; ++j)
        if (j != d)
            leftBetween = std::max (leftBetween, std::abs (out.left[(size_t) j]));
    for (int j = 2 * d; j < 3 * d; ++j)
        rightSecondPeak = std::max (rightSecondPeak, std::abs (out.right[(size_t) j]));
    for (int j = 3 * d; j < 4 * d; ++j)
        leftThirdPeak = std::max (leftThirdPeak, std::abs (out.left[(size_t) j]));

    EXPECT_EQ (rightBeforeSecond, 0.0f);
    EXPECT_EQ (leftBetween, 0.0f);
    // The second repeat on the right carries the first through feedback 0.8 and the tone filters.
    EXPECT_GT (rightSecondPeak, 0.1f);
    EXPECT_LE (rightSecondPeak, 0.5f * 0.8f);
    EXPECT_GT (leftThirdPeak, 0.0f);
    EXPECT_LT (leftThirdPeak, rightSecondPeak);
}

// In digital mode feedback up to 1 is hard-clamped to plus or minus 2; above 1 it goes through the
// soft limiter with drive 1.1 instead.
TEST (TapeEcho, DigitalFeedbackIsCleanUpToTwoThenClampedAndSoftAboveUnity)
{
    constexpr int d = 4800;
    const auto secondRepeat = [] (float height, float feedback)
    {
        TapeEcho echo;
        echo.prepare (rate, 32);
        const auto out = render (echo, impulse (2 * d + 10, height), impulse (2 * d + 10, 0.0f),
                                 echoParams (TapeEcho::digital, d, feedback));
        // Sample 2d holds the second repeat, which has passed once through the feedback path.
        return out.left[2 * d];
    };

    // Linear region: twice the input gives exactly twice the repeat (power-of-two scaling is exact).
    const float small = secondRepeat (0.1f, 1.0f);
    EXPECT_GT (small, 0.05f);
    EXPECT_EQ (secondRepeat (0.2f, 1.0f), 2.0f * small);

    // A loud repeat is held at the clamp...
    EXPECT_EQ (secondRepeat (10.0f, 1.0f), 2.0f);
    // ...until feedback passes unity, where the soft limiter (drive 1.1) saturates at 1 / 1.1.
    EXPECT_FLOAT_EQ (secondRepeat (10.0f, 1.25f), 1.0f / 1.1f);
}

// Each pair switches to a different character after loud input with feedback 0.7; the one that
// stays must still ring, the one that switches must be exactly silent for a full second.
TEST (TapeEcho, ModeChangeStartsFromSilenceAndJumpsToTheNewTime)
{
    struct Case
    {
        int from, to;
    };
    for (const auto c : { Case { TapeEcho::tape, TapeEcho::reverse }, Case { TapeEcho::reverse, TapeEcho::digital },
                          Case { TapeEcho::digital, TapeEcho::bucket }, Case { TapeEcho::bucket, TapeEcho::tape } })
    {
        SCOPED_TRACE (testing::Message() << c.from << " -> " << c.to);
        const auto loud = noise (24000, 0.8f, 5);
        const std::vector<float> quiet (48000, 0.0f);

        TapeEcho staying, switching;
        for (auto* echo : { &staying, &switching })
        {
            echo->prepare (rate, 32);
            render (*echo, loud, loud, echoParams (c.from, 12000.0, 0.7f));
        }

        float stayingPeak = 0.0f;
        const auto kept = render (staying, quiet, quiet, echoParams (c.from, 12000.0, 0.7f));
        for (auto v : kept.left)
            stayingPeak = std::max (stayingPeak, std::abs (v));
        EXPECT_GT (stayingPeak, 0.01f);

        const auto cleared = render (switching, quiet, quiet, echoParams (c.to, 12000.0, 0.7f));
        for (size_t j = 0; j < quiet.size(); ++j)
            ASSERT_TRUE (cleared.left[j] == 0.0f && cleared.right[j] == 0.0f) << "at " << j;
    }

    // After the clear the delay does not glide from the old time: it is there at once.
    TapeEcho echo;
    echo.prepare (rate, 32);
    // Noise first fills the line, so a clear is needed for the later impulse to arrive alone.
    render (echo, noise (100, 1.0f, 1), noise (100, 1.0f, 2), echoParams (TapeEcho::tape, 24000.0));
    // Within a character this jump from 24000 to 6000 would glide; after the clear the repeat must
    // sit exactly at 6000.
    const auto out = render (echo, impulse (7000, 1.0f), impulse (7000, 0.0f), echoParams (TapeEcho::digital, 6000.0));
    for (int j = 0; j < 7000; ++j)
        ASSERT_EQ (out.left[(size_t) j], j == 6000 ? 1.0f : 0.0f) << "at " << j;
}

TEST (TapeEcho, ReverseGrainsAreNeverShorterThan64Samples)
{
    // With 64-sample grains an impulse is met by the second grain at sample 63 (window 31/32) and
    // by the first at sample 127 (window 1/32): the two windows share it out and sum to one.
    const auto run = [] (double delay)
    {
        TapeEcho echo;
        echo.prepare (rate, 32);
        return render (echo, impulse (400, 1.0f), impulse (400, 0.0f), echoParams (TapeEcho::reverse, delay));
    };
    // A delay of 10 is raised to the 64-sample minimum grain, so it must give the very same
    // samples as a delay of 64.
    const auto shortDelay = run (10.0);
    const auto grainDelay = run (64.0);
    for (int j = 0; j < 400; ++j)
    {
        const float expected = j == 63 ? 31.0f / 32.0f : (j == 127 ? 1.0f / 32.0f : 0.0f);
        ASSERT_EQ (shortDelay.left[(size_t) j], expected) << "at " << j;
        ASSERT_EQ (grainDelay.left[(size_t) j], expected) << "at " << j;
    }
}

TEST (TapeEcho, ReversePlaysTheRecentPastBackwards)
{
    // Two impulses 100 samples apart come back in the opposite order, still 100 samples apart.
    // With 2048-sample grains the second grain meets an input from time tau at sample 2047 - tau and
    // the first grain at 4095 - tau, each weighted by its triangle window at that moment.
    constexpr int length = 4200;
    TapeEcho echo;
    echo.prepare (rate, 32);
    auto in = impulse (length, 1.0f);
    // The later impulse has half height, so its echoes at 1947 and 3995 come 100 samples before
    // the first impulse's at 2047 and 4095.
    in[100] = 0.5f;
    const auto out = render (echo, in, impulse (length, 0.0f), echoParams (TapeEcho::reverse, 2048.0));
    for (int j = 0; j < length; ++j)
    {
        float expected = 0.0f;
        if (j == 1947) expected = 0.5f * 1846.0f / 2048.0f;
        if (j == 2047) expected = 2046.0f / 2048.0f;
        if (j == 3995) expected = 0.5f * 202.0f / 2048.0f;
        if (j == 4095) expected = 2.0f / 2048.0f;
        ASSERT_EQ (out.left[(size_t) j], expected) << "at " << j;
    }
}

// Covers every character with and without ping-pong, loud input with NaN and infinities at the top
// feedback, then a minute of silence.
TEST (TapeEcho, StaysFiniteAndFreeOfDenormalsThroughAMinuteOfSilenceAfterLoudInput)
{
    for (int mode = TapeEcho::tape; mode <= TapeEcho::reverse; ++mode)
    {
        for (const bool pingPong : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "mode " << mode << " ping-pong " << pingPong);
            TapeEcho echo;
            echo.prepare (rate, 32);
            auto params = echoParams (mode, 6000.0, 0.6f);
            params.wow = 0.7f;
            params.pingPong = pingPong;
            params.tone = 3000.0f;

            // Loud input at the highest feedback, with NaN and infinities mixed in.
            auto loud = noise (48000, 4.0f, 11);
            loud[100] = std::nanf ("");
            loud[200] = INFINITY;
            loud[300] = -INFINITY;
            auto hot = params;
            // 1.3 is the top of the feedback range the literal model clamps to.
            hot.feedback = 1.3f;
            const auto first = render (echo, loud, loud, hot);
            for (size_t j = 0; j < loud.size(); ++j)
                ASSERT_TRUE (std::isfinite (first.left[j]) && std::isfinite (first.right[j])) << "at " << j;

            const std::vector<float> silence (48000, 0.0f);
            // Summed magnitude of both sides over the final second only; at 6000 samples a pass, a
            // minute is 480 passes, and 0.6 to the 480th is about 1e-106 before the filters take
            // anything.
            float lastSecondPeak = 0.0f;
            for (int second = 0; second < 60; ++second)
            {
                const auto out = render (echo, silence, silence, params);
                for (size_t j = 0; j < silence.size(); ++j)
                {
                    for (const float v : { out.left[j], out.right[j] })
                    {
                        ASSERT_TRUE (std::isfinite (v)) << "second " << second;
                        ASSERT_FALSE (isDenormal (v)) << "second " << second;
                        // Once the four-second lines hold only feedback, the limiter keeps every repeat
                        // below 1 / 1.1; interpolation overshoot and BUCKET's highpass at most double it.
                        if (second >= 4)
                        {
                            ASSERT_LT (std::abs (v), 2.5f) << "second " << second;
                        }
                    }
                    if (second == 59)
                        lastSecondPeak = std::max (lastSecondPeak, std::abs (out.left[j]) + std::abs (out.right[j]));
                }
            }
            // Feedback 0.6 every 125 ms: far below anything audible after a minute.
            EXPECT_LT (lastSecondPeak, 1.0e-20f);
        }
    }
}

// The mode loop runs one past reverse, so a value beyond the last character is covered too.
TEST (TapeEcho, ProcessNeverAllocatesInAnyMode)
{
    const auto input = noise (4800, 0.5f, 3);
    std::vector<float> outL (input.size()), outR (input.size());
    for (int mode = TapeEcho::tape; mode <= TapeEcho::reverse + 1; ++mode)
    {
        TapeEcho echo;
        echo.prepare (rate, 32);
        auto params = echoParams (mode, 1200.0, 0.9f);
        params.wow = 0.5f;
        // Counts allocations across both ping-pong settings and both call patterns for this mode.
        vimo::test::AllocationCounter counter;
        for (const bool pingPong : { false, true })
        {
            params.pingPong = pingPong;
            // Both inputs point at the same buffer in the chunked calls.
            for (size_t start = 0; start < input.size(); start += 32)
                echo.process (input.data() + start, input.data() + start, outL.data() + start, outR.data() + start, 32, params);
            // One sample at a time, as an effect slot calls it, and with no input at all.
            for (size_t j = 0; j < 256; ++j)
                echo.process (input.data() + j, nullptr, outL.data() + j, outR.data() + j, 1, params);
        }
        EXPECT_EQ (counter.allocations(), 0) << "mode " << mode;
    }
}

// Without prepare, process must write nothing; the prefilled 0.25 and -0.25 show any write.
TEST (TapeEcho, UnpreparedEchoLeavesTheOutputsAlone)
{
    TapeEcho echo;
    std::vector<float> in (64, 1.0f), outL (64, 0.25f), outR (64, -0.25f);
    echo.process (in.data(), in.data(), outL.data(), outR.data(), 64, echoParams (TapeEcho::tape, 1.0));
    for (size_t j = 0; j < 64; ++j)
    {
        EXPECT_EQ (outL[j], 0.25f);
        EXPECT_EQ (outR[j], -0.25f);
    }
}

namespace
{
// The echo's formulas written out literally, in double, with fresh sines every sample.
struct LiteralEcho
{
    // smoothed at 0 means no delay has been set yet; the first step snaps it to the target instead
    // of gliding.
    int n = lineLength, writePos = 0;
    std::vector<double> lineL = std::vector<double> ((size_t) lineLength), lineR = lineL;
    double smoothed = 0, wowPhase = 0, flutterPhase = 0, reversePhase = 0;
    // Per-channel states: the tone lowpass, a second lowpass used only by bucket, and the lowpass
    // whose output is subtracted to form the highpass.
    double low[2] {}, low2[2] {}, high[2] {};

    // Four-point cubic (Catmull-Rom form) around index i, wrapping at both ends; at t = 0 it
    // returns line[i] exactly.
    double cubic (const std::vector<double>& line, double p) const
    {
        const int i = (int) p;
        const double t = p - i;
        const double s0 = line[(size_t) ((i - 1 + n) % n)], s1 = line[(size_t) i];
        const double s2 = line[(size_t) ((i + 1) % n)], s3 = line[(size_t) ((i + 2) % n)];
        return s1 + t * (0.5 * (s2 - s0) + t * ((s0 - 2.5 * s1 + 2 * s2 - 0.5 * s3) + t * (0.5 * (s3 - s0) + 1.5 * (s1 - s2))));
    }

    // Reads before it writes, so a delay of d reads the sample written d steps ago; for example
    // writePos 24000 with d 24000 reads index 0.
    std::pair<double, double> step (double inL, double inR, const TapeEcho::Params& p)
    {
        const double pi = 3.141592653589793;
        const int m = p.mode;
        // Reverse reads up to 2h + 1 behind, so its delay is limited to half the line.
        const double highest = m == TapeEcho::reverse ? n / 2 - 8 : n - 8;
        const double target = p.delay < 1 ? 1 : std::min (p.delay, highest);
        if (smoothed <= 0)
            smoothed = target;
        // Per-sample glide coefficient; for tape at 48 kHz it is 1 - exp(-1/5760), about 1.74e-4.
        const double glide = 1 - std::exp (-1 / ((m == TapeEcho::digital ? 0.01 : 0.12) * rate));
        double cutoff = std::clamp ((double) p.tone, 0.0, 1e30);
        // Bucket's tone never opens above 3000 Hz; all characters then clamp to 200 to 16000 Hz.
        if (m == TapeEcho::bucket)
            cutoff = std::min (cutoff, 3000.0);
        cutoff = std::clamp (cutoff, 200.0, 16000.0);
        const double lc = 1 - std::exp (-2 * pi * cutoff / rate);
        // Highpass corner in Hz: 30 for digital, 140 for bucket, 90 for tape and reverse.
        const double hc = 1 - std::exp (-2 * pi * (m == TapeEcho::digital ? 30 : m == TapeEcho::bucket ? 140 : 90) / rate);
        const double f = std::clamp ((double) p.feedback, 0.0, 1.3);
        const double wow = std::clamp ((double) p.wow, 0.0, 1.0);
        // Digital has no wobble and bucket a third of it or so (0.35 of wow).
        const double depth = m == TapeEcho::digital ? 0 : m == TapeEcho::bucket ? 0.35 * wow : wow;

        smoothed += glide * (target - smoothed);
        double y[2] = { 0, 0 };
        if (m != TapeEcho::reverse)
        {
            // At 48 kHz and full depth the wow swings the delay by 168 samples and the flutter by
            // 28.8.
            double d = smoothed + depth * (0.0035 * rate * std::sin (2 * pi * wowPhase) + 0.0006 * rate * std::sin (2 * pi * flutterPhase));
            d = std::clamp (d, 1.0, n - 8.0);
            double at = writePos - d;
            while (at < 0)
                at += n;
            y[0] = cubic (lineL, at);
            y[1] = cubic (lineR, at);
        }
        else
        {
            // Two grains half a cycle apart; each reads 2gh + 1 behind, moving back twice as fast
            // as the write advances, so it plays backwards, and their triangle windows always sum
            // to one.
            const double h = std::max (smoothed, 64.0);
            for (const double g : { reversePhase - std::floor (reversePhase), reversePhase + 0.5 - std::floor (reversePhase + 0.5) })
            {
                double at = writePos - std::clamp (2 * g * h + 1, 1.0, n - 8.0);
                while (at < 0)
                    at += n;
                y[0] += (1 - std::abs (2 * g - 1)) * cubic (lineL, at);
                y[1] += (1 - std::abs (2 * g - 1)) * cubic (lineR, at);
            }
            // Advancing 1/h per sample makes each grain h samples long.
            reversePhase += 1 / h;
            reversePhase -= std::floor (reversePhase);
        }
        double w[2], fb[2];
        for (int c = 0; c < 2; ++c)
        {
            low[c] += lc * (y[c] - low[c]);
            double v = low[c];
            if (m == TapeEcho::bucket)
            {
                low2[c] += lc * (low[c] - low2[c]);
                v = low2[c];
            }
            high[c] += hc * (v - high[c]);
            // The tone lowpass output minus its own slow lowpass is the highpassed signal that is
            // both fed back and, for bucket, heard.
            w[c] = v - high[c];
            fb[c] = f * w[c];
            // Hard clamp only for digital at feedback up to 1; everything else goes through the
            // soft curve.
            if (m == TapeEcho::digital && f <= 1)
                fb[c] = std::clamp (fb[c], -2.0, 2.0);
            else
            {
                const double drive = m == TapeEcho::bucket ? 1.8 : 1.1, v3 = std::clamp (drive * fb[c], -3.0, 3.0);
                // The rational curve reaches exactly 1 at v3 = 3, where the clamp takes over, so
                // the output is continuous and tops out at 1 / drive; 1 / 1.1 for tape.
                fb[c] = v3 * (27 + v3 * v3) / (27 + 9 * v3 * v3) / drive;
            }
        }
        if (p.pingPong)
        {
            lineL[(size_t) writePos] = 0.5 * (inL + inR) + fb[1];
            lineR[(size_t) writePos] = fb[0];
        }
        else
        {
            lineL[(size_t) writePos] = inL + fb[0];
            lineR[(size_t) writePos] = inR + fb[1];
        }
        // Wow at 0.9 Hz for bucket, 0.55 Hz otherwise; flutter at 6.3 Hz for all.
        wowPhase += (m == TapeEcho::bucket ? 0.9 : 0.55) / rate;
        wowPhase -= std::floor (wowPhase);
        flutterPhase += 6.3 / rate;
        flutterPhase -= std::floor (flutterPhase);
        writePos = (writePos + 1) % n;
        // Bucket is heard after its filters; the other characters are heard straight from the
        // read, so tone shapes only their repeats.
        const double heard[2] = { m == TapeEcho::bucket ? w[0] : y[0], m == TapeEcho::bucket ? w[1] : y[1] };
        return { p.level * heard[0], p.level * heard[1] };
    }
};
} // namespace

TEST (TapeEcho, EveryModeFollowsItsFormulasThroughWobbleGlideAndFeedback)
{
    const int length = 30000;
    const auto inL = noise (length, 0.5f, 41), inR = noise (length, 0.5f, 42);
    // The engine calls in chunks of 32; an effect slot calls one sample at a time, and a host's odd
    // block sizes give odd chunks: every call pattern must give the formulas.
    for (const int callSize : { 32, 1, 7 })
    {
        for (int mode = TapeEcho::tape; mode <= TapeEcho::reverse; ++mode)
        {
            for (const bool pingPong : { false, true })
            {
                SCOPED_TRACE (testing::Message() << "mode " << mode << " ping-pong " << pingPong << " calls of " << callSize);
                TapeEcho echo;
                echo.prepare (rate, 32);
                LiteralEcho literal;
                auto params = echoParams (mode, 3000.0, 0.9f);
                params.wow = 0.8f;
                params.pingPong = pingPong;
                params.level = 0.7f;

                std::vector<float> outL (32), outR (32);
                double worst = 0.0, peak = 0.0;
                for (int start = 0; start < length; start += callSize)
                {
                    // The last call is short when the length is not a multiple of the call size;
                    // 30000 in calls of 7 ends with 5.
                    const int n = std::min (callSize, length - start);
                    // The change at 12000 makes the delay glide from 3000 to 2200 part way
                    // through.
                    params.delay = start < 12000 ? 3000.0 : 2200.0; // a glide half-way through
                    params.tone = start < 20000 ? 4000.0f : 2500.0f; // and a darker tone later
                    // Outputs are cleared before each call, so the comparison holds whether
                    // process writes or adds.
                    std::fill (outL.begin(), outL.end(), 0.0f);
                    std::fill (outR.begin(), outR.end(), 0.0f);
                    echo.process (inL.data() + start, inR.data() + start, outL.data(), outR.data(), n, params);
                    for (int j = 0; j < n; ++j)
                    {
                        // The literal model steps once per engine sample with the same Params that
                        // call used.
                        const auto [l, r] = literal.step (inL[(size_t) (start + j)], inR[(size_t) (start + j)], params);
                        worst = std::max ({ worst, std::abs (outL[(size_t) j] - l), std::abs (outR[(size_t) j] - r) });
                        peak = std::max ({ peak, std::abs (l), std::abs (r) });
                    }
                }
                // A peak above 0.1 shows the signal was not trivially silent, so the relative
                // bound means something.
                EXPECT_GT (peak, 0.1);
                // Float lines against double formulas: agreement to about a part in a hundred thousand.
                EXPECT_LT (worst, 1.0e-5 * peak);
            }
        }
    }
}
