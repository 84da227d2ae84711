// Test signals for the block effects (echo, reverb), and a run over whole signals in engine-sized
// chunks, as the engine calls them, onto cleared outputs.
#pragma once

#include <algorithm>
#include <random>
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

inline std::vector<float> impulse (int length, float height, int at = 0)
{
    std::vector<float> x ((size_t) length, 0.0f);
    x[(size_t) at] = height;
    return x;
}

inline std::vector<float> noise (int length, float amplitude, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> x ((size_t) length);
    for (auto& v : x)
        v = dist (generator);
    return x;
}
} // namespace vimo::test
