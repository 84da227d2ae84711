/*
 * These tests cover the process-wide band registry. Each prepared processor joins it with an id, a
 * display name and its own memory store, and another processor can choose any member's store as
 * the source it reads. The tests repeat the steps of prepareToPlay through the prepare helper.
 * They take snapshots of band.members under band.lock and also push members directly to test
 * update and leave on their own. Band::get returns one shared instance that lives across tests, so
 * every test has to leave the band empty.
 */
#include <gtest/gtest.h>

#include "processor/Band.h"
#include "processor/VimoZembProcessor.h"

#include <memory>
#include <set>
#include <vector>

using vimo::zemb::Band;
using vimo::zemb::MemoryStore;

namespace
{
constexpr double testRate = 8000.0;   // a small three-minute memory keeps the tests light

// The band steps of prepareToPlay: let go of the source, new own store, join, find the source.
void prepare (VimoZembProcessor& p, juce::uint32 nowMs = juce::Time::getMillisecondCounter())
{
    // The old source is let go before the engine builds a new own store, so the retire list
    // records it at nowMs. Only after joinBand has handed the band the new store can refreshSource
    // look the source up again. Tests pass nowMs explicitly to control when retired stores expire.
    p.letGoOfSource (nowMs);
    p.engine.prepare (testRate, 512);
    p.joinBand();
    p.refreshSource (nowMs);
}

std::vector<Band::Member> bandMembers()
{
    auto& band = Band::get();
    const juce::ScopedLock hold (band.lock);
    // The copy is taken under the lock, so assertions work on a snapshot and never hold the lock
    // while processors join or leave.
    return band.members;
}

// Returns a pointer into the given vector, so the vector must outlive its use; the first match
// wins and the result is nullptr when no member has the id.
const Band::Member* memberWithId (const std::vector<Band::Member>& members, const juce::String& id)
{
    for (const auto& m : members)
        if (m.id == id)
            return &m;
    return nullptr;
}

juce::AudioProcessor::TrackProperties trackNamed (const juce::String& name)
{
    juce::AudioProcessor::TrackProperties properties;
    properties.name = name;
    return properties;
}

// Every test starts and must end with nobody in the band: the band outlives them all.
struct BandFixture : ::testing::Test
{
    // An ASSERT here stops the test when an earlier test left members behind in the shared band.
    void SetUp() override { ASSERT_TRUE (bandMembers().empty()); }
    void TearDown() override { EXPECT_TRUE (bandMembers().empty()); }
};

using BandRegistry = BandFixture;
using BandNaming = BandFixture;
using BandIds = BandFixture;
using BandSource = BandFixture;
} // namespace

TEST_F (BandRegistry, UpdateAndLeaveTouchOnlyTheFirstMemberWithTheId)
{
    auto& band = Band::get();
    auto a = std::make_shared<const MemoryStore> (testRate, 1024);
    auto b = std::make_shared<const MemoryStore> (testRate, 1024);
    {
        const juce::ScopedLock hold (band.lock);
        // A and C share store a, so the use_count checks below count the band's references to it.
        band.members.push_back ({ "A", "ONE", a });
        band.members.push_back ({ "B", "TWO", b });
        band.members.push_back ({ "C", "THREE", a });
    }

    // Unknown ids leave the members, their names and their stores untouched.
    band.update ("NOBODY", "X", b);
    band.leave ("NOBODY");
    auto members = bandMembers();
    ASSERT_EQ (members.size(), 3u);
    EXPECT_EQ (members[0].name, "ONE");
    EXPECT_EQ (members[0].store, a);

    band.update ("B", "BASS", a);
    members = bandMembers();
    EXPECT_EQ (members[1].name, "BASS");
    EXPECT_EQ (members[1].store, a);
    // After the replacement, only the local b still refers to the old store.
    EXPECT_EQ (b.use_count(), 1) << "the replaced store is no longer held by the band";

    band.leave ("A");
    members = bandMembers();
    ASSERT_EQ (members.size(), 2u);
    EXPECT_EQ (members[0].id, "B");
    EXPECT_EQ (members[1].id, "C");

    band.leave ("B");
    band.leave ("C");
    // The snapshot holds copies of the shared pointers, so it must be cleared before a's use_count
    // can fall to 1.
    members.clear();
    EXPECT_EQ (a.use_count(), 1) << "leaving releases the member's store";
}

