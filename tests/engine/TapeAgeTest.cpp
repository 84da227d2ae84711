#include "engine/TapeAge.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <vector>

using vimo::zemb::TapeAge;

namespace
{
constexpr double twoPi = 6.283185307179586;

// AGE worked sample by sample from its formulas, with the sines and tanh in double. The float
// state (lines, drift, filters, gains) takes the same float steps as the engine's, so the two can
// only part by the rounding of the shapes and of tanh, never by a different draw or a slow drift.
struct LiteralAge
{
    explicit LiteralAge (double sampleRate)
        : rate (sampleRate), lineLeft ((size_t) (0.02 * rate) + 8, 0.0f), lineRight (lineLeft)
    {
    }

    void process (float& left, float& right, float wow, float flutter, float sat, float loss, float drop,
                  float moduleGain, juce::Random& random)
    {
        const int size = (int) lineLeft.size();
        const int written = writeIndex;
        lineLeft[(size_t) written] = left;
        lineRight[(size_t) written] = right;
        writeIndex = (writeIndex + 1) % size;

        if (wow + flutter + sat + loss + drop < 0.0005f)
        {
            rest (left, right);
            return;
        }

        if (wow + flutter > 0.0f)
        {
            if (driftCountdown-- < 2)
            {
                driftCountdown = (int) (0.35 * rate);
                driftTarget = 2.0f * random.nextFloat() - 1.0f;
            }
            drift += (driftTarget - drift) * (float) (1.0 / (0.3 * rate));
            wowPhase = inUnit (wowPhase + (0.45 + 0.3 * drift) / rate);
            flutterPhase = inUnit (flutterPhase + 7.3 / rate);

            double delay = flutter * 0.0007 * rate
                               * (0.5 + 0.35 * std::sin (twoPi * flutterPhase) + 0.15 * std::sin (11.498229112138644 * flutterPhase))
                           + wow * 0.0045 * rate * (0.5 + 0.5 * std::sin (twoPi * wowPhase));
            delay = std::clamp (delay, 0.0, (double) (size - 4));
            double position = written - delay;
            if (position < 0.0)
                position += size;
            const int i0 = std::min ((int) position, size - 1);
            const int i1 = (i0 + 1) % size;
            const auto t = (float) (position - i0);
            left = lineLeft[(size_t) i0] + (lineLeft[(size_t) i1] - lineLeft[(size_t) i0]) * t;
            right = lineRight[(size_t) i0] + (lineRight[(size_t) i1] - lineRight[(size_t) i0]) * t;
        }

        if (sat > 0.0f)
        {
            const float s = 1.0f + 8.0f * sat;
            const float norm = std::pow (s, -0.8f);
            const float blend = std::min (2.0f * sat, 1.0f);
            for (float* x : { &left, &right })
                *x += ((float) std::tanh ((double) (s * *x)) * norm - *x) * blend;
        }

        if (loss > 0.0f)
        {
            const auto low = (float) (1.0 - std::exp (-twoPi * 18000.0 * std::pow (0.12222222222222222, (double) loss) / rate));
            const auto cut = (float) (1.0 - std::exp (-twoPi * (25.0 + 260.0 * loss) / rate));
            float* channel[2] = { &left, &right };
            for (int c = 0; c < 2; ++c)
            {
                lossState[0][c] += (*channel[c] - lossState[0][c]) * low;
                lossState[1][c] += (lossState[0][c] - lossState[1][c]) * low;
                lossState[2][c] += (lossState[1][c] - lossState[2][c]) * cut;
                *channel[c] = lossState[1][c] - lossState[2][c];
            }
            hissDrift += (2.0f * random.nextFloat() - 1.0f - hissDrift) * 0.45f;
            const float hiss = moduleGain * loss * loss * 0.006f * hissDrift;
            const float mid = 0.5f * (left + right);
            const float side = 0.5f * (left - right) * (1.0f - 0.7f * loss);
            left = mid + side + hiss;
            right = mid - side + 0.8f * hiss;
        }
        else
        {
            rest (left, right);
        }

        if (drop > 0.0f || dropoutGain < 0.9999f)
        {
            if (dropoutCountdown < 1)
            {
                if (1.4f * drop / (float) rate > random.nextFloat())
                {
                    dropoutCountdown = (int) ((random.nextDouble() * 0.22 + 0.03) * rate);
                    dropoutTarget = 1.0f - drop * (0.4f + 0.55f * random.nextFloat());
                }
            }
            else if (--dropoutCountdown == 0)
            {
                dropoutTarget = 1.0f;
            }
            dropoutGain += (dropoutTarget - dropoutGain) * (float) (1.0 / (0.005 * rate));
            left *= dropoutGain;
            right *= dropoutGain;
        }
    }

    // unused, the loss filters rest on the signal
    void rest (float left, float right)
    {
        lossState[0][0] = lossState[1][0] = left;
        lossState[0][1] = lossState[1][1] = right;
        lossState[2][0] = lossState[2][1] = 0.0f;
    }

    static double inUnit (double phase) { return phase - std::floor (phase); }

    double rate;
    std::vector<float> lineLeft, lineRight;
    int writeIndex = 0;
    double wowPhase = 0.0, flutterPhase = 0.0;
    float drift = 0.0f, driftTarget = 0.0f;
    int driftCountdown = 0;
    float lossState[3][2] = {};
    float hissDrift = 0.0f;
    float dropoutGain = 1.0f, dropoutTarget = 1.0f;
    int dropoutCountdown = 0;
};
} // namespace

