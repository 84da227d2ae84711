/*
 * Builds, on the first call, a function-local static list of the nine randomisable parts, each
 * with its key, help text and parameter indices, and returns it by reference after that.
 * randomizeParts walks this list in order and matches keys against it, so this order sets the
 * order of the rolled description.
 */
#include "content/RandomParts.h"

#include "engine/ParamIndex.h"

namespace vimo::zemb
{

const std::vector<RandomPart>& getRandomParts()
{
    using namespace param;

    // DIPS lists no indices because randomizeParts rolls it through randomizeDips, and STEPS lists
    // only rate and glide because the step values and length are rolled separately.
    static const std::vector<RandomPart> parts {
        { "VIMO", "VIMO: the memory vimo (mode, focus, length, speed, pitch, size, blur, density, regen, mix)",
          { vimoMode, vimoFocus, vimoLength, vimoSpeed, vimoPitch, vimoSize, vimoBlur, vimoDensity, vimoRegen, vimoMix } },
        { "COLOR", "COLOR: the effect in the COLOR slot and its knobs",
          { colorType, colorA, colorB, colorMix } },
        { "MOTION", "MOTION: the effect in the MOTION slot and its knobs",
          { motionType, motionA, motionB, motionMix } },
        { "AGE", "AGE: wow, flutter, saturate, loss, dropout",
          { ageWow, ageFlutter, ageSaturate, ageLoss, ageDropout } },
        { "ECHO", "ECHO: its kind (TAPE, DIGITAL, BUCKET, REVERSE), level, time, feedback, tone, wow, ping pong",
          { echoType, echoLevel, echoDiv, echoFeedback, echoTone, echoWow, echoPingPong } },
        { "SPACE", "SPACE: its kind (ROOM ... CLOUD), level, size, decay, damp, pre-delay (never FREEZE)",
          { spaceType, spaceLevel, spaceSize, spaceDecay, spaceDamp, spacePre } },
        { "DIPS", "DIPS: 2 to 5 DIPs, depths, a RAMP shape and rate (wakes the effects they need)",
          {} },
        { "STEPS", "STEPS: a new 16-step pattern, its rate and glide",
          { seqRate, seqGlide } },
        { "LOOPER", "LOOPER: how the loop plays back (pitch, speed, reverse, fade); never its level, never the loop itself",
          { loopPitch, loopSpeed, loopReverse, loopFade } },
    };

    return parts;
}

} // namespace vimo::zemb
