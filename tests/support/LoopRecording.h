// Records a real loop into a processor's looper, as a musician would with the loop switch: a press,
// some seconds of noise through the offline renderer without a host, a second press that closes it;
// or, with a playing host, a synced loop that starts and closes on bar lines.
#pragma once

#include "processor/VimoZembProcessor.h"

#include <functional>

namespace vimo::test
{
// A host playing at `bpm` from beat 0 that prepares the processor and renders noise (or the given
// input) through it block by block. Its beat is worked out from its sample count, as hosts report it.
class PlayingHost : public juce::AudioPlayHead
{
public:
    PlayingHost (VimoZembProcessor& processor, double sampleRate, double bpm);
    ~PlayingHost() override;

    juce::Optional<PositionInfo> getPosition() const override;
    double beat() const;

    void block();                   // one block; the beat stands still while the host is stopped
    void playTo (double untilBeat); // blocks until the beat has reached untilBeat

    static constexpr int blockSize = 512;
    bool playing = true;
    std::function<float (double beat)> input;   // when set, both channels of each sample, given its beat

private:
    double beatAt (juce::int64 sample) const;

    VimoZembProcessor& processor;
    double sampleRate, bpm;
    juce::int64 now = 0;
    int blocksRendered = 0;
};

// Records `bars` bars with SYNC on through a host playing at `bpm`: LOOP in the first bar arms it,
// recording starts on the bar line at beat 4, and LOOP in the last bar closes it on the next bar line.
// Returns false when the looper does not play afterwards.
bool recordBars (VimoZembProcessor& processor, int bars, double bpm, double sampleRate);

// Prepares the processor at `sampleRate`, switches SYNC off (no waiting for a bar) and records about
// `seconds` of noise; the looper plays the loop afterwards. Returns false when it is not playing.
bool recordLoop (VimoZembProcessor& processor, double seconds, double sampleRate = 44100.0);

// Renders `numSamples` of noise through the prepared processor, without a host.
void renderNoise (VimoZembProcessor& processor, int numSamples, double sampleRate, juce::int64 seed = 7);
} // namespace vimo::test
