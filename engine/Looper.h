// The looper: records up to 32 seconds of stereo on the bar (or freely), plays it back in a loop,
// overdubs layers with one level of undo and redo, and follows or stretches to the host's tempo.
// Everything it touches on the audio thread is sized in prepare: tick and serveRequests never allocate,
// lock or wait. The message thread reaches it only through the request word, the give-back and the
// snapshot copy, each of which crosses without blocking the audio thread.
#pragma once

#include "engine/ZembParams.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vimo::zemb
{
class Looper
{
public:
    enum State : int { empty = 0, armed = 1, recording = 2, playing = 3, overdubbing = 4, stopped = 5 };

    // Bits of the request word; the message thread ORs them in, the audio thread takes them per chunk.
    enum LoopRequest : int { press = 1, stop = 2, clear = 4, undo = 8, redo = 16 };

    struct Clock
    {
        double beat = 0.0;
        double samplesPerBeat = 24000.0;
        bool hostSync = false;  // the beat is the host's
        bool running = true;    // the beat advances; hostSync without running holds the looper
    };

    struct Snapshot
    {
        int state = 0;
        bool locked = false;
        double loopBeats = 0.0;
        double startBeat = 0.0;
        double samplesPerBeat = 24000.0;
        int layers = 0;
    };

    // The loop controls, in plain units, as the engine takes them from its chunk values.
    struct Parameters
    {
        float level = 1.0f;
        float fade = 0.0f;
        double speed = 1.0;
        bool reverse = false;
        bool sync = true;
        int bars = 0;
        double pitch = 0.0;  // semitones
        bool stretch = true;
        double sectionStart = 0.0;
        double sectionEnd = 1.0;

        // Clamps the choices and orders the section the way the engine reads them.
        static Parameters fromValues (const ParamValues& values) noexcept;
    };

    // Published for the user interface's timers with relaxed stores.
    struct Readouts
    {
        std::atomic<int> looperState { 0 };
        std::atomic<int> loopLayers { 0 };
        std::atomic<int> loopPoints { 0 };
        std::atomic<double> loopSeconds { 0.0 };
        std::atomic<bool> canUndo { false };
        std::atomic<bool> canRedo { false };
        std::atomic<bool> loopLocked { false };
        std::atomic<bool> loopHolding { false };
        std::atomic<double> loopBeats { 0.0 };
        std::atomic<float> loopPosition { 0.0f };
        std::atomic<float> loopGain { 1.0f };
    };

    static constexpr int overviewPoints = 642;  // one peak per 50 ms of a 32-second loop

    Looper();
    ~Looper();

    Looper (const Looper&) = delete;
    Looper& operator= (const Looper&) = delete;

    // Message thread, audio stopped: sizes both buffer pairs for rate r and resets.
    void prepare (double sampleRate);

    // Back to empty; the audio stays in the buffers. Also drops a pending request word.
    void reset();

    // Audio thread, once per chunk, before serveRequests.
    void setParameters (const Parameters& parameters) noexcept;

    // Audio thread, once per chunk: takes the request word, takes over a given-back loop, serves the
    // requests, moves the spread work (undo copy, overview) on and publishes the readouts.
    void serveRequests (const Clock& clock) noexcept;

    // Audio thread, once per sample: records the input and adds the loop's playback to out.
    void tick (float inL, float inR, float& outL, float& outR, const Clock& clock) noexcept;

    // What a copy of the loop came to: the loop as it stood at one instant; no loop (empty or
    // recording); or overtaken, when the audio thread changed the loop under every attempt.
    enum class Copy { taken, noLoop, overtaken };

    // Message thread: copies the loop as it stood at one instant, attempting it at least once and
    // again until patienceMs have passed.
    Copy copyLoop (juce::AudioBuffer<float>& buffer, Snapshot& snapshot, double patienceMs) const;

    // Message thread: copyLoop with a second's patience; false when empty, recording or overtaken.
    bool getSnapshot (juce::AudioBuffer<float>& buffer, Snapshot& snapshot) const;

    // Any thread: moves on with every structural edit and every overdub write, so an equal count
    // means the loop has not changed in between.
    std::uint64_t changeCount() const noexcept
    {
        return editGeneration.load (std::memory_order_acquire) + dubSequence.load (std::memory_order_acquire);
    }

    // Any thread: the structural edits alone, without the overdub writes, so a steady overdub leaves it
    // still. Read before changeCount, it holds no edit that changeCount missed.
    std::uint32_t editCount() const noexcept { return editGeneration.load (std::memory_order_acquire); }

    // Message thread: hands a loop at this looper's rate over to the audio thread, which plays it from
    // the next chunk. False (nothing handed over) when shorter than two crossfades; cut to capacity.
    bool giveBack (const juce::AudioBuffer<float>& audio, const Snapshot& snapshot);

    // Any thread: ORs request bits into the word.
    void request (int bits) noexcept { loopRequests.fetch_or (bits, std::memory_order_acq_rel); }

    int getState() const noexcept { return state; }  // audio thread
    double getSampleRate() const noexcept { return sampleRate; }
    int getCapacity() const noexcept { return capacity; }
    int getCrossfade() const noexcept { return crossfade; }
    float getOverview (int point) const noexcept;

    std::atomic<int> loopRequests { 0 };
    Readouts readouts;
    // For tests: runs inside every copy attempt, after the copy and before its check, where the
    // audio thread may change the loop under it.
    std::function<void()> duringCopy;
    // One peak per 50 ms of the loop, written while recording and dubbing; read with relaxed loads.
    std::array<std::atomic<float>, overviewPoints> loopOverview;

private:
    struct Pair
    {
        std::vector<float> left, right;
    };

    static constexpr int dubLogSize = 16384;   // overdub writes a snapshot copy can catch up with

    // One logged overdub write, so a snapshot copy can be completed to a single instant.
    struct DubEntry
    {
        std::atomic<int> index { 0 };
        std::atomic<float> left { 0.0f }, right { 0.0f };
    };

    // Pre-overdub samples saved by tick for the undo pair; written into it by serveRequests.
    struct SavedSample
    {
        int index;
        float left, right;
    };

    // The undo copy (and the LOOP FADE bake) made over many chunks after an overdub starts.
    enum class PrepMode { none, copying, bakeOnly, cleanOnly };

    void startRecording (const Clock& clock) noexcept;
    void close() noexcept;
    int wholeBarLength() const noexcept;
    void closeOnWholeBars() noexcept;
    void takeOverGivenLoop() noexcept;
    void startOverdub() noexcept;
    void stepPrep (bool otherPairFree) noexcept;
    void prepareIndexForWrite (int index) noexcept;
    void stepOverviewRebuild() noexcept;
    void blendSeam() noexcept;
    void publishReadouts() noexcept;
    void resetState() noexcept;

    // The running peak of the overview bin that index falls in, (int)(index / (0.05 rate)) clamped.
    // The division runs once per bin: a bin is a run of whole indices, as the quotient never falls
    // while the index grows, so an index inside the run found last has that run's bin.
    void writeOverviewPeak (int index, float peak) noexcept
    {
        if (index < overviewRunStart || index >= overviewRunEnd)
            findOverviewRun (index);
        if (overviewRunBin != overviewBin)
        {
            overviewBin = overviewRunBin;
            overviewPeak = 0.0f;
        }
        overviewPeak = std::max (overviewPeak, peak);
        loopOverview[(size_t) overviewBin].store (overviewPeak, std::memory_order_relaxed);
    }
    void findOverviewRun (int index) noexcept;

    struct Frame
    {
        float left, right;
    };

    // Playback: a linear read of both channels, and the pitch shifter's two taps.
    Frame readLinear (const float* left, const float* right, double position, bool lazy) const noexcept;
    Frame playPitched (const float* left, const float* right, double rate, double dir, double speedEff) noexcept;
    float heard (const float* data, int index) const noexcept;
    int passedOver (int index, int step, double move) const noexcept;
    void writeDub (float* left, float* right, int index, float keep, float addL, float addR) noexcept;
    bool awaitsBake (int index) const noexcept;   // the LOOP FADE bake has not reached the sample yet

    // The spread undo copy or fade bake is under way: writes must save or bake a sample first.
    bool prepUnderway() const noexcept { return prepMode == PrepMode::copying || prepMode == PrepMode::bakeOnly; }

    // Reads of the played pair must apply prepGain to samples the bake has not reached.
    bool lazyGainActive() const noexcept
    {
        return prepUnderway() && prepGain != 1.0f && current.load (std::memory_order_relaxed) == prepPair;
    }

    // A structural change (state, length, metadata, pair flip, bulk sample change) is bracketed so
    // a snapshot copy taken meanwhile is thrown away and retried.
    void beginEdit() noexcept;
    void endEdit() noexcept
    {
        if (editOpen)   // most ticks open none
            closeEdit();
    }
    void closeEdit() noexcept;

    // Shape of the loop as a snapshot reader sees it; written only inside an edit.
    void publishShape() noexcept;

    //==========================================================================
    double sampleRate = 48000.0;
    int capacity = 0;
    std::array<Pair, 2> buffers;
    std::atomic<int> current { 0 };
    int length = 0;
    int recorded = 0;
    double playPos = 0.0;
    bool synced = false;
    double startBeat = 0.0, loopBeats = 0.0, samplesPerBeat = 24000.0;
    bool holding = false;
    double shiftPhase = 0.0;
    int shiftWindow = 2400;
    std::int64_t armBar = -1, closeBar = -1;
    bool closePending = false;
    int closeLength = -1;   // the length a recording closed on the bar line ends at, once the bar is seen
    int layers = 0;
    bool canUndo = false, canRedo = false;
    float playGain = 0.0f, dubGain = 0.0f;
    float gainStep = 1.0f / 240.0f;
    float fadeGain = 1.0f;
    float fadeFactor = 1.0f;
    float recoverStep = 1.0f / 12000.0f;
    int tailCount = 0;
    int crossfade = 288;
    int state = empty;
    Parameters params;
    double pitchRatio = 1.0;   // 2^(pitch / 12), worked out when the parameters arrive rather than per sample

    // Give-back area: the giver writes the pair that is not current, then raises pendingReady.
    Snapshot pending;
    int pendingLength = 0;
    std::atomic<bool> pendingReady { false };
    std::atomic<bool> giveBackBusy { false };      // the giver is writing the other pair
    std::atomic<bool> servingRequests { false };   // the audio thread may be touching the other pair

    bool clearedKept = false;
    Snapshot kept;
    int keptLength = 0;

    // Overview work.
    int overviewBin = -1;
    int overviewRunStart = 0, overviewRunEnd = 0, overviewRunBin = 0;   // the indices of one bin
    int lastDubIndex = -1;
    float overviewPeak = 0.0f;
    int rebuildProgress = -1;
    float rebuildPeak = 0.0f;   // the bin being rebuilt, over the pieces read so far

    // Requests held back while the undo copy or a give-back is still under way.
    int deferredRequests = 0;

    // Spread overdub start: samples below prepProgress, or marked in prepMarks, are done.
    PrepMode prepMode = PrepMode::none;
    int prepPair = 0;
    int prepEnd = 0;
    int prepProgress = 0;
    float prepGain = 1.0f;
    std::unique_ptr<std::atomic<std::uint64_t>[]> prepMarks;
    int prepMarkWords = 0;
    std::vector<SavedSample> savedSamples;
    int savedCount = 0;

    // Snapshot consistency.
    std::atomic<std::uint32_t> editGeneration { 0 };
    bool editOpen = false;
    std::unique_ptr<DubEntry[]> dubLog;
    std::atomic<std::uint64_t> dubSequence { 0 };
    std::atomic<int> sharedLength { 0 }, sharedState { 0 }, sharedLayers { 0 };
    std::atomic<bool> sharedSynced { false };
    std::atomic<double> sharedStartBeat { 0.0 }, sharedLoopBeats { 0.0 }, sharedSamplesPerBeat { 24000.0 };
    std::atomic<int> sharedPrepPair { -1 }, sharedPrepProgress { 0 }, sharedPrepEnd { 0 };
    std::atomic<float> sharedPrepGain { 1.0f };
};
} // namespace vimo::zemb
