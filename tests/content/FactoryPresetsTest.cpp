// The factory list as users meet it: the program numbers and categories, the sounds written out in
// full landing with exactly their values (level trims and the mix-law halving applied), and the rules
// every preset keeps so that loading one can never leave a parameter out of its range.
#include "content/FactoryPresets.h"
#include "content/PresetBlocks.h"
#include "engine/ZembParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

namespace
{
using vimo::zemb::FactoryPreset;
using vimo::zemb::getParamSpec;
using Pairs = std::vector<std::pair<int, float>>;

//==============================================================================
// The list by program number, category by category.
const std::vector<std::pair<const char*, std::vector<const char*>>> programOrder {
    { "INIT", { "INIT" } },
    { "REPEAT", { "Retro Loop", "Half Speed Tape", "Reverse Swell", "Fog Collector", "Tensor Bend", "Four Bar Memory", "Beat Repeat 1/8", "Beat Repeat 1/16", "Octave Down Loop", "Octave Up Sparkle", "Backwards Bar", "Slow Reverse Wash", "Tape Stop Loop", "Habit Collector", "Rewind Echo", "Wobble Tape Loop", "Drunk Varispeed", "Shuffled Loop", "Half Time Groove", "Fifth Up Loop" } },
    { "GRAIN", { "Particle Cloud", "Octave Shimmer", "Frozen Moment", "Down Under", "Scan Drift", "Grain Choir", "Dust Cloud", "Micro Glitter", "Stretched Time", "Reverse Grains", "Fifth Cloud", "Sub Grains", "Granular Wash", "Scatter Pan", "Freeze Frame", "Spectral Smear", "Particle Delay", "Grain Rise", "Breathing Cloud", "Octave Rain" } },
    { "PULSE", { "Slice Shuffle", "Glitch Mosaic", "Triplet Rain", "Sixteenth Chop", "Triplet Chop", "Stutter Gate", "Random Slicer", "Octave Jumper", "Backwards Slices", "Half Speed Slices", "Glitch Kit", "Pitch Up Pulse", "Dotted Pulse", "Sparse Pulse", "Pulse Ramp", "Ring Mod Chop", "Filtered Mosaic" } },
    { "TAPE", { "Generation Loss", "Warped VHS", "Cassette Dropouts", "Worn Cassette", "Dictaphone", "Warm Tape", "Seasick", "Flutter Box", "Old Radio", "Melted VHS", "Answering Machine", "Worn Beat Tape", "Hot Tape", "Degrading Loop", "Slow Decay" } },
    { "ECHO", { "Clean Repeats", "Digital Ping Pong", "Bucket Dub", "Bucket Chorus Echo", "Runaway Chip", "Backwards Answer", "Backwards Cloud" } },
    { "SPACE", { "Bloom Verb", "Ping Pong Tape", "Motorik Fog Chords", "Fog Delay", "Slapback", "Ping Pong Eighths", "Tape Echo Wobble", "Runaway Echo", "Cathedral", "Small Room", "Plate Shine", "Fjord Swell", "Shimmer Space", "Endless Hall", "Echo Into Space", "Reverse Reverb", "Dark Tunnel", "Bright Air", "Close Walls", "Drum Room", "Bright Plate", "Vocal Plate", "Amp Spring", "Surf Spring", "Shimmer Halo", "Heaven Octave", "Cloud Wash", "Fog Bank" } },
    { "MOTION", { "Filter Ramp", "Phaser Rise", "Frequency Spiral", "Stutter Throw", "Slow Chorus", "Jet Flanger", "Barber Phaser", "Ring Bell", "Wavefolder", "Bit Crush", "Auto Wah", "Tide Sweep", "Resonator Strings", "Frequency Barber", "Drive Stack" } },
    { "DRUMS", { "Drum Smash", "Drum Bus Tape", "Break Chopper", "Snare Rush", "Roll Repeat", "Hats Glitter", "Room Kit", "Worn Breaks", "Kick Ghost", "Half Time Drums" } },
    { "VOCALS", { "Vocal Choir", "Vocal Doubler", "Vocal Throw", "Vocal Stutter", "Formant Ghost", "Radio Voice", "Harmony Fifth", "Vocal Freeze Pad" } },
    { "KEYS & GUITAR", { "Fjord Guitar", "Swell Pad", "Shoegaze Wall", "Tine Tremble", "Piano Memory", "Clean Sparkle", "Wobbly Keys", "Reverse Guitar" } },
    { "EXPERIMENTAL", { "Black Hole", "Time Smear", "Data Corruption", "Alien Radio", "Memory Leak", "Planet Rings", "Robot Choir", "Feedback Garden", "Underwater", "Stop Start", "Fractured", "Static Storm" } },
    { "PERFORMANCE", { "Build Up", "Breakdown", "Riser Grains", "Drop Wash", "Sweeping Phaser", "Morphing Space", "Wet Dry Swell", "Everything Moves" } },
    { "ROBOT", { "Robot Voice", "Robot Filter", "Aurora Gate 16ths", "Gated Verb", "Bit Talker", "Stepped Grains", "Stutter Robot", "Talk Box", "Fog Stabs", "Ring Arp", "Phaser Steps", "64th Buzz", "32nd Jet", "Gate Build 64", "Robot 64", "Glitch Sequencer" } },
    { "LOOPER", { "Loop and Leave", "Grain the Loop", "Half Speed Layers", "Backwards Tape Loop", "Forgetting Loop", "Octave Loop", "Loop in the Hall", "Four Bar Loop", "One Bar Slicer", "Loop Robot", "Octave Up Loop", "Low Loop", "Fifth Above Loop", "Dub Builder", "Reverse Grain Loop" } },
    { "FILTER", { "Envelope Filter", "Hit Wah", "Quack", "Down Sweep", "Beat Pump Filter", "Step Filter Gate", "Note Sweep", "Thin Air", "Phone Line", "Hollow Notch", "Singing Resonance", "Hit Ducker" } },
};

// Level trims in dB, by preset name.
const std::map<juce::String, float> trims {
    { "Half Speed Tape", 2.9f },
    { "Reverse Swell", 3.0f },
    { "Fog Collector", 2.7f },
    { "Tensor Bend", 2.4f },
    { "Tape Stop Loop", 2.2f },
    { "Habit Collector", 2.6f },
    { "Wobble Tape Loop", 2.2f },
    { "Particle Cloud", 2.6f },
    { "Octave Shimmer", 2.2f },
    { "Frozen Moment", 2.6f },
    { "Down Under", 2.9f },
    { "Scan Drift", 4.0f },
    { "Grain Choir", 3.5f },
    { "Dust Cloud", 3.4f },
    { "Micro Glitter", 2.1f },
    { "Stretched Time", 2.7f },
    { "Reverse Grains", 2.8f },
    { "Fifth Cloud", 2.7f },
    { "Sub Grains", 2.6f },
    { "Granular Wash", 2.9f },
    { "Scatter Pan", 3.2f },
    { "Freeze Frame", 2.5f },
    { "Spectral Smear", 6.5f },
    { "Particle Delay", 3.3f },
    { "Grain Rise", 2.8f },
    { "Breathing Cloud", 2.9f },
    { "Octave Rain", 3.1f },
    { "Slice Shuffle", 2.3f },
    { "Glitch Mosaic", 4.1f },
    { "Triplet Rain", 2.4f },
    { "Sixteenth Chop", 3.3f },
    { "Triplet Chop", 3.1f },
    { "Stutter Gate", 3.6f },
    { "Random Slicer", 3.4f },
    { "Octave Jumper", 3.6f },
    { "Backwards Slices", 3.0f },
    { "Half Speed Slices", 3.1f },
    { "Glitch Kit", 3.7f },
    { "Pitch Up Pulse", 3.5f },
    { "Dotted Pulse", 3.5f },
    { "Sparse Pulse", 4.1f },
    { "Pulse Ramp", 3.2f },
    { "Ring Mod Chop", 4.2f },
    { "Filtered Mosaic", 3.0f },
    { "Warped VHS", 5.3f },
    { "Dictaphone", 5.2f },
    { "Old Radio", 5.0f },
    { "Hot Tape", 2.7f },
    { "Degrading Loop", 3.5f },
    { "Slow Decay", 2.4f },
    { "Endless Hall", -3.7f },
    { "Dark Tunnel", -2.8f },
    { "Slow Chorus", 2.2f },
    { "Ring Bell", 3.0f },
    { "Tide Sweep", 2.2f },
    { "Break Chopper", 3.0f },
    { "Snare Rush", 2.4f },
    { "Roll Repeat", 2.5f },
    { "Hats Glitter", 2.3f },
    { "Vocal Stutter", 3.2f },
    { "Formant Ghost", 2.2f },
    { "Radio Voice", 2.3f },
    { "Swell Pad", 2.4f },
    { "Black Hole", 5.5f },
    { "Time Smear", 3.8f },
    { "Data Corruption", 4.3f },
    { "Alien Radio", 3.2f },
    { "Planet Rings", 3.8f },
    { "Robot Choir", 3.8f },
    { "Feedback Garden", 2.1f },
    { "Fractured", 4.1f },
    { "Static Storm", 4.8f },
    { "Riser Grains", 2.4f },
    { "Everything Moves", 3.5f },
    { "Robot Voice", 2.7f },
    { "Stepped Grains", 2.5f },
    { "Stutter Robot", 3.0f },
    { "Ring Arp", 2.9f },
    { "Robot 64", 2.8f },
    { "Glitch Sequencer", 3.7f },
    { "Grain the Loop", 3.0f },
    { "One Bar Slicer", 3.6f },
    { "Loop Robot", 2.8f },
    { "Reverse Grain Loop", 2.1f },
    { "Envelope Filter", -7.2f },
    { "Hit Wah", -9.4f },
    { "Quack", -12.6f },
    { "Beat Pump Filter", -6.6f },
    { "Step Filter Gate", -4.3f },
    { "Thin Air", 2.4f },
    { "Phone Line", -1.9f },
    { "Singing Resonance", -3.4f }
};

// Presets whose every value is written out, in the module-block notation of the sound designers'
// sheets; the count is the number of pairs as written (-1 where it is not stated). The category is
// empty where it follows from the program list.
struct WrittenPreset
{
    const char* name;
    const char* category;
    int pairCount;
    const char* pairs;
};

const std::vector<WrittenPreset> writtenPresets {
    { "INIT", "INIT", -1,
      "" },
    { "Retro Loop", "REPEAT", -1,
      "vimo_mode 1; vimo_length 11; wet_mix 0.5" },
    { "Half Speed Tape", "REPEAT", -1,
      "vimo_mode 1; vimo_length 11; vimo_speed 0.5; age_wow 0.3; age_saturate 0.3; age_loss 0.25; wet_mix 0.55" },
    { "Reverse Swell", "REPEAT", -1,
      "vimo_mode 1; vimo_length 10; vimo_reverse 1; motion_type 4; motion_a 0.3; motion_b 0.5; motion_mix 0.4; space_level 0.35; space_size 0.8; space_decay 5; wet_mix 0.5" },
    { "Fog Collector", "REPEAT", -1,
      "vimo_mode 1; vimo_length 12; vimo_regen 0.55; vimo_mix 0.7; echo_level 0.25; echo_div 6; echo_feedback 0.5; echo_tone 0.45; age_loss 0.3; age_wow 0.15; wet_mix 0.5" },
    { "Tensor Bend", "REPEAT", -1,
      "vimo_mode 1; vimo_length 11; vimo_speed 1; color_type 1; color_a 0.25; color_b 0.55; color_mix 0.6; ramp_shape 1; ramp_rate 7; wet_mix 0.55; dip2_on 1; dip2_depth -0.45" },
    { "Particle Cloud", "GRAIN", -1,
      "vimo_mode 2; vimo_length 11; vimo_size 180; vimo_density 0.6; vimo_blur 0.5; space_level 0.4; space_size 0.7; space_decay 4.5; wet_mix 0.5" },
    { "Octave Shimmer", "GRAIN", -1,
      "vimo_mode 2; vimo_length 11; vimo_pitch 12; vimo_size 300; vimo_density 0.7; vimo_blur 0.6; vimo_regen 0.3; space_level 0.6; space_size 0.9; space_decay 8; space_damp 0.25; wet_mix 0.45" },
    { "Frozen Moment", "GRAIN", -1,
      "vimo_mode 2; vimo_length 11; vimo_speed 0; vimo_size 420; vimo_density 0.8; vimo_blur 0.3; space_level 0.45; space_size 0.85; space_decay 7; wet_mix 0.6" },
    { "Down Under", "GRAIN", -1,
      "vimo_mode 2; vimo_length 10; vimo_pitch -12; vimo_size 250; vimo_density 0.55; vimo_blur 0.35; color_type 1; color_a 0.35; color_b 0.3; color_mix 0.7; wet_mix 0.5" },
    { "Scan Drift", "GRAIN", -1,
      "vimo_mode 2; vimo_length 12; vimo_speed 0.25; vimo_size 220; vimo_density 0.65; vimo_blur 0.4; vimo_focus 0.5; space_level 0.35; space_size 0.75; ramp_shape 4; ramp_rate 9; wet_mix 0.5; dip1_on 1; dip1_depth 0.6; dip4_on 1; dip4_depth 0.4" },
    { "Slice Shuffle", "PULSE", -1,
      "vimo_mode 3; vimo_length 2; vimo_density 0.85; vimo_blur 0.5; vimo_size 160; wet_mix 0.5" },
    { "Glitch Mosaic", "PULSE", -1,
      "vimo_mode 3; vimo_length 2; vimo_density 0.7; vimo_blur 0.85; vimo_size 90; color_type 3; color_a 0.55; color_b 0.45; color_mix 0.5; echo_level 0.2; echo_div 3; echo_feedback 0.35; wet_mix 0.55" },
    { "Triplet Rain", "PULSE", -1,
      "vimo_mode 3; vimo_length 4; vimo_density 0.6; vimo_blur 0.3; vimo_size 200; echo_level 0.3; echo_div 7; echo_feedback 0.45; echo_pingpong 1; space_level 0.25; wet_mix 0.5" },
    { "Generation Loss", "TAPE", -1,
      "age_wow 0.35; age_flutter 0.3; age_saturate 0.35; age_loss 0.5; age_dropout 0.2; wet_mix 1" },
    { "Warped VHS", "TAPE", -1,
      "age_wow 0.6; age_flutter 0.2; age_saturate 0.2; age_loss 0.7; motion_type 4; motion_a 0.2; motion_b 0.4; motion_mix 0.35; wet_mix 1" },
    { "Cassette Dropouts", "TAPE", -1,
      "age_dropout 0.6; age_loss 0.35; age_saturate 0.3; age_flutter 0.15; wet_mix 1" },
    { "Bloom Verb", "SPACE", -1,
      "space_level 0.55; space_size 0.9; space_decay 9; space_damp 0.3; space_pre 30; motion_type 4; motion_a 0.15; motion_b 0.3; motion_mix 0.3; ramp_shape 1; ramp_rate 8; wet_mix 0.5; dip15_on 1; dip15_depth 0.35" },
    { "Ping Pong Tape", "SPACE", -1,
      "echo_level 0.5; echo_div 6; echo_feedback 0.55; echo_tone 0.5; echo_pingpong 1; age_wow 0.2; age_loss 0.2; wet_mix 0.5" },
    { "Motorik Fog Chords", "SPACE", -1,
      "echo_level 0.45; echo_div 9; echo_feedback 0.65; echo_tone 0.4; space_level 0.3; space_size 0.7; space_decay 4; color_type 14; color_a 0.45; color_b 0.45; color_mix 1; ramp_shape 4; ramp_rate 8; wet_mix 0.5; dip8_on 1; dip8_depth 0.4; dip14_on 1; dip14_depth 0.2" },
    { "Filter Ramp", "MOTION", -1,
      "color_type 14; color_a 0.3; color_b 0.55; color_mix 1; ramp_shape 1; ramp_rate 7; wet_mix 1; dip8_on 1; dip8_depth 0.6" },
    { "Phaser Rise", "MOTION", -1,
      "motion_type 5; motion_a 0.2; motion_b 0.6; motion_mix 0.6; ramp_shape 2; ramp_rate 8; wet_mix 1; dip10_on 1; dip10_depth 0.6; dip11_on 1; dip11_depth 0.25" },
    { "Frequency Spiral", "MOTION", -1,
      "motion_type 11; motion_a 0.55; motion_b 0.6; motion_mix 0.5; echo_level 0.3; echo_div 5; echo_feedback 0.5; ramp_shape 4; ramp_rate 9; wet_mix 0.6; dip10_on 1; dip10_depth -0.3" },
    { "Stutter Throw", "MOTION", -1,
      "color_type 8; color_a 0.35; color_b 0.6; color_mix 1; echo_level 0.25; echo_div 3; wet_mix 1" },
    { "Four Bar Memory", "", 3,
      "repeat(4 BARS, 0.5)" },
    { "Habit Collector", "", 15,
      "repeat(4 BARS, 0.5); vimo_regen 0.45; vimo_mix 0.6; vimo_focus 2; age(0.1, 0, 0, 0.25, 0); echo(0.2, 1/8D, 0.4, 0.6)" },
    { "Breathing Cloud", "", 16,
      "grain(200, 0.8, 0.3, 0.5); space(0.4, 0.75, 5, 0.4); ramp(SINE, 2 BARS); dip(5, -0.5); dip(4, 0.4)" },
    { "Sixteenth Chop", "", 6,
      "pulse(1/16, 1, 0, 80, 0.6)" },
    { "Worn Cassette", "", 5,
      "age(0.25, 0.35, 0.3, 0.45, 0.15)" },
    { "Degrading Loop", "", 10,
      "repeat(2 BARS, 0.55); vimo_regen 0.5; vimo_mix 0.65; age(0.2, 0, 0.3, 0.45, 0)" },
    { "Fjord Swell", "", 8,
      "space(0.7, 0.9, 10, 0.4); motion(CHORUS, 0.2, 0.4, 0.3)" },
    { "Build Up", "", 14,
      "color(FILTER, 0.2, 0.4, 1); space(0.1, 0.7, 4, 0.4); ramp(RISE, 8 BARS); dip(8, 0.7); dip(15, 0.4)" },
    { "Everything Moves", "", 36,
      "grain(200, 0.6, 0.4, 0.5); color(FILTER, 0.5, 0.4, 1); motion(CHORUS, 0.2, 0.4, 0.3); echo(0.2, 1/8D, 0.4, 0.6); space(0.3, 0.7, 4, 0.4); ramp(RANDOM, 2 BARS); dip(1, 0.3); dip(4, 0.4); dip(8, 0.3); dip(10, 0.3); dip(13, 0.2); dip(15, 0.2)" },
    { "Robot Voice", "ROBOT", 20,
      "color(RING, 0.2, 0.3, 0.8); dip(8, 0.45, STEPS); steps(1, 8, {0, 1, 0, 0.5, 0, 1, 0.25, 0.75}, 0, 0); wet_mix 1" },
    { "Robot Filter", "ROBOT", 27,
      "color(FILTER, 0.25, 0.75, 1); dip(8, 0.55, STEPS); steps(2, 16, {1, 0.2, 0.7, 0, 0.9, 0.4, 0, 0.6, 1, 0, 0.3, 0.8, 0.1, 0.6, 0.9, 0.3}, 0, 0)" },
    { "Aurora Gate 16ths", "ROBOT", 20,
      "steps(2, 16, {1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1}, 0, 1)" },
    { "Gated Verb", "ROBOT", 24,
      "space(0.5, 0.85, 5, 0.4); steps(2, 16, {1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0}, 0, 0.8)" },
    { "Bit Talker", "ROBOT", 30,
      "color(LOFI, 0.8, 0.7, 1); dip(8, -0.5, STEPS); dip(9, -0.3, STEPS); steps(1, 16, {0, 1, 0.3, 0.8, 0, 0.6, 1, 0.2, 0, 1, 0.5, 0, 0.7, 0.2, 1, 0.4}, 0, 0)" },
    { "Stepped Grains", "ROBOT", 29,
      "grain(90, 0.85, 0.1, 0.7); dip(3, 0.25, STEPS); steps(2, 16, {0, 0.25, 0.5, 1, 0.5, 0.25, 0, 0.75, 0, 0.25, 0.5, 1, 0.75, 0.5, 0.25, 0}, 0, 0)" },
    { "Stutter Robot", "ROBOT", 27,
      "repeat(1/8, 0.7); vimo_mix 1; dip(2, -0.25, STEPS); steps(1, 16, {0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 1, 0, 1}, 0, 0)" },
    { "Talk Box", "ROBOT", 26,
      "color(FILTER, 0.3, 0.6, 1); motion(CHORUS, 0.3, 0.5, 0.4); dip(8, 0.5, STEPS); dip(10, 0.3, STEPS); steps(3, 8, {0.2, 0.9, 0.5, 0.1, 0.7, 0.3, 1, 0.4}, 0.5, 0)" },
    { "Fog Stabs", "ROBOT", 27,
      "echo(0.1, 1/8D, 0.6, 0.6); dip(13, 0.7, STEPS); steps(2, 16, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, 0, 0)" },
    { "Ring Arp", "ROBOT", 27,
      "color(RING, 0.3, 0.4, 0.7); dip(8, 0.35, STEPS); steps(2, 16, {0, 0.25, 0.5, 1, 0.5, 0.25, 0, 0.75, 0, 0.25, 0.5, 1, 0.75, 0.5, 0.25, 0}, 0.2, 0)" },
    { "Phaser Steps", "ROBOT", 27,
      "motion(PHASER, 0.2, 0.6, 0.7); dip(10, 0.5, STEPS); steps(3, 16, {0, 0, 0, 0, 0.33, 0.33, 0.33, 0.33, 0.66, 0.66, 0.66, 0.66, 1, 1, 1, 1}, 0, 0)" },
    { "64th Buzz", "ROBOT", 8,
      "color(FILTER, 0.4, 0.7, 1); ramp(SINE, 1/64); dip(8, 0.3)" },
    { "32nd Jet", "ROBOT", 8,
      "motion(FLANGER, 0.3, 0.75, 0.7); ramp(BOUNCE, 1/32); dip(10, 0.4)" },
    { "Glitch Sequencer", "ROBOT", 32,
      "pulse(1/16, 0.8, 0.5, 80, 0.6); dip(5, 0.4, STEPS); dip(3, 0.2, STEPS); steps(2, 16, {1, 0, 0.5, 1, 0, 0.25, 1, 0, 0.75, 0, 1, 0.5, 0, 1, 0.25, 0.75}, 0, 0)" },
    { "Loop and Leave", "LOOPER", 14,
      "loop(THROUGH FX, 0.12, 1x, 0, FREE); space(0.3, 0.75, 5, 0.4); echo(0.2, 1/8D, 0.4, 0.6)" },
    { "Grain the Loop", "LOOPER", 17,
      "loop(THROUGH FX, 0, 1x, 0, FREE); grain(250, 0.7, 0.5, 0.8); vimo_mix 0.8; space(0.3, 0.7, 4, 0.4)" },
    { "Half Speed Layers", "LOOPER", 11,
      "loop(THROUGH FX, 0, 1/2x, 0, FREE); age(0.2, 0, 0.2, 0.15, 0)" },
    { "Backwards Tape Loop", "LOOPER", 15,
      "loop(THROUGH FX, 0, 1x, 1, FREE); space(0.35, 0.8, 5, 0.4); age(0.15, 0.1, 0, 0, 0)" },
    { "Forgetting Loop", "LOOPER", 11,
      "loop(THROUGH FX, 0.5, 1x, 0, FREE); age(0.15, 0, 0, 0.3, 0.1)" },
    { "Octave Loop", "LOOPER", 10,
      "loop(THROUGH FX, 0, 2x, 0, FREE); space(0.4, 0.8, 6, 0.4)" },
    { "Loop in the Hall", "LOOPER", 14,
      "loop(THROUGH FX, 0.1, 1x, 0, FREE); space(0.6, 0.9, 8, 0.4); echo(0.3, 1/4D, 0.5, 0.6)" },
    { "Four Bar Loop", "LOOPER", 6,
      "loop(ON TOP, 0, 1x, 0, 4 BARS)" },
    { "One Bar Slicer", "LOOPER", 12,
      "loop(THROUGH FX, 0, 1x, 0, 1 BAR); pulse(1/16, 0.8, 0.5, 100, 0.7)" },
    { "Loop Robot", "LOOPER", 33,
      "loop(THROUGH FX, 0, 1x, 0, FREE); color(RING, 0.25, 0.35, 0.75); dip(8, 0.45, STEPS); steps(2, 16, {1, 0.2, 0.7, 0, 0.9, 0.4, 0, 0.6, 1, 0, 0.3, 0.8, 0.1, 0.6, 0.9, 0.3}, 0, 0)" },
    { "Octave Up Loop", "LOOPER", 11,
      "loop(THROUGH FX, 0, 1x, 0, FREE); loop_pitch 12; space(0.45, 0.85, 7, 0.25)" },
    { "Low Loop", "LOOPER", 11,
      "loop(THROUGH FX, 0, 1x, 0, FREE); loop_pitch -12; color(DRIVE, 0.3, 0.4, 0.5)" },
    { "Fifth Above Loop", "LOOPER", 11,
      "loop(THROUGH FX, 0.1, 1x, 0, FREE); loop_pitch 7; echo(0.25, 1/8D, 0.45, 0.6)" },
    { "Dub Builder", "LOOPER", 15,
      "loop(ON TOP, 0.2, 1x, 0, FREE); echo(0.35, 1/4D, 0.6, 0.4); age(0.1, 0, 0.15, 0.2, 0)" },
    { "Reverse Grain Loop", "LOOPER", 18,
      "loop(THROUGH FX, 0, 1x, 1, FREE); grain(400, 0.75, 0.3, 0.7); vimo_pitch 12; vimo_mix 0.6; space(0.45, 0.85, 7, 0.4)" },
    { "Envelope Filter", "FILTER", 11,
      "filter(LP 24, 300, 0.55, 0.15, 0.7); envelope(INPUT, 0.004, 0.25, 0.2, 0.2, -32)" },
    { "Hit Wah", "FILTER", 11,
      "filter(BP, 450, 0.7, 0, 0.6); envelope(INPUT, 0.01, 0.2, 0.3, 0.15, -30)" },
    { "Quack", "FILTER", 11,
      "filter(LP 12, 250, 0.85, 0.3, 0.8); envelope(INPUT, 0.002, 0.12, 0, 0.1, -28)" },
    { "Down Sweep", "FILTER", 11,
      "filter(LP 24, 3500, 0.45, 0, -0.75); envelope(INPUT, 0.003, 0.4, 0, 0.3, -30)" },
    { "Beat Pump Filter", "FILTER", 11,
      "filter(LP 24, 400, 0.5, 0.2, 0.65); envelope(BEAT, 0.005, 0.2, 0.1, 0.15, -30)" },
    { "Step Filter Gate", "FILTER", 31,
      "filter(LP 24, 250, 0.6, 0.1, 0.75); envelope(STEPS, 0.003, 0.1, 0.6, 0.08, -30); steps(2, 16, {1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1}, 0, 0)" },
    { "Note Sweep", "FILTER", 11,
      "filter(LP 24, 180, 0.6, 0.2, 0.85); envelope(MIDI, 0.02, 0.6, 0.4, 0.5, -30)" },
    { "Thin Air", "FILTER", 9,
      "filter(HP 24, 900, 0.3, 0, 0); space(0.35, 0.75, 4, 0.4)" },
    { "Phone Line", "FILTER", 10,
      "filter(BP, 1400, 0.45, 0.5, 0); age(0, 0.1, 0.3, 0.4, 0.1)" },
    { "Hollow Notch", "FILTER", 11,
      "filter(NOTCH, 900, 0.2, 0, 0.5); envelope(BEAT, 0.05, 0.4, 0.2, 0.3, -30)" },
    { "Singing Resonance", "FILTER", 16,
      "filter(LP 12, 700, 0.8, 0.25, 0.4); envelope(INPUT, 0.02, 0.5, 0.3, 0.4, -30); echo(0.25, 1/8D, 0.5, 0.6); output_gain -6" },
    { "Hit Ducker", "FILTER", 17,
      "envelope(INPUT, 0.002, 0.15, 0, 0.25, -26); space(0.6, 0.85, 6, 0.4); echo(0.4, 1/4D, 0.55, 0.6); dip(16, -0.7, ENV)" },
    { "Clean Repeats", "ECHO", 6,
      "echo_type 1; echo(0.45, 1/8D, 0.45, 0.9); echo_wow 0" },
    { "Digital Ping Pong", "ECHO", 7,
      "echo_type 1; echo(0.55, 1/8D, 0.55, 0.8); echo_pingpong 1; echo_wow 0.15" },
    { "Bucket Dub", "ECHO", 10,
      "echo_type 2; echo(0.55, 1/4, 0.72, 0.5); echo_wow 0.35; space(0.25, 0.6, 3, 0.4)" },
    { "Bucket Chorus Echo", "ECHO", 6,
      "echo_type 2; echo(0.4, 1/16, 0.35, 0.6); echo_wow 0.85" },
    { "Runaway Chip", "ECHO", 7,
      "echo_type 2; echo(0.5, 1/8D, 1.05, 0.55); echo_wow 0.4; output_gain -4" },
    { "Backwards Answer", "ECHO", 5,
      "echo_type 3; echo(0.5, 1/4, 0.35, 0.7)" },
    { "Backwards Cloud", "ECHO", 10,
      "echo_type 3; echo(0.55, 1/2, 0.5, 0.6); space(0.4, 0.85, 8, 0.4); space_type CLOUD" },
    { "Close Walls", "SPACE", 5,
      "space_type 1; space(0.35, 0.3, 0.8, 0.5)" },
    { "Drum Room", "SPACE", 6,
      "space_type 1; space(0.45, 0.6, 1.3, 0.35); space_pre 5" },
    { "Bright Plate", "SPACE", 5,
      "space_type 2; space(0.45, 0.6, 2.2, 0.15)" },
    { "Vocal Plate", "SPACE", 6,
      "space_type 2; space(0.35, 0.45, 1.6, 0.3); space_pre 30" },
    { "Amp Spring", "SPACE", 5,
      "space_type 3; space(0.45, 0.4, 2, 0.4)" },
    { "Surf Spring", "SPACE", 10,
      "space_type 3; space(0.6, 0.75, 3, 0.25); echo(0.2, 1/8, 0.3, 0.7); echo_type BUCKET" },
    { "Shimmer Halo", "SPACE", 6,
      "space_type 4; space(0.5, 0.8, 8, 0.35); space_pre 40" },
    { "Heaven Octave", "SPACE", 6,
      "space_type 4; space(0.65, 1, 14, 0.3); wet_mix 0.6" },
    { "Cloud Wash", "SPACE", 5,
      "space_type 5; space(0.6, 0.9, 12, 0.45)" },
    { "Fog Bank", "SPACE", 10,
      "space_type 5; space(0.5, 0.7, 9, 0.65); age(0.2, 0.05, 0.1, 0.45, 0)" },
};

//==============================================================================
// Expanding the notation, independently of the packs' own code: ids go through the table's ID
// lookup and choice names through the table's choice lists.
int indexOfId (const juce::String& id)
{
    // Looks the id up in the parameter table; an unknown id fails the current test but still
    // returns the negative index, so the caller must not rely on it afterwards.
    const int index = vimo::zemb::indexOf (id);
    if (index < 0)
        ADD_FAILURE() << "unknown parameter id " << id;
    return index;
}

// Turns one written token into the stored float. A choice name from the parameter's own choice
// list wins first and becomes its position in that list; anything else must parse completely as a
// number.
float valueFor (int index, const juce::String& token)
{
    const int choice = getParamSpec (index).choices.indexOf (token);
    if (choice >= 0)
        return (float) choice;
    // strtof leaves `end` at the first character it could not read, so a token with trailing text
    // like "0.5x" is reported even though a prefix parsed; the partial value is still returned.
    char* end = nullptr;
    const float value = std::strtof (token.toRawUTF8(), &end);
    if (end == token.toRawUTF8() || *end != 0)
        ADD_FAILURE() << "not a value of " << getParamSpec (index).id << ": " << token;
    return value;
}

// Splits on `separator` only outside brackets. Round and curly brackets both raise the depth, so
// for "steps(1, 8, {0, 1}, 0, 0)" the commas inside the braces do not split the block's argument
// list.
juce::StringArray splitTopLevel (const juce::String& text, juce::juce_wchar separator)
{
    juce::StringArray parts;
    int depth = 0, start = 0;
    // The loop runs one step past the end and reads a 0 there, so the final part is flushed
    // without a separate step after the loop.
    for (int i = 0; i <= text.length(); ++i)
    {
        const auto c = i < text.length() ? text[i] : (juce::juce_wchar) 0;
        if (c == '(' || c == '{')
            ++depth;
        else if (c == ')' || c == '}')
            --depth;
        else if ((c == separator && depth == 0) || c == 0)
        {
            // Parts are trimmed and empty ones dropped, so the empty INIT text yields no parts and
            // a trailing ";" adds nothing.
            const auto part = text.substring (start, i).trim();
            if (part.isNotEmpty())
                parts.add (part);
            start = i + 1;
        }
    }
    return parts;
}

// Module blocks: "id=$n" takes argument n, "id=VALUE" is fixed.
const std::map<juce::String, const char*> blockLayouts {
    { "repeat", "vimo_mode=REPEAT vimo_length=$0 wet_mix=$1" },
    { "grain", "vimo_mode=GRAIN vimo_length=1_BAR vimo_size=$0 vimo_density=$1 vimo_blur=$2 wet_mix=$3" },
    { "pulse", "vimo_mode=PULSE vimo_length=$0 vimo_density=$1 vimo_blur=$2 vimo_size=$3 wet_mix=$4" },
    { "age", "age_wow=$0 age_flutter=$1 age_saturate=$2 age_loss=$3 age_dropout=$4" },
    { "echo", "echo_level=$0 echo_div=$1 echo_feedback=$2 echo_tone=$3" },
    { "space", "space_level=$0 space_size=$1 space_decay=$2 space_damp=$3" },
    { "color", "color_type=$0 color_a=$1 color_b=$2 color_mix=$3" },
    { "motion", "motion_type=$0 motion_a=$1 motion_b=$2 motion_mix=$3" },
    { "ramp", "ramp_shape=$0 ramp_rate=$1" },
    { "loop", "loop_place=$0 loop_fade=$1 loop_speed=$2 loop_reverse=$3 loop_bars=$4 loop_sync=1" },
    { "filter", "filter_type=$0 filter_cutoff=$1 filter_reso=$2 filter_drive=$3 filter_env=$4" },
    { "envelope", "env_trigger=$0 env_attack=$1 env_decay=$2 env_sustain=$3 env_release=$4 env_threshold=$5" },
};

// Appends the pairs for one module block to `out`, in the order the block defines. `dip` and
// `steps` have shapes of their own; every other block name is looked up in blockLayouts.
void expandBlock (const juce::String& name, const juce::StringArray& args, Pairs& out)
{
    // Every value added here goes through valueFor, so block arguments may be numbers or choice
    // names such as "1/8D" or "STEPS".
    auto add = [&out] (const juce::String& id, const juce::String& token)
    {
        const int index = indexOfId (id);
        out.emplace_back (index, valueFor (index, token));
    };

    // The DIP number is used as text to build the ids, so dip(8, 0.45, STEPS) gives dip8_on 1,
    // dip8_depth 0.45 and dip8_src STEPS: three pairs, or two when the source is left out.
    if (name == "dip")
    {
        const auto n = args[0];
        add ("dip" + n + "_on", "1");
        add ("dip" + n + "_depth", args[1]);
        if (args.size() > 2)
            add ("dip" + n + "_src", args[2]);
        return;
    }
    // Written as steps(rate, length, {values}, glide, gate). The pairs come out as rate, length,
    // glide, gate and then the step values, which is not the order of the arguments.
    if (name == "steps")
    {
        add ("seq_rate", args[0]);
        // The length is stored as the count minus one and bypasses valueFor, so a written 16 lands
        // as 15 and 8 as 7.
        out.emplace_back (indexOfId ("seq_length"), (float) (args[1].getIntValue() - 1));
        add ("seq_glide", args[3]);
        add ("seq_gate", args[4]);
        // Only the values actually written become step pairs: eight values give seq_step1 to
        // seq_step8 and nothing more.
        const auto values = juce::StringArray::fromTokens (args[2].removeCharacters ("{}"), ",", "");
        for (int k = 0; k < values.size(); ++k)
            add ("seq_step" + juce::String (k + 1), values[k].trim());
        return;
    }

    // An unknown block name fails the test and adds nothing, so the pair count and the value
    // comparison will also fail for that preset.
    const auto layout = blockLayouts.find (name);
    if (layout == blockLayouts.end())
    {
        ADD_FAILURE() << "unknown block " << name;
        return;
    }
    // Layout items are split on spaces, so a fixed value cannot contain a space; it is written
    // with "_" and turned back into a space below ("1_BAR" becomes "1 BAR").
    for (const auto& item : juce::StringArray::fromTokens (layout->second, " ", ""))
    {
        const auto id = item.upToFirstOccurrenceOf ("=", false, false);
        const auto token = item.fromFirstOccurrenceOf ("=", false, false);
        // "$n" takes the block's argument n by position. The "loop" layout also adds loop_sync=1
        // as a fixed sixth pair, which is why "Four Bar Loop" counts 6.
        add (id, token.startsWith ("$") ? args[token.substring (1).getIntValue()] : token.replace ("_", " "));
    }
}

// Expands a whole written preset into (index, value) pairs in the order written, blocks and single
// "id value" items mixed.
Pairs expand (const juce::String& text)
{
    Pairs out;
    for (const auto& item : splitTopLevel (text, ';'))
    {
        // The argument list is the text between the first "(" and the last character, which is
        // taken to be the closing ")".
        if (item.containsChar ('('))
            expandBlock (item.upToFirstOccurrenceOf ("(", false, false),
                         splitTopLevel (item.fromFirstOccurrenceOf ("(", false, false).dropLastCharacters (1), ','),
                         out);
        else
        {
            // A plain item is split at its first space: "space_type CLOUD" gives the id space_type
            // and the token CLOUD, resolved as a choice name.
            const int index = indexOfId (item.upToFirstOccurrenceOf (" ", false, false));
            out.emplace_back (index, valueFor (index, item.fromFirstOccurrenceOf (" ", false, false)));
        }
    }
    return out;
}

// What the finished list must hold for a preset written as `pairs`: the trim added to its own
// output gain or appended, then the wet mix and the mix DIP's depth counted half.
Pairs finished (const juce::String& name, Pairs pairs)
{
    // Parameter indices of output_gain, wet_mix and the sixteenth DIP's depth; the tests below
    // rely on the same numbers.
    constexpr int outputGain = 38, wetMix = 37, mixDipDepth = 73;
    // The trim comes first, so the halving below never touches output gain. "Singing Resonance"
    // writes output_gain -6 with a trim of -3.4, so its gain becomes -9.4 in place and the pair
    // count stays 16.
    if (const auto trim = trims.find (name); trim != trims.end())
    {
        bool found = false;
        for (auto& [index, value] : pairs)
            if (index == outputGain)
            {
                // The sum is held within -24 to 12 dB; the loop goes on after a match, so every
                // output-gain pair gets the trim.
                value = std::clamp (value + trim->second, -24.0f, 12.0f);
                found = true;
            }
        // With no gain of its own the trim is appended last: "Half Speed Tape" goes from 7 pairs
        // to 8 ending in (38, 2.9).
        if (! found)
            pairs.emplace_back (outputGain, trim->second);
    }
    // Wet mix and the mix DIP's depth land at half the written value: wet_mix 0.5 becomes 0.25,
    // and "Hit Ducker"'s dip(16, -0.7, ENV) gives -0.35.
    for (auto& [index, value] : pairs)
        if (index == wetMix || index == mixDipDepth)
            value *= 0.5f;
    return pairs;
}

// Linear search by exact name; returns the first match or nullptr, and the pointer is valid only
// while `list` lives.
const FactoryPreset* findPreset (const std::vector<FactoryPreset>& list, const juce::String& name)
{
    for (const auto& preset : list)
        if (preset.name == name)
            return &preset;
    return nullptr;
}

// Returns the first value stored for `index`. The NaN default lets a caller tell an absent
// parameter apart from any real value.
float valueOf (const FactoryPreset& preset, int index, float fallback = NAN)
{
    for (const auto& [i, value] : preset.values)
        if (i == index)
            return value;
    return fallback;
}

// Builds a fresh list from the five packs alone, in a fixed call order that the pack tests check
// by position.
std::vector<FactoryPreset> runPacks()
{
    std::vector<FactoryPreset> list;
    vimo::zemb::packs::addPack2 (list);
    vimo::zemb::packs::addRobotPack (list);
    vimo::zemb::packs::addLooperPack (list);
    vimo::zemb::packs::addFilterPack (list);
    vimo::zemb::packs::addKindsPack (list);
    return list;
}
} // namespace

