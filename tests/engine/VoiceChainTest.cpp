// The voice chain and output: the limiter's ceiling, the dry setting, the dry/wet law with its level
// match, click-free module switches and a chain that stays finite after abuse.
#include "engine/OutputLimiter.h"
#include "tests/engine/EngineTestRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using vimo::test::EngineRig;
using vimo::zemb::OutputLimiter;

namespace
{
using Settings = std::vector<std::pair<int, float>>;

constexpr int pVimoMode = 0, pVimoSize = 5, pVimoBlur = 6, pVimoDensity = 7, pVimoMix = 9;
constexpr int pColorType = 12, pColorMix = 15, pMotionType = 16, pMotionMix = 19;
constexpr int pAgeWow = 20, pAgeFlutter = 21, pAgeSaturate = 22, pAgeLoss = 23, pAgeDropout = 24;
constexpr int pEchoLevel = 25, pEchoFeedback = 27, pSpaceLevel = 31, pSpaceDecay = 33, pSpaceFreeze = 36;
constexpr int pWetMix = 37, pOutputGain = 38, pBypass = 39;
constexpr int pSeqGate = 77;
constexpr int pFilterType = 172, pFilterCutoff = 173, pFilterReso = 174, pFilterDrive = 175;
constexpr int pVimoOn = 183, pEchoType = 193, pSpaceType = 194;

// 10^(−1/20): the output's promise
const float minusOneDb = std::pow (10.0f, -1.0f / 20.0f);

// Everything on and pushed: GRAIN cloud, resonant driven filter, both slots, all of AGE, a
// self-oscillating bucket echo, a long shimmer, FX ONLY and the output raised.
const Settings everythingOn {
    { pVimoMode, 2.0f }, { pVimoSize, 1000.0f }, { pVimoDensity, 1.0f }, { pVimoBlur, 0.7f }, { pVimoMix, 1.0f },
    { pFilterType, 1.0f }, { pFilterReso, 1.0f }, { pFilterDrive, 1.0f }, { pFilterCutoff, 800.0f },
    { pColorType, 1.0f }, { pColorMix, 1.0f }, { pMotionType, 4.0f }, { pMotionMix, 1.0f },
    { pAgeWow, 1.0f }, { pAgeFlutter, 1.0f }, { pAgeSaturate, 1.0f }, { pAgeLoss, 1.0f }, { pAgeDropout, 1.0f },
    { pEchoLevel, 1.0f }, { pEchoFeedback, 1.25f }, { pEchoType, 2.0f },
    { pSpaceLevel, 1.0f }, { pSpaceDecay, 30.0f }, { pSpaceType, 4.0f },
    { pWetMix, 1.0f }, { pOutputGain, 12.0f },
};

void apply (EngineRig& rig, const Settings& settings)
{
    for (const auto& [index, value] : settings)
        rig.set (index, value);
}

// Stereo noise plus a low sine, scaled to a peak level.
struct Signal
{
    Signal (int count, float peak, int seed = 3) : left ((size_t) count), right ((size_t) count)
    {
        juce::Random random (seed);
        for (int i = 0; i < count; ++i)
        {
            const float tone = std::sin (6.2831853f * 97.0f * (float) i / 48000.0f);
            left[(size_t) i] = peak * (0.6f * tone + 0.4f * (2.0f * random.nextFloat() - 1.0f));
            right[(size_t) i] = peak * (0.6f * tone - 0.4f * (2.0f * random.nextFloat() - 1.0f));
        }
    }

    std::vector<float> left, right;
};

float largestMagnitude (const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (const float s : samples)
        peak = std::max (peak, std::abs (s));
    return peak;
}
} // namespace

