// The grain loop's builds for each instruction set sound the same through the whole processor: every
// factory preset, and every preset that plays grains or slices again backwards, pitched up and fully
// blurred, rendered through each path this processor runs, must match the four-lane build bit for bit.
#include "content/FactoryPresets.h"
#include "engine/GrainVoices.h"
#include "engine/ParamIndex.h"
#include "tests/support/PresetListening.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace vimo::test;
namespace grainvoices = vimo::zemb::grainvoices;
namespace param = vimo::zemb::param;

namespace
{
int renderThreads() { return (int) juce::jlimit (1u, 4u, std::thread::hardware_concurrency()); }

std::vector<juce::AudioBuffer<float>> renderThrough (grainvoices::Path path, const std::vector<PresetRender>& jobs)
{
    grainvoices::limitTo (path);   // taken by each processor's preparation
    auto outputs = renderPresets (jobs, renderThreads());
    grainvoices::limitTo (grainvoices::Path::avx2);
    return outputs;
}

bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < 2; ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}
} // namespace

TEST (GrainPathRenders, EveryPresetSoundsTheSameThroughEveryPath)
{
    if (! grainvoices::runs (grainvoices::Path::avx2))
        GTEST_SKIP() << "this processor runs only the four-lane build";

    const auto& presets = vimo::zemb::getFactoryPresets();
    const auto input = makePluckedChords (4.0);
    std::vector<PresetRender> jobs;
    std::vector<juce::String> names;

    for (int i = 0; i < (int) presets.size(); ++i)
    {
        jobs.push_back ({ i, {}, &input });
        names.push_back (presets[(size_t) i].name);

        for (const auto& [index, value] : presets[(size_t) i].values)
            if (index == param::vimoMode && value >= 2.0f)   // GRAIN or PULSE
            {
                jobs.push_back ({ i, { { param::vimoReverse, 1.0f }, { param::vimoPitch, 19.0f }, { param::vimoBlur, 1.0f } }, &input });
                names.push_back (presets[(size_t) i].name + " backwards, up, blurred");
            }
    }

    const auto plain = renderThrough (grainvoices::Path::sse2, jobs);
    const auto wide = renderThrough (grainvoices::Path::avx2, jobs);
    ASSERT_EQ (plain.size(), jobs.size());
    ASSERT_EQ (wide.size(), jobs.size());

    int grainJobs = 0;
    for (size_t j = 0; j < jobs.size(); ++j)
    {
        EXPECT_TRUE (sameBits (plain[j], wide[j])) << names[j];
        grainJobs += jobs[j].overrides.empty() ? 0 : 1;
    }

    EXPECT_GT (grainJobs, 30);   // the grain and slice presets were found
}
