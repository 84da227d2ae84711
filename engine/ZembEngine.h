// The whole sound of one instance: it always listens into its three-minute memory, plays the past back
// through the memory vimo and the voice chain, and moves sixteen controls through the DIPs from the
// RAMP, the STEPS and the envelope. processChunk runs on the audio thread and never allocates, locks or
// waits; prepare sizes everything while audio is stopped.
#pragma once

#include "engine/InsertFx.h"
#include "engine/Looper.h"
#include "engine/MemoryStore.h"
#include "engine/MemoryVimo.h"
#include "engine/ResonantFilter.h"
#include "engine/SpaceReverb.h"
#include "engine/TapeAge.h"
#include "engine/TapeEcho.h"
#include "engine/ZembParams.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace vimo::zemb
{
class ZembEngine
{
public:
    static constexpr int maxChunk = 32;
    static constexpr int maxNoteEvents = 64;
    static constexpr int numGrainMarks = 16;
    static constexpr double beatLimit = 1.0e15;   // beats: far beyond any song, yet a 64-bit count without overflow

    // The host's transport for one sub-block; the processor advances ppqPosition between chunks.
    struct Transport
    {
        double bpm = 120.0;          // the host's value, unclamped; the engine clamps to 20..400
        double ppqPosition = 0.0;    // beats
        bool playing = false;
        bool ppqKnown = false;       // the host gave a beat position
    };

    // A note on or off at a sample offset within the sub-block, for the envelope's MIDI trigger.
    struct NoteEvent
    {
        int offset = 0;
        bool on = false;
    };

    // Bits of the looper request word.
    enum LoopRequest : int
    {
        press = 1,   // the LOOP key: REC, PLAY, DUB
        stop = 2,
        clear = 4,
        undo = 8,
        redo = 16
    };

    // What the user interface's timers read, each value with one writer and read with relaxed loads,
    // no ordering. The looper's values are its own atomics, seen here by reference: the looper writes
    // them (once per chunk; the play position every sample frame) and nothing is copied.
    struct Readouts
    {
        explicit Readouts (Looper& looper);

        // The looper.
        std::atomic<int>& looperState;      // a Looper::State
        std::atomic<int>& loopLayers;       // the take and its dubs, 0 = no loop
        std::atomic<int>& loopPoints;       // valid entries of loopOverview: one per 50 ms, at most 642
        std::array<std::atomic<float>, Looper::overviewPoints>& loopOverview;   // peak of each 50 ms
        std::atomic<double>& loopSeconds;   // the recorded length while recording
        std::atomic<bool>& loopLocked;      // recorded with SYNC and loopBeats above 0
        std::atomic<double>& loopBeats;     // 0 when the loop has none
        std::atomic<float>& loopPosition;   // 0..1 of the loop
        std::atomic<float>& loopGain;       // 1 whole, lower while FADE wears it down
        std::atomic<bool>& canUndo;
        std::atomic<bool>& canRedo;
        std::atomic<bool>& dawStopped;      // locked to the host's bars (or armed on them) and the host is not playing

        // The host, written by the processor's block processing.
        std::atomic<bool> hostPositionKnown { false };   // the last block carried a beat position
        std::atomic<double> tempo { 120.0 };              // bpm as the engine uses it, 20..400

        // The modulation sources, once per chunk.
        std::atomic<float> rampValue { -1.0f };   // 0..1, −1 while the RAMP shape is OFF
        std::atomic<int> currentStep { 0 };       // 0..63

        // Meters and the envelope, after every block.
        std::atomic<float> inLevel { 0.0f };      // peaks, linear, held with a decay of 0.85 per block
        std::atomic<float> outLevel { 0.0f };
        std::atomic<juce::uint32> blocksDone { 0 };   // counts up once per block, wrapping; still when audio stops
        std::atomic<float> envLevel { 0.0f };
        std::atomic<bool> envOpen { false };      // attack, decay or sustain

        // The memory vimo, as fractions of the capacity of the store it reads.
        std::atomic<bool> captureHeld { false };  // CAPTURE at or above 0.5 in the chunk's values
        std::atomic<float> writeHead { 0.0f };
        std::atomic<float> windowStart { -1.0f }; // −1 and 0 while the vimo is silent
        std::atomic<float> windowSize { 0.0f };
        std::array<std::atomic<float>, numGrainMarks> grainMarks;   // −1 = none
        std::atomic<int> sourceSongBar { 0 };     // the store's songBar: its owner's song bar + 1, 0 = none
    };

    enum EnvelopeStage : int { idle, attack, decay, sustain, release };

    // The seven module switches fade in and out through these gains.
    enum Module : int { vimoModule, filterModule, colorModule, motionModule, ageModule, echoModule, spaceModule, numModules };

    ZembEngine();
    ~ZembEngine();

    ZembEngine (const ZembEngine&) = delete;
    ZembEngine& operator= (const ZembEngine&) = delete;

    // Message thread, audio stopped: a new three-minute memory, buffers and coefficients for the
    // rate, every state reset. A rate of 0 or less (or not a number) runs at 48000 Hz.
    void prepare (double sampleRate, int blockSize);

    // Audio thread: renders n samples (1..32) in place. inPeak and outPeak are raised to the largest
    // absolute input (after the THROUGH FX loop) and output sample. Renders nothing before prepare.
    void processChunk (float* left, float* right, int n, const Transport& transport, float& inPeak, float& outPeak);

    // The store the user interface draws: the band source when its rate matches ours within 1 Hz,
    // else our own, else an empty 48000 Hz store of 1024 samples that lives until the program ends.
    // Never null.
    const MemoryStore* uiStore() const;

    // Starts a grain or PULSE slice in the memory vimo (first free slot, else the oldest).
    void startGrain (double position, double rate, int length, float pan, bool pulse) noexcept
    {
        vimo.startGrain (position, rate, length, pan, pulse);
    }

    // What the processor publishes after each sub-block.
    bool envelopeOpen() const noexcept { return envelope.stage == attack || envelope.stage == decay || envelope.stage == sustain; }
    float envelopeOutput() const noexcept { return envelope.output; }

    //==============================================================================
    double sampleRate = 48000.0;
    int blockSize = 512;
    ParamValues blockValues {};    // the raw values, copied in by the processor once per block
    ParamValues chunkValues {};    // blockValues with the DIPs applied, rebuilt every chunk

    std::shared_ptr<MemoryStore> ownStore;
    // Crosses threads: the band-source refresh publishes another instance's store here (release) and
    // each chunk reads it once (acquire); the processor's reference and retire list keep it alive.
    std::atomic<const MemoryStore*> bandSource { nullptr };
    const MemoryStore* readStore = nullptr;
    int readCapacity = 0;

    // Memory-write state.
    int writeIndex = 0;
    int64_t ownWriteCount = 0;
    int64_t presentCount = 0;        // "now" in the store being read
    double presentPosition = 0.0;
    int64_t frozenCount = -1;        // a band source's count held while capture is on, −1 = none
    const MemoryStore* frozenSource = nullptr;
    int64_t currentSongBar = -1;
    int overviewBin = 0;
    float overviewPeak = 0.0f;

    // Capture edge; the memory vimo takes a new window on the rise and clears the flag.
    bool capturePrevious = false;
    bool captureRise = false;

    // The memory vimo: REPEAT, GRAIN and PULSE over the store being read.
    MemoryVimo vimo;

    double clock = 0.0;              // the engine's own beat clock
    juce::Random random { 7749 };    // the engine's one generator, never reseeded

    TapeAge tapeAge;                 // AGE
    vimo::InsertFx color, motion;    // the two slots; their own echo and reverb come from ensureTimeEffects
    vimo::TapeEcho echo;             // ECHO
    vimo::SpaceReverb space;         // SPACE

    // Work buffers, blockSize long: input (with the THROUGH FX loop), wet, send, dry share.
    std::vector<float> inputLeft, inputRight, wetLeft, wetRight, sendLeft, sendRight, dryLeft, dryRight;

    // RAMP.
    double rampPreviousPhase = 0.0;
    float rampRandomStart = 0.0f;
    float rampRandomTarget = 0.0f;
    float rampValue = 0.0f;

    Looper looper;

    // The looper's request word: writers OR bits in on the message thread; each chunk the looper takes
    // it with one exchange. Held by the looper, so its reset drops a pending request too.
    std::atomic<int>& loopRequests = looper.loopRequests;

    std::array<float, numModules> moduleGains {};
    float moduleGainCoefficient = 0.0f;

    ResonantFilter filter;           // FILTER

    // ENV.
    struct Envelope
    {
        double rate = 48000.0;
        int stage = idle;
        float level = 0.0f;
        float attackStep = 1.0f;
        float decayCoefficient = 0.0f;
        float releaseCoefficient = 0.0f;
        float sustain = 0.0f;
        int trigger = 0;                  // INPUT, MIDI, STEPS, BEAT
        float thresholdGain = 0.0f;
        float output = 0.0f;
        float fast = 0.0f, slow = 0.0f;   // input followers
        float fastRise = 0.0f, fastFall = 0.0f, slowFollow = 0.0f;
        bool gateOpen = false;
        int holdCount = 0;
        int retriggerCount = 0;
    };
    Envelope envelope;

    // STEPS.
    int lastStepIndex = -1;
    int64_t lastWholeBeat = -1;
    bool freeRunLatch = false;       // the looper runs on our clock while the host stands still
    int stepTrigger = 0;             // +1 step on, −1 step off, 0 none
    float stepValue = 0.0f;          // the glided step: the STEPS modulation source

    // Note input, written by the processor before the chunks of a sub-block.
    std::array<NoteEvent, maxNoteEvents> noteEvents {};
    int noteEventCount = 0;
    int chunkOffset = 0;
    int heldNotes = 0;

    // Mix smoothers of the voice chain and the output.
    struct MixSmoothers
    {
        float stepsGate = 1.0f;
        float vimoMix = 0.0f;
        float dryGain = 1.0f;
        float wetGain = 0.0f;
        float outputGain = 1.0f;
        float bypass = 0.0f;
        float drySubtraction = 0.0f;   // the untouched dry share taken out of the wet towards FX ONLY
        float fxShare = 0.0f;
        float dryPower = 0.0f, wetPower = 0.0f;
        float levelMatch = 1.0f;       // raises the wet towards the dry's loudness, never lowers it
        float colorA = 0.5f, colorB = 0.5f, colorMix = 0.0f;
        float motionA = 0.5f, motionB = 0.5f, motionMix = 0.0f;
    };
    MixSmoothers mix;

    // The COLOR and MOTION slots' knobs and mix as they glide through the chunk, sample by sample: the
    // slots run after the per-sample loop, over the whole chunk, so an echo or reverb takes it in one call.
    struct SlotKnobs
    {
        std::array<float, maxChunk> a {}, b {}, mix {};
    };
    SlotKnobs colorKnobs, motionKnobs;

    // Smoothing coefficients fixed at prepare.
    float smoothingCoefficient = 0.0f;   // 4 ms: slot knobs and mix
    float powerCoefficient = 0.0f;       // 400 ms
    float matchCoefficient = 0.0f;       // 1.2 s
    float gateCoefficient = 0.0f;        // 1.5 ms: STEPS gate

    Readouts readouts { looper };

private:
    struct Clocks
    {
        double samplesPerBeat;
        double beat;          // the chunk's beat
        double moverBeat;     // drives RAMP and STEPS
        double barBeat;       // the beat the song bars are counted on
        bool follow;          // host stopped at a known position, movers follow it
        bool marksBars;       // the host plays or gives no position
    };

    Clocks makeClocks (const Transport&) const noexcept;
    void runRamp (double moverBeat) noexcept;
    void runSteps (double moverBeat, double samplesPerBeat, int n) noexcept;
    void applyDips() noexcept;
    void modulate (int index, float amount) noexcept;
    void chooseReadStore (bool captureOn) noexcept;
    void prepareEnvelopeChunk() noexcept;
    void triggerEnvelope (int sample, float wetLeftSample, float wetRightSample, const Clocks&) noexcept;
    void stepEnvelope() noexcept;
    void publishVimoReadouts() noexcept;
    void writeMemory (int sample, float inL, float inR, float vimoL, float vimoR, const Clocks&) noexcept;
    // Voice chain, once per chunk: the targets and switches the samples of this chunk move towards.
    struct ChainTargets
    {
        bool bypassOn = false;
        float fx = 0.0f;               // FX share: 0 up to the middle of wet_mix, 1 at its top
        float vimoMix = 0.0f;
        int colorKind = 0, motionKind = 0;
        float colorA = 0.5f, colorB = 0.5f, colorMix = 0.0f;
        float motionA = 0.5f, motionB = 0.5f, motionMix = 0.0f;
        float drySubtraction = 0.0f;
        float dryGain = 1.0f, wetGain = 0.0f, fxShare = 0.0f;
        float outputGain = 1.0f;
        float stepsGate = 1.0f;
        bool filterRuns = false;
    };
    ChainTargets chain;

    void prepareChain();
    void resetChain();
    void setChainTargets (bool captureOn) noexcept;
    void mixVimo (int sample, float inL, float inR, float plainL, float plainR, float vimoL, float vimoR, float& wetL, float& wetR) noexcept;
    void shapeWet (int sample, float& wetL, float& wetR) noexcept;
    void runColorAndAge (int n, double samplesPerBeat) noexcept;
    void runMotion (int n, double samplesPerBeat) noexcept;
    void runEchoAndSpace (int n, double samplesPerBeat) noexcept;
    void mixOutput (float* left, float* right, int n, float& outPeak) noexcept;

    // Looper, once per chunk: its clock for this chunk and how far the clock's beat moves per sample.
    void runLooperControl (const Transport&, const Clocks&) noexcept;
    Looper::Clock loopClock {};
    double loopAdvance = 0.0;
    bool loopOnTop = false;

    Looper::Clock loopClockAt (int sample) const noexcept
    {
        auto c = loopClock;
        c.beat += sample * loopAdvance;
        return c;
    }

    void renderChunk (float* left, float* right, int n, const Transport&, float& inPeak, float& outPeak);
};
} // namespace vimo::zemb