//==============================================================================
TEST (OutputLimiter, PassesUpToTheKneeAndBendsLouderSamplesBelowMinusOneDecibel)
{
    // Below the knee the sample is untouched, bit for bit.
    for (const float x : { 0.0f, 0.25f, -0.5f, 0.7f, -0.7f })
        EXPECT_EQ (OutputLimiter::limit (x), x);

    // Above it: 0.7 + 0.19 tanh((|x| − 0.7) / 0.19), odd in x.
    for (const double x : { 0.75, 1.0, 2.0, 16.0 })
    {
        const double expected = 0.7 + 0.19 * std::tanh ((x - 0.7) / 0.19);
        EXPECT_NEAR (OutputLimiter::limit ((float) x), expected, 1.0e-6) << x;
        EXPECT_NEAR (OutputLimiter::limit ((float) -x), -expected, 1.0e-6) << x;
    }

    EXPECT_NEAR (OutputLimiter::limit (1.0f), 0.8745f, 1.0e-4f);

    // Rising and never past 0.89 (about −1 dBFS), however loud.
    float previous = 0.7f;
    for (float x = 0.7f; x < 1000.0f; x *= 1.01f)
    {
        const float y = OutputLimiter::limit (x);
        EXPECT_GE (y, previous);
        EXPECT_LE (y, 0.89f);
        previous = y;
    }

    EXPECT_LE (OutputLimiter::limit (std::numeric_limits<float>::infinity()), 0.89f);
    EXPECT_EQ (OutputLimiter::limit (std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST (VoiceChain, OutputNeverPassesMinusOneDecibelForInputUpToPlusTwentyFour)
{
    const std::vector<std::pair<const char*, Settings>> cases {
        { "defaults", {} },
        { "dry, output +12 dB", { { pWetMix, 0.0f }, { pOutputGain, 12.0f } } },
        { "DRY + FX, resonant LP 24", { { pFilterType, 1.0f }, { pFilterReso, 1.0f }, { pOutputGain, 12.0f } } },
        { "bypass with ringing echo", { { pBypass, 1.0f }, { pEchoLevel, 1.0f }, { pEchoFeedback, 1.25f }, { pOutputGain, 12.0f } } },
        { "everything on", everythingOn },
    };

    for (const auto& [name, settings] : cases)
    {
        SCOPED_TRACE (name);
        EngineRig rig;
        apply (rig, settings);

        const int count = 48000;
        Signal loud (count, std::pow (10.0f, 24.0f / 20.0f));   // +24 dBFS peaks
        rig.render (loud.left.data(), loud.right.data(), count);

        EXPECT_LE (largestMagnitude (loud.left), minusOneDb);
        EXPECT_LE (largestMagnitude (loud.right), minusOneDb);
        EXPECT_LE (rig.outPeak, minusOneDb);
        EXPECT_GT (rig.outPeak, 0.5f);   // it is limited, not muted
    }
}

TEST (VoiceChain, TheDrySettingPassesTheInputBitForBitWhateverTheChainDoes)
{
    const std::vector<std::pair<const char*, Settings>> cases {
        { "defaults", { { pWetMix, 0.0f } } },
        { "everything on", [] { auto s = everythingOn; s.push_back ({ pWetMix, 0.0f }); s.push_back ({ pOutputGain, 0.0f }); return s; }() },
    };

    for (const auto& [name, settings] : cases)
    {
        SCOPED_TRACE (name);
        EngineRig rig;
        apply (rig, settings);

        const int count = 24000;
        Signal in (count, 0.69f);   // below the limiter's knee
        auto left = in.left, right = in.right;
        rig.render (left.data(), right.data(), count);

        EXPECT_EQ (left, in.left);
        EXPECT_EQ (right, in.right);
    }
}

TEST (VoiceChain, WetMixMovesFromDryThroughTheChainToFxOnlyWithTheLevelMatched)
{
    // A DC input, every effect off, the STEPS gate holding the wet at half (all steps 0.5, gate 1).
    // With dry gain D = 1 − min(2w, 1), wet gain W = min(2w, 1), FX share f = clamp(2w − 1, 0, 1):
    // the wet is (1 − f) of the input; the level match settles at f (1/(1 − f) − 1) + 1, so
    // out = in (D + 0.5 W (1 − f) match).
    struct Case { float wetMix; float expectedGain; };
    const Case cases[] = {
        { 0.0f, 1.0f },       // dry alone
        { 0.25f, 0.75f },     // 0.5 dry + 0.5 × half wet
        { 0.5f, 0.5f },       // the chain alone: DRY + FX
        { 0.75f, 0.375f },    // half the dry share removed, the wet raised 1.5×
        { 1.0f, 0.0f },       // FX ONLY: the untouched dry share is removed and silence is not raised
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.wetMix);
        EngineRig rig;
        rig.set (pWetMix, c.wetMix);
        rig.set (pSeqGate, 1.0f);
        for (int step = 1; step <= 64; ++step)
            rig.set (vimo::zemb::stepIndex (step), 0.5f);

        const float level = 0.4f;
        const float out = rig.renderConstant (level, 12 * 48000);   // level match settles over seconds
        EXPECT_NEAR (out, level * c.expectedGain, 1.0e-3f);
    }
}

TEST (VoiceChain, OutputGainAtItsBottomIsSilenceAndItsTopIsTwelveDecibels)
{
    for (const auto& [db, gain] : { std::pair { -24.0f, 0.0630957f }, std::pair { 6.0f, 1.9952623f } })
    {
        EngineRig rig;
        rig.set (pWetMix, 0.0f);
        rig.set (pOutputGain, db);
        EXPECT_NEAR (rig.renderConstant (0.1f, 4800), 0.1f * gain, 1.0e-5f) << db;
    }
}

TEST (VoiceChain, ModuleSwitchesAndBypassFadeWithoutClicks)
{
    // A 113 Hz sine of 0.25 moves at most 2π × 113 / 48000 × 0.25 ≈ 0.0036 per sample. Each module on
    // its own changes the sound a lot (a hard switch would jump by up to the whole difference, ~0.25
    // and more); faded over 10 ms per chunk the step stays within a few hundredths.
    struct Case { const char* name; int switchIndex; Settings settings; };
    const std::vector<Case> cases {
        { "VIMO", pVimoOn, { { pVimoMode, 1.0f } } },
        { "FILTER", pVimoOn + 1, { { pFilterType, 5.0f }, { pFilterCutoff, 2000.0f } } },
        { "COLOR", pVimoOn + 2, { { pColorType, 1.0f }, { pColorMix, 1.0f } } },
        { "MOTION", pVimoOn + 3, { { pMotionType, 5.0f }, { pMotionMix, 1.0f } } },
        { "AGE", pVimoOn + 4, { { pAgeSaturate, 1.0f }, { pAgeLoss, 1.0f } } },
        { "ECHO", pVimoOn + 5, { { pEchoLevel, 1.0f } } },
        { "SPACE", pVimoOn + 6, { { pSpaceLevel, 1.0f } } },
        { "bypass", pBypass, { { pFilterType, 5.0f }, { pFilterCutoff, 2000.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EngineRig rig;
        apply (rig, c.settings);

        const bool startsOn = c.switchIndex != pBypass;
        const int segment = 14400;   // 300 ms
        double phase = 0.0;
        float last = 0.0f;
        float largestStep = 0.0f;

        for (int part = 0; part < 4; ++part)
        {
            // on, off, on, off (bypass: off, on, off, on)
            rig.set (c.switchIndex, ((part % 2 == 0) == startsOn) ? 1.0f : 0.0f);

            std::vector<float> left ((size_t) segment), right ((size_t) segment);
            for (int i = 0; i < segment; ++i, phase += 113.0 / 48000.0)
                left[(size_t) i] = right[(size_t) i] = 0.25f * (float) std::sin (6.283185307179586 * phase);

            rig.render (left.data(), right.data(), segment);

            for (int i = 0; i < segment; ++i)
            {
                if (part > 0 || i > 4800)   // after the first 100 ms of fade-in from silence
                    largestStep = std::max (largestStep, std::abs (left[(size_t) i] - last));
                last = left[(size_t) i];
            }
        }

        EXPECT_LT (largestStep, 0.05f);
    }
}

TEST (VoiceChain, StaysFiniteAfterLoudAndBrokenInputThenAMinuteOfSilenceWithEverythingOn)
{
    EngineRig rig;
    apply (rig, everythingOn);
    rig.set (pSpaceFreeze, 0.0f);

    const int count = 2 * 48000;
    Signal loud (count, std::pow (10.0f, 24.0f / 20.0f));
    for (int i = 0; i < count; i += 997)
    {
        loud.left[(size_t) i] = std::numeric_limits<float>::quiet_NaN();
        loud.right[(size_t) i] = std::numeric_limits<float>::infinity();
    }
    rig.render (loud.left.data(), loud.right.data(), count);

    bool finite = true;
    std::vector<float> left (4800), right (4800);
    for (int block = 0; block < 600; ++block)   // 60 s
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        rig.render (left.data(), right.data(), (int) left.size());

        for (size_t i = 0; i < left.size(); ++i)
            finite = finite && std::isfinite (left[i]) && std::isfinite (right[i]);

        // the chain's own state, not only what the limiter lets out
        for (const auto* buffer : { &rig->wetLeft, &rig->wetRight })
            for (const float s : *buffer)
                finite = finite && std::isfinite (s);
    }

    EXPECT_TRUE (finite);
    EXPECT_TRUE (std::isfinite (rig->mix.levelMatch));
    EXPECT_TRUE (std::isfinite (rig->mix.wetPower));
}
