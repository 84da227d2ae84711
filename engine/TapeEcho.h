// A stereo echo in four characters: TAPE (wobbling, warm repeats), DIGITAL (clean, fast glide),
// BUCKET (dark, gritty bucket-brigade) and REVERSE (the recent past played backwards), with ping-pong.
// process() runs on the audio thread and never allocates or locks: prepare() sizes the lines first.
#pragma once

#include <vector>

namespace vimo
{
class TapeEcho
{
public:
    enum Mode : int
    {
        tape = 0,
        digital = 1,
        bucket = 2,
        reverse = 3
    };

    // The settings of one call; the echo itself keeps only its lines and filter state.
    struct Params
    {
        double delay = 1.0;     // echo time in samples
        float feedback = 0.0f;  // used clamped to 0..1.3
        float tone = 6000.0f;   // feedback lowpass cutoff, Hz
        float wow = 0.0f;       // pitch wobble depth, 0..1
        bool pingPong = false;  // input enters on the left, repeats alternate sides
        float level = 1.0f;     // gain of the echo added to the outputs
        int mode = tape;        // TAPE, DIGITAL, BUCKET, REVERSE; used clamped to 0..3
    };

    // Sizes both lines for four seconds at this rate and clears everything. Not on the audio thread.
    void prepare (double newSampleRate, int maximumBlockSize = 0);

    // Silences the lines and every filter, phase and glide; keeps the size and the last mode.
    void reset();

    // Adds level x echo to outL/outR for count samples. A null input reads as silence.
    // Does nothing before prepare().
    void process (const float* inL, const float* inR, float* outL, float* outR, int count,
                  const Params& params);

    // process() for a caller that has flushed denormals itself, as processBlock does for everything
    // under it: an effect slot calling once per sample would otherwise pay two status-register
    // writes per sample. Unflushed, the output is the same but for denormal-sized values.
    void processFlushed (const float* inL, const float* inR, float* outL, float* outR, int count,
                         const Params& params);

    // processFlushed() of one sample, for an effect slot's calls: the same sums, reading and
    // moving the echo's state in place. A call that starts something (a new character, new
    // settings, REVERSE, wobble sines to start) goes the general way.
    void processSample (float inL, float inR, float& outL, float& outR, const Params& params);

private:
    // What one call's settings work out to, kept while the settings repeat: an effect slot's
    // one-sample calls then skip the clamps and divides. Derived, not state.
    struct CallSettings
    {
        bool valid = false;
        Params params;    // the settings they were worked out from
        double target = 1.0;
        float feedback = 0.0f;
        bool hardLimit = false;
        float drive = 1.1f;
        double depth = 0.0, wowStep = 0.0, flutterStep = 0.0, wowSwing = 0.0, flutterSwing = 0.0;
        float level = 0.0f;
    };

    static bool sameParams (const Params& a, const Params& b) noexcept;
    void workOutSettings (const Params& params, int mode);
    void clearState();
    void settleCoefficients (int mode, float lowCutoff);

    double sampleRate = 44100.0;

    std::vector<float> lineL, lineR;
    int writePos = 0;

    double smoothedDelay = 0.0; // 0 or less: not set, the next call jumps to its target
    double wowPhase = 0.0, flutterPhase = 0.0;

    float lowL = 0.0f, lowR = 0.0f;
    float highL = 0.0f, highR = 0.0f;
    float low2L = 0.0f, low2R = 0.0f;

    double reversePhase = 0.0;
    int lastMode = tape;

    // Derived, not state: coefficients for the mode and tone they were worked out for (mode -1: none
    // yet), so a call of one sample, as an effect slot makes, pays no exp or sin for them.
    int settledMode = -1;
    float settledLowCutoff = 0.0f;
    double settledGlide = 0.0;
    float settledLowCoeff = 0.0f, settledHighCoeff = 0.0f;
    double wowStepSine = 0.0, wowStepCosine = 1.0, flutterStepSine = 0.0, flutterStepCosine = 1.0;
    CallSettings settings;

    // The wobble sines as the last call left them, for the phases it left; carried on instead of
    // evaluated afresh when the next call starts from those phases.
    bool wobbleCarried = false;
    double carriedWowSine = 0.0, carriedWowCosine = 1.0, carriedFlutterSine = 0.0, carriedFlutterCosine = 1.0;
};
} // namespace vimo
