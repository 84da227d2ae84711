// Cost of the two parameter conversions, which the DIP modulation runs for every active DIP on
// every chunk of at most 32 samples.
#include "engine/ZembParams.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace vimo::zemb;

// Focus (skewed) and Color A (linear): one of each law.
constexpr int skewedIndex = 1;
constexpr int linearIndex = 13;

void toAndFromNormalised (benchmark::State& state, int index)
{
    getParamSpec (index);
    float position = 0.0f;
    for (auto _ : state)
    {
        const float plainValue = fromNormalised (index, position);
        position = toNormalised (index, plainValue) + 0.001f;
        if (position > 1.0f)
            position = 0.0f;
        benchmark::DoNotOptimize (position);
    }
}

void BM_ParamRoundTripSkewed (benchmark::State& state) { toAndFromNormalised (state, skewedIndex); }
void BM_ParamRoundTripLinear (benchmark::State& state) { toAndFromNormalised (state, linearIndex); }

BENCHMARK (BM_ParamRoundTripSkewed);
BENCHMARK (BM_ParamRoundTripLinear);
}