//==============================================================================
TEST (FactoryPresets, ProgramNumbersFollowTheCategoryOrder)
{
    // The shared factory list; held by reference so the identity check at the end can compare
    // addresses.
    const auto& list = vimo::zemb::getFactoryPresets();
    // 212 is the sum of the programOrder categories: 1, 20, 20, 17, 15, 7, 28, 15, 10, 8, 8, 12,
    // 8, 16, 15 and 12.
    ASSERT_EQ (list.size(), 212u);

    size_t program = 0;
    for (const auto& [category, names] : programOrder)
        for (const auto* name : names)
        {
            ASSERT_LT (program, list.size());
            // The running index is the program number, so each name and category is checked
            // against its exact slot and not just against membership.
            EXPECT_EQ (list[program].name, juce::String (name)) << "program " << program;
            EXPECT_EQ (list[program].category, juce::String (category)) << "program " << program;
            ++program;
        }
    EXPECT_EQ (program, 212u);

    EXPECT_EQ (list[0].name, "INIT");
    EXPECT_TRUE (list[0].values.empty());
    // SPACE starts at program 80 (1 + 20 + 20 + 17 + 15 + 7), and "Fjord Swell" is its twelfth
    // entry, so it sits at 91.
    EXPECT_EQ (list[91].name, "Fjord Swell");
    EXPECT_EQ (list[211].name, "Hit Ducker");
    // A second call must return the same object; a list rebuilt on each call would fail here even
    // with identical content.
    EXPECT_EQ (&vimo::zemb::getFactoryPresets(), &list) << "the list is built once and kept";
}

