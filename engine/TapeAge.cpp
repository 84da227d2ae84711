// AGE's per-sample ageing: wow and flutter, saturation, loss with hiss, dropouts, in that order.
#include "engine/TapeAge.h"

#include "engine/DspMath.h"

#include <algorithm>
#include <cmath>

namespace vimo::zemb
{
namespace
{
constexpr double twoPi = 6.28318530717958647692;

float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }
} // namespace

void TapeAge::prepare (double sampleRate)
{
    rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    secondsPerSample = 1.0 / rate;
    driftFollow = (float) (1.0 / (0.3 * rate));     // drift glides over 300 ms
    dropoutFollow = (float) (1.0 / (0.005 * rate)); // a dropout dips and recovers over 5 ms
    wowFlutter.prepare (rate);
    const auto length = (size_t) (0.02 * rate) + 8;   // 20 ms: deeper than the widest wow and flutter
    lineLeft.assign (length, 0.0f);
    lineRight.assign (length, 0.0f);
    reset();
}

void TapeAge::reset() noexcept
{
    std::fill (lineLeft.begin(), lineLeft.end(), 0.0f);
    std::fill (lineRight.begin(), lineRight.end(), 0.0f);
    writeIndex = 0;

    for (auto& stage : lossState)
        stage[0] = stage[1] = 0.0f;

    dropoutGain = 1.0f;
    dropoutTarget = 1.0f;
    dropoutCountdown = 0;
}

void TapeAge::setChunk (float wow, float flutter, float saturate, float loss, float dropout, float moduleGain) noexcept
{
    wowAmount = finiteOrZero (wow);
    flutterAmount = finiteOrZero (flutter);
    saturateAmount = finiteOrZero (saturate);
    lossAmount = finiteOrZero (loss);
    dropoutAmount = finiteOrZero (dropout);
    gain = finiteOrZero (moduleGain);
    active = wowAmount + flutterAmount + saturateAmount + lossAmount + dropoutAmount >= 0.0005f;
    bends = wowAmount + flutterAmount > 0.0f;

    flutterDepth = flutterAmount * 0.0007 * rate;   // up to 0.7 ms
    wowDepth = wowAmount * 0.0045 * rate;           // up to 4.5 ms

    // x += (tanh(s x) s^−0.8 − x) × min(2 sat, 1), s = 1 + 8 sat
    saturateDrive = 1.0f + 8.0f * saturateAmount;
    saturateNorm = std::pow (saturateDrive, -0.8f);
    saturateBlend = std::min (2.0f * saturateAmount, 1.0f);

    // 18 kHz falling to 2.2 kHz as loss rises (0.1222… = 2.2 / 18), and a low cut from 25 to 285 Hz
    lossLowCoefficient = (float) (1.0 - std::exp (-twoPi * 18000.0 * std::pow (0.12222222222222222, (double) lossAmount) / rate));
    lossCutCoefficient = (float) (1.0 - std::exp (-twoPi * (25.0 + 260.0 * lossAmount) / rate));
    sideKeep = 1.0f - 0.7f * lossAmount;
    hissLevel = gain * lossAmount * lossAmount * 0.006f;

    // about 1.4 dropouts per second at full amount
    dropoutChance = 1.4f * dropoutAmount / (float) rate;
}

void TapeAge::draw (int sample, juce::Random& random) noexcept
{
    if (! active || lineLeft.empty())
        return;

    const auto s = (size_t) sample;

    if (bends)
    {
        // the wow's speed drifts towards a new random target every 350 ms
        if (driftCountdown-- < 2)
        {
            driftCountdown = (int) (0.35 * rate);
            driftTarget = 2.0f * random.nextFloat() - 1.0f;
        }

        drift += (driftTarget - drift) * driftFollow;
        wowFlutter.advance ((0.45 + 0.3 * drift) * secondsPerSample);

        // the shapes within TapeWowFlutter::errorBound of their sines
        const double delay = flutterDepth * wowFlutter.flutterShape() + wowDepth * wowFlutter.wowShape();
        plannedDelay[s] = std::clamp (delay, 0.0, (double) ((int) lineLeft.size() - 4));
    }

    if (lossAmount > 0.0f)
    {
        hissDrift += (2.0f * random.nextFloat() - 1.0f - hissDrift) * 0.45f;
        plannedHiss[s] = hissLevel * hissDrift;
    }

    plannedGain[s] = 1.0f;   // x 1 leaves every frame exactly as it is

    if (dropoutAmount > 0.0f || dropoutGain < 0.9999f)
    {
        if (dropoutCountdown < 1)
        {
            if (dropoutChance > random.nextFloat())
            {
                dropoutCountdown = (int) ((random.nextDouble() * 0.22 + 0.03) * rate);   // 30 to 250 ms
                dropoutTarget = 1.0f - dropoutAmount * (0.4f + 0.55f * random.nextFloat());
            }
        }
        else if (--dropoutCountdown == 0)
        {
            dropoutTarget = 1.0f;
        }

        dropoutGain += (dropoutTarget - dropoutGain) * dropoutFollow;
        plannedGain[s] = dropoutGain;
    }
}

