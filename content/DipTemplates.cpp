/*
 * Builds the factory DIP templates once, from a table of calls. make fills the name, RAMP shape
 * and rate, the depth of each listed DIP and the wake pairs. steps builds on make with RAMP BOUNCE
 * at 1 BAR, marks its DIPs as following STEPS and fills the step array; env does the same but
 * marks them as following ENV. The enums below are plain integers for shapes, rates, parameter
 * indices and DIP positions, and wake values are plain parameter values. The list order here is
 * the order getFactoryDipTemplates hands out.
 */
#include "content/DipTemplates.h"

#include <initializer_list>

namespace vimo::zemb
{
namespace
{
    using Wake = std::vector<std::pair<int, float>>;
    using Depths = std::initializer_list<std::pair<int, float>>;

    // RAMP shapes and rates by name, so the table below reads like the DIPS page.
    enum Shape { bounce = 1, rise = 2, fall = 3, sine = 4, randomShape = 5 };
    // Only the rates the table uses are named, as indices into the RAMP rate choices; 4 has no
    // name here.
    enum Rate { r1_32 = 1, r1_16 = 2, r1_8 = 3, r1_2 = 5, r1Bar = 6, r2Bars = 7, r4Bars = 8, r8Bars = 9, r16Bars = 10 };

    // Parameter indices the wake lists use.
    enum Param
    {
        // These must be the indices ParamValues uses; applyDipTemplate keeps a wake pair only when
        // groupOfParam places its index in the group being woken.
        vimoMode = 0, vimoLength = 2, vimoSize = 5, vimoBlur = 6, vimoDensity = 7, vimoMix = 9,
        colorType = 12, colorA = 13, colorB = 14, colorMix = 15,
        motionType = 16, motionA = 17, motionB = 18, motionMix = 19,
        ageWow = 20, ageLoss = 23,
        echoLevel = 25, echoDiv = 26, echoFeedback = 27, echoTone = 28,
        spaceLevel = 31, spaceSize = 32, spaceDecay = 33
    };

    // DIP positions 0..15 (DIP n sits at n - 1).
    enum Dip
    {
        // Counted on from focus = 0, so mix is 15, the position groupOfDip gives no group.
        focus = 0, speed, pitch, blur, density, regen, vimoMixDip,
        colorADip, colorBDip, motionADip, motionBDip, age, echo, echoFb, space, mix
    };

    // DIPs not listed keep depth 0, which apply treats as off; a position listed twice keeps its
    // last depth. Wake pairs are stored as given and only filtered when applied.
    DipTemplate make (const char* name, int shape, int rate, Depths dips, Wake wake)
    {
        DipTemplate t;
        t.name = name;
        t.shape = shape;
        t.rate = rate;

        for (auto& [position, depth] : dips)
            t.dips[(size_t) position] = depth;

        t.wake = std::move (wake);
        return t;
    }

    // A template that carries a step pattern: RAMP BOUNCE at 1 BAR, its DIPs on STEPS, the literal
    // values repeated over all 64 steps with the step length as period.
    DipTemplate steps (const char* name, Depths dips, Wake wake, std::initializer_list<float> values,
                       int length, int stepRate, float glide, float gate)
    {
        auto t = make (name, bounce, r1Bar, dips, std::move (wake));

        // Each listed DIP follows STEPS; applyDipTemplate writes that source only for DIPs it
        // switches on.
        for (auto& d : dips)
            t.srcSteps[(size_t) d.first] = true;

        t.hasSteps = true;

        // Literal values beyond numSteps are ignored; k ends at the count actually copied.
        int k = 0;
        for (auto v : values)
            if (k < numSteps)
                t.steps[(size_t) k++] = v;

        // A length below 2 repeats step 0. Each later step copies step k mod period: ROBOT VOICE
        // has 16 literals and length 8, so steps 8 to 15 keep their own literals while step 16
        // copies step 0; TALK BOX has 8 literals and length 8, so step 8 copies step 0.
        const int period = length >= 2 ? length : 1;
        for (; k < numSteps; ++k)
            t.steps[(size_t) k] = t.steps[(size_t) (k % period)];

        // The raw length is stored, even where the fill above treated it as 1.
        t.stepLength = length;
        t.stepRate = stepRate;
        t.stepGlide = glide;
        t.stepGate = gate;
        return t;
    }

    DipTemplate env (const char* name, Depths dips, Wake wake)
    {
        auto t = make (name, bounce, r1Bar, dips, std::move (wake));

        // These DIPs get source 2 when applied, and ENV wins even if srcSteps were also set.
        for (auto& d : dips)
            t.srcEnv[(size_t) d.first] = true;

        return t;
    }

