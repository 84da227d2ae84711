/*
 * Maps a parameter's table index to its tooltip text. `fixedText` holds a sentence for each
 * control that has one, and `getHelp` tries it first, so an index listed there always wins over
 * the ranges. Indices without their own text fall into four shared groups: DIP switches and
 * depths, steps, DIP sources and module switches; the DIP texts are built from the DIP's name.
 * Every index from 0 to 196 lands in exactly one of these, and any other index gives an empty
 * string.
 */
#include "ui/look/HelpTexts.h"

#include "engine/ZembParams.h"

namespace vimo::zemb
{
namespace
{
    // The controls that have a text of their own; nullptr for the rest.
    const char* fixedText (int index)
    {
        // Returning a pointer to a literal lets `getHelp` test for nullptr and build a string only
        // on a hit.
        switch (index)
        {
            // Indices 0 to 11 are the memory vimo's controls, in the order the texts name them:
            // mode, focus, length, speed, pitch, size, blur, density, regen, mix, capture,
            // reverse.
            case 0: return "The MEMORY VIMO: what it does with the memory. REPEAT plays a window of it as a loop in time, GRAIN turns it into a cloud of grains, PULSE re-slices it on the beat. OFF: just the effects.";
            case 1: return "FOCUS: how many seconds back the vimo looks (REACH NOW). Drag on the ring to aim it.";
            case 2: return "LENGTH: how wide the vimo window is (REPEAT, GRAIN), or the step (PULSE), in time with the music.";
            case 3: return "SPEED: how fast the window plays (0 = stopped tape, below 0 = backwards). In GRAIN: how fast the cloud moves through it.";
            case 4: return "PITCH: the vimo plays higher or lower, in semitones.";
            case 5: return "SIZE: how long each grain is (GRAIN); GATE: how long each slice sounds (PULSE); HIT: how long each stutter hit sounds (REPEAT, DENSITY past the middle).";
            case 6: return "BLUR: how loose it is. Grains spread out and pan, slices shuffle and jump octaves, REPEAT starts a little off each time.";
            case 7: return "DENSITY: how many grains a second (GRAIN); CHANCE: how often a step plays (PULSE). REPEAT: the middle plays every cycle; less skips cycles, more stutters (2, 4, 8, 16 hits a cycle).";
            case 8: return "REGEN: what the vimo plays goes back into the memory, so it builds on itself. Past 100 % it grows until it saturates.";
            case 9: return "VIMO MIX: how much of the vimo against the live sound, before the effects.";
            case 10: return "CAPTURE: the memory stops listening. What is in the vimo window stays, as a loop you can play with (with the vimo mode OFF it plays as REPEAT).";
            case 11: return "REVERSE: the vimo plays backwards.";
            // Each effect slot takes four indices in the same order: type, A, B, mix; 12 to 15 are
            // COLOR, 16 to 19 MOTION.
            case 12: return "COLOR: the first effect slot (DRIVE, LOFI, FILTER, RING ...). A and B are named after the effect.";
            case 13: return "COLOR A: the effect's first control (its name changes with the effect).";
            case 14: return "COLOR B: the effect's second control (its name changes with the effect).";
            case 15: return "COLOR MIX: how much of the effect.";
            case 16: return "MOTION: the second effect slot, after AGE (CHORUS, PHASER, FLANGER, FREQ SHIFT ...).";
            case 17: return "MOTION A: the effect's first control (its name changes with the effect).";
            case 18: return "MOTION B: the effect's second control (its name changes with the effect).";
            case 19: return "MOTION MIX: how much of the effect.";
            // 20 to 24 are the tape controls, 25 to 30 the echo, 31 to 36 the reverb.
            case 20: return "WOW: slow tape pitch drift.";
            case 21: return "FLUTTER: fast tape wobble.";
            case 22: return "SATURATE: tape drive, warm to crushed.";
            case 23: return "LOSS: the highs and lows go, the image narrows, hiss comes up: old tape.";
            case 24: return "DROPOUT: now and then the tape lifts off the head and the sound dips.";
            case 25: return "ECHO: how loud the echoes are.";
            case 26: return "ECHO TIME, in time with the music.";
            case 27: return "FEEDBACK: how many repeats. Past 100 % they build into the tape's saturation.";
            case 28: return "TONE: dark repeats (left) to bright (right).";
            case 29: return "WOW: the echo wobbles: the tape (TAPE), the chip's clock (BUCKET), a slow clean chorus (DIGITAL).";
            case 30: return "PING PONG: the echoes bounce left and right.";
            case 31: return "SPACE: how much reverb.";
            case 32: return "SIZE: a small room to a huge hall.";
            case 33: return "DECAY: how long the reverb rings.";
            case 34: return "DAMP: how dark the tail gets.";
            case 35: return "PRE: a gap before the reverb starts.";
            case 36: return "FREEZE: the reverb tail holds forever; nothing new goes in.";
            // 37 to 39 are the output section; 40 and 41 come just before the DIP block that
            // starts at 42.
            case 37: return "MIX, two halves. Turning up to the middle brings TAMBRELO in over your dry sound; at the middle you hear both in full. Past the middle the dry goes away; all the way right only TAMBRELO's sound is left (the vimo, the loop, the effects). Double-click: the middle.";
            case 38: return "OUTPUT: the level at the end. Nothing ever passes -1 dBFS.";
            case 39: return "BYPASS: the dry sound. The echoes and reverb ring out for a moment and stop (FREEZE lets go). The memory keeps listening.";
            case 40: return "RAMP: a sweep that moves every DIP set to RAMP. OFF, BOUNCE, RISE, FALL, SINE or RANDOM.";
            case 41: return "RAMP RATE: how long one sweep takes, 1/64 to 16 bars (fast ones wobble at audio speed).";
            // 74 to 77 sit between the DIP block, which ends at 73, and the first step block,
            // which starts at 78.
            case 74: return "STEPS RATE: how long each step lasts.";
            case 75: return "STEPS LENGTH: how many steps before it starts again (up to 64).";
            case 76: return "GLIDE: slide from step to step (0 = jumps: robotic).";
            case 77: return "GATE: the steps also open and close the sound (trance gate, stutter).";
            // 158 to 171 are the looper and vimo reach controls; 172 to 182 are the filter and its
            // envelope.
            case 158: return "LEVEL: how loud the loop plays.";
            case 159: return "FADE: the loop loses a little on every pass, so it slowly forgets. While it plays the take stays whole: FADE back to 0 and it comes back. In a DUB the fading is part of the layer (UNDO takes it back).";
            case 160: return "SPEED: half speed (an octave down), normal, or double (an octave up), like tape.";
            case 161: return "REVERSE: the loop plays backwards.";
            case 162: return "THROUGH FX: the loop plays back through the vimo and every effect (they stay live on it). ON TOP: the loop is the finished sound, played over everything.";
            case 163: return "SYNC: recording starts and stops on a bar line, so the loop is whole bars, and it follows the DAW.";
            case 164: return "BARS: the loop's length (it closes by itself). FREE: press LOOP again to close it.";
            case 165: return "PITCH: the loop higher or lower, without changing its time.";
            case 166: return "When the DAW's tempo changes: STRETCH keeps the loop's pitch, TAPE lets it follow.";
            case 167: return "REACH: how far back the vimo looks. NOW = seconds back, BARS AGO = the same place n bars earlier, SONG BAR = a bar of the song (the verse inside the chorus).";
            case 168: return "BARS AGO: the vimo plays what happened this many bars earlier, on the beat.";
            case 169: return "BAR: the bar of the song the vimo plays (it has to have been played; the ring says if not).";
            case 170: return "START: where the part of the loop that plays begins. Drag on the tape strip to choose a section.";
            case 171: return "END: where the part of the loop that plays ends. Double-click the strip: the whole loop.";
            case 172: return "FILTER: a resonant filter right after the vimo (it shapes the vimo and the loop too). LP = darker, HP = thinner, BP = a band, NOTCH = a gap.";
            case 173: return "CUTOFF: where the filter cuts.";
            case 174: return "RESO: the peak at the cutoff; high = it sings.";
            case 175: return "DRIVE: warmth and grit before the filter.";
            case 176: return "ENV: how far the envelope moves the cutoff, up (+) or down (-), up to 6 octaves. The classic envelope filter.";
            case 177: return "ATTACK: how fast the envelope rises.";
            case 178: return "DECAY: how fast it falls to the sustain.";
            case 179: return "SUSTAIN: where it stays while held.";
            case 180: return "RELEASE: how fast it falls when let go.";
            case 181: return "TRIGGER: what starts the envelope. INPUT = the hits in what reaches the effects (what you play, the loop, the vimo), MIDI = notes, STEPS = each step that is up, BEAT = every beat.";
            case 182: return "THRESH: how loud a hit has to be to start the envelope (TRIGGER INPUT).";
            // 193 to 196 come after the module switches at 183 to 192.
            case 193: return "What kind of ECHO. TAPE: warm, it bends and saturates. DIGITAL: clean and exact. BUCKET: an old analog chip, dark and gritty. REVERSE: every repeat backwards.";
            case 194: return "What kind of SPACE. HALL: a big room. ROOM: walls close by. PLATE: a bright metal sheet, dense at once. SPRING: the boing of an amp's springs. SHIMMER: rises an octave as it rings. CLOUD: a long smeared wash (it lingers past its DECAY).";
            case 195: return "CLOCK: what RAMP, STEPS and the ENV's BEAT trigger do while the DAW is stopped. FOLLOW DAW: they hold, and play in time again with the DAW. FREE RUN: they go on at the tempo. (The LOOPER records either way.)";
            case 196: return "ENV > FILTER: the ENV moves the FILTER's cutoff. OFF keeps the FILTER's ENV amount, ON brings it back as it was.";
            // A nullptr here sends `getHelp` on to the range tests.
            default: return nullptr;
        }
    }