TEST (FactoryPresets, PresetsWrittenInFullLandWithExactlyTheirValues)
{
    // Each written preset is looked up by name, so entries in writtenPresets need not follow
    // program order.
    const auto& list = vimo::zemb::getFactoryPresets();
    for (const auto& written : writtenPresets)
    {
        SCOPED_TRACE (written.name);
        const auto* preset = findPreset (list, written.name);
        ASSERT_NE (preset, nullptr);
        // An empty category string starts with the terminator, which skips the check for entries
        // whose category follows from the program list.
        if (*written.category != 0)
        {
            EXPECT_EQ (preset->category, juce::String (written.category));
        }

        // "Everything Moves" expands to 6 + 4 + 4 + 4 + 4 + 2 pairs plus two for each of its six
        // DIPs, 36 in all, matching its stated count.
        const auto pairs = expand (written.pairs);
        // -1 leaves the count unchecked; a count is worth stating where dropped or extra pairs
        // would otherwise only show up as a less readable vector mismatch.
        if (written.pairCount >= 0)
        {
            EXPECT_EQ ((int) pairs.size(), written.pairCount);
        }
        // Vector equality compares order and exact floats, so the preset must list its pairs in
        // the written order and hold the same results of trimming and halving.
        EXPECT_EQ (preset->values, finished (written.name, pairs));
    }
}

