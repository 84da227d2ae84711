// Records a real loop into a processor's looper, as a musician would with the loop switch: a press,
// some seconds of noise through the offline renderer without a host, a second press that closes it.
#pragma once

#include "processor/VimoZembProcessor.h"

namespace vimo::test
{
// Prepares the processor at `sampleRate`, switches SYNC off (no waiting for a bar) and records about
// `seconds` of noise; the looper plays the loop afterwards. Returns false when it is not playing.
bool recordLoop (VimoZembProcessor& processor, double seconds, double sampleRate = 44100.0);

// Renders `numSamples` of noise through the prepared processor, without a host.
void renderNoise (VimoZembProcessor& processor, int numSamples, double sampleRate, juce::int64 seed = 7);
} // namespace vimo::test