TEST_F (BandRegistry, EveryUpdateOfAMemberRaisesTheGenerationByOne)
{
    auto& band = Band::get();
    auto store = std::make_shared<const MemoryStore> (testRate, 1024);
    {
        const juce::ScopedLock hold (band.lock);
        band.members.push_back ({ "A", "ONE", store });
    }
    const int before = band.generation.load();

    // The generation must not rise when the id is unknown.
    band.update ("NOBODY", "X", store);
    EXPECT_EQ (band.generation.load(), before) << "an unknown id changes nothing";

    band.update ("A", "KEYS", store);
    // The second update also counts, even with the same name and a null store, so two updates give
    // before + 2.
    band.update ("A", "KEYS", nullptr);
    EXPECT_EQ (band.generation.load(), before + 2);

    band.leave ("A");
}

TEST_F (BandNaming, PreparedInstancesAreNumberedByTheMembersPresentWhenTheyJoin)
{
    auto first = std::make_unique<VimoZembProcessor>();
    auto second = std::make_unique<VimoZembProcessor>();
    auto third = std::make_unique<VimoZembProcessor>();
    prepare (*first);
    prepare (*second);
    prepare (*third);

    // Each number is the count of members at join plus one: the band starts empty, so the first
    // gets 1.
    EXPECT_EQ (first->bandName, "TRACK 1");
    EXPECT_EQ (second->bandName, "TRACK 2");
    EXPECT_EQ (third->bandName, "TRACK 3");

    second.reset();
    ASSERT_EQ (bandMembers().size(), 2u);

    auto fourth = std::make_unique<VimoZembProcessor>();
    prepare (*fourth);
    // After second left, two members remained, so fourth gets 2 + 1 = 3, the same name as third;
    // names need not be unique.
    EXPECT_EQ (fourth->bandName, "TRACK 3") << "two members were in the band when it joined";

    // a second prepare keeps the name and the membership, and hands the band the new own store
    const auto before = bandMembers().size();
    // A repeated prepare updates first's existing member with the engine's new own store instead
    // of adding a member.
    prepare (*first);
    const auto members = bandMembers();
    EXPECT_EQ (members.size(), before);
    EXPECT_EQ (first->bandName, "TRACK 1");
    EXPECT_EQ (memberWithId (members, first->bandId)->store, first->engine.ownStore);
}

TEST_F (BandNaming, HostTrackNamesAreTrimmedUpperCasedAndCutToSixteen)
{
    struct Case { const char* host; const char* expected; };
    const Case cases[] = {
        { "  bass guitar di track  ", "BASS GUITAR DI T" },
        { "Drums", "DRUMS" },
        { "abcdefghijklmno pqr", "ABCDEFGHIJKLMNO " },   // cut after trimming, so it may end in a blank
        { "\t vox \n", "VOX" },
        { "   ", "VOX" },                                 // blanks only: the previous name stays
        { "", "VOX" },
    };

    VimoZembProcessor p;
    prepare (p);

    // The cases run in order on one processor, so the blank and empty host names keep "VOX" from
    // the case before them.
    for (const auto& c : cases)
    {
        p.updateTrackProperties (trackNamed (c.host));
        EXPECT_EQ (p.bandName, c.expected) << "host name \"" << c.host << "\"";
        EXPECT_EQ (memberWithId (bandMembers(), p.bandId)->name, c.expected) << "the band shows the same name";
    }

    p.bandName = "MY TRACK";
    p.userNamed = true;
    p.updateTrackProperties (trackNamed ("Host Name"));
    EXPECT_EQ (p.bandName, "MY TRACK") << "after the user named it, the host does not rename it";
}

TEST_F (BandNaming, AHostNameGivenBeforeTheFirstPrepareIsKept)
{
    VimoZembProcessor p;
    // Before any prepare the name is only stored, and joinBand uses it later.
    p.updateTrackProperties (trackNamed ("keys"));
    EXPECT_TRUE (bandMembers().empty()) << "no member before there is a memory to share";

    prepare (p);
    EXPECT_EQ (p.bandName, "KEYS");
    EXPECT_EQ (memberWithId (bandMembers(), p.bandId)->name, "KEYS");
}