TEST (FactoryPresets, LevelTrimsAndMixHalvingLandWhereTheyShould)
{
    const auto& list = vimo::zemb::getFactoryPresets();

    // "Retro Loop" has no trim, so its three written pairs stay and only the wet mix is halved,
    // from 0.5 to 0.25.
    const auto* retro = findPreset (list, "Retro Loop");
    ASSERT_NE (retro, nullptr);
    EXPECT_EQ (retro->values, (Pairs { { 0, 1.0f }, { 2, 11.0f }, { 37, 0.25f } }));

    const auto* halfSpeed = findPreset (list, "Half Speed Tape");
    ASSERT_NE (halfSpeed, nullptr);
    // Seven written pairs plus the appended trim give 8.
    ASSERT_EQ (halfSpeed->values.size(), 8u);
    // The written wet mix 0.55 is halved to 0.275.
    EXPECT_FLOAT_EQ (valueOf (*halfSpeed, 37), 0.275f);
    EXPECT_EQ (halfSpeed->values.back(), (std::pair<int, float> { 38, 2.9f }));

    const auto* ducker = findPreset (list, "Hit Ducker");
    ASSERT_NE (ducker, nullptr);
    // Index 73 is the sixteenth DIP's depth, halved like the wet mix: -0.7 becomes -0.35.
    EXPECT_FLOAT_EQ (valueOf (*ducker, 73), -0.35f);
    // "Hit Ducker" writes no output gain and has no trim, so index 38 is absent and valueOf
    // returns its NaN default.
    EXPECT_TRUE (std::isnan (valueOf (*ducker, 38))) << "no trim, no output gain";

    // Presets with an output gain of their own get the trim added in place.
    const auto* singing = findPreset (list, "Singing Resonance");
    // The gain is written last in its text, so the trimmed value is the final pair and no pair is
    // appended.
    ASSERT_NE (singing, nullptr);
    EXPECT_EQ (singing->values.size(), 16u);
    EXPECT_EQ (singing->values.back().first, 38);
    // -6 + -3.4 = -9.4; a tolerance is used because the sum is a float.
    EXPECT_NEAR (singing->values.back().second, -9.4f, 1.0e-5f);
    // The trim of -2.8 must land on 2.2, so "Dark Tunnel" carries an output gain of 5 of its own;
    // "Alien Radio" likewise reaches 8.2 from 5 + 3.2.
    EXPECT_NEAR (valueOf (*findPreset (list, "Dark Tunnel"), 38), 2.2f, 1.0e-5f);
    EXPECT_NEAR (valueOf (*findPreset (list, "Alien Radio"), 38), 8.2f, 1.0e-5f);
    // "Runaway Chip" has no trim, so its written -4 passes through untouched; output gain is never
    // halved.
    EXPECT_FLOAT_EQ (valueOf (*findPreset (list, "Runaway Chip"), 38), -4.0f);

    const auto* quack = findPreset (list, "Quack");
    ASSERT_NE (quack, nullptr);
    // "Quack" writes no gain, so its trim of -12.6 is appended as the last pair.
    EXPECT_EQ (quack->values.back(), (std::pair<int, float> { 38, -12.6f }));

    // Every trim names exactly one preset, and every trimmed preset ends with one output gain.
    EXPECT_EQ (trims.size(), 92u);
    // Checks both directions: a trim naming no preset, or a duplicated name, gives a match count
    // other than one, and a trim added twice to a preset gives two gains.
    for (const auto& [name, trim] : trims)
    {
        SCOPED_TRACE (name);
        int matches = 0;
        for (const auto& preset : list)
            if (preset.name == name)
            {
                ++matches;
                int gains = 0;
                for (const auto& pair : preset.values)
                    gains += pair.first == 38 ? 1 : 0;
                EXPECT_EQ (gains, 1);
            }
        EXPECT_EQ (matches, 1);
    }
}