// Twenty seconds of noise with every amount and the module gain sweeping on its own slow course, each
// of them through zero and AGE as a whole resting now and then: the engine's AGE against the literal
// one. The shapes steer a delay of up to 500 samples (at 96 kHz) on noise whose steps between
// neighbours reach 2, so an error e in a shape moves the output by up to 1000 e; the shapes are within
// 1e-10 and tanh within a float step, which leaves the two a few float steps apart, well within 2e-6.
// Sines of single precision phases, some 4e-7 off, already part them by 4e-5 and more. Both draw the
// same numbers in the same order.
TEST (TapeAge, FollowsItsFormulasSampleBySampleWhileEveryAmountMoves)
{
    for (const double rate : { 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        TapeAge age;
        age.prepare (rate);
        LiteralAge literal (rate);
        juce::Random random (7749), literalRandom (7749), noise (3);

        constexpr int chunk = 32;
        const auto chunks = (int) (20.0 * rate / chunk);
        double worst = 0.0;
        long dipped = 0;
        for (int k = 0; k < chunks; ++k)
        {
            const double seconds = k * chunk / rate;
            // each amount swings between -0.3 and 1.1 and is held at 0 below 0; every 7 s AGE rests for 1 s
            auto sweep = [seconds] (double period, double offset) {
                return (float) std::clamp (0.4 + 0.7 * std::sin (twoPi * (seconds / period + offset)), 0.0, 1.0);
            };
            const float on = std::fmod (seconds, 7.0) < 6.0 ? 1.0f : 0.0f;
            const float moduleGain = on * sweep (5.3, 0.1);
            const float wow = sweep (3.1, 0.0) * moduleGain, flutter = sweep (4.3, 0.3) * moduleGain;
            const float sat = sweep (2.3, 0.5) * moduleGain, loss = sweep (3.7, 0.7) * moduleGain;
            const float drop = sweep (6.1, 0.9) * moduleGain;
            age.setChunk (wow, flutter, sat, loss, drop, moduleGain);

            for (int i = 0; i < chunk; ++i)
            {
                float left = 2.0f * noise.nextFloat() - 1.0f, right = 2.0f * noise.nextFloat() - 1.0f;
                float literalLeft = left, literalRight = right;
                age.process (left, right, random);
                literal.process (literalLeft, literalRight, wow, flutter, sat, loss, drop, moduleGain, literalRandom);
                worst = std::max ({ worst, (double) std::abs (left - literalLeft), (double) std::abs (right - literalRight) });
                dipped += literal.dropoutGain < 0.7f ? 1 : 0;
            }
        }

        EXPECT_LE (worst, 2.0e-6);
        EXPECT_GT (dipped, 0);   // dropouts did happen
        EXPECT_EQ (random.nextInt(), literalRandom.nextInt());
    }
}

// The engine takes AGE's draws in its sample loop and works the audio over the chunk afterwards:
// that must sound exactly as sample by sample and leave the generator where it would have been,
// for chunks of any length and with every amount moving, AGE resting and coming back.
TEST (TapeAge, DrawsThenAChunkSoundAsSampleBySample)
{
    for (const int chunk : { 1, 7, 32 })
    {
        SCOPED_TRACE (chunk);
        TapeAge bySample, byChunk;
        bySample.prepare (48000.0);
        byChunk.prepare (48000.0);
        juce::Random sampleRandom (7749), chunkRandom (7749), noise (5);
        std::vector<float> left ((size_t) chunk), right ((size_t) chunk);
        long differing = 0, changed = 0;

        for (int k = 0; k < (int) (8.0 * 48000.0 / chunk); ++k)
        {
            const double seconds = k * chunk / 48000.0;
            auto sweep = [seconds] (double period) { return (float) std::clamp (0.5 + 0.8 * std::sin (twoPi * seconds / period), 0.0, 1.0); };
            const float gain = std::fmod (seconds, 3.0) < 2.5 ? 1.0f : 0.0f;
            for (auto* age : { &bySample, &byChunk })
                age->setChunk (sweep (1.1) * gain, sweep (1.7) * gain, sweep (0.9) * gain, sweep (1.3) * gain, sweep (2.3) * gain, gain);

            for (int i = 0; i < chunk; ++i)
            {
                left[(size_t) i] = 2.0f * noise.nextFloat() - 1.0f;
                right[(size_t) i] = 2.0f * noise.nextFloat() - 1.0f;
            }

            auto expectedLeft = left, expectedRight = right;
            for (int i = 0; i < chunk; ++i)
            {
                bySample.process (expectedLeft[(size_t) i], expectedRight[(size_t) i], sampleRandom);
                byChunk.draw (i, chunkRandom);
                (void) noise.nextInt();   // the grains' draws between AGE's
                (void) sampleRandom.nextInt();
                (void) chunkRandom.nextInt();
            }

            const auto input = left;
            byChunk.processChunk (left.data(), right.data(), chunk);

            for (size_t i = 0; i < (size_t) chunk; ++i)
            {
                differing += (left[i] != expectedLeft[i] || right[i] != expectedRight[i]) ? 1 : 0;
                changed += left[i] != input[i] ? 1 : 0;
            }
        }

        EXPECT_EQ (differing, 0);
        EXPECT_GT (changed, 0);   // AGE did work on the audio
        EXPECT_EQ (sampleRandom.nextInt(), chunkRandom.nextInt());
    }
}