TEST_F (BandIds, EveryJoinedInstanceHasItsOwnUniqueIdentifier)
{
    std::vector<std::unique_ptr<VimoZembProcessor>> processors;
    std::set<juce::String> ids;

    for (int i = 0; i < 4; ++i)
    {
        processors.push_back (std::make_unique<VimoZembProcessor>());
        EXPECT_FALSE (processors.back()->bandJoined);
        prepare (*processors.back());
        EXPECT_TRUE (processors.back()->bandJoined);
        ids.insert (processors.back()->bandId);
    }

    EXPECT_EQ (ids.size(), 4u);
    for (const auto& id : ids)
        EXPECT_TRUE (id.length() == 32 && id.containsOnly ("0123456789abcdef")) << id;

    processors.clear();
    EXPECT_TRUE (bandMembers().empty()) << "a destroyed instance leaves the band";
}

TEST_F (BandIds, TwoInstancesRestoredFromOneStateEndWithDifferentIds)
{
    const juce::String stored = juce::Uuid().toString();

    // restored before audio starts: neither joins until its prepare
    VimoZembProcessor first, second;
    // Before joining, takeBandId only records the id.
    first.takeBandId (stored);
    second.takeBandId (stored);
    EXPECT_TRUE (bandMembers().empty());

    prepare (first);
    // When second joins, first already holds the stored id, so second is given a different one.
    prepare (second);
    EXPECT_EQ (first.bandId, stored) << "the first to join keeps the stored id";
    EXPECT_NE (second.bandId, stored);
    EXPECT_EQ (bandMembers().size(), 2u);

    // restored while running: the instance leaves under its old id and joins under a fresh one
    VimoZembProcessor third;
    prepare (third);
    const auto thirdOwnId = third.bandId;
    // third has already joined and the stored id is held by first, so third leaves under
    // thirdOwnId and rejoins under a new id that differs from both.
    third.takeBandId (stored);
    EXPECT_NE (third.bandId, stored);
    EXPECT_NE (third.bandId, thirdOwnId);
    EXPECT_TRUE (third.bandJoined);

    const auto members = bandMembers();
    ASSERT_EQ (members.size(), 3u);
    EXPECT_EQ (memberWithId (members, thirdOwnId), nullptr);
    EXPECT_EQ (memberWithId (members, stored)->store, first.engine.ownStore)
        << "readers of the stored id keep reading the member that held it first";
    EXPECT_EQ (memberWithId (members, third.bandId)->store, third.engine.ownStore);
}

TEST_F (BandSource, ChoosingAMemberHandsItsStoreToTheEngine)
{
    VimoZembProcessor drums, guitar;
    prepare (drums);
    prepare (guitar);

    // setSourceId looks the id up and stores the member's store in sourceStore and
    // engine.bandSource; the engine's readStore follows only when it processes the next chunk.
    guitar.setSourceId (drums.bandId);
    EXPECT_EQ (guitar.sourceId, drums.bandId);
    EXPECT_EQ (guitar.sourceStore, drums.engine.ownStore);
    EXPECT_EQ (guitar.engine.bandSource.load(), drums.engine.ownStore.get());

    // the guitar's audio reads the drums' memory from its next chunk on
    float left[32] {}, right[32] {};
    float inPeak = 0.0f, outPeak = 0.0f;
    guitar.engine.processChunk (left, right, 32, {}, inPeak, outPeak);
    EXPECT_EQ (guitar.engine.readStore, drums.engine.ownStore.get());
    EXPECT_EQ (guitar.engine.uiStore(), drums.engine.ownStore.get());

    // choosing oneself means the own memory
    guitar.setSourceId (guitar.bandId);
    // Choosing one's own id clears sourceId, so the engine falls back to ownStore.
    EXPECT_TRUE (guitar.sourceId.isEmpty());
    EXPECT_EQ (guitar.engine.bandSource.load(), nullptr);
    EXPECT_EQ (guitar.sourceStore, nullptr);
    guitar.engine.processChunk (left, right, 32, {}, inPeak, outPeak);
    EXPECT_EQ (guitar.engine.readStore, guitar.engine.ownStore.get());

    // an id nobody holds is no source at all
    guitar.setSourceId ("no such member");
    // An unknown id is kept as the choice, but no store is handed on.
    EXPECT_EQ (guitar.sourceId, "no such member");
    EXPECT_EQ (guitar.engine.bandSource.load(), nullptr);
}

