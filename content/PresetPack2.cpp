// The main pack: 128 sounds across eleven categories, from beat repeats and grain clouds to tape,
// rooms, insert effects, instrument and vocal treatments and RAMP-driven performance moves.
// Uses only RAMP-driven DIPs; no steps, looper, filter or envelope. Appended once while the
// factory list is built.
#include "content/PresetBlocks.h"

namespace vimo::zemb::packs
{

// Appends the pack's presets in blocks by category. The stable sort later places each block after
// the builder's own presets of the same category. Every mix argument is still in the old law and
// is halved during the build.
void addPack2 (std::vector<FactoryPreset>& list)
{
    // The same appending lambda as the builder's own list: it copies the name and category and
    // moves the pairs in.
    auto add = [&list] (const char* name, const char* category, Pairs pairs)
    { list.push_back ({ name, category, std::move (pairs) }); };

    // REPEAT: the window loops a stretch of the recent past.
    add ("Four Bar Memory", "REPEAT", repeat (bars4, 0.5f));
    // Uses the repeat block alone, giving three pairs; the 0.55 mix is stored as 0.275.
    add ("Beat Repeat 1/8", "REPEAT", repeat (s1_8, 0.55f));
    // DIP 8 follows a RISE ramp that runs once per bar (rBar1); the FILTER colour mix of 1 is not
    // halved.
    add ("Beat Repeat 1/16", "REPEAT", join ({ repeat (s1_16, 0.5f), color (FILTER, 0.35f, 0.45f, 1), ramp (RISE, rBar1), dip (8, 0.5f) }));
    // Pairs appended after the block, such as this vimoPitch, come later in the list than the
    // block's own three pairs.
    add ("Octave Down Loop", "REPEAT", join ({ repeat (bar1, 0.5f), set (p::vimoPitch, -12), color (DRIVE, 0.3f, 0.35f, 0.5f) }));
    add ("Octave Up Sparkle", "REPEAT", join ({ repeat (s1_2, 0.5f), set (p::vimoPitch, 12), space (0.35f, 0.75f, 5, 0.3f) }));
    // A single vimoReverse pair on top of a one-bar repeat; the mix of 0.6 becomes 0.3.
    add ("Backwards Bar", "REPEAT", join ({ repeat (bar1, 0.6f), set (p::vimoReverse, 1) }));
    // Halves the speed and adds reverse on a two-bar repeat. The space block is listed last.
    add ("Slow Reverse Wash", "REPEAT", join ({ repeat (bars2, 0.55f), set (p::vimoReverse, 1), set (p::vimoSpeed, 0.5f),
                                                space (0.45f, 0.85f, 7, 0.4f) }));
    // The pitch falls from 1x to standstill over every bar. REPEAT reads phase x speed into its window,
    // so a speed falling linearly to 1/2 plays at a rate falling linearly to 0; a deeper DIP would run
    // through standstill into fast reverse.
    add ("Tape Stop Loop", "REPEAT", join ({ repeat (bar1, 0.55f), ramp (RISE, rBar1), dip (2, -0.125f) }));
    // vimoFocus 2, and an age block with only wow and loss set. A 2.6 dB trim is appended.
    add ("Habit Collector", "REPEAT", join ({ repeat (bars4, 0.5f), set (p::vimoRegen, 0.45f), set (p::vimoMix, 0.6f),
                                              set (p::vimoFocus, 2), age (0.1f, 0, 0, 0.25f, 0), echo (0.2f, s1_8D, 0.4f, 0.6f) }));
    // vimoRegen and vimoMix are written; vimoMix is separate from wetMix and is not halved.
    add ("Rewind Echo", "REPEAT", join ({ repeat (s1_2, 0.5f), set (p::vimoReverse, 1), set (p::vimoRegen, 0.5f), set (p::vimoMix, 0.65f) }));
    // age takes its values in the order wow, flutter, saturate, loss, dropout, here 0.45, 0.3,
    // 0.2, 0.25 and 0.05.
    add ("Wobble Tape Loop", "REPEAT", join ({ repeat (bar1, 0.5f), age (0.45f, 0.3f, 0.2f, 0.25f, 0.05f) }));
    // A RANDOM ramp, a new value every bar, drives DIP 2 at -0.1, shallower than Tape Stop Loop's
    // -0.125.
    add ("Drunk Varispeed", "REPEAT", join ({ repeat (bar1, 0.5f), ramp (RANDOM, rBar1), dip (2, -0.1f) }));
    // vimoBlur 0.6 is added to a repeat block, which does not write blur itself.
    add ("Shuffled Loop", "REPEAT", join ({ repeat (s1_4, 0.5f), set (p::vimoBlur, 0.6f) }));
    // Half speed plus a FILTER colour at full insert mix. This name has no trim, so no outputGain
    // pair is added.
    add ("Half Time Groove", "REPEAT", join ({ repeat (bar1, 0.55f), set (p::vimoSpeed, 0.5f), color (FILTER, 0.6f, 0.3f, 1) }));
    // vimoPitch 7, the same pitch value that Fifth Cloud and Harmony Fifth use.
    add ("Fifth Up Loop", "REPEAT", join ({ repeat (bar1, 0.45f), set (p::vimoPitch, 7), space (0.3f, 0.7f, 4, 0.4f) }));

    // GRAIN: clouds of short pieces of the memory.
    add ("Grain Choir", "GRAIN", join ({ grain (350, 0.75f, 0.45f, 0.5f), set (p::vimoPitch, 12), motion (CHORUS, 0.25f, 0.5f, 0.4f),
                                         space (0.45f, 0.85f, 6, 0.35f) }));
    // 60 ms grains with a LOFI colour at 0.6 mix; the trim is 3.4 dB.
    add ("Dust Cloud", "GRAIN", join ({ grain (60, 0.5f, 0.7f, 0.5f), color (LOFI, 0.5f, 0.55f, 0.6f) }));
    // At 25 ms, the shortest grain size in the pack.
    add ("Micro Glitter", "GRAIN", join ({ grain (25, 0.7f, 0.6f, 0.45f), set (p::vimoPitch, 12), space (0.35f, 0.6f, 3, 0.2f) }));
    // vimoSpeed 0.25 on 400 ms grains; trim 2.7 dB.
    add ("Stretched Time", "GRAIN", join ({ grain (400, 0.8f, 0.25f, 0.6f), set (p::vimoSpeed, 0.25f) }));
    add ("Reverse Grains", "GRAIN", join ({ grain (300, 0.65f, 0.35f, 0.5f), set (p::vimoReverse, 1), space (0.35f, 0.75f, 5, 0.4f) }));
    add ("Fifth Cloud", "GRAIN", join ({ grain (250, 0.7f, 0.5f, 0.5f), set (p::vimoPitch, 7), space (0.4f, 0.8f, 6, 0.35f) }));
    // vimoPitch -24, twice the -12 used by the octave-down presets.
    add ("Sub Grains", "GRAIN", join ({ grain (300, 0.6f, 0.3f, 0.5f), set (p::vimoPitch, -24), color (DRIVE, 0.35f, 0.25f, 0.6f) }));
    add ("Granular Wash", "GRAIN", join ({ grain (600, 0.85f, 0.7f, 0.55f), space (0.55f, 0.9f, 9, 0.35f) }));
    // The grain block alone gives six pairs and no other module; the trim is 3.2 dB.
    add ("Scatter Pan", "GRAIN", grain (90, 0.6f, 0.95f, 0.5f));
    // vimoSpeed 0 together with vimoFocus 1.
    add ("Freeze Frame", "GRAIN", join ({ grain (500, 0.85f, 0.2f, 0.6f), set (p::vimoSpeed, 0), set (p::vimoFocus, 1) }));
    // At 1000 ms, the largest grain size here. Its 6.5 dB trim is the largest positive entry in
    // the table.
    add ("Spectral Smear", "GRAIN", join ({ grain (1000, 0.9f, 0.8f, 0.6f), set (p::vimoSpeed, 0.1f), motion (PHASER, 0.15f, 0.55f, 0.5f),
                                            space (0.5f, 0.85f, 8, 0.3f) }));
    // vimoFocus 0.5 plus an s1_8D echo (Sync position 6).
    add ("Particle Delay", "GRAIN", join ({ grain (120, 0.55f, 0.45f, 0.5f), set (p::vimoFocus, 0.5f), echo (0.35f, s1_8D, 0.5f, 0.55f) }));
    // Pitch climbs an octave and the cloud thickens over four bars.
    add ("Grain Rise", "GRAIN", join ({ grain (150, 0.5f, 0.4f, 0.5f), ramp (RISE, rBars4), dip (3, 0.25f), dip (5, 0.4f) }));
    // One SINE ramp drives DIP 5 at a negative depth and DIP 4 at a positive one.
    add ("Breathing Cloud", "GRAIN", join ({ grain (200, 0.8f, 0.3f, 0.5f), space (0.4f, 0.75f, 5, 0.4f), ramp (SINE, rBars2),
                                             dip (5, -0.5f), dip (4, 0.4f) }));
    // An echo at s1_8 (position 5) with tone 0.7.
    add ("Octave Rain", "GRAIN", join ({ grain (80, 0.6f, 0.55f, 0.5f), set (p::vimoPitch, 12), echo (0.3f, s1_8, 0.45f, 0.7f) }));

    // PULSE: beat-synced slices.
    add ("Sixteenth Chop", "PULSE", pulse (s1_16, 1, 0, 80, 0.6f));
    // s1_8T is Sync position 4; density is 1 and blur is 0, as in Sixteenth Chop.
    add ("Triplet Chop", "PULSE", pulse (s1_8T, 1, 0, 110, 0.6f));
    // s1_32 is Sync position 0, the shortest length, with 40 ms slices.
    add ("Stutter Gate", "PULSE", pulse (s1_32, 0.9f, 0.1f, 40, 0.55f));
    // Blur 0.9 with density 0.75.
    add ("Random Slicer", "PULSE", pulse (s1_16, 0.75f, 0.9f, 100, 0.55f));
    // Full blur: four slices in ten jump an octave (the jumps follow blur).
    add ("Octave Jumper", "PULSE", pulse (s1_8, 0.8f, 1, 120, 0.55f));
    // Reverse is added to a pulse block, which writes no reverse pair itself.
    add ("Backwards Slices", "PULSE", join ({ pulse (s1_8, 0.85f, 0.3f, 150, 0.55f), set (p::vimoReverse, 1) }));
    // Half speed on s1_8 slices.
    add ("Half Speed Slices", "PULSE", join ({ pulse (s1_8, 0.8f, 0.2f, 160, 0.55f), set (p::vimoSpeed, 0.5f) }));
    // 32nd slices with a LOFI colour; trim 3.7 dB.
    add ("Glitch Kit", "PULSE", join ({ pulse (s1_32, 0.7f, 0.8f, 50, 0.55f), color (LOFI, 0.6f, 0.5f, 0.5f) }));
    // Pitch 12 plus a short space with decay 2.5.
    add ("Pitch Up Pulse", "PULSE", join ({ pulse (s1_16, 0.8f, 0.3f, 90, 0.5f), set (p::vimoPitch, 12), space (0.25f, 0.6f, 2.5f, 0.4f) }));
    // The slice length and the echo time are both s1_8D.
    add ("Dotted Pulse", "PULSE", join ({ pulse (s1_8D, 0.8f, 0.2f, 140, 0.5f), echo (0.3f, s1_8D, 0.45f, 0.6f) }));
    // Density 0.35, the lowest among the PULSE presets here; the 4.1 dB trim is appended.
    add ("Sparse Pulse", "PULSE", join ({ pulse (s1_8, 0.35f, 0.4f, 120, 0.55f), space (0.35f, 0.75f, 4, 0.4f) }));
    // A BOUNCE ramp over two bars drives DIPs 5 and 4.
    add ("Pulse Ramp", "PULSE", join ({ pulse (s1_16, 0.5f, 0.3f, 80, 0.55f), ramp (BOUNCE, rBars2), dip (5, 0.45f), dip (4, 0.35f) }));
    // RING is Kind position 7, written into the colour slot.
    add ("Ring Mod Chop", "PULSE", join ({ pulse (s1_16, 0.85f, 0.3f, 70, 0.55f), color (RING, 0.45f, 0.3f, 0.6f) }));
    // FILTER is written into the motion slot here, while the other filter presets use the colour
    // slot; both slots take any Kind.
    add ("Filtered Mosaic", "PULSE", join ({ pulse (s1_16, 0.7f, 0.7f, 90, 0.55f), motion (FILTER, 0.4f, 0.5f, 1), ramp (SINE, rBars2),
                                             dip (10, 0.4f) }));

    // TAPE: wear, wobble and saturation.
    add ("Worn Cassette", "TAPE", age (0.25f, 0.35f, 0.3f, 0.45f, 0.15f));
    // The age block alone, with no wetMix pair, so the wet mix stays at the default; the 5.2 dB
    // trim is appended.
    add ("Dictaphone", "TAPE", age (0.15f, 0.45f, 0.5f, 0.8f, 0.1f));
    // No trim entry and no outputGain or wetMix pair, so this preset is just five age values over
    // the defaults.
    add ("Warm Tape", "TAPE", age (0.1f, 0.05f, 0.45f, 0.15f, 0));
    add ("Seasick", "TAPE", age (0.85f, 0.1f, 0.1f, 0.2f, 0));
    add ("Flutter Box", "TAPE", age (0.05f, 0.8f, 0.15f, 0.2f, 0));
    // DJ_FILTER (15) in the motion slot at full insert mix; the 5.0 dB trim is appended.
    add ("Old Radio", "TAPE", join ({ age (0.1f, 0.2f, 0.5f, 0.75f, 0.05f), motion (DJ_FILTER, 0.72f, 0.45f, 1) }));
    // Writes outputGain 4.5 itself. The name has no trim entry, so 4.5 is kept.
    add ("Melted VHS", "TAPE", join ({ age (0.7f, 0.25f, 0.25f, 0.6f, 0.1f), motion (CHORUS, 0.15f, 0.6f, 0.45f), set (p::outputGain, 4.5f) }));
    // outputGain 5, kept as written because no trim matches this name.
    add ("Answering Machine", "TAPE", join ({ age (0.1f, 0.3f, 0.55f, 0.85f, 0.15f), set (p::outputGain, 5) }));
    add ("Worn Beat Tape", "TAPE", join ({ age (0.15f, 0.2f, 0.35f, 0.35f, 0.05f), color (LOFI, 0.6f, 0.6f, 0.4f) }));
    // Saturate 0.8 with little wear; the 2.7 dB trim is added as outputGain.
    add ("Hot Tape", "TAPE", age (0.05f, 0.05f, 0.8f, 0.1f, 0));
    // A repeat with regen, plus an age block with flutter and dropout at 0.
    add ("Degrading Loop", "TAPE", join ({ repeat (bars2, 0.55f), set (p::vimoRegen, 0.5f), set (p::vimoMix, 0.65f),
                                           age (0.2f, 0, 0.3f, 0.45f, 0) }));
    // The whole AGE group wears in over sixteen bars.
    add ("Slow Decay", "TAPE", join ({ age (0.1f, 0.05f, 0.15f, 0.2f, 0), ramp (RISE, rBars16), dip (12, 0.6f) }));

    // SPACE: the TAPE echo and the HALL reverb.
    add ("Fog Delay", "SPACE", join ({ echo (0.4f, s1_4D, 0.55f, 0.45f), set (p::echoWow, 0.35f), space (0.3f, 0.7f, 4, 0.45f) }));
    // An echo at s1_32 with feedback 0.1. The echo block writes no wetMix, so the default wet mix
    // is kept.
    add ("Slapback", "SPACE", echo (0.45f, s1_32, 0.1f, 0.7f));
    // echoPingPong is written after the four echo pairs.
    add ("Ping Pong Eighths", "SPACE", join ({ echo (0.45f, s1_8, 0.5f, 0.6f), set (p::echoPingPong, 1) }));
    // echoWow 0.6 together with age wow 0.3.
    add ("Tape Echo Wobble", "SPACE", join ({ echo (0.45f, s1_8D, 0.55f, 0.5f), set (p::echoWow, 0.6f), age (0.3f, 0.2f, 0.15f, 0.2f, 0) }));
    // Feedback past unity: the repeats grow until the tape's saturation holds them. The tape loses a
    // little on every pass, so just past unity (1.02) would still fade; 1.1 keeps ringing.
    add ("Runaway Echo", "SPACE", echo (0.5f, s1_4, 1.1f, 0.5f));
    // spacePre 60 follows the space block. Size 1 and decay 12 seconds.
    add ("Cathedral", "SPACE", join ({ space (0.55f, 1, 12, 0.35f), set (p::spacePre, 60) }));
    // Size 0.25, decay 0.7 seconds and spacePre 4.
    add ("Small Room", "SPACE", join ({ space (0.35f, 0.25f, 0.7f, 0.5f), set (p::spacePre, 4) }));
    // The space block alone, damp 0.1.
    add ("Plate Shine", "SPACE", space (0.45f, 0.55f, 2.5f, 0.1f));
    // Space level 0.7, plus a light chorus in the motion slot.
    add ("Fjord Swell", "SPACE", join ({ space (0.7f, 0.9f, 10, 0.4f), motion (CHORUS, 0.2f, 0.4f, 0.3f) }));
    // Written in the SPACE category but built on a grain block, with pitch 12 and vimoMix 0.5.
    add ("Shimmer Space", "SPACE", join ({ grain (500, 0.7f, 0.5f, 0.5f), set (p::vimoPitch, 12), set (p::vimoMix, 0.5f),
                                           space (0.6f, 0.95f, 12, 0.25f) }));
    // Decay 25 seconds. Its -3.7 dB trim is appended as outputGain -3.7.
    add ("Endless Hall", "SPACE", space (0.6f, 1, 25, 0.3f));
    // An echo feeding a space.
    add ("Echo Into Space", "SPACE", join ({ echo (0.4f, s1_4, 0.5f, 0.5f), space (0.5f, 0.85f, 7, 0.4f) }));
    // A reversed half-bar repeat into space; wetMix 0.5 is stored as 0.25.
    add ("Reverse Reverb", "SPACE", join ({ repeat (s1_2, 0.5f), set (p::vimoReverse, 1), set (p::vimoMix, 0.6f), space (0.55f, 0.85f, 6, 0.4f) }));
    // Writes outputGain 5 and has a -2.8 dB trim, so the stored gain becomes 2.2.
    add ("Dark Tunnel", "SPACE", join ({ space (0.6f, 0.9f, 9, 0.85f), color (FILTER, 0.3f, 0.2f, 1), set (p::outputGain, 5) }));
    // Damp 0.05 and spacePre 25.
    add ("Bright Air", "SPACE", join ({ space (0.4f, 0.7f, 3.5f, 0.05f), set (p::spacePre, 25), motion (CHORUS, 0.2f, 0.35f, 0.25f) }));

    // MOTION: the two insert slots.
    add ("Slow Chorus", "MOTION", motion (CHORUS, 0.15f, 0.6f, 0.5f));
    // FLANGER is Kind position 6, in the motion slot.
    add ("Jet Flanger", "MOTION", motion (FLANGER, 0.35f, 0.8f, 0.6f));
    // DIP 10 rises once per bar (RISE, rBar1).
    add ("Barber Phaser", "MOTION", join ({ motion (PHASER, 0.3f, 0.7f, 0.6f), ramp (RISE, rBar1), dip (10, 0.4f) }));
    // Filed under MOTION but written into the colour slot; trim 3.0 dB.
    add ("Ring Bell", "MOTION", color (RING, 0.55f, 0.1f, 0.5f));
    // FOLD (Kind 2) at 0.7 mix.
    add ("Wavefolder", "MOTION", color (FOLD, 0.45f, 0.55f, 0.7f));
    // LOFI at 0.8 mix, with no wetMix pair.
    add ("Bit Crush", "MOTION", color (LOFI, 0.7f, 0.6f, 0.8f));
    // A SINE ramp at r1_4 (Rate position 4) drives DIP 8.
    add ("Auto Wah", "MOTION", join ({ color (FILTER, 0.35f, 0.7f, 1), ramp (SINE, r1_4), dip (8, 0.4f) }));
    // From lowpass through open to highpass and back, like a tide.
    add ("Tide Sweep", "MOTION", join ({ color (DJ_FILTER, 0.25f, 0.45f, 1), ramp (SINE, rBars8), dip (8, 0.55f) }));
    // RESONATOR (Kind 9) plus a space.
    add ("Resonator Strings", "MOTION", join ({ color (RESONATOR, 0.4f, 0.7f, 0.5f), space (0.35f, 0.75f, 4, 0.4f) }));
    // Frequency shift alone, in the motion slot.
    add ("Frequency Barber", "MOTION", motion (FREQ_SHIFT, 0.55f, 0.7f, 0.5f));
    // Uses both insert slots: DRIVE in colour, PHASER in motion.
    add ("Drive Stack", "MOTION", join ({ color (DRIVE, 0.55f, 0.5f, 1), motion (PHASER, 0.2f, 0.4f, 0.4f) }));

    // DRUMS
    add ("Drum Smash", "DRUMS", join ({ color (DRIVE, 0.7f, 0.55f, 1), age (0, 0, 0.5f, 0, 0), set (p::wetMix, 0.8f) }));
    // Age with saturate 0.4 plus a DRIVE colour; no trim.
    add ("Drum Bus Tape", "DRUMS", join ({ age (0.05f, 0.05f, 0.4f, 0.15f, 0), color (DRIVE, 0.3f, 0.5f, 0.5f) }));
    // One pulse block with density 0.9 and blur 0.6; the 3.0 dB trim is appended.
    add ("Break Chopper", "DRUMS", pulse (s1_16, 0.9f, 0.6f, 100, 0.6f));
    // 32nd slices with DIP 5 on a RISE ramp over two bars.
    add ("Snare Rush", "DRUMS", join ({ pulse (s1_32, 0.6f, 0.2f, 45, 0.55f), ramp (RISE, rBars2), dip (5, 0.4f) }));
    // Shaped like Beat Repeat 1/16, with a 0.55 mix and different filter values; the trim is 2.5
    // dB.
    add ("Roll Repeat", "DRUMS", join ({ repeat (s1_16, 0.55f), color (FILTER, 0.4f, 0.4f, 1), ramp (RISE, rBar1), dip (8, 0.5f) }));
    // Grain size 40 ms with pitch 12.
    add ("Hats Glitter", "DRUMS", join ({ grain (40, 0.7f, 0.6f, 0.45f), set (p::vimoPitch, 12) }));
    // A short space with decay 1.2.
    add ("Room Kit", "DRUMS", join ({ space (0.35f, 0.45f, 1.2f, 0.45f), color (DRIVE, 0.25f, 0.5f, 0.4f) }));
    // A LOFI colour plus light age.
    add ("Worn Breaks", "DRUMS", join ({ color (LOFI, 0.55f, 0.5f, 0.6f), age (0.1f, 0.15f, 0.3f, 0.3f, 0.05f) }));
    // The echo block alone, with no wetMix pair.
    add ("Kick Ghost", "DRUMS", echo (0.3f, s1_8D, 0.3f, 0.35f));
    // Half speed on a one-bar repeat.
    add ("Half Time Drums", "DRUMS", join ({ repeat (bar1, 0.55f), set (p::vimoSpeed, 0.5f) }));

    // VOCALS
    add ("Vocal Choir", "VOCALS", join ({ grain (300, 0.75f, 0.4f, 0.5f), set (p::vimoPitch, 12), set (p::vimoMix, 0.6f),
                                          motion (CHORUS, 0.2f, 0.5f, 0.4f), space (0.45f, 0.85f, 5, 0.35f) }));
    // An echo at s1_32 with feedback 0.05, under a chorus.
    add ("Vocal Doubler", "VOCALS", join ({ motion (CHORUS, 0.25f, 0.3f, 0.5f), echo (0.15f, s1_32, 0.05f, 0.7f) }));
    // An echo at s1_4 into a space with decay 3.5.
    add ("Vocal Throw", "VOCALS", join ({ echo (0.45f, s1_4, 0.5f, 0.5f), space (0.35f, 0.75f, 3.5f, 0.4f) }));
    // The pulse block alone; the 3.2 dB trim is appended.
    add ("Vocal Stutter", "VOCALS", pulse (s1_16, 0.8f, 0.2f, 80, 0.5f));
    // Pitch 5 with a FILTER colour at 0.55 and 0.75.
    add ("Formant Ghost", "VOCALS", join ({ grain (150, 0.6f, 0.5f, 0.5f), set (p::vimoPitch, 5), color (FILTER, 0.55f, 0.75f, 1) }));
    // DJ_FILTER in the motion slot plus age with wow 0; trim 2.3 dB.
    add ("Radio Voice", "VOCALS", join ({ motion (DJ_FILTER, 0.68f, 0.4f, 1), age (0, 0.1f, 0.45f, 0.6f, 0) }));
    // Pitch 7 with vimoMix 0.55.
    add ("Harmony Fifth", "VOCALS", join ({ grain (250, 0.7f, 0.3f, 0.5f), set (p::vimoPitch, 7), set (p::vimoMix, 0.55f),
                                            space (0.3f, 0.7f, 3.5f, 0.4f) }));
    // Speed 0 with a long space.
    add ("Vocal Freeze Pad", "VOCALS", join ({ grain (600, 0.85f, 0.5f, 0.6f), set (p::vimoSpeed, 0), set (p::vimoMix, 0.7f),
                                               space (0.5f, 0.9f, 9, 0.35f) }));

    // KEYS & GUITAR
    add ("Fjord Guitar", "KEYS & GUITAR", join ({ echo (0.35f, s1_8D, 0.5f, 0.55f), space (0.5f, 0.85f, 7, 0.4f),
                                                  motion (CHORUS, 0.2f, 0.4f, 0.3f) }));
    // Half-speed 500 ms grains; trim 2.4 dB.
    add ("Swell Pad", "KEYS & GUITAR", join ({ grain (500, 0.8f, 0.4f, 0.55f), set (p::vimoSpeed, 0.5f), space (0.5f, 0.9f, 8, 0.4f) }));
    // The trailing set gives wetMix 0.8, which halving turns into 0.4.
    add ("Shoegaze Wall", "KEYS & GUITAR", join ({ color (DRIVE, 0.65f, 0.45f, 0.8f), motion (FLANGER, 0.15f, 0.6f, 0.45f),
                                                   space (0.6f, 0.95f, 10, 0.45f), set (p::wetMix, 0.8f) }));
    // A phaser plus light age.
    add ("Tine Tremble", "KEYS & GUITAR", join ({ motion (PHASER, 0.45f, 0.35f, 0.5f), age (0.1f, 0.25f, 0.1f, 0.05f, 0) }));
    // vimoFocus 4 on a two-bar repeat.
    add ("Piano Memory", "KEYS & GUITAR", join ({ repeat (bars2, 0.45f), set (p::vimoFocus, 4), set (p::vimoMix, 0.6f),
                                                  set (p::vimoBlur, 0.3f), space (0.4f, 0.8f, 5, 0.4f) }));
    // Grain pitch 12 with space damp 0.2.
    add ("Clean Sparkle", "KEYS & GUITAR", join ({ grain (200, 0.6f, 0.3f, 0.45f), set (p::vimoPitch, 12), set (p::vimoMix, 0.5f),
                                                   space (0.35f, 0.7f, 4, 0.2f) }));
    // The age block alone, with wow 0.55 and dropout 0.
    add ("Wobbly Keys", "KEYS & GUITAR", age (0.55f, 0.3f, 0.15f, 0.15f, 0));
    // A reversed one-bar repeat with space.
    add ("Reverse Guitar", "KEYS & GUITAR", join ({ repeat (bar1, 0.5f), set (p::vimoReverse, 1), space (0.35f, 0.75f, 4, 0.4f) }));

    // EXPERIMENTAL
    // A dense cloud feeds far more back than one voice: above about 0.45 REGEN the hole fills up to a
    // constant roar at the limiter; 0.4 keeps a dark drone hanging on after the playing stops.
    add ("Black Hole", "EXPERIMENTAL", join ({ grain (800, 0.9f, 0.8f, 0.6f), set (p::vimoPitch, -12), set (p::vimoRegen, 0.4f),
                                               space (0.65f, 1, 20, 0.5f) }));
    // REGEN above about 0.35 grows this cloud into a constant roar at the limiter.
    add ("Time Smear", "EXPERIMENTAL", join ({ grain (700, 0.85f, 0.6f, 0.6f), set (p::vimoSpeed, 0.1f), set (p::vimoRegen, 0.3f) }));
    // 32nd pulse, LOFI colour and age dropout 0.5; the trim is 4.3 dB.
    add ("Data Corruption", "EXPERIMENTAL", join ({ pulse (s1_32, 0.75f, 0.9f, 45, 0.6f), color (LOFI, 0.85f, 0.8f, 0.7f),
                                                    age (0, 0.2f, 0.3f, 0.2f, 0.5f) }));
    // Writes outputGain 5 and has a 3.2 dB trim, so the stored gain is 8.2, inside the 12 dB
    // clamp.
    add ("Alien Radio", "EXPERIMENTAL", join ({ motion (FREQ_SHIFT, 0.62f, 0.55f, 0.6f), color (RING, 0.6f, 0.5f, 0.5f),
                                                age (0.1f, 0.2f, 0.3f, 0.6f, 0.1f), set (p::outputGain, 5) }));
    // vimoFocus 8 and vimoRegen 0.7 on a one-bar repeat, with no trim entry.
    add ("Memory Leak", "EXPERIMENTAL", join ({ repeat (bar1, 0.55f), set (p::vimoFocus, 8), set (p::vimoRegen, 0.7f), set (p::vimoMix, 0.7f),
                                                set (p::vimoBlur, 0.5f), age (0.2f, 0.1f, 0.2f, 0.4f, 0.2f) }));
    // RING in the motion slot, with DIP 3 on a SINE ramp over four bars.
    add ("Planet Rings", "EXPERIMENTAL", join ({ grain (300, 0.7f, 0.4f, 0.55f), motion (RING, 0.35f, 0.3f, 0.5f), ramp (SINE, rBars4),
                                                 dip (3, 0.2f) }));
    // Pitch -5 with RING in the colour slot.
    add ("Robot Choir", "EXPERIMENTAL", join ({ grain (200, 0.75f, 0.2f, 0.55f), set (p::vimoPitch, -5), color (RING, 0.4f, 0.6f, 0.5f) }));
    // REGEN and the echo's repeats together: 0.7 grows a long garden, 0.9 overgrows it to the limiter.
    add ("Feedback Garden", "EXPERIMENTAL", join ({ grain (250, 0.65f, 0.55f, 0.55f), set (p::vimoRegen, 0.7f),
                                                    echo (0.35f, s1_4D, 0.65f, 0.45f) }));
    // Writes outputGain 3 and has no trim, so 3 is kept.
    add ("Underwater", "EXPERIMENTAL", join ({ color (FILTER, 0.25f, 0.35f, 1), motion (CHORUS, 0.1f, 0.8f, 0.5f),
                                               age (0.4f, 0, 0.1f, 0.3f, 0), set (p::outputGain, 3) }));
    // Random drops toward standstill, a new one every bar: the speed wanders between 1x and 0, never
    // past it into reverse.
    add ("Stop Start", "EXPERIMENTAL", join ({ repeat (s1_2, 0.55f), ramp (RANDOM, rBar1), dip (2, -0.25f) }));
    // A reversed pulse with RING colour; trim 4.1 dB.
    add ("Fractured", "EXPERIMENTAL", join ({ pulse (s1_16, 0.7f, 0.85f, 60, 0.6f), set (p::vimoReverse, 1), color (RING, 0.5f, 0.6f, 0.45f) }));
    // The trailing wetMix 0.9 is halved to 0.45; the trim is 4.8 dB.
    add ("Static Storm", "EXPERIMENTAL", join ({ age (0.2f, 0.4f, 0.6f, 0.5f, 0.7f), color (LOFI, 0.9f, 0.85f, 0.7f), set (p::wetMix, 0.9f) }));

    // PERFORMANCE: a RAMP and the DIPs it drives.
    add ("Build Up", "PERFORMANCE", join ({ color (FILTER, 0.2f, 0.4f, 1), space (0.1f, 0.7f, 4, 0.4f), ramp (RISE, rBars8),
                                            dip (8, 0.7f), dip (15, 0.4f) }));
    // DIP 8 at a negative depth alongside DIP 13, both on RISE over eight bars.
    add ("Breakdown", "PERFORMANCE", join ({ color (DJ_FILTER, 0.5f, 0.4f, 1), echo (0.2f, s1_4D, 0.45f, 0.5f), ramp (RISE, rBars8),
                                             dip (8, -0.45f), dip (13, 0.4f) }));
    // Three DIPs (3, 5 and 7) follow one RISE ramp over eight bars.
    add ("Riser Grains", "PERFORMANCE", join ({ grain (150, 0.6f, 0.3f, 0.5f), set (p::vimoMix, 0.7f), ramp (RISE, rBars8),
                                                dip (3, 0.25f), dip (5, 0.35f), dip (7, 0.3f) }));
    // A FALL ramp over four bars drives DIPs 15 and 13.
    add ("Drop Wash", "PERFORMANCE", join ({ space (0.2f, 0.9f, 8, 0.4f), echo (0.15f, s1_4D, 0.55f, 0.5f), ramp (FALL, rBars4),
                                             dip (15, 0.45f), dip (13, 0.4f) }));
    // DIP 10 at 0.6 on BOUNCE over four bars.
    add ("Sweeping Phaser", "PERFORMANCE", join ({ motion (PHASER, 0.1f, 0.7f, 0.6f), ramp (BOUNCE, rBars4), dip (10, 0.6f) }));
    // DIPs 15 and 14 on a SINE ramp over eight bars.
    add ("Morphing Space", "PERFORMANCE", join ({ space (0.4f, 0.75f, 6, 0.4f), echo (0.3f, s1_8D, 0.4f, 0.55f), ramp (SINE, rBars8),
                                                  dip (15, 0.3f), dip (14, 0.3f) }));
    // DIP 16 depth 0.7 is one of the two values the build halves, so it is stored as 0.35.
    add ("Wet Dry Swell", "PERFORMANCE", join ({ space (0.45f, 0.85f, 6, 0.4f), echo (0.3f, s1_4, 0.45f, 0.55f), ramp (BOUNCE, rBars4),
                                                 dip (16, 0.7f) }));
    // Six DIPs on one RANDOM ramp over two bars; none of them is DIP 16, so none of their depths
    // is halved.
    add ("Everything Moves", "PERFORMANCE",
         join ({ grain (200, 0.6f, 0.4f, 0.5f), color (FILTER, 0.5f, 0.4f, 1), motion (CHORUS, 0.2f, 0.4f, 0.3f),
                 echo (0.2f, s1_8D, 0.4f, 0.6f), space (0.3f, 0.7f, 4, 0.4f), ramp (RANDOM, rBars2), dip (1, 0.3f), dip (4, 0.4f),
                 dip (8, 0.3f), dip (10, 0.3f), dip (13, 0.2f), dip (15, 0.2f) }));
}

} // namespace vimo::zemb::packs