    std::vector<DipTemplate> buildFactory()
    {
        std::vector<DipTemplate> list;
        // Thirty entries follow: seventeen plain sets, nine step sets, three ENV sets and one more
        // plain set.
        list.reserve (30);

        // Wake values are plain values, so 14 here is a COLOR type number; the pairs only land if
        // COLOR was silent and a COLOR DIP is on.
        list.push_back (make ("FILTER SWEEP", sine, r4Bars, { { colorADip, 0.5f } },
                              { { colorType, 14 }, { colorA, 0.35f }, { colorB, 0.45f } }));
        list.push_back (make ("TIDE WASH", bounce, r8Bars, { { colorADip, 0.45f }, { space, 0.3f } },
                              { { colorType, 15 }, { spaceLevel, 0.2f } }));
        list.push_back (make ("FOG THROWS", randomShape, r1Bar, { { echo, 0.5f }, { echoFb, 0.25f } },
                              { { echoLevel, 0.1f }, { echoDiv, 9 }, { echoTone, 0.4f } }));
        list.push_back (make ("TAPE STOP", rise, r1Bar, { { speed, -0.25f } },
                              { { vimoMode, 1 }, { vimoLength, 11 }, { vimoMix, 1 } }));
        // vimoSize takes 250 because wake values are plain values, not 0..1 positions.
        list.push_back (make ("GRAIN BLOOM", sine, r8Bars, { { blur, 0.4f }, { density, 0.4f }, { vimoMixDip, 0.3f } },
                              { { vimoMode, 2 }, { vimoMix, 0.3f }, { vimoDensity, 0.4f }, { vimoSize, 250 } }));
        list.push_back (make ("PITCH RISER", rise, r8Bars, { { pitch, 0.25f }, { density, 0.3f } },
                              { { vimoMode, 2 }, { vimoMix, 0.5f }, { vimoSize, 180 } }));
        list.push_back (make ("SLICE STORM", bounce, r2Bars, { { blur, 0.5f }, { density, 0.5f } },
                              { { vimoMode, 3 }, { vimoLength, 2 }, { vimoDensity, 0.4f }, { vimoMix, 0.7f } }));
        list.push_back (make ("TIME WARP", sine, r4Bars, { { focus, 0.2f }, { speed, -0.15f } },
                              { { vimoMode, 1 }, { vimoLength, 11 }, { vimoMix, 0.7f } }));
        list.push_back (make ("WEAR OUT", rise, r16Bars, { { age, 0.6f } },
                              { { ageWow, 0.1f }, { ageLoss, 0.1f } }));
        list.push_back (make ("PHASER SWIRL", sine, r2Bars, { { motionADip, 0.4f }, { motionBDip, 0.2f } },
                              { { motionType, 5 }, { motionMix, 0.6f } }));
        list.push_back (make ("JET FLANGE", bounce, r4Bars, { { motionADip, 0.5f } },
                              { { motionType, 6 }, { motionB, 0.7f }, { motionMix, 0.6f } }));
        list.push_back (make ("SPACE BREATH", sine, r4Bars, { { space, 0.4f }, { mix, -0.3f } },
                              { { spaceLevel, 0.2f }, { spaceSize, 0.8f } }));
        list.push_back (make ("REGEN BUILD", rise, r8Bars, { { regen, 0.5f }, { echoFb, 0.3f } },
                              { { vimoMode, 1 }, { vimoLength, 10 }, { vimoMix, 0.5f }, { echoLevel, 0.2f } }));
        list.push_back (make ("RING WOBBLE", sine, r1_2, { { colorADip, 0.3f } },
                              { { colorType, 7 }, { colorMix, 0.5f } }));
        list.push_back (make ("BUILD UP", rise, r8Bars, { { colorADip, 0.6f }, { echo, 0.3f }, { space, 0.4f } },
                              { { colorType, 14 }, { colorA, 0.2f }, { spaceLevel, 0.1f }, { echoLevel, 0.1f } }));
        // With only a type in its wake, a COLOR group whose mix was silent stays asleep after this
        // pair, so the built-in COLOR defaults are then written over it, type included.
        list.push_back (make ("BREAKDOWN", fall, r4Bars, { { colorADip, -0.4f }, { mix, -0.3f } },
                              { { colorType, 15 } }));
        list.push_back (make ("SHIFTING SPIRAL", sine, r8Bars, { { motionADip, -0.3f }, { echo, 0.2f } },
                              { { motionType, 11 }, { motionA, 0.55f }, { motionB, 0.6f }, { echoLevel, 0.2f } }));

        list.push_back (steps ("ROBOT FILTER", { { colorADip, 0.55f } },
                               { { colorType, 14 }, { colorA, 0.25f }, { colorB, 0.75f } },
                               { 1.0f, 0.2f, 0.7f, 0.0f, 0.9f, 0.4f, 0.0f, 0.6f, 1.0f, 0.0f, 0.3f, 0.8f, 0.1f, 0.6f, 0.9f, 0.3f },
                               16, r1_16, 0.0f, 0.0f));
        list.push_back (steps ("ROBOT VOICE", { { colorADip, 0.45f } },
                               { { colorType, 7 }, { colorA, 0.2f }, { colorB, 0.3f }, { colorMix, 0.8f } },
                               { 0.0f, 1.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.25f, 0.75f, 0.0f, 1.0f, 0.0f, 0.5f, 0.9f, 0.1f, 0.9f, 0.1f },
                               8, r1_32, 0.0f, 0.0f));
        list.push_back (steps ("BIT ROBOT", { { colorADip, -0.5f }, { colorBDip, -0.3f } },
                               { { colorType, 3 }, { colorA, 0.8f }, { colorB, 0.7f } },
                               { 0.0f, 1.0f, 0.3f, 0.8f, 0.0f, 0.6f, 1.0f, 0.2f, 0.0f, 1.0f, 0.5f, 0.0f, 0.7f, 0.2f, 1.0f, 0.4f },
                               16, r1_32, 0.0f, 0.0f));
        list.push_back (steps ("PITCH STEPS", { { pitch, 0.25f } },
                               { { vimoMode, 2 }, { vimoMix, 0.7f }, { vimoSize, 90 }, { vimoDensity, 0.85f }, { vimoBlur, 0.1f } },
                               { 0.0f, 0.25f, 0.5f, 1.0f, 0.5f, 0.25f, 0.0f, 0.75f, 0.0f, 0.25f, 0.5f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f },
                               16, r1_16, 0.0f, 0.0f));
        list.push_back (steps ("STUTTER STEPS", { { speed, -0.25f } },
                               { { vimoMode, 1 }, { vimoLength, 5 }, { vimoMix, 1 } },
                               { 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 1, 0, 1 },
                               16, r1_32, 0.0f, 0.0f));
        list.push_back (steps ("TALK BOX", { { colorADip, 0.5f }, { motionADip, 0.3f } },
                               { { colorType, 14 }, { colorA, 0.3f }, { colorB, 0.6f }, { motionType, 4 }, { motionMix, 0.4f } },
                               { 0.2f, 0.9f, 0.5f, 0.1f, 0.7f, 0.3f, 1.0f, 0.4f },
                               8, r1_8, 0.5f, 0.0f));
        list.push_back (steps ("FOG STABS", { { echo, 0.6f } },
                               { { echoLevel, 0.05f }, { echoDiv, 6 }, { echoFeedback, 0.6f } },
                               { 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0 },
                               16, r1_16, 0.0f, 0.0f));
        // No DIPs and no wake: apply switches all sixteen DIPs off, and the template brings only
        // its step pattern with gate 1.
        list.push_back (steps ("AURORA GATE", {}, {},
                               { 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1 },
                               16, r1_16, 0.0f, 1.0f));
        list.push_back (steps ("GATED SPACE", { { space, 0.5f } },
                               { { spaceLevel, 0.1f }, { spaceSize, 0.85f }, { spaceDecay, 6 } },
                               { 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0 },
                               16, r1_16, 0.0f, 0.7f));

        list.push_back (env ("ENV DUCK", { { mix, -0.7f } },
                             { { spaceLevel, 0.3f }, { echoLevel, 0.25f } }));
        list.push_back (env ("ENV WAH", { { colorADip, 0.5f } },
                             { { colorType, 14 }, { colorA, 0.2f }, { colorB, 0.7f } }));
        list.push_back (env ("ENV THROWS", { { echo, 0.6f }, { space, 0.3f } },
                             { { echoLevel, 0.05f }, { echoDiv, 6 }, { spaceLevel, 0.05f } }));

        // Six DIPs across VIMO, COLOR, MOTION, ECHO and SPACE; each of those groups that was
        // silent receives only its own pairs from this one list.
        list.push_back (make ("EVERYTHING MOVES", randomShape, r2Bars,
                              { { focus, 0.3f }, { blur, 0.4f }, { colorADip, 0.3f }, { motionADip, 0.3f }, { echo, 0.2f }, { space, 0.2f } },
                              { { vimoMode, 2 }, { vimoMix, 0.5f }, { colorType, 14 }, { motionType, 4 }, { echoLevel, 0.2f }, { spaceLevel, 0.2f } }));

        return list;
    }
}

// A function-local static: built on the first call with C++11 thread-safe initialisation, and the
// returned reference stays valid for the rest of the program.
const std::vector<DipTemplate>& getFactoryDipTemplates()
{
    static const std::vector<DipTemplate> list = buildFactory();
    return list;
}

} // namespace vimo::zemb
