// Module blocks and step writers of the factory packs: each block is a fixed run of pairs in a fixed
// order, so a preset reads as the list of modules it sets. Message thread, once per program run.
#include "content/PresetBlocks.h"

#include <algorithm>

namespace vimo::zemb::packs
{

// Concatenates the blocks in argument order and keeps duplicate indices. A set() result counts as
// a one-pair block, so join ({ repeat (bar1, 0.5f), set (p::vimoPitch, -12) }) yields four pairs.
// An empty list yields no pairs.
Pairs join (std::initializer_list<Pairs> blocks)
{
    Pairs list;
    for (const auto& block : blocks)
        list.insert (list.end(), block.begin(), block.end());
    return list;
}

Pairs repeat (Sync length, float mix)
{
    // Writes mode 1, the Sync position as a float (s1_8 becomes 5), then wetMix in the old mix
    // law, which the list build halves later.
    return { { p::vimoMode, 1.0f }, { p::vimoLength, (float) length }, { p::wetMix, mix } };
}

// The length is always bar1 (11). Grain size is the first argument here, unlike in pulse.
Pairs grain (float sizeMs, float density, float blur, float mix)
{
    return { { p::vimoMode, 2.0f }, { p::vimoLength, (float) bar1 }, { p::vimoSize, sizeMs },
             { p::vimoDensity, density }, { p::vimoBlur, blur }, { p::wetMix, mix } };
}

// The argument order is length, density, blur, size, mix, so size is fourth. The pairs still start
// with mode 3.
Pairs pulse (Sync length, float density, float blur, float sizeMs, float mix)
{
    return { { p::vimoMode, 3.0f }, { p::vimoLength, (float) length }, { p::vimoDensity, density },
             { p::vimoBlur, blur }, { p::vimoSize, sizeMs }, { p::wetMix, mix } };
}

Pairs age (float wow, float flutter, float saturate, float loss, float dropout)
{
    return { { p::ageWow, wow }, { p::ageFlutter, flutter }, { p::ageSaturate, saturate },
             { p::ageLoss, loss }, { p::ageDropout, dropout } };
}

Pairs echo (float level, Sync time, float feedback, float tone)
{
    return { { p::echoLevel, level }, { p::echoDiv, (float) time }, { p::echoFeedback, feedback },
             { p::echoTone, tone } };
}

Pairs space (float level, float size, float decaySeconds, float damp)
{
    return { { p::spaceLevel, level }, { p::spaceSize, size }, { p::spaceDecay, decaySeconds },
             { p::spaceDamp, damp } };
}

// color and motion share the Kind enum, so either slot can take any kind; FILTER is 14 and
// DJ_FILTER is 15.
Pairs color (Kind kind, float a, float b, float mix)
{
    return { { p::colorType, (float) kind }, { p::colorA, a }, { p::colorB, b }, { p::colorMix, mix } };
}

Pairs motion (Kind kind, float a, float b, float mix)
{
    return { { p::motionType, (float) kind }, { p::motionA, a }, { p::motionB, b }, { p::motionMix, mix } };
}

Pairs ramp (RampShape shape, Rate rate)
{
    return { { p::rampShape, (float) shape }, { p::rampRate, (float) rate } };
}

// n is counted 1..16 as in p::dipOn. No source pair is written, so the DIP keeps its default
// source.
Pairs dip (int n, float depth)
{
    return { { p::dipOn (n), 1.0f }, { p::dipDepth (n), depth } };
}

// The same as dip, plus a source pair set to fromEnv, which is stored as 2.
Pairs dipEnv (int n, float depth)
{
    return { { p::dipOn (n), 1.0f }, { p::dipDepth (n), depth }, { p::dipSource (n), (float) fromEnv } };
}

// Always writes loopSync 1. reverse is passed as an int and stored as 0.0f or 1.0f.
Pairs loop (LoopPlace place, float fade, LoopSpeed speed, int reverse, LoopBars bars)
{
    return { { p::loopPlace, (float) place }, { p::loopFade, fade }, { p::loopSpeed, (float) speed },
             { p::loopReverse, (float) reverse }, { p::loopBars, (float) bars }, { p::loopSync, 1.0f } };
}

Pairs filter (FilterType type, float cutoffHz, float resonance, float drive, float env)
{
    return { { p::filterType, (float) type }, { p::filterCutoff, cutoffHz }, { p::filterReso, resonance },
             { p::filterDrive, drive }, { p::filterEnv, env } };
}

Pairs envelope (EnvTrigger trigger, float attack, float decay, float sustain, float release, float thresholdDb)
{
    return { { p::envTrigger, (float) trigger }, { p::envAttack, attack }, { p::envDecay, decay },
             { p::envSustain, sustain }, { p::envRelease, release }, { p::envThreshold, thresholdDb } };
}

Pairs dipSteps (int dip, float depth)
{
    // Computes raw indices from a dip counted from 0, with source fromSteps (1). For example, dip
    // 3 gives indices 48 and 49, plus 97 for the source.
    return { { 42 + 2 * dip, 1.0f }, { 43 + 2 * dip, depth }, { 94 + dip, (float) fromSteps } };
}

static Pairs stepHeader (int rate, int length, float glide, float gate)
{
    // Stores length minus one, so a 16-step pattern is written as 15 and a single step as 0.
    return { { p::seqRate, (float) rate }, { p::seqLength, (float) (length - 1) }, { p::seqGlide, glide },
             { p::seqGate, gate } };
}

// Values beyond the 64th are dropped. With fewer values, the remaining steps keep their defaults.
// Values are stored unclamped.
Pairs steps (int rate, int length, std::initializer_list<float> values, float glide, float gate)
{
    auto list = stepHeader (rate, length, glide, gate);
    int k = 0;
    for (auto value : values)
    {
        if (k >= 64)
            break; // the sequencer has 64 steps; anything beyond is dropped
        list.emplace_back (p::step (k++), value);
    }
    return list;
}

// Always writes all 64 steps, whatever the length; the generator is called with 0..63. Each result
// is clamped, so 1.3 is stored as 1 and -0.2 as 0.
Pairs stepsOf (int rate, int length, std::function<float (int)> generator, float glide, float gate)
{
    auto list = stepHeader (rate, length, glide, gate);
    for (int i = 0; i < 64; ++i)
        list.emplace_back (p::step (i), std::clamp (generator (i), 0.0f, 1.0f));
    return list;
}

} // namespace vimo::zemb::packs
