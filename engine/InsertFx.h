// One COLOR or MOTION effect slot: any of fifteen effect kinds (drive, folder, lo-fi, modulation,
// ring, stutter, resonator, tape stop, frequency shifter, echo, reverb, filters) steered by two knobs
// and blended with its input. process() runs once per sample on the audio thread and never
// allocates, locks or frees: buffers are sized in prepare(), and the slot's echo and reverb are made
// on the message thread by ensureTimeEffects() and handed over through atomic pointers.
#pragma once

#include "engine/DspMath.h"
#include "engine/PhaserSweep.h"
#include "engine/SpaceReverb.h"
#include "engine/TapeEcho.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

namespace vimo
{
// Name of knob A (knob <= 0) or knob B (knob > 0) of a slot kind 0..15, as the knobs and DIPs show it.
juce::String getInsertParamName (int kind, int knob);

class InsertFx
{
public:
    enum Kind
    {
        off = 0,
        drive,
        fold,
        lofi,
        chorus,
        phaser,
        flanger,
        ring,
        stutter,
        resonator,
        tapeStop,
        freqShift,
        echoKind,
        space,
        filter,
        djFilter,
        numKinds
    };

    // The two channels side by side in one register (GCC and Clang vectors: SSE2 on x86-64, NEON on ARM)
    using Float2 = float __attribute__ ((vector_size (8)));

    InsertFx();
    ~InsertFx();

    InsertFx (const InsertFx&) = delete;
    InsertFx& operator= (const InsertFx&) = delete;

    // Message thread, audio stopped: sizes every buffer for the rate (and the echo or reverb, when
    // the slot has them), then resets.
    void prepare (double newSampleRate);

    // Silences every kind without touching buffer sizes; the filter damping keeps its value.
    void reset();

    // Message thread only: makes the slot's echo (kind ECHO) or reverb (kind SPACE) the first time
    // the kind is chosen and publishes it to the audio thread. Never replaces or frees one.
    void ensureTimeEffects (int kind);

    // Audio thread, once per sample: replaces the pair with the slot's output.
    void process (float& left, float& right, int kind, float a, float b, float mix, double samplesPerBeat);

    // Audio thread: process() over count samples in place, with each sample's knobs and mix. While
    // ECHO's or SPACE's knobs hold still through the run, their echo or reverb takes the run in one
    // call, which sounds exactly as sample by sample and skips the per-call set-up.
    void processChunk (float* left, float* right, int count, int kind, const float* a, const float* b,
                       const float* mix, double samplesPerBeat);

private:
    // The kinds and their helpers run inside process(), once per sample, and are inlined there: a
    // sample pays no calls and the pair stays in registers. Defined and used in InsertFx.cpp only.
    [[gnu::always_inline]] inline void processDrive (float& l, float& r, float a, float b);
    [[gnu::always_inline]] inline void processFold (float& l, float& r, float a, float b);
    [[gnu::always_inline]] inline void processLofi (float& l, float& r, float a, float b);
    [[gnu::always_inline]] inline void processChorus (float& l, float& r, float a, float b);
    [[gnu::always_inline]] inline void processPhaser (float& l, float& r, float a, float b);
    [[gnu::always_inline]] inline void processFlanger (float& l, float& r, float a, float b);
    [[gnu::always_inline]] inline void processRing (float& l, float& r, float a, float b);
    [[gnu::always_inline]] inline void processStutter (float& l, float& r, float a, float b, double samplesPerBeat);
    [[gnu::always_inline]] inline void processResonator (float& l, float& r, float a, float b);
    [[gnu::always_inline]] inline void processTapeStop (float& l, float& r, float a, float b);
    [[gnu::always_inline]] inline void processFreqShift (float& l, float& r, float a, float b);
    [[gnu::always_inline]] inline bool processEcho (float& l, float& r, float a, float b, double samplesPerBeat);
    bool processSpace (float& l, float& r, float a, float b);
    // ECHO's or SPACE's echo or reverb over a run whose knobs hold still; false (nothing done) when
    // the kind has no echo or reverb yet or the run does not qualify.
    bool processTimeEffectRun (float* left, float* right, int count, int kind, const float* a, const float* b,
                               const float* mix, double samplesPerBeat);
    static double usableSamplesPerBeat (double samplesPerBeat);
    static TapeEcho::Params echoParams (float a, float b, double samplesPerBeat);
    SpaceReverb::Params spaceParams (float a, float b);
    [[gnu::always_inline]] inline void processFilter (float& l, float& r, float logCutoffTarget, float inputDrive, float dampingTarget, bool highpass);

