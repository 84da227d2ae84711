// The grain loop's builds for each instruction set give the same bits: every path this processor runs
// against the four-lane build, sample by sample, over voices that read inside the ring, across both of
// its ends and outside it, forwards and backwards, windowed and as PULSE slices, ending on the way.
#include "engine/Grain.h"
#include "engine/GrainVoices.h"
#include "engine/MemoryStore.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <array>
#include <cstring>
#include <vector>

using vimo::zemb::Grain;
using vimo::zemb::MemoryStore;
namespace grainvoices = vimo::zemb::grainvoices;

namespace
{
constexpr int ringSize = 4096;

std::uint32_t bitsOf (float x)
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

// 24 voices: every third slot left silent, positions spread over the ring's ends and middle.
std::array<Grain, 24> voiceSet (std::uint64_t seed)
{
    juce::Random random ((juce::int64) seed);
    const double starts[] = { 0.0, 0.25, 0.999, 1.0, ringSize - 2.0, ringSize - 1.5, ringSize - 0.01, 2000.3,
                              -3.0, ringSize + 5.0, 17.75, ringSize - 40.5 };
    std::array<Grain, 24> voices {};

    for (int k = 0; k < 24; ++k)
    {
        auto& g = voices[(size_t) k];
        g.position = starts[k % 12] + (k >= 12 ? random.nextDouble() : 0.0);
        g.rate = (k % 4 == 1 ? -1.0 : 1.0) * (0.25 + 3.0 * random.nextDouble());
        g.length = 16 + random.nextInt (3000);
        g.age = k % 5 == 0 ? g.length - 40 : random.nextInt (g.length);
        g.gainLeft = random.nextFloat();
        g.gainRight = random.nextFloat();
        g.pulse = k % 3 == 1;
        g.active = k % 3 != 2;

        if (! g.pulse)
        {
            g.window.start (g.length);
            for (int a = 0; a < g.age; ++a)
                g.window.advance();
        }
    }

    return voices;
}

bool sameState (const std::array<Grain, 24>& a, const std::array<Grain, 24>& b)
{
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].position != b[k].position || a[k].age != b[k].age || a[k].active != b[k].active
            || a[k].window.value() != b[k].window.value())
            return false;
    return true;
}
} // namespace

TEST (GrainVoices, EveryPathGivesTheFourLaneBuildsBits)
{
    MemoryStore store (48000.0, ringSize);
    juce::Random noise (3);
    for (int i = 0; i < ringSize; ++i)
        store.writeFrame (i, (std::int16_t) noise.nextInt ({ -32767, 32768 }), (std::int16_t) noise.nextInt ({ -32767, 32768 }));

    const auto plain = grainvoices::build (grainvoices::Path::sse2);

    // The four-lane build is the reference; the wider builds are what is compared with it.
    std::vector<grainvoices::Path> paths;
    for (const auto path : { grainvoices::Path::avx2 })
        if (grainvoices::runs (path))
            paths.push_back (path);

    if (paths.empty())
        GTEST_SKIP() << "this processor runs only the four-lane build: there is no other build to compare with it";

    for (const auto path : paths)
    {
        const auto tried = grainvoices::build (path);

        for (std::uint64_t seed = 1; seed <= 4; ++seed)
        {
            auto reference = voiceSet (seed);
            auto voices = reference;
            int sounding = 0;

            for (int s = 0; s < 4000; ++s)
            {
                // both carry on from a fresh set now and then, as most voices have ended
                if (s % 1000 == 999)
                {
                    ASSERT_TRUE (sameState (voices, reference)) << "sample " << s;
                    voices = reference = voiceSet (seed * 100 + (std::uint64_t) s);
                }

                const auto want = plain (reference.data(), 24, store, 144.0);
                const auto got = tried (voices.data(), 24, store, 144.0);
                ASSERT_EQ (bitsOf (got.left), bitsOf (want.left)) << "path " << (int) path << ", seed " << seed << ", sample " << s;
                ASSERT_EQ (bitsOf (got.right), bitsOf (want.right)) << "path " << (int) path << ", seed " << seed << ", sample " << s;
                sounding += want.left != 0.0f ? 1 : 0;
            }

            EXPECT_GT (sounding, 3500) << "seed " << seed;

            EXPECT_TRUE (sameState (voices, reference));
        }
    }
}

TEST (GrainVoices, TheWidestPathIsTakenUnlessLimited)
{
    const auto wide = grainvoices::runs (grainvoices::Path::avx2) ? grainvoices::Path::avx2 : grainvoices::Path::sse2;
    EXPECT_EQ (grainvoices::widest(), grainvoices::build (wide));

    grainvoices::limitTo (grainvoices::Path::sse2);
    EXPECT_EQ (grainvoices::widest(), grainvoices::build (grainvoices::Path::sse2));

    grainvoices::limitTo (grainvoices::Path::avx2);
    EXPECT_EQ (grainvoices::widest(), grainvoices::build (wide));
}