void TapeAge::bend (float& left, float& right, int written, double delay) const noexcept
{
    const int size = (int) lineLeft.size();
    double position = written - delay;
    if (position < 0.0)
        position += size;

    const int i0 = std::min ((int) position, size - 1);
    const int i1 = i0 + 1 < size ? i0 + 1 : 0;
    const float t = (float) (position - i0);

    left = lineLeft[(size_t) i0] + (lineLeft[(size_t) i1] - lineLeft[(size_t) i0]) * t;
    right = lineRight[(size_t) i0] + (lineRight[(size_t) i1] - lineRight[(size_t) i0]) * t;
}

void TapeAge::restLoss (float left, float right) noexcept
{
    // Unused, the loss filters rest on the signal, so loss comes back in without a step.
    lossState[0][0] = lossState[1][0] = left;
    lossState[0][1] = lossState[1][1] = right;
    lossState[2][0] = lossState[2][1] = 0.0f;
}

void TapeAge::lose (float& left, float& right, float hiss) noexcept
{
    const float low = lossLowCoefficient;
    const float cut = lossCutCoefficient;
    float* channel[2] = { &left, &right };

    for (int c = 0; c < 2; ++c)
    {
        float x = *channel[c];
        lossState[0][c] += (x - lossState[0][c]) * low;
        lossState[1][c] += (lossState[0][c] - lossState[1][c]) * low;
        x = lossState[1][c];
        lossState[2][c] += (x - lossState[2][c]) * cut;
        *channel[c] = x - lossState[2][c];
    }

    // the image narrows as the tape wears
    const float mid = 0.5f * (left + right);
    const float side = 0.5f * (left - right) * sideKeep;
    left = mid + side + hiss;
    right = mid - side + 0.8f * hiss;
}

// x += (tanh(s x) s^−0.8 − x) × min(2 sat, 1), both channels' tanh at once
void TapeAge::saturate (float& left, float& right) const noexcept
{
    const __m128 shaped = dsp::fastTanhPair (_mm_setr_ps (saturateDrive * left, saturateDrive * right, 0.0f, 0.0f));
    left += (_mm_cvtss_f32 (shaped) * saturateNorm - left) * saturateBlend;
    right += (_mm_cvtss_f32 (_mm_shuffle_ps (shaped, shaped, 1)) * saturateNorm - right) * saturateBlend;
}

void TapeAge::processChunk (float* left, float* right, int count) noexcept
{
    const int size = (int) lineLeft.size();
    if (size == 0)
        return;

    for (int i = 0; i < count; ++i)
    {
        float l = left[i], r = right[i];
        const int written = writeIndex;
        lineLeft[(size_t) written] = l;
        lineRight[(size_t) written] = r;
        writeIndex = written + 1 < size ? written + 1 : 0;

        if (! active)
        {
            restLoss (l, r);
            continue;
        }

        if (bends)
            bend (l, r, written, plannedDelay[(size_t) i]);

        if (saturateAmount > 0.0f)
            saturate (l, r);

        if (lossAmount > 0.0f)
            lose (l, r, plannedHiss[(size_t) i]);
        else
            restLoss (l, r);

        left[i] = l * plannedGain[(size_t) i];
        right[i] = r * plannedGain[(size_t) i];
    }
}

void TapeAge::process (float& left, float& right, juce::Random& random) noexcept
{
    draw (0, random);
    processChunk (&left, &right, 1);
}
} // namespace vimo::zemb