    [[gnu::always_inline]] inline double lfoStep (int kind, float a);
    [[gnu::always_inline]] inline Float2 sweepAt (double lfoPhase);
    [[gnu::always_inline]] inline void advancePhase (double step);
    [[gnu::always_inline]] inline void applyLevelMatch (float dryL, float dryR, float& wetL, float& wetR);
    void sizeEcho (TapeEcho& target) const;

    // SPACE kind's pre-delay; nothing changes it.
    float spacePreMs = 10.0f;
    double sampleRate = 44100.0;

    // Level match
    float power[2] = { 0.0f, 0.0f };
    float gain = 1.0f;
    float follow = 0.0001f;

    // LFOs and oscillators
    double phase = 0.0;
    double ringPhase = 0.0;

    // The shared LFO's phase step for the kind and knob A it was worked out for (kind off: none yet)
    int lfoStepKind = off;
    float lfoStepKnob = 0.0f;
    double lfoStepValue = 0.0;
    // An oscillator's sine and cosine, kept with the phase they were worked out for (-1: none yet).
    // Each sample works them out for the phase it leaves, so the next sample's audio need not wait
    // for them. Equal phase, equal values.
    struct OscillatorValues
    {
        double phase = -1.0;
        dsp::SineCosine values { 0.0, 1.0 };

        dsp::SineCosine at (double newPhase)
        {
            if (newPhase != phase)
            {
                values = dsp::sineCosineOfCycle (newPhase);
                phase = newPhase;
            }
            return values;
        }
    };
    OscillatorValues lfoOscillator;    // the shared LFO

    float toneState[2] = {};
    float foldState[4] = {};
    float held[2] = {};
    int holdCount = 0;

    // Short lines: CHORUS, FLANGER, RESONATOR
    std::vector<float> lineL, lineR;
    int writeIndex = 0;
    float flangeLast[2] = {};
    float allpassState[12] = {};    // stage by stage, left then right
    float phaserLast[2] = {};
    PhaserSweep phaserSweep;
    double sweepPhase = -1.0;    // the LFO phase of the coefficients below (-1: none yet)
    float sweepCoefficients[2] = {};

    // Long buffers: STUTTER, TAPE STOP
    std::vector<float> longL, longR;
    int stutterPos = 0, stutterSlice = 0, stutterLength = 0;
    int tapeWrite = 0;
    double tapeRead = 0.0;
    double tapeSpeed = 1.0;

    // FILTER, DJ FILTER
    float svfState[4] = {};
    float logCutoff = -1.0f;
    float damping = 0.5f;
    // The filter coefficients for the cutoff and damping they were worked out for (-1: none yet)
    float svfCutoffUsed = -1.0f, svfDampingUsed = 0.0f;
    float svfK = 0.0f, svfA1 = 0.0f, svfA2 = 0.0f, svfA3 = 0.0f;

    float resonatorLow[2] = {};
    // RESONATOR's periods for the knob A they were worked out for (-1: none yet)
    float resonatorKnobA = -1.0f;
    double resonatorPeriod[2] = {};

    // FREQ SHIFT
    float hilbertState[64] = {};    // section by section: z[n-1], z[n-2], y[n-1], y[n-2], four chains each
    float shiftDelayed[2] = {};
    float shiftFeedback[2] = {};
    double shiftPhase = 0.0;
    OscillatorValues shiftOscillator;

    // SPACE's decay and level for the knob B they were worked out for (-1: none yet)
    float spaceKnobB = -1.0f;
    float spaceDecay = 0.3f;
    float spaceLevel = 1.0f;

    // ECHO, SPACE: owned here, read by the audio thread only through the atomics.
    std::unique_ptr<TapeEcho> echoOwner;
    std::unique_ptr<SpaceReverb> reverbOwner;
    std::atomic<TapeEcho*> echo { nullptr };
    std::atomic<SpaceReverb*> reverb { nullptr };

    // Per-rate coefficients, fixed in prepare
    float toneCoefficient = 0.0f;    // DRIVE's 1200 Hz one-pole
    float cutoffFollow = 0.0f;       // filter cutoff glide, 8 ms in log frequency
    float logCutoffCeiling = 0.0f;   // log of 0.45 x rate, the highest filter cutoff
    double samplesPerMs = 44.1;      // CHORUS and FLANGER delays
};
} // namespace vimo
