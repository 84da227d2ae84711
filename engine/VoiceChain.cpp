// The engine's voice chain after the memory vimo: the VIMO mix and bypass fade, FILTER, COLOR, AGE and
// MOTION per sample, ECHO and SPACE per chunk on the wet buffers, then the dry/wet law with its level
// match, the output gain and the limiter. All of it runs inside processChunk: nothing here allocates,
// locks or waits; prepareChain does the sizing.
#include "engine/OutputLimiter.h"

#include "engine/ParamIndex.h"
#include "engine/ZembEngine.h"

#include <algorithm>
#include <cmath>

namespace vimo::zemb
{
namespace
{
bool isOn (float value) noexcept { return value >= 0.5f; }

int choiceIndex (float value, int lowest, int highest) noexcept
{
    if (! (value == value))
        return lowest;

    return (int) std::clamp (std::round (value), (float) lowest, (float) highest);
}

float unit (float value) noexcept { return std::isfinite (value) ? std::clamp (value, 0.0f, 1.0f) : 0.0f; }
} // namespace

//==============================================================================
void ZembEngine::prepareChain()
{
    const double r = sampleRate;
    tapeAge.prepare (r);
    filter.prepare (r);
    color.prepare (r);
    motion.prepare (r);
    echo.prepare (r, blockSize);
    space.prepare (r, blockSize);
}

void ZembEngine::resetChain()
{
    tapeAge.reset();
    filter.reset();
    color.reset();
    motion.reset();
    echo.reset();
    space.reset();

    // The wet path fades in over a few milliseconds after a restart. The dry subtraction, FX share,
    // powers and level match carry over, so the level does not jump.
    mix.stepsGate = 1.0f;
    mix.vimoMix = 0.0f;
    mix.dryGain = 1.0f;
    mix.wetGain = 0.0f;
    mix.outputGain = 1.0f;
    mix.bypass = 0.0f;
    mix.colorA = 0.5f;
    mix.colorB = 0.5f;
    mix.colorMix = 0.0f;
    mix.motionA = 0.5f;
    mix.motionB = 0.5f;
    mix.motionMix = 0.0f;
}

//==============================================================================
void ZembEngine::setChainTargets (bool captureOn) noexcept
{
    const auto& v = chunkValues;
    auto& t = chain;

    t.bypassOn = isOn (v[param::bypass]);
    const float wetMix = unit (v[param::wetMix]);
    t.fx = std::clamp (2.0f * wetMix - 1.0f, 0.0f, 1.0f);
    const float fxUnlessBypassed = t.bypassOn ? 0.0f : t.fx;

    int wantedMode = choiceIndex (v[param::vimoMode], 0, 3);
    if (captureOn && wantedMode == 0)
        wantedMode = 1;   // capture holds a moment even with the vimo OFF: it plays as REPEAT

    const float vimoMix = unit (v[param::vimoMix]);
    t.vimoMix = (wantedMode != 0 && isOn (v[param::vimoOn])) ? vimoMix + (1.0f - vimoMix) * t.fx : 0.0f;

    // Towards FX ONLY an active slot is pushed to its full mix.
    const float colorGain = moduleGains[colorModule];
    const float motionGain = moduleGains[motionModule];
    t.colorKind = choiceIndex (v[param::colorType], 0, 15);
    t.motionKind = choiceIndex (v[param::motionType], 0, 15);
    const float colorMix = unit (v[param::colorMix]);
    const float motionMix = unit (v[param::motionMix]);
    const bool colorActive = t.colorKind >= 1 && colorMix > 0.01f && colorGain > 0.0f;
    const bool motionActive = t.motionKind >= 1 && motionMix > 0.01f && motionGain > 0.0f;
    t.colorMix = (colorActive ? colorMix + (1.0f - colorMix) * t.fx : colorMix) * (isOn (v[param::colorOn]) ? 1.0f : 0.0f);
    t.motionMix = (motionActive ? motionMix + (1.0f - motionMix) * t.fx : motionMix) * (isOn (v[param::motionOn]) ? 1.0f : 0.0f);
    t.colorA = unit (v[param::colorA]);
    t.colorB = unit (v[param::colorB]);
    t.motionA = unit (v[param::motionA]);
    t.motionB = unit (v[param::motionB]);

    const int filterType = choiceIndex (v[param::filterType], 0, 6);
    const float filterGain = moduleGains[filterModule];
    const float ageGain = moduleGains[ageModule];

    // How much of the dry input still passes the chain untouched; it is taken out again towards FX ONLY.
    const float ageShare = std::clamp (std::max ({ 10.0f * std::max ({ unit (v[param::ageWow]), unit (v[param::ageFlutter]), unit (v[param::ageLoss]) }),
                                                   2.0f * unit (v[param::ageSaturate]), unit (v[param::ageDropout]) }),
                                       0.0f, 1.0f);
    t.drySubtraction = t.bypassOn ? 0.0f
                                  : t.fx * (1.0f - ageGain * ageShare)
                                        * (1.0f - (colorActive ? colorGain : 0.0f))
                                        * (1.0f - (motionActive ? motionGain : 0.0f))
                                        * (filterType >= 1 ? 1.0f - filterGain : 1.0f);

    t.dryGain = t.bypassOn ? 1.0f : 1.0f - std::min (2.0f * wetMix, 1.0f);
    t.wetGain = std::min (2.0f * wetMix, 1.0f);
    t.fxShare = fxUnlessBypassed;

    const float outputDb = v[param::outputGain];
    t.outputGain = outputDb <= -60.0f || ! std::isfinite (outputDb) ? 0.0f : std::pow (10.0f, outputDb / 20.0f);
    t.stepsGate = 1.0f - (isOn (v[param::stepsOn]) ? unit (v[param::seqGate]) : 0.0f) * (1.0f - stepValue);

    // FILTER
    const float envOctaves = (isOn (v[param::envOn]) && isOn (v[param::envToFilter])) ? v[param::filterEnv] * 6.0f : 0.0f;
    filter.setChunk (filterType, v[param::filterCutoff], unit (v[param::filterReso]), unit (v[param::filterDrive]), envOctaves);
    t.filterRuns = filterType >= 1 && filterGain > 0.0001f;

    // AGE
    tapeAge.setChunk (unit (v[param::ageWow]) * ageGain, unit (v[param::ageFlutter]) * ageGain, unit (v[param::ageSaturate]) * ageGain,
                  unit (v[param::ageLoss]) * ageGain, unit (v[param::ageDropout]) * ageGain, ageGain);
}

void ZembEngine::mixVimo (int sample, float inL, float inR, float plainL, float plainR, float vimoL, float vimoR,
                          float& wetL, float& wetR) noexcept
{
    const float c = smoothingCoefficient;
    const auto& t = chain;
    auto& s = mix;

    s.colorA += (t.colorA - s.colorA) * c;
    s.colorB += (t.colorB - s.colorB) * c;
    s.colorMix += (t.colorMix - s.colorMix) * c;
    s.motionA += (t.motionA - s.motionA) * c;
    s.motionB += (t.motionB - s.motionB) * c;
    s.motionMix += (t.motionMix - s.motionMix) * c;
    s.vimoMix += (t.vimoMix - s.vimoMix) * c;
    s.bypass += ((t.bypassOn ? 1.0f : 0.0f) - s.bypass) * c;

    // the COLOR and MOTION slots hear this sample's knobs once the chunk's loop is done
    colorKnobs.a[(size_t) sample] = s.colorA;
    colorKnobs.b[(size_t) sample] = s.colorB;
    colorKnobs.mix[(size_t) sample] = s.colorMix;
    motionKnobs.a[(size_t) sample] = s.motionA;
    motionKnobs.b[(size_t) sample] = s.motionB;
    motionKnobs.mix[(size_t) sample] = s.motionMix;

    // wet = (1 − b)(in + m (vimo − in)); the dry share is what of the plain input stays untouched
    const float through = 1.0f - s.bypass;
    const float m = s.vimoMix;
    wetL = through * (inL + m * (vimoL - inL));
    wetR = through * (inR + m * (vimoR - inR));
    dryLeft[(size_t) sample] = through * (1.0f - m) * plainL;
    dryRight[(size_t) sample] = through * (1.0f - m) * plainR;
}

void ZembEngine::shapeWet (int sample, float& wetL, float& wetR) noexcept
{
    if (chain.filterRuns)
        filter.process (wetL, wetR, envelope.output, moduleGains[filterModule]);

    // AGE draws from the engine's generator between the grains' draws; the draws never depend on the
    // audio, so they are taken here and AGE's audio runs after the COLOR slot, over the whole chunk.
    tapeAge.draw (sample, random);
}

void ZembEngine::runColorAndAge (int n, double samplesPerBeat) noexcept
{
    // Nothing after them feeds back into the sample loop.
    color.processChunk (wetLeft.data(), wetRight.data(), n, chain.colorKind,
                        colorKnobs.a.data(), colorKnobs.b.data(), colorKnobs.mix.data(), samplesPerBeat);
    tapeAge.processChunk (wetLeft.data(), wetRight.data(), n);
}

void ZembEngine::runMotion (int n, double samplesPerBeat) noexcept
{
    // Nothing after the MOTION slot feeds back into the sample loop, so it can run once the loop is done.
    motion.processChunk (wetLeft.data(), wetRight.data(), n, chain.motionKind,
                         motionKnobs.a.data(), motionKnobs.b.data(), motionKnobs.mix.data(), samplesPerBeat);
}

void ZembEngine::runEchoAndSpace (int n, double samplesPerBeat) noexcept
{
    const auto& v = chunkValues;
    const bool bypassOn = chain.bypassOn;
    const auto count = (size_t) n;

    const float echoLevel = unit (v[param::echoLevel]) * moduleGains[echoModule];
    if (echoLevel > 0.0f)
    {
        std::copy_n (wetLeft.begin(), count, sendLeft.begin());
        std::copy_n (wetRight.begin(), count, sendRight.begin());

        vimo::TapeEcho::Params p;
        p.delay = syncBeats[(size_t) choiceIndex (v[param::echoDiv], 0, 13)] * samplesPerBeat;
        p.feedback = bypassOn ? std::min (v[param::echoFeedback], 0.5f) : v[param::echoFeedback];   // tails ring out under bypass
        p.tone = 500.0f * std::pow (24.0f, unit (v[param::echoTone]));
        p.wow = unit (v[param::echoWow]);
        p.pingPong = isOn (v[param::echoPingPong]);
        p.level = echoLevel;
        p.mode = choiceIndex (v[param::echoType], 0, 3);
        echo.process (sendLeft.data(), sendRight.data(), wetLeft.data(), wetRight.data(), n, p);
    }

    const bool frozen = isOn (v[param::spaceFreeze]) && ! bypassOn && isOn (v[param::spaceOn]);
    const float spaceLevel = unit (v[param::spaceLevel]) * moduleGains[spaceModule];
    if (spaceLevel > 0.0f || frozen)
    {
        if (frozen)
        {
            // nothing new enters a frozen tail
            std::fill_n (sendLeft.begin(), count, 0.0f);
            std::fill_n (sendRight.begin(), count, 0.0f);
        }
        else
        {
            std::copy_n (wetLeft.begin(), count, sendLeft.begin());
            std::copy_n (wetRight.begin(), count, sendRight.begin());
        }

        vimo::SpaceReverb::Params p;
        p.size = unit (v[param::spaceSize]);
        p.decay = bypassOn ? std::min (v[param::spaceDecay], 2.0f) : v[param::spaceDecay];
        p.damping = unit (v[param::spaceDamp]);
        p.preDelay = v[param::spacePre];
        p.freeze = frozen;
        p.level = 3.0f * spaceLevel;
        p.mode = choiceIndex (v[param::spaceType], 0, 5);
        space.process (sendLeft.data(), sendRight.data(), wetLeft.data(), wetRight.data(), n, p);
    }
}

void ZembEngine::mixOutput (float* left, float* right, int n, float& outPeak) noexcept
{
    const float c = smoothingCoefficient;
    const float cGate = gateCoefficient;
    const float cPow = powerCoefficient;
    const float cMatch = matchCoefficient;
    const auto& t = chain;
    auto s = mix;   // locals for the loop, written back once

    const float* inL = inputLeft.data();
    const float* inR = inputRight.data();
    const float* wetL = wetLeft.data();
    const float* wetR = wetRight.data();
    const float* dryL = dryLeft.data();
    const float* dryR = dryRight.data();
    float peak = outPeak;

    for (int i = 0; i < n; ++i)
    {
        s.dryGain += (t.dryGain - s.dryGain) * c;
        s.wetGain += (t.wetGain - s.wetGain) * c;
        s.drySubtraction += (t.drySubtraction - s.drySubtraction) * c;
        s.fxShare += (t.fxShare - s.fxShare) * c;
        s.outputGain += (t.outputGain - s.outputGain) * c;
        s.stepsGate += (t.stepsGate - s.stepsGate) * cGate;

        const float wL = wetL[i] - s.drySubtraction * dryL[i];
        const float wR = wetR[i] - s.drySubtraction * dryR[i];

        s.dryPower += (inL[i] * inL[i] + inR[i] * inR[i] - s.dryPower) * cPow;
        s.wetPower += (wL * wL + wR * wR - s.wetPower) * cPow;

        // the wet is raised (never lowered, at most 8×) towards the dry's loudness as the control nears FX ONLY
        float r = 1.0f;
        if (s.wetPower > 1.0e-9f)
            r = std::clamp (std::sqrt (s.dryPower / s.wetPower), 1.0f, 8.0f);
        s.levelMatch += (s.fxShare * (r - 1.0f) + 1.0f - s.levelMatch) * cMatch;

        const float wetScale = s.stepsGate * s.wetGain * s.levelMatch;
        float outL = (inL[i] * s.dryGain + wL * wetScale) * s.outputGain;
        float outR = (inR[i] * s.dryGain + wR * wetScale) * s.outputGain;

        // looper ON TOP: it records the mix and adds its playback to it
        if (loopOnTop)
            looper.tick (outL, outR, outL, outR, loopClockAt (i));

        outL = OutputLimiter::limit (outL);
        outR = OutputLimiter::limit (outR);
        left[i] = outL;
        right[i] = outR;
        peak = std::max ({ peak, std::abs (outL), std::abs (outR) });
    }

    // A power that overflowed (an absurdly loud input) must not leave the match stuck on a non-number.
    if (! std::isfinite (s.dryPower) || ! std::isfinite (s.wetPower) || ! std::isfinite (s.levelMatch))
    {
        s.dryPower = s.wetPower = 0.0f;
        s.levelMatch = 1.0f;
    }

    mix = s;
    outPeak = peak;
}
} // namespace vimo::zemb
