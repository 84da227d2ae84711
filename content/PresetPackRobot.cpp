// The ROBOT pack: sixteen sounds whose DIPs follow the step sequencer (or a fast RAMP), from talking
// ring modulators to gated reverbs. Appended once while the factory list is built.
#include "content/PresetBlocks.h"

namespace vimo::zemb::packs
{
namespace
{
// Quarter notes, then eighths, then every sixteenth: a gate that builds over four bars.
float gateBuild (int i)
{
    // Below 32, only multiples of 4 sound: i = 4 gives 1 and i = 5 gives 0, eight hits in all.
    if (i < 32)
        return i % 4 == 0 ? 1.0f : 0.0f;
    // Steps 32 to 47 sound on even indices, eight more hits; from 48 on, and for any index past
    // 63, every step returns 1.
    if (i < 48)
        return i % 2 == 0 ? 1.0f : 0.0f;
    return 1.0f;
}

// A stepped melody in quarters of the range that never repeats within a bar.
float robotSteps (int i)
{
    // The 3 * (i / 8) term shifts the sequence each time i crosses a multiple of 8, and % 5 keeps
    // five levels from 0 to 1 in quarters: i = 0 gives 0, i = 8 gives 59 % 5 = 4, so 1.0, and i =
    // 9 gives 66 % 5 = 1, so 0.25.
    return (float) ((7 * i + 3 * (i / 8)) % 5) * 0.25f;
}
} // namespace

// Appends sixteen ROBOT presets in the order written; in each steps(...) call the second argument
// equals the number of values listed, 8 or 16.
void addRobotPack (std::vector<FactoryPreset>& list)
{
    // Every preset built here is tagged ROBOT.
    auto add = [&list] (const char* name, Pairs pairs) { list.push_back ({ name, "ROBOT", std::move (pairs) }); };

    add ("Robot Voice", join ({ color (RING, 0.2f, 0.3f, 0.8f), dipSteps (7, 0.45f),
                                steps (1, 8, { 0, 1, 0, 0.5f, 0, 1, 0.25f, 0.75f }, 0, 0), set (p::wetMix, 1) }));
    add ("Robot Filter",
         join ({ color (FILTER, 0.25f, 0.75f, 1), dipSteps (7, 0.55f),
                 steps (2, 16, { 1, 0.2f, 0.7f, 0, 0.9f, 0.4f, 0, 0.6f, 1, 0, 0.3f, 0.8f, 0.1f, 0.6f, 0.9f, 0.3f }, 0, 0) }));
    // Aurora Gate 16ths and Gated Verb are the only list-based patterns with a nonzero last steps
    // argument (1 and 0.8); Gate Build 64 also passes 1.
    add ("Aurora Gate 16ths", steps (2, 16, { 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1 }, 0, 1));
    add ("Gated Verb", join ({ space (0.5f, 0.85f, 5, 0.4f),
                               steps (2, 16, { 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0 }, 0, 0.8f) }));
    // The only preset with two dipSteps calls whose depths are both negative.
    add ("Bit Talker",
         join ({ color (LOFI, 0.8f, 0.7f, 1), dipSteps (7, -0.5f), dipSteps (8, -0.3f),
                 steps (1, 16, { 0, 1, 0.3f, 0.8f, 0, 0.6f, 1, 0.2f, 0, 1, 0.5f, 0, 0.7f, 0.2f, 1, 0.4f }, 0, 0) }));
    add ("Stepped Grains",
         join ({ grain (90, 0.85f, 0.1f, 0.7f), dipSteps (2, 0.25f),
                 steps (2, 16, { 0, 0.25f, 0.5f, 1, 0.5f, 0.25f, 0, 0.75f, 0, 0.25f, 0.5f, 1, 0.75f, 0.5f, 0.25f, 0 }, 0, 0) }));
    add ("Stutter Robot", join ({ repeat (s1_8, 0.7f), set (p::vimoMix, 1), dipSteps (1, -0.25f),
                                  steps (1, 16, { 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 1, 0, 1 }, 0, 0) }));
    add ("Talk Box", join ({ color (FILTER, 0.3f, 0.6f, 1), motion (CHORUS, 0.3f, 0.5f, 0.4f), dipSteps (7, 0.5f),
                             dipSteps (9, 0.3f), steps (3, 8, { 0.2f, 0.9f, 0.5f, 0.1f, 0.7f, 0.3f, 1, 0.4f }, 0.5f, 0) }));
    add ("Fog Stabs", join ({ echo (0.1f, s1_8D, 0.6f, 0.6f), dipSteps (12, 0.7f),
                              steps (2, 16, { 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0 }, 0, 0) }));
    // Uses the same sixteen values as Stepped Grains, differing in its fourth steps argument of
    // 0.2.
    add ("Ring Arp",
         join ({ color (RING, 0.3f, 0.4f, 0.7f), dipSteps (7, 0.35f),
                 steps (2, 16, { 0, 0.25f, 0.5f, 1, 0.5f, 0.25f, 0, 0.75f, 0, 0.25f, 0.5f, 1, 0.75f, 0.5f, 0.25f, 0 }, 0.2f, 0) }));
    add ("Phaser Steps",
         join ({ motion (PHASER, 0.2f, 0.6f, 0.7f), dipSteps (9, 0.5f),
                 steps (3, 16, { 0, 0, 0, 0, 0.33f, 0.33f, 0.33f, 0.33f, 0.66f, 0.66f, 0.66f, 0.66f, 1, 1, 1, 1 }, 0, 0) }));
    // 64th Buzz and 32nd Jet move their DIP with ramp(...) and dip(...) instead of a step pattern.
    add ("64th Buzz", join ({ color (FILTER, 0.4f, 0.7f, 1), ramp (SINE, r1_64), dip (8, 0.3f) }));
    add ("32nd Jet", join ({ motion (FLANGER, 0.3f, 0.75f, 0.7f), ramp (BOUNCE, r1_32), dip (10, 0.4f) }));
    // stepsOf fills 64 steps from gateBuild rather than from a written list.
    add ("Gate Build 64", join ({ stepsOf (2, 64, gateBuild, 0, 1), space (0.25f, 0.7f, 3, 0.4f) }));
    // The same color and dipSteps as Loop Robot in the LOOPER pack, but its 64 steps come from
    // robotSteps.
    add ("Robot 64", join ({ color (RING, 0.25f, 0.35f, 0.75f), dipSteps (7, 0.45f), stepsOf (2, 64, robotSteps, 0, 0) }));
    add ("Glitch Sequencer",
         join ({ pulse (s1_16, 0.8f, 0.5f, 80, 0.6f), dipSteps (4, 0.4f), dipSteps (2, 0.2f),
                 steps (2, 16, { 1, 0, 0.5f, 1, 0, 0.25f, 1, 0, 0.75f, 0, 1, 0.5f, 0, 1, 0.25f, 0.75f }, 0, 0) }));
}

} // namespace vimo::zemb::packs
