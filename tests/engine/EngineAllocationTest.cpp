// Rendering must never allocate: several seconds through processChunk, as the processor drives it,
// under a counter of operator new on this thread.
#include "engine/ZembEngine.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Engine = vimo::zemb::ZembEngine;

struct Configuration
{
    const char* name;
    double sampleRate;
    int blockSize;
    std::vector<std::pair<int, float>> values;   // parameter index, plain value
    bool overdub = false;   // a loop is recorded first and an overdub starts while counting
};

// Each configuration sets the paths it exercises; later stages add their own rows.
const std::vector<Configuration>& configurations()
{
    static const std::vector<Configuration> table {
        { "defaults 44100", 44100.0, 512, {} },
        { "movers and MIDI env 48000", 48000.0, 256,
          { { 40, 5.0f }, { 41, 2.0f }, { 181, 1.0f }, { 76, 0.4f }, { 42, 1.0f }, { 43, 0.7f },
            { 64, 1.0f }, { 65, -0.5f }, { 104, 1.0f }, { 72, 1.0f }, { 109, 2.0f }, { 8, 0.8f }, { 78, 1.0f } } },
        { "input env and beat clock 96000", 96000.0, 1024,
          { { 40, 4.0f }, { 181, 0.0f }, { 182, -50.0f }, { 44, 1.0f }, { 95, 1.0f }, { 195, 1.0f } } },
        { "beat env, capture 48000", 48000.0, 480, { { 181, 3.0f }, { 10, 1.0f }, { 50, 1.0f }, { 98, 2.0f } } },
        // The heaviest chain: GRAIN with every grain sounding (density 1, 1 s grains), a driven resonant
        // LP 24, COLOR ECHO and MOTION SPACE slots, all of AGE, a BUCKET echo, a SHIMMER reverb, FX ONLY,
        // and the looper overdubbing a fifth up.
        { "heavy chain, pitched overdub 48000", 48000.0, 512,
          { { 0, 2.0f }, { 5, 1000.0f }, { 7, 1.0f }, { 6, 0.7f }, { 172, 1.0f }, { 174, 0.8f }, { 175, 0.5f },
            { 12, 12.0f }, { 15, 1.0f }, { 16, 13.0f }, { 19, 1.0f },
            { 20, 0.5f }, { 21, 0.5f }, { 22, 0.5f }, { 23, 0.5f }, { 24, 0.5f },
            { 25, 0.8f }, { 27, 1.1f }, { 193, 2.0f }, { 31, 0.8f }, { 33, 10.0f }, { 194, 4.0f }, { 37, 1.0f },
            { 163, 0.0f }, { 165, 7.0f } },
          true },
        // An overdub at double speed, played backwards: the head passes over a sample every tick, and
        // the dub writes it too.
        { "double-speed reversed overdub 44100", 44100.0, 512, { { 163, 0.0f }, { 160, 2.0f }, { 161, 1.0f } }, true },
    };
    return table;
}

class EngineAllocation : public ::testing::TestWithParam<size_t> {};
} // namespace

TEST_P (EngineAllocation, ProcessChunkAllocatesNothingOverSecondsOfPlaying)
{
    const auto& config = configurations()[GetParam()];
    SCOPED_TRACE (config.name);

    auto engine = std::make_unique<Engine>();
    engine->prepare (config.sampleRate, config.blockSize);
    for (const auto& [index, value] : config.values)
        engine->blockValues[(size_t) index] = value;

    // The slots' own echo and reverb are made on the message thread, as the processor's timer does.
    engine->color.ensureTimeEffects ((int) engine->blockValues[12]);
    engine->motion.ensureTimeEffects ((int) engine->blockValues[16]);

    const int block = engine->blockSize;
    std::vector<float> left ((size_t) block), right ((size_t) block);
    juce::Random noise (11);
    vimo::zemb::MemoryStore band (config.sampleRate, 4096);

    Engine::Transport transport { 128.0, 0.0, true, true };
    const double samplesPerBeat = 60.0 / 128.0 * engine->sampleRate;
    const int blocks = (int) (4.0 * config.sampleRate / block);
    float inPeak = 0.0f, outPeak = 0.0f;

    auto renderBlock = [&]
    {
        for (int offset = 0; offset < block; offset += Engine::maxChunk)
        {
            const int n = std::min (Engine::maxChunk, block - offset);
            engine->chunkOffset = offset;
            engine->processChunk (left.data() + offset, right.data() + offset, n, transport, inPeak, outPeak);
            if (transport.playing)
                transport.ppqPosition += n / samplesPerBeat;
        }
    };

    if (config.overdub)
    {
        // a second of loop, recorded and playing before the count starts
        engine->loopRequests.fetch_or (Engine::press);
        for (int b = 0; b < (int) (config.sampleRate / block); ++b)
        {
            for (auto& s : left)
                s = noise.nextFloat() - 0.5f;
            right = left;
            renderBlock();
        }
        engine->loopRequests.fetch_or (Engine::press);
        renderBlock();
        ASSERT_EQ (engine->looper.getState(), vimo::zemb::Looper::playing);
    }

    vimo::test::AllocationCounter counter;

    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < block; ++i)
        {
            left[(size_t) i] = noise.nextFloat() - 0.5f;
            right[(size_t) i] = noise.nextFloat() - 0.5f;
        }

        engine->noteEventCount = 2;
        engine->noteEvents[0] = { (b * 7) % block, true };
        engine->noteEvents[1] = { (b * 13) % block, false };

        // A second of stopped host and a band source in the middle of the run.
        transport.playing = b < blocks / 2 || b > blocks * 3 / 4;
        engine->bandSource.store (b % 50 < 25 ? &band : nullptr);
        if (! config.overdub || b == 2)
            engine->loopRequests.fetch_or (Engine::press);

        renderBlock();
    }

    if (config.overdub)
    {
        EXPECT_EQ (engine->looper.getState(), vimo::zemb::Looper::overdubbing);
    }

    EXPECT_EQ (counter.allocations(), 0);
    EXPECT_EQ (counter.frees(), 0);
    EXPECT_GT (engine->clock, 1.0);   // the run really rendered
}

INSTANTIATE_TEST_SUITE_P (Configurations, EngineAllocation, ::testing::Range<size_t> (0, configurations().size()));
