// Several instances render on their own threads, reading each other's memories, while the message
// thread makes them join, leave, restart, rename and switch sources. Under AddressSanitizer a chunk
// that read a freed store would fail here; under ThreadSanitizer an unsynchronised hand-over would.
#include <gtest/gtest.h>

#include "processor/Band.h"
#include "processor/VimoZembProcessor.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using vimo::zemb::Band;
using vimo::zemb::MemoryStore;
using vimo::zemb::ZembEngine;

namespace
{
constexpr double stressRate = 8000.0;
constexpr int stressSeconds = 4;

// One instance and the thread that stands in for its audio device.
struct Instance
{
    std::unique_ptr<VimoZembProcessor> processor;
    std::thread device;
    std::atomic<bool> running { false };
    std::atomic<std::int64_t> chunks { 0 };
    std::atomic<bool> nonFinite { false };

    void start()
    {
        running = true;
        device = std::thread ([this]
        {
            auto& engine = processor->engine;
            juce::Random noise (chunks.load() + 1);
            ZembEngine::Transport transport;
            transport.playing = true;
            transport.ppqKnown = true;
            float left[32], right[32];

            while (running.load (std::memory_order_relaxed))
            {
                for (int i = 0; i < 32; ++i)
                {
                    left[i] = noise.nextFloat() - 0.5f;
                    right[i] = noise.nextFloat() - 0.5f;
                }

                float inPeak = 0.0f, outPeak = 0.0f;
                engine.processChunk (left, right, 32, transport, inPeak, outPeak);
                transport.ppqPosition += 32.0 / (stressRate * 0.5);

                if (! std::isfinite (left[0]) || ! std::isfinite (right[31]))
                    nonFinite = true;

                chunks.fetch_add (1, std::memory_order_relaxed);
            }
        });
    }

    // The device stops before a prepare or the processor's destruction, as hosts do.
    void stop()
    {
        running = false;
        if (device.joinable())
            device.join();
    }
};

std::size_t bandSize()
{
    auto& band = Band::get();
    const juce::ScopedLock hold (band.lock);
    return band.members.size();
}
} // namespace

TEST (BandStress, InstancesComeAndGoWhileOthersRenderFromTheirMemories)
{
    ASSERT_EQ (bandSize(), 0u);

    std::array<Instance, 4> instances;
    std::vector<juce::String> formerIds;
    juce::Random dice (20260101);
    std::int64_t joins = 0, leaves = 0, restarts = 0, switches = 0, renames = 0;
    int unheldReads = 0;   // refreshes after which the engine read a store the processor did not hold

    const auto prepare = [&] (Instance& instance)
    {
        auto& p = *instance.processor;
        p.letGoOfSource();
        p.engine.prepare (stressRate, 512);
        p.joinBand();
        p.refreshSource();
    };

    const auto liveIds = [&]
    {
        std::vector<juce::String> ids;
        for (auto& instance : instances)
            if (instance.processor != nullptr)
                ids.push_back (instance.processor->bandId);
        return ids;
    };

    for (auto& instance : instances)
    {
        instance.processor = std::make_unique<VimoZembProcessor>();
        prepare (instance);
        instance.start();
        ++joins;
    }

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (stressSeconds);
    auto nextRefresh = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end)
    {
        auto& instance = instances[(size_t) dice.nextInt ((int) instances.size())];
        const int roll = dice.nextInt (100);

        if (instance.processor == nullptr)
        {
            // joins: sometimes under an id an earlier instance left behind, as a reloaded song does
            instance.processor = std::make_unique<VimoZembProcessor>();
            if (! formerIds.empty() && dice.nextBool())
                instance.processor->takeBandId (formerIds[(size_t) dice.nextInt ((int) formerIds.size())]);
            prepare (instance);
            instance.start();
            ++joins;
        }
        else if (roll < 8)
        {
            instance.stop();
            formerIds.push_back (instance.processor->bandId);
            instance.processor.reset();
            ++leaves;
        }
        else if (roll < 16)
        {
            instance.stop();
            prepare (instance);
            instance.start();
            ++restarts;
        }
        else if (roll < 30)
        {
            juce::AudioProcessor::TrackProperties track;
            track.name = "track " + juce::String (dice.nextInt (1000));
            instance.processor->updateTrackProperties (track);
            ++renames;
        }
        else if (roll < 70)
        {
            const auto ids = liveIds();
            const int pick = dice.nextInt ((int) ids.size() + 2);
            if (pick < (int) ids.size())
                instance.processor->setSourceId (ids[(size_t) pick]);
            else if (pick == (int) ids.size() && ! formerIds.empty())
                instance.processor->setSourceId (formerIds.back());
            else
                instance.processor->setSourceId ({});
            ++switches;
        }

        // The processors' timers, every 25 ms instead of 100: between two refreshes a reader keeps
        // reading a store whose owner has left or restarted, as it does in the app.
        if (std::chrono::steady_clock::now() < nextRefresh)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
            continue;
        }
        nextRefresh = std::chrono::steady_clock::now() + std::chrono::milliseconds (25);

        for (auto& other : instances)
        {
            if (other.processor == nullptr)
                continue;

            other.processor->refreshSource();
            if (other.processor->engine.bandSource.load() != other.processor->sourceStore.get())
                ++unheldReads;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    for (auto& instance : instances)
        instance.stop();

    EXPECT_EQ (unheldReads, 0) << "the engine reads exactly the store the processor keeps alive";

    // the band holds exactly the living instances, once each, with their current stores
    std::set<juce::String> ids;
    std::size_t living = 0;
    {
        auto& band = Band::get();
        const juce::ScopedLock hold (band.lock);
        for (const auto& member : band.members)
            ids.insert (member.id);
        for (auto& instance : instances)
        {
            if (instance.processor == nullptr)
                continue;
            ++living;
            const auto it = std::find_if (band.members.begin(), band.members.end(),
                                          [&] (const Band::Member& m) { return m.id == instance.processor->bandId; });
            ASSERT_NE (it, band.members.end());
            EXPECT_EQ (it->store, instance.processor->engine.ownStore);
            EXPECT_FALSE (instance.nonFinite.load());
            EXPECT_GT (instance.chunks.load(), 0);
        }
        EXPECT_EQ (band.members.size(), living);
        EXPECT_EQ (ids.size(), living) << "no two members share an id";
    }

    // Watched only now: a weak reference keeps a make_shared block allocated, which would hide an
    // early free from AddressSanitizer during the run.
    std::vector<std::weak_ptr<const MemoryStore>> lastStores;
    for (auto& instance : instances)
    {
        if (instance.processor == nullptr)
            continue;
        lastStores.push_back (instance.processor->engine.ownStore);
        lastStores.push_back (instance.processor->sourceStore);
        for (const auto& entry : instance.processor->retired)
            lastStores.push_back (entry.first);
    }

    for (auto& instance : instances)
        instance.processor.reset();

    EXPECT_EQ (bandSize(), 0u);
    for (const auto& store : lastStores)
        EXPECT_TRUE (store.expired()) << "every store is released once its holders are gone";

    EXPECT_GT (leaves, 0);
    EXPECT_GT (restarts, 0);
    EXPECT_GT (switches, 0);
    EXPECT_GT (renames, 0);
    std::cout << "[ band     ] " << joins << " joins, " << leaves << " leaves, " << restarts << " restarts, "
              << switches << " source switches, " << renames << " renames over " << stressSeconds << " s\n";
}
