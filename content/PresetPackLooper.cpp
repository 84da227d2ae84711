// The LOOPER pack: fifteen sounds that set up the looper (place, fade, speed, direction, bars) with
// the effects that suit a recorded loop. Appended once while the factory list is built.
#include "content/PresetBlocks.h"

namespace vimo::zemb::packs
{

// Appends fifteen LOOPER presets in the order written; every one starts from a loop(...) call.
void addLooperPack (std::vector<FactoryPreset>& list)
{
    // Every preset built here is tagged LOOPER.
    auto add = [&list] (const char* name, Pairs pairs) { list.push_back ({ name, "LOOPER", std::move (pairs) }); };

    add ("Loop and Leave", join ({ loop (THROUGH_FX, 0.12f, normalSpeed, 0, FREE), space (0.3f, 0.75f, 5, 0.4f),
                                   echo (0.2f, s1_8D, 0.4f, 0.6f) }));
    add ("Grain the Loop", join ({ loop (THROUGH_FX, 0, normalSpeed, 0, FREE), grain (250, 0.7f, 0.5f, 0.8f),
                                   set (p::vimoMix, 0.8f), space (0.3f, 0.7f, 4, 0.4f) }));
    // Speed changes go through the third loop argument (halfSpeed here, doubleSpeed in Octave
    // Loop), while Octave Up, Low and Fifth Above Loop move pitch through p::loopPitch instead.
    add ("Half Speed Layers", join ({ loop (THROUGH_FX, 0, halfSpeed, 0, FREE), age (0.2f, 0, 0.2f, 0.15f, 0) }));
    // Backwards Tape Loop and Reverse Grain Loop are the only presets passing 1 as the fourth loop
    // argument; all the others pass 0.
    add ("Backwards Tape Loop", join ({ loop (THROUGH_FX, 0, normalSpeed, 1, FREE), space (0.35f, 0.8f, 5, 0.4f),
                                        age (0.15f, 0.1f, 0, 0, 0) }));
    add ("Forgetting Loop", join ({ loop (THROUGH_FX, 0.5f, normalSpeed, 0, FREE), age (0.15f, 0, 0, 0.3f, 0.1f) }));
    add ("Octave Loop", join ({ loop (THROUGH_FX, 0, doubleSpeed, 0, FREE), space (0.4f, 0.8f, 6, 0.4f) }));
    add ("Loop in the Hall", join ({ loop (THROUGH_FX, 0.1f, normalSpeed, 0, FREE), space (0.6f, 0.9f, 8, 0.4f),
                                     echo (0.3f, s1_4D, 0.5f, 0.6f) }));
    // One of the two presets using ON_TOP, along with Dub Builder, and the only one made of a
    // single loop(...) call, so it needs no join.
    add ("Four Bar Loop", loop (ON_TOP, 0, normalSpeed, 0, loopBars4));
    // With Four Bar Loop, the only preset whose last loop argument is not FREE.
    add ("One Bar Slicer", join ({ loop (THROUGH_FX, 0, normalSpeed, 0, loopBar1), pulse (s1_16, 0.8f, 0.5f, 100, 0.7f) }));
    // Shares its sixteen step values with Robot Filter, and its color and dipSteps calls with
    // Robot 64, both in the ROBOT pack.
    add ("Loop Robot",
         join ({ loop (THROUGH_FX, 0, normalSpeed, 0, FREE), color (RING, 0.25f, 0.35f, 0.75f), dipSteps (7, 0.45f),
                 steps (2, 16, { 1, 0.2f, 0.7f, 0, 0.9f, 0.4f, 0, 0.6f, 1, 0, 0.3f, 0.8f, 0.1f, 0.6f, 0.9f, 0.3f }, 0, 0) }));
    add ("Octave Up Loop", join ({ loop (THROUGH_FX, 0, normalSpeed, 0, FREE), set (p::loopPitch, 12),
                                   space (0.45f, 0.85f, 7, 0.25f) }));
    add ("Low Loop", join ({ loop (THROUGH_FX, 0, normalSpeed, 0, FREE), set (p::loopPitch, -12),
                             color (DRIVE, 0.3f, 0.4f, 0.5f) }));
    add ("Fifth Above Loop", join ({ loop (THROUGH_FX, 0.1f, normalSpeed, 0, FREE), set (p::loopPitch, 7),
                                     echo (0.25f, s1_8D, 0.45f, 0.6f) }));
    add ("Dub Builder", join ({ loop (ON_TOP, 0.2f, normalSpeed, 0, FREE), echo (0.35f, s1_4D, 0.6f, 0.4f),
                                age (0.1f, 0, 0.15f, 0.2f, 0) }));
    // Pitches through p::vimoPitch rather than through p::loopPitch as the three pitched loops
    // above do.
    add ("Reverse Grain Loop", join ({ loop (THROUGH_FX, 0, normalSpeed, 1, FREE), grain (400, 0.75f, 0.3f, 0.7f),
                                       set (p::vimoPitch, 12), set (p::vimoMix, 0.6f), space (0.45f, 0.85f, 7, 0.4f) }));
}

} // namespace vimo::zemb::packs
