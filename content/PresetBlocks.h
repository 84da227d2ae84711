// Building blocks the factory packs write their presets with: named parameter indices, choice
// positions, one run of pairs per module (repeat, grain, echo, space, ...) and the step-sequencer
// writers. Used only while the factory list is built once, on the message thread.
#pragma once

#include "engine/ParamIndex.h"

#include "content/FactoryPresets.h"

#include <functional>
#include <initializer_list>

namespace vimo::zemb::packs
{

using Pairs = std::vector<std::pair<int, float>>;

// Parameter indices of the table, by name.
namespace p
{
using namespace vimo::zemb::param;

constexpr int dipOn (int n) { return dipOnIndex (n); }   // DIP n, n = 1..16
constexpr int dipDepth (int n) { return dipDepthIndex (n); }
constexpr int dipSource (int n) { return dipSourceIndex (n); }
constexpr int step (int k) { return stepIndex (k + 1); }    // step k counted from 0
} // namespace p

// Positions in the choice lists.
enum Sync { s1_32, s1_16T, s1_16, s1_16D, s1_8T, s1_8, s1_8D, s1_4T, s1_4, s1_4D, s1_2, bar1, bars2, bars4 };
enum Rate { r1_64, r1_32, r1_16, r1_8, r1_4, r1_2, rBar1, rBars2, rBars4, rBars8, rBars16 };
enum Kind { OFF, DRIVE, FOLD, LOFI, CHORUS, PHASER, FLANGER, RING, STUTTER, RESONATOR, TAPE_STOP,
            FREQ_SHIFT, ECHO, SPACE, FILTER, DJ_FILTER };
enum RampShape { rampOff, BOUNCE, RISE, FALL, SINE, RANDOM };
enum FilterType { filterOff, LP24, LP12, BP, HP12, HP24, NOTCH };
enum EnvTrigger { INPUT, MIDI, STEPS_TRIGGER, BEAT };
enum LoopPlace { THROUGH_FX, ON_TOP };
enum LoopSpeed { halfSpeed, normalSpeed, doubleSpeed };
enum LoopBars { FREE, loopBar1, loopBars2, loopBars4, loopBars8 };
enum EchoKind { TAPE, DIGITAL, BUCKET, REVERSE };
enum SpaceKind { HALL, ROOM, PLATE, SPRING, SHIMMER, CLOUD };
enum DipSource { fromRamp, fromSteps, fromEnv };

// Joins blocks and single pairs into one list, in order.
Pairs join (std::initializer_list<Pairs> blocks);
inline Pairs set (int index, float value) { return { { index, value } }; }

Pairs repeat (Sync length, float mix);
Pairs grain (float sizeMs, float density, float blur, float mix);
Pairs pulse (Sync length, float density, float blur, float sizeMs, float mix);
Pairs age (float wow, float flutter, float saturate, float loss, float dropout);
Pairs echo (float level, Sync time, float feedback, float tone);
Pairs space (float level, float size, float decaySeconds, float damp);
Pairs color (Kind kind, float a, float b, float mix);
Pairs motion (Kind kind, float a, float b, float mix);
Pairs ramp (RampShape shape, Rate rate);
Pairs dip (int n, float depth);
Pairs dipEnv (int n, float depth);
Pairs loop (LoopPlace place, float fade, LoopSpeed speed, int reverse, LoopBars bars);
Pairs filter (FilterType type, float cutoffHz, float resonance, float drive, float env);
Pairs envelope (EnvTrigger trigger, float attack, float decay, float sustain, float release, float thresholdDb);

// DIP `dip` (0..15) switched on at `depth`, following STEPS.
Pairs dipSteps (int dip, float depth);
// Rate, length, glide, gate, then the given step values (the first 64), stored unclamped.
Pairs steps (int rate, int length, std::initializer_list<float> values, float glide, float gate);
// Rate, length, glide, gate, then all 64 steps from the generator, clamped to 0..1.
Pairs stepsOf (int rate, int length, std::function<float (int)> generator, float glide, float gate);

// The five packs append their presets to the list being built, in this call order.
void addPack2 (std::vector<FactoryPreset>& list);
void addRobotPack (std::vector<FactoryPreset>& list);
void addLooperPack (std::vector<FactoryPreset>& list);
void addFilterPack (std::vector<FactoryPreset>& list);
void addKindsPack (std::vector<FactoryPreset>& list);

} // namespace vimo::zemb::packs
