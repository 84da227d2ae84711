// The memory vimo: aims into the past of a memory store and plays what it finds there, as a
// beat-synced looping window (REPEAT), a cloud of grains scanning a window (GRAIN) or slices re-cut
// on the beat grid (PULSE). It runs once per sample on the audio thread: it never allocates, locks
// or waits, and draws only from the engine's random generator, in a fixed order, so the same input
// and settings always give the same output.
#pragma once

#include "engine/Grain.h"
#include "engine/GrainVoices.h"
#include "engine/MemoryStore.h"
#include "engine/ZembParams.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace vimo::zemb
{

class MemoryVimo
{
public:
    static constexpr int grainSlots = 24;

    enum Mode { modeOff = 0, modeRepeat = 1, modeGrain = 2, modePulse = 3 };

    /** The vimo's view of one chunk's parameter values, read once per chunk. */
    struct Settings
    {
        int wantedMode = modeOff;       // OFF already counts as REPEAT while capture is on
        bool captureOn = false;
        double focusSeconds = 0.0;
        double sliceBeats = 1.0;
        double speed = 1.0;
        double pitchRatio = 1.0;    // 2^(pitch / 12)
        double pitchSemitones = 0.0;
        double sizeSeconds = 0.12;
        double blur = 0.0;
        double density = 0.5;
        double densityFactor = 6.32455532;  // 40^density: GRAIN starts twice this many grains per second
        double direction = 1.0;     // -1 while REVERSE is on
        int reach = 0;              // NOW, BARS AGO, SONG BAR
        long barsAgo = 4;
        long songBar = 1;
    };

    /** One stereo output frame. */
    struct Frame
    {
        float left = 0.0f;
        float right = 0.0f;
    };

    /** Sizes the vimo for the engine's rate and sub-block size and resets its state. */
    void prepare (double sampleRate, int blockSize);

    /** The state a device restart starts from: REPEAT stopped, mode OFF, every grain silent. */
    void reset();

    /** Once per chunk: the vimo's parameters from the chunk's values. */
    static Settings readSettings (const ParamValues& values) noexcept;

    /** One sample. `now` and `nowPos` are the present count and ring position of `store`; `beat`
        is this sample's beat and `samplesPerBeat` the chunk's tempo. `captureRise` is the engine's
        capture-rise flag: REPEAT takes a fresh window when it is raised and clears it. */
    Frame renderSample (const MemoryStore& store, std::int64_t now, double nowPos,
                        double samplesPerBeat, double beat, const Settings& settings,
                        bool& captureRise, juce::Random& random);

    /** Takes the first free slot, or steals the oldest one when all 24 sound. */
    void startGrain (double position, double rate, int length, float pan, bool pulse);

    /** Reads ring position p of a store with 4-point cubic interpolation. */
    static Frame readStore (const MemoryStore& store, double p);

    /** Stable decision of whether REPEAT slice `index` sounds: 0..1, a fixed hash of the index. */
    static double sliceChance (std::int64_t index);

    // Readouts for the user interface.
    int runningMode() const noexcept              { return runningModeNow; }
    double windowStart() const noexcept           { return windowPosition; }
    double windowSize() const noexcept            { return windowLength; }
    double playPosition() const noexcept          { return readPosition; }
    const Grain& grainAt (int slot) const noexcept { return grains[(size_t) slot]; }

    /** Fills 16 marks with fractions of a ring of `capacity`: the REPEAT play position, or the
        first 16 sounding grains; -1 for every mark not set, and all -1 while OFF. */
    void describeMarks (std::array<float, 16>& marks, int capacity) const noexcept;

private:
    // readStore's body, inlined into the grain loop where 24 reads a sample make a call's cost count.
    static Frame readRing (const MemoryStore& store, double p) noexcept;

    Frame renderRepeat (const MemoryStore& store, double end, double slice, double rawSlice,
                        double samplesPerBeat, double beat, const Settings& settings,
                        bool& captureRise, juce::Random& random);

    // Per-prepare constants.
    double sampleRate = 48000.0;
    int blockSize = 512;
    float fadeStep6ms = 1.0f / 288.0f;   // 1 / (0.006 * sr): the 6 ms fades of mode, read and gate
    grainvoices::SumVoices sumVoices = grainvoices::widest();   // the grain loop for this processor

    // Vimo state (the capture edge before it is the engine's).
    int runningModeNow = modeOff;
    float modeGain = 0.0f;
    double repeatPreviousPhase = 0.0;
    double windowPosition = 0.0;
    double windowLength = 0.0;
    double repeatOffset = 0.0;
    double readPosition = 0.0;
    double readStep = 0.0;
    bool repeatRunning = false;
    double fadePosition = 0.0;
    double fadeStep = 0.0;
    float fadeGain = 0.0f;
    float readGain = 1.0f;
    bool slicePlays = true;
    float gateGain = 1.0f;
    std::array<Grain, grainSlots> grains {};
    double grainCountdown = 0.0;
    double scanPhase = 0.0;
    std::int64_t lastPulseSlice = -1;
};

} // namespace vimo::zemb
