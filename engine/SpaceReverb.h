// SPACE: a pre-delay, four series diffusers and an eight-line feedback delay network, shaped into
// HALL, ROOM, PLATE, SPRING (dispersive drip), SHIMMER (octave-up bloom) and CLOUD, with a FREEZE
// that holds the tail. process() runs on the audio thread and never allocates or locks.
#pragma once

#include <array>
#include <vector>

namespace vimo
{
class SpaceReverb
{
public:
    enum Kind : int
    {
        hall = 0,
        room = 1,
        plate = 2,
        spring = 3,
        shimmer = 4,
        cloud = 5
    };

    struct Params
    {
        float size = 0.5f;      // 0..1, scales the network's line lengths
        float decay = 2.0f;     // seconds to fall by 60 dB, clamped per kind
        float damping = 0.5f;   // 0..1, high-frequency loss in the loop
        float preDelay = 0.0f;  // ms, 0..250
        bool freeze = false;    // hold the tail, take no input
        float level = 1.0f;     // gain of the reverb added to the outputs
        int mode = hall;        // the kind; used clamped to 0..5
    };

    // Takes the rate (44100 when not positive), sizes every buffer, then reset(). Not on the audio thread.
    void prepare (double newSampleRate, int maximumBlockSize = 0);

    // Silences every buffer and filter, positions and phases; the size glide and the kind carry over.
    void reset();

    // Adds level x reverb to outL/outR for count samples. A null input reads as silence.
    // Does nothing before prepare().
    void process (const float* inL, const float* inR, float* outL, float* outR, int count,
                  const Params& params);

private:
    // SPRING's allpass chain over a block of the network's input, in place.
    void runSpring (float* block, int count) noexcept;

    static constexpr int numLines = 8;
    static constexpr int numDiffusers = 4;
    static constexpr int numSpringStages = 12;

    double sampleRate = 44100.0;

    std::vector<float> preBuffer;
    int preWrite = 0;

    std::array<std::vector<float>, numDiffusers> diffusers;
    std::array<int, numDiffusers> diffuserPos {};
    std::array<int, numDiffusers> diffuserLength {};

    // The eight lines share one ring, a row of eight samples (one per line) for each sample time, so
    // a sample's eight writes are two vector stores and one write position serves every line. The
    // ring is a power of two rows long, at least the longest line, so a line's delay of L samples is
    // the row L back, whatever its own length; one spare row past the end mirrors the first, so a
    // read never wraps between neighbours.
    std::vector<float> network;
    int networkRows = 0;
    int networkWrite = 0;
    std::array<int, numLines> lineLength {}; // each line's own length, which bounds its delay
    alignas (16) std::array<float, numLines> lineLow {};

    // Fixed in prepare(): where the buffers start and each line's longest delay, so a call sets up nothing.
    std::array<double, numLines> lineMaxDelay {};
    std::array<float*, numDiffusers> diffuserStart {};

    double lfoPhase = 0.0;
    float smoothedSize = 0.5f;

    std::array<float, 2 * numSpringStages> springState {}; // previous input, previous output per stage
    float springLow = 0.0f, springBand = 0.0f;

    std::vector<float> shimmerBuffer;
    int shimmerWrite = 0;
    double shimmerPhase = 0.0;
    float shimmerFeed = 0.0f;
    float shimmerLow = 0.0f;
    float shimmerHigh = 0.0f;

    int mode = hall;

    // Per-rate coefficients, fixed in prepare(): the size glide, the one-poles of SHIMMER and SPRING,
    // and the angles the two modulation sines turn by each sample (index 1 for CLOUD's slower LFO).
    float sizeCoeff = 0.0f;
    float shimmerLowCoeff = 0.0f, springLowCoeff = 0.0f, springBandCoeff = 0.0f;
    struct LfoTurn
    {
        double cosA = 1.0, sinA = 0.0, cosB = 1.0, sinB = 0.0;
        double phaseStep = 0.0; // cycles per sample
    };
    std::array<LfoTurn, 2> lfoTurns {};
    double shimmerPeriod = 0.0, shimmerStep = 0.0; // grain length in samples, grain phase per sample

    // What a call works out from its settings, kept with the settings it came from: a call with the
    // same settings as the last, as an effect slot makes on every sample, works out nothing again.
    struct WorkedOut
    {
        Params from;
        bool valid = false;
        float targetSize = 0.5f, loopLowCoeff = 1.0f, level = 0.0f;
        int preDelay = 0;
        double gainPerSample = 0.0;
        bool cloudSeriesHolds = false;
    };
    WorkedOut workedOut;

    // The modulation sines as the last call left them, for the phase it left; carried on instead of
    // evaluated afresh, so a call of one sample, as an effect slot makes, pays no sin or cos.
    bool lfoCarried = false;
    double carriedSinA = 0.0, carriedCosA = 1.0, carriedSinB = 0.0, carriedCosB = 1.0;

    // Derived, not state: the unmodulated lines' reads and gains for the size factor, decay and
    // FREEZE they were settled for (a size factor of -1: none yet).
    // Kept as one array per field so CLOUD can swing the lines two at a time.
    double settledSizeFactor = -1.0;
    double settledGainPerSample = 0.0;
    bool settledFreezing = false;
    std::array<double, numLines> settledLength {};   // lineMs x size factor x rate / 1000, unclamped
    std::array<double, numLines> settledExponent {}; // gainPerSample x the clamped length
    std::array<float, numLines> settledGain {};

    // Each line's read for the current sample: the settled values, except for the lines the kind
    // modulates, which are worked out afresh on every sample.
    std::array<int, numLines> readBack {};
    std::array<float, numLines> readFraction {};
};
} // namespace vimo
