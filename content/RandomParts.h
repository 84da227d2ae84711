// The nine parts of the sound the randomiser can re-roll, one chip each in the RANDOM dock, with
// the help text the chip shows and the parameters the part moves. Built once, read-only after.
#pragma once

#include <vector>

namespace vimo::zemb
{

struct RandomPart
{
    const char* key;            // the part's key and chip label
    const char* description;    // the chip's help text
    std::vector<int> indices;   // the parameters the part re-rolls, in this order
};

const std::vector<RandomPart>& getRandomParts();

} // namespace vimo::zemb