    // The steps come in two blocks, 16 at 78..93 and 48 at 110..157, with the 16 DIP sources
    // between them.
    bool isStep (int index)           { return (index >= 78 && index <= 93) || (index >= 110 && index <= 157); }
    bool isDipSource (int index)      { return index >= 94 && index <= 109; }
    bool isModuleSwitch (int index)   { return index >= 183 && index <= 192; }
    // 32 indices: an on switch and a depth for each of the 16 DIPs.
    bool isDipSwitchOrDepth (int index) { return index >= 42 && index <= 73; }
}

juce::String getHelp (int index)
{
    // The fixed table is checked before any range, so a case added there overrides the shared
    // text.
    if (auto* text = fixedText (index))
        return text;

    if (isDipSwitchOrDepth (index))
    {
        // The DIP on switches and depths alternate from 42: switch, depth, switch, depth ...
        const int k = (index - 42) / 2;
        // The DIP's name goes into both texts, so the switch and depth tooltips of one DIP always
        // name the same target.
        const juce::String target (getDipName (k));

        if ((index - 42) % 2 == 0)
            return "DIP " + juce::String (k + 1) + ": on, the RAMP (or STEPS) moves " + target
                   + ". Click the switch.";

        return "DEPTH: how far the RAMP or STEPS pushes " + target + ", up (+) or down (-). Double-click: 0.";
    }

    if (isStep (index))
        return "A STEP: draw it with the mouse. Every DIP set to STEPS follows these values, one step at a time.";

    if (isDipSource (index))
        return "What moves this DIP: RAMP (a sweep), STEPS (the step pattern) or ENV (the envelope, on hits, "
               "notes, steps or beats).";

    if (isModuleSwitch (index))
        return "ON / OFF: off, it is not there; every setting stays for when you switch it back on.";

    // Reached only for indices below 0 or above 196.
    return {};
}

} // namespace vimo::zemb
