// Runs a block effect (echo, reverb) over whole test signals in engine-sized chunks, as the engine
// calls it, onto cleared outputs.
#pragma once

#include <algorithm>
#include <vector>

namespace vimo::test
{
struct Stereo
{
    std::vector<float> left, right;
};

template <typename Effect>
Stereo renderChunked (Effect& effect, const std::vector<float>& inL, const std::vector<float>& inR,
                      const typename Effect::Params& params, int chunk = 32)
{
    const int length = static_cast<int> (inL.size());
    Stereo out { std::vector<float> ((size_t) length, 0.0f), std::vector<float> ((size_t) length, 0.0f) };
    for (int start = 0; start < length; start += chunk)
    {
        const int n = std::min (chunk, length - start);
        effect.process (inL.data() + start, inR.data() + start, out.left.data() + start, out.right.data() + start, n,
                        params);
    }
    return out;
}
} // namespace vimo::test