TEST (FactoryPresets, EveryPresetStaysInsideTheParameterTable)
{
    // The sixteen category names used in programOrder; any other category string fails.
    const std::set<juce::String> categories { "INIT", "REPEAT", "GRAIN", "PULSE", "TAPE", "ECHO", "SPACE", "MOTION",
                                              "DRUMS", "VOCALS", "KEYS & GUITAR", "EXPERIMENTAL", "PERFORMANCE",
                                              "ROBOT", "LOOPER", "FILTER" };
    std::set<juce::String> names;
    for (const auto& preset : vimo::zemb::getFactoryPresets())
    {
        SCOPED_TRACE (preset.name);
        // std::set::insert reports false for a name already seen, which catches duplicates across
        // the whole list.
        EXPECT_TRUE (names.insert (preset.name).second) << "name used twice";
        EXPECT_EQ (categories.count (preset.category), 1u);
        // The allowed characters are printable ASCII from space to tilde.
        EXPECT_TRUE (preset.name.containsOnly (" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                               "[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"));

        // Tracks indices within this preset only, so two presets may set the same parameter but
        // one preset may not set it twice.
        std::set<int> seen;
        for (const auto& [index, value] : preset.values)
        {
            ASSERT_GE (index, 0);
            // The index is checked before getParamSpec is called with it; ASSERT stops this test
            // at the first bad index.
            ASSERT_LT (index, vimo::zemb::numParams);
            const auto& row = getParamSpec (index);
            SCOPED_TRACE (row.id);
            EXPECT_TRUE (seen.insert (index).second) << "parameter set twice";
            EXPECT_TRUE (std::isfinite (value));
            // Each value must lie within the table row's min and max inclusive, so loading the
            // preset cannot push a parameter out of its range.
            EXPECT_GE (value, row.min);
            EXPECT_LE (value, row.max);
            if (row.type != vimo::zemb::paramContinuous)
            {
                // Anything but a continuous parameter must hold a whole number: 2.0 passes, 2.5
                // fails.
                EXPECT_EQ (value, std::round (value)) << "a choice, switch or count must be whole";
            }
        }
    }
}

//==============================================================================
TEST (FactoryPresetPacks, PacksAppendTheirPresetsInCallOrder)
{
    // The packs add 128, 16, 15, 12 and 17 presets in call order, 188 in all, so each pack's first
    // and last entries fall at fixed positions.
    const auto list = runPacks();
    ASSERT_EQ (list.size(), 188u);
    EXPECT_EQ (list[0].name, "Four Bar Memory");
    EXPECT_EQ (list[127].name, "Everything Moves");
    EXPECT_EQ (list[128].name, "Robot Voice");
    EXPECT_EQ (list[143].name, "Glitch Sequencer");
    EXPECT_EQ (list[144].name, "Loop and Leave");
    EXPECT_EQ (list[158].name, "Reverse Grain Loop");
    EXPECT_EQ (list[159].name, "Envelope Filter");
    EXPECT_EQ (list[170].name, "Hit Ducker");
    EXPECT_EQ (list[171].name, "Clean Repeats");
    // The last pack's presets open with their kind: index 193 for the echo ones and 194 for the
    // reverb ones.
    EXPECT_EQ (list[171].values.front(), (std::pair<int, float> { 193, 1.0f }));
    EXPECT_EQ (list[187].name, "Fog Bank");
    EXPECT_EQ (list[187].values.front(), (std::pair<int, float> { 194, 5.0f }));

    // Counts presets of one category in the half-open range [from, to), so each pack's range is
    // checked to hold only its own category.
    auto countOf = [&list] (size_t from, size_t to, const char* category)
    {
        int n = 0;
        for (size_t i = from; i < to; ++i)
            n += list[i].category == category ? 1 : 0;
        return n;
    };
    EXPECT_EQ (countOf (128, 144, "ROBOT"), 16);
    EXPECT_EQ (countOf (144, 159, "LOOPER"), 15);
    EXPECT_EQ (countOf (159, 171, "FILTER"), 12);
    EXPECT_EQ (countOf (171, 178, "ECHO"), 7);
    EXPECT_EQ (countOf (178, 188, "SPACE"), 10);
}

TEST (FactoryPresetPacks, PackPresetsLeaveReservedControlsAtTheirDefaults)
{
    // Capture, freeze, bypass, the module switches, the reach, loop level and tempo, the loop
    // section, the clock, the envelope-to-filter switch, and DIPs 6 and 11 in full.
    std::set<int> reserved { 10, 36, 39, 158, 166, 167, 168, 169, 170, 171, 195, 196, 52, 53, 99, 62, 63, 104 };
    // Indices 183 to 192 inclusive join the set, ten in all.
    for (int i = 183; i <= 192; ++i)
        reserved.insert (i);

    // Every pair of every pack preset is checked, and the message names the parameter that was set
    // by mistake.
    for (const auto& preset : runPacks())
        for (const auto& pair : preset.values)
            EXPECT_EQ (reserved.count (pair.first), 0u) << preset.name << " sets " << getParamSpec (pair.first).id;
}

TEST (FactoryPresetPacks, MainPackKeepsItsGroupRules)
{
    std::vector<FactoryPreset> pack;
    vimo::zemb::packs::addPack2 (pack);
    // The main pack alone is 128 presets; the groups below add up to exactly that many.
    ASSERT_EQ (pack.size(), 128u);

    const std::vector<std::pair<const char*, size_t>> groups { { "REPEAT", 15 }, { "GRAIN", 15 }, { "PULSE", 14 },
                                                               { "TAPE", 12 }, { "SPACE", 15 }, { "MOTION", 11 },
                                                               { "DRUMS", 10 }, { "VOCALS", 8 }, { "KEYS & GUITAR", 8 },
                                                               { "EXPERIMENTAL", 12 }, { "PERFORMANCE", 8 } };
    // `at` runs across the groups in turn, so the pack must be ordered by group with these exact
    // sizes.
    size_t at = 0;
    for (const auto& [category, count] : groups)
        for (size_t i = 0; i < count; ++i, ++at)
            EXPECT_EQ (pack[at].category, category) << pack[at].name;

    // True when the preset's first pairs have these indices in this order; a preset with fewer
    // pairs than indices fails.
    auto starts = [] (const FactoryPreset& preset, std::initializer_list<int> indices)
    {
        size_t k = 0;
        for (int index : indices)
            if (k >= preset.values.size() || preset.values[k++].first != index)
                return false;
        return true;
    };

    for (const auto& preset : pack)
    {
        SCOPED_TRACE (preset.name);
        const auto& v = preset.values;
        // An empty preset is not allowed in this pack, and `v[0]` is read below without a further
        // check.
        ASSERT_FALSE (v.empty());

        if (preset.category == "REPEAT")
        {
            // The leading pairs are vimo_mode, vimo_length and wet_mix, the same order the
            // "repeat" block writes.
            ASSERT_TRUE (starts (preset, { 0, 2, 37 }));
            EXPECT_EQ (v[0].second, 1.0f);
            EXPECT_GE (v[1].second, 2.0f);  // 1/16 ..
            EXPECT_LE (v[1].second, 13.0f); // .. 4 BARS
            // The wet mix is read after the halving, so 0.45 to 0.6 holds the already halved
            // value.
            EXPECT_GE (v[2].second, 0.45f);
            EXPECT_LE (v[2].second, 0.6f);
        }
        if (preset.category == "GRAIN")
        {
            // Mode, length, size, density, blur and wet mix in the "grain" order; v[2] is the
            // grain size.
            ASSERT_TRUE (starts (preset, { 0, 2, 5, 7, 6, 37 }));
            EXPECT_EQ (v[0].second, 2.0f);
            EXPECT_GE (v[2].second, 25.0f);
            EXPECT_LE (v[2].second, 1000.0f);
        }
        if (preset.category == "PULSE")
        {
            // In the "pulse" order the size comes fourth, so v[4] is the slice size checked below.
            ASSERT_TRUE (starts (preset, { 0, 2, 7, 6, 5, 37 }));
            EXPECT_EQ (v[0].second, 3.0f);
            // Only these length indices are allowed; for example 3 would fail.
            EXPECT_EQ (std::set<float> ({ 0, 2, 4, 5, 6 }).count (v[1].second), 1u) << "1/32, 1/16, 1/8T, 1/8 or 1/8D";
            EXPECT_GE (v[4].second, 40.0f);
            EXPECT_LE (v[4].second, 200.0f);
        }
        if (preset.category == "TAPE")
        {
            // Tape presets open with the five "age" parameters; "Degrading Loop" is the one
            // exception and opens like a repeat preset.
            EXPECT_TRUE (preset.name == "Degrading Loop" ? starts (preset, { 0, 2, 37 }) : starts (preset, { 20, 21, 22, 23, 24 }));
        }
        if (preset.category == "MOTION")
        {
            // A motion preset opens with either the four color parameters or the four motion
            // parameters.
            EXPECT_TRUE (starts (preset, { 12, 13, 14, 15 }) || starts (preset, { 16, 17, 18, 19 }));
        }

        // No echo or reverb kind, DIP source, steps, looper, filter or envelope in this pack.
        int rampAt = -1, dips = 0;
        // `rampAt` records where the ramp shape appears, so the DIP checks below can require it to
        // come earlier.
        for (size_t k = 0; k < v.size(); ++k)
        {
            const int index = v[k].first;
            EXPECT_FALSE (index == 193 || index == 194);
            // 74 to 93 hold the sequencer's rate, length, glide and gate and steps 1 to 16; 94 to
            // 157 hold the DIP sources and steps 17 to 64.
            EXPECT_FALSE (index >= 74 && index <= 93);
            EXPECT_FALSE (index >= 94 && index <= 157);
            EXPECT_FALSE (index >= 158 && index <= 182);
            if (index == 40)
            {
                rampAt = (int) k;
                EXPECT_NE (v[k].second, 0.0f) << "a ramp that drives DIPs is never OFF";
            }
            // Even indices from 42 to 72 are the sixteen DIP switches, each followed directly by
            // its depth at the next odd index.
            if (index >= 42 && index <= 72 && index % 2 == 0)
            {
                ++dips;
                // This fails when the DIP comes before the ramp or when the preset has no ramp at
                // all.
                EXPECT_GE (rampAt, 0) << "a DIP comes after the ramp that drives it";
                EXPECT_EQ (v[k].second, 1.0f);
                ASSERT_LT (k + 1, v.size());
                EXPECT_EQ (v[k + 1].first, index + 1) << "the depth follows its switch";
            }
        }
        // Each performance preset must move: it needs a ramp and between one and six DIPs.
        if (preset.category == "PERFORMANCE")
        {
            EXPECT_GE (rampAt, 0);
            EXPECT_GE (dips, 1);
            EXPECT_LE (dips, 6);
        }
    }
}

//==============================================================================
TEST (PresetSteps, DipStepsSwitchesTheDipOnAndHandsItToSteps)
{
    // dipSteps takes a zero-based DIP number: 7 gives the switch at 56 (42 + 2 × 7), the depth at
    // 57 and a source of 1 at 101 (94 + 7); 0 gives 42, 43 and 94.
    EXPECT_EQ (vimo::zemb::packs::dipSteps (7, 0.45f), (Pairs { { 56, 1.0f }, { 57, 0.45f }, { 101, 1.0f } }));
    EXPECT_EQ (vimo::zemb::packs::dipSteps (0, -1.0f), (Pairs { { 42, 1.0f }, { 43, -1.0f }, { 94, 1.0f } }));
}

TEST (PresetSteps, StepsWritesOnlyTheGivenValuesAndAtMostSixtyFour)
{
    // Four sequencer pairs plus eight steps make 12: rate 1 at 74, length 8 stored as 7 at 75, and
    // step 1 at 78 through step 8 at 85.
    const auto eight = vimo::zemb::packs::steps (1, 8, { 0, 1, 0, 0.5f, 0, 1, 0.25f, 0.75f }, 0, 0);
    ASSERT_EQ (eight.size(), 12u);
    EXPECT_EQ (eight[0], (std::pair<int, float> { 74, 1.0f }));
    EXPECT_EQ (eight[1], (std::pair<int, float> { 75, 7.0f }));
    EXPECT_EQ (eight[4], (std::pair<int, float> { 78, 0.0f }));
    EXPECT_EQ (eight[11], (std::pair<int, float> { 85, 0.75f }));

    // Seventy values: steps 17 on live in the second run of indices, the last six are dropped.
    std::initializer_list<float> seventy { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                           24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45,
                                           46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67,
                                           68, 69 };
    // Length 64 with seventy values gives 4 + 64 = 68 pairs; values 64 to 69 are never written.
    const auto long_ = vimo::zemb::packs::steps (2, 64, seventy, 0, 0);
    ASSERT_EQ (long_.size(), 68u);
    // Step 16 is the last in the first run at 93; step 17 jumps to 110, and the stored 16.0 shows
    // that steps does no clamping.
    EXPECT_EQ (long_[4 + 15], (std::pair<int, float> { 93, 15.0f }));
    EXPECT_EQ (long_[4 + 16], (std::pair<int, float> { 110, 16.0f })) << "values are stored unclamped";
    EXPECT_EQ (long_.back(), (std::pair<int, float> { 157, 63.0f }));
}

TEST (PresetSteps, StepsOfWritesAllSixtyFourClamped)
{
    // The generator returns -0.5 for step 1, 2.0 for step 2 and 0.5 elsewhere; stepsOf clamps
    // these to 0, 1 and 0.5 and writes all 64.
    const auto list = vimo::zemb::packs::stepsOf (2, 64, [] (int i) { return i == 0 ? -0.5f : (i == 1 ? 2.0f : 0.5f); }, 0, 0);
    ASSERT_EQ (list.size(), 68u);
    EXPECT_EQ (list[4], (std::pair<int, float> { 78, 0.0f }));
    EXPECT_EQ (list[5], (std::pair<int, float> { 79, 1.0f }));
    EXPECT_EQ (list[6], (std::pair<int, float> { 80, 0.5f }));
    EXPECT_EQ (list.back().first, 157);
}

TEST (PresetSteps, GeneratedRobotPatternsHoldTheirSteps)
{
    const auto& list = vimo::zemb::getFactoryPresets();
    // Reads a step's value through stepIndex, which spans both runs of indices; an unset step
    // gives NaN.
    auto stepValue = [] (const FactoryPreset& preset, int step) { return valueOf (preset, vimo::zemb::stepIndex (step)); };

    const auto* gate = findPreset (list, "Gate Build 64");
    ASSERT_NE (gate, nullptr);
    // 72 pairs, including the full 64 steps.
    EXPECT_EQ (gate->values.size(), 72u);
    // Index 75 holds the length minus one, so 63 means all 64 steps play.
    EXPECT_EQ (valueOf (*gate, 75), 63.0f);
    EXPECT_EQ (valueOf (*gate, 77), 1.0f);
    for (int step = 1; step <= 64; ++step)
    {
        // Steps 1 to 32 are on every fourth step (1, 5, 9, …), 33 to 48 on every odd step, and 49
        // to 64 all on: step 5 gives 1, step 36 gives 0.
        const float expected = step <= 32 ? (step % 4 == 1 ? 1.0f : 0.0f) : step <= 48 ? (step % 2 == 1 ? 1.0f : 0.0f) : 1.0f;
        EXPECT_EQ (stepValue (*gate, step), expected) << "step " << step;
    }
    // Index 31 is expected at 0.25, carried alongside the sequencer pairs.
    EXPECT_EQ (valueOf (*gate, 31), 0.25f) << "space follows the steps";

    const auto* robot = findPreset (list, "Robot 64");
    ASSERT_NE (robot, nullptr);
    // 75 pattern pairs plus the appended level trim make 76.
    EXPECT_EQ (robot->values.size(), 75u + 1u) << "75 pairs and the level trim";
    const float first16[] = { 0, 0.5f, 1, 0.25f, 0.75f, 0, 0.5f, 1, 1, 0.25f, 0.75f, 0, 0.5f, 1, 0.25f, 0.75f };
    for (int step = 1; step <= 16; ++step)
        EXPECT_EQ (stepValue (*robot, step), first16[step - 1]) << "step " << step;
    for (int step = 1; step <= 64; ++step)
    {
        const float v = stepValue (*robot, step);
        // Every step must be a whole number of quarters. An unset step gives NaN, which never
        // equals itself, so this also requires all 64 steps to be present.
        EXPECT_EQ (v * 4.0f, std::round (v * 4.0f)) << "quarters of the range only";
    }
    // The switch at 56 and the source at 101 are the pair dipSteps writes for zero-based DIP 7.
    EXPECT_EQ (valueOf (*robot, 56), 1.0f);
    EXPECT_EQ (valueOf (*robot, 101), 1.0f);
}
