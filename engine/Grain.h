// One voice of the memory vimo: a Hann-windowed grain or a PULSE slice, with its read position, rate,
// age and pan gains. Plain data, stepped by the grain loop on the audio thread.
#pragma once

#include "engine/HannWindow.h"

namespace vimo::zemb
{
/** One grain or PULSE slice voice. */
struct Grain
{
    double position = 0.0;  // read position in the ring, samples
    double rate = 0.0;      // ring samples advanced per output sample; negative plays backwards
    int age = 0;            // samples played
    int length = 16;        // samples, at least 16
    float gainLeft = 0.0f;
    float gainRight = 0.0f;
    bool pulse = false;     // a PULSE slice with 3 ms edges; false = a Hann-windowed grain
    bool active = false;
    HannWindow window;      // a grain's envelope, stepped with its age
};
} // namespace vimo::zemb