TEST_F (BandSource, ALetGoStoreIsHeldForTwoSecondsEvenAcrossTheCounterWrap)
{
    // close to the 32-bit counter's wrap, so the ages below are only right in unsigned arithmetic
    const juce::uint32 t0 = 0xffffffffu - 700u;

    auto source = std::make_unique<VimoZembProcessor>();
    VimoZembProcessor other, reader;
    prepare (*source, t0);
    prepare (other, t0);
    prepare (reader, t0);

    reader.sourceId = source->bandId;
    // Rather than calling setSourceId, the test sets sourceId directly and refreshes at t0, so the
    // retire timestamps below are known.
    reader.refreshSource (t0);
    ASSERT_EQ (reader.engine.bandSource.load(), source->engine.ownStore.get());

    // once its owner is gone, only the reader keeps the source's store alive
    std::weak_ptr<const MemoryStore> watched = source->engine.ownStore;
    // Destroying source removes it from the band, but reader's sourceStore still keeps the store
    // alive.
    source.reset();
    ASSERT_FALSE (watched.expired());

    reader.sourceId = other.bandId;
    // Switching to other moves the old store into retired, stamped with t0.
    reader.refreshSource (t0);
    ASSERT_EQ (reader.retired.size(), 1u);
    EXPECT_EQ (reader.engine.bandSource.load(), other.engine.ownStore.get());

    struct Step { juce::uint32 after; bool held; };
    // The steps wrap past zero, for example t0 + 1500 becomes 799, yet 799 - t0 in unsigned
    // arithmetic is still 1500. The store is released only once its age is above 2000 ms.
    for (const auto& step : { Step { 1500, true }, Step { 2000, true }, Step { 2001, false } })
    {
        reader.refreshSource (t0 + step.after);
        EXPECT_EQ (! watched.expired(), step.held) << step.after << " ms after it was let go";
    }
    EXPECT_TRUE (reader.retired.empty());

    // an unchanged source only prunes: nothing new is retired
    reader.refreshSource (t0 + 5000);
    EXPECT_TRUE (reader.retired.empty());
    EXPECT_EQ (reader.sourceStore, other.engine.ownStore);
}

TEST_F (BandSource, APrepareRetiresTheSourceItWasReading)
{
    VimoZembProcessor source, reader;
    prepare (source);
    prepare (reader);
    reader.setSourceId (source.bandId);

    // the source restarts: its old store is the reader's to keep until the retire list lets it go
    std::weak_ptr<const MemoryStore> oldSourceStore = source.engine.ownStore;
    // The source now has a new own store, but reader has not refreshed yet, so its sourceStore
    // still holds the old one.
    prepare (source, 1000);
    EXPECT_FALSE (oldSourceStore.expired());

    // the reader restarts too: it lets go of the old store and then finds the source's new one
    prepare (reader, 1000);
    EXPECT_EQ (reader.engine.bandSource.load(), source.engine.ownStore.get());
    ASSERT_EQ (reader.retired.size(), 1u);
    EXPECT_EQ (reader.retired[0].first.get(), oldSourceStore.lock().get());

    // 3001 - 1000 = 2001 ms is past the two-second hold, so the old store is released.
    reader.refreshSource (3001);
    EXPECT_TRUE (oldSourceStore.expired());
}

TEST_F (BandSource, ASourceThatLeavesIsDroppedAndFoundAgainWhenItsIdReturns)
{
    auto source = std::make_unique<VimoZembProcessor>();
    VimoZembProcessor reader;
    prepare (*source);
    prepare (reader);
    reader.setSourceId (source->bandId);
    const auto sourceId = source->bandId;

    source.reset();
    // Without an argument, refreshSource uses the current millisecond counter.
    reader.refreshSource();
    EXPECT_EQ (reader.engine.bandSource.load(), nullptr);
    EXPECT_EQ (reader.sourceStore, nullptr);
    EXPECT_EQ (reader.sourceId, sourceId) << "the choice is kept for when the member returns";

    // the same song loaded again: an instance restores the id and joins
    VimoZembProcessor returning;
    // No member holds sourceId any more, so returning keeps the restored id when it joins.
    returning.takeBandId (sourceId);
    prepare (returning);
    ASSERT_EQ (returning.bandId, sourceId);

    reader.refreshSource();
    EXPECT_EQ (reader.engine.bandSource.load(), returning.engine.ownStore.get());
}
