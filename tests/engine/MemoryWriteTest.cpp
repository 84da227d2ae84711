// The engine's memory write: sample coding, REGEN's soft clip, bar marks, the overview, capture and
// reading another instance's store.
#include "tests/engine/EngineTestRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vimo::test::EngineRig;
using vimo::zemb::MemoryStore;

namespace
{
constexpr int pVimoRegen = 8;
constexpr int pVimoCapture = 10;
} // namespace

// Each sample is stored as round(x × 16384) per channel and limited to ±32767. So 1.5 gives 24576,
// −0.5 gives −8192 and 0.25 gives 4096. Both 3.0 and 2.0 reach the top, since 2 × 16384 = 32768 is
// already one past the int16 maximum.
TEST (MemoryWrite, InputIsStoredAtSixteenThousandPerUnitAndClampsBeyondTwo)
{
    EngineRig rig;
    float left[4] = { 1.5f, 0.25f, 3.0f, -3.0f };
    float right[4] = { -0.5f, 0.0f, 2.0f, -2.0f };
    rig.render (left, right, 4);

    const auto& store = *rig->ownStore;
    EXPECT_EQ (store.readLeft (0), 24576);
    EXPECT_EQ (store.readRight (0), -8192);
    EXPECT_EQ (store.readLeft (1), 4096);
    // The stored range is symmetric. Negative overloads stop at −32767, not −32768, so a ±2 input
    // and a ±3 input read back the same.
    EXPECT_EQ (store.readLeft (2), 32767);
    EXPECT_EQ (store.readRight (2), 32767);
    EXPECT_EQ (store.readLeft (3), -32767);
    EXPECT_EQ (store.readRight (3), -32767);
    // writeCount counts every sample ever written, while writeIndex is the slot the next sample
    // goes to. They agree only until the ring wraps.
    EXPECT_EQ (store.writeCount.load(), 4);
    EXPECT_EQ (rig->writeIndex, 4);
}

TEST (MemoryWrite, WithRegenOnTheWriteIsSoftClippedAboveNineTenths)
{
    // The vimo is silent here, so x = in; regen only switches the soft clip in.
    const float in = 1.1f;
    // (1.1 − 0.9) / 0.3 ≈ 0.667, and tanh of that is about 0.583. So the clipped value is about
    // 1.075, against 1.1 unclipped (18022 once stored).
    const float clipped = 0.9f + 0.3f * std::tanh ((1.1f - 0.9f) / 0.3f);

    for (const float regen : { 0.0f, 0.5f })
    {
        EngineRig rig;
        rig.set (pVimoRegen, regen);
        float l[1] = { in }, r[1] = { -in };
        rig.render (l, r, 1);

        // The right channel carries the mirror of the left, so the same curve must hold for
        // negative input.
        const float expected = regen > 0.0f ? clipped : in;
        EXPECT_EQ (rig->ownStore->readLeft (0), (int) std::nearbyint (expected * 16384.0f)) << "regen " << regen;
        EXPECT_EQ (rig->ownStore->readRight (0), (int) std::nearbyint (-expected * 16384.0f)) << "regen " << regen;
    }
}

TEST (MemoryWrite, NonFiniteInputIsRememberedAsSilenceAndNeverPoisonsState)
{
    // At 1000 Hz each overview bin covers 100 samples, so 400 samples close bins 0 to 2.
    EngineRig rig (1000.0, 32);   // small rate: overview bins of 100 samples
    rig.set (pVimoRegen, 1.0f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> l (400), r (400);
    for (size_t i = 0; i < l.size(); ++i)
    {
        // Every third left sample is 0.5 and the rest are NaN or infinity. The right channel is
        // never finite, so its expected memory is all zeros.
        l[i] = (i % 3 == 0) ? nan : (i % 3 == 1 ? inf : 0.5f);
        r[i] = (i % 3 == 0) ? -inf : nan;
    }

    rig.render (l.data(), r.data(), (int) l.size());

    const auto& store = *rig->ownStore;
    EXPECT_EQ (store.writeCount.load(), 400);
    for (int i = 0; i < 400; ++i)
    {
        ASSERT_EQ (store.readLeft (i), i % 3 == 2 ? 8192 : 0) << i;
        ASSERT_EQ (store.readRight (i), 0) << i;
        // render processes the buffers in place, so l and r now hold the engine's output, which
        // must also be free of NaN and infinity.
        ASSERT_TRUE (std::isfinite (l[(size_t) i]) && std::isfinite (r[(size_t) i])) << i;
    }

    // Each closed bin saw 0.5 among its non-finite samples, and those counted as silence. Bin 3 is
    // still open because no sample has entered bin 4.
    for (int bin = 0; bin < 3; ++bin)
        EXPECT_FLOAT_EQ (store.overview[(size_t) bin].load(), 0.5f);

    EXPECT_TRUE (std::isfinite (rig->envelopeOutput()));
    EXPECT_TRUE (std::isfinite (rig->envelope.fast) && std::isfinite (rig->envelope.slow));
    EXPECT_TRUE (std::isfinite (rig.inPeak) && std::isfinite (rig.outPeak));
}

TEST (MemoryWrite, OverviewBinHoldsTheLoudestSampleOfItsStretchOnceTheWriteLeavesIt)
{
    EngineRig rig (1000.0, 32);   // capacity 180000: each bin spans 100 samples
    std::vector<float> l (100, 0.1f), r (100, 0.1f);
    l[37] = -0.75f;
    rig.render (l.data(), r.data(), 100);

    // The bin is published when the write index enters the next bin, including that first sample.
    EXPECT_EQ (rig->ownStore->overview[0].load(), 0.0f);

    // The right sample 0.9 is the first one in bin 1, yet it raises bin 0 to 0.9, above |−0.75|.
    // The peak is taken over both channels and then reset to zero.
    float next[1] = { 0.2f }, nextR[1] = { 0.9f };
    rig.render (next, nextR, 1);
    EXPECT_FLOAT_EQ (rig->ownStore->overview[0].load(), 0.9f);
    EXPECT_EQ (rig->ownStore->overview[1].load(), 0.0f);
    EXPECT_EQ (rig->overviewBin, 1);
    EXPECT_EQ (rig->overviewPeak, 0.0f);

    // These 99 samples fill slots 101 to 199. The zero at slot 200 closes bin 1 at 0.3; the 0.9
    // counted toward bin 0 and never toward bin 1.
    float more[99], moreR[99];
    std::fill (more, more + 99, 0.3f);
    std::fill (moreR, moreR + 99, 0.0f);
    rig.render (more, moreR, 99);
    float last[1] = { 0.0f }, lastR[1] = { 0.0f };
    rig.render (last, lastR, 1);
    EXPECT_FLOAT_EQ (rig->ownStore->overview[1].load(), 0.3f);
}

TEST (MemoryWrite, TheWriteIndexWrapsAtTheEndOfTheRing)
{
    EngineRig rig (6.0, 32);   // 180 × 6 = 1080 samples
    ASSERT_EQ (rig->ownStore->capacity, 1080);

    std::vector<float> l (1085, 0.0f), r (1085, 0.0f);
    l[1082] = 0.5f;
    // 1085 samples wrap once: the index becomes 1085 − 1080 = 5, and sample 1082 lands in slot 2.
    rig.render (l.data(), r.data(), 1085);

    EXPECT_EQ (rig->writeIndex, 5);
    EXPECT_EQ (rig->ownStore->writeCount.load(), 1085);
    EXPECT_EQ (rig->ownStore->readLeft (2), 8192);
}

TEST (MemoryWrite, CaptureFreezesTheMemoryItsCountsAndTheOverview)
{
    EngineRig rig (1000.0, 32);
    rig.renderConstant (0.5f, 250);

    const auto& store = *rig->ownStore;
    const auto countBefore = store.writeCount.load();
    const float bin1 = store.overview[1].load();
    // Slot 250 is the next slot to be written, so it is the first one capture would overwrite if
    // it kept writing.
    const int16_t held = store.readLeft (250);

    rig.set (pVimoCapture, 1.0f);
    rig.renderConstant (0.9f, 500);

    // While captured, nothing is written. The index stays at 250, and bin 2 (samples 200 to 299)
    // is never published.
    EXPECT_EQ (store.writeCount.load(), countBefore);
    EXPECT_EQ (rig->writeIndex, 250);
    EXPECT_EQ (store.overview[1].load(), bin1);
    EXPECT_EQ (store.overview[2].load(), 0.0f);
    EXPECT_EQ (store.readLeft (250), held);
    EXPECT_TRUE (rig->readouts.captureHeld.load());
    // The rise was taken by the memory vimo: capture with the vimo OFF plays the held moment as REPEAT.
    EXPECT_FALSE (rig->captureRise);
    EXPECT_EQ (rig->vimo.runningMode(), vimo::zemb::MemoryVimo::modeRepeat);

    rig.set (pVimoCapture, 0.0f);
    // Once released, writing resumes from the frozen count: ten samples give exactly ten more.
    rig.renderConstant (0.5f, 10);
    EXPECT_EQ (store.writeCount.load(), countBefore + 10);
    EXPECT_FALSE (rig->readouts.captureHeld.load());
}

TEST (BarMarks, PlayingFromBeatSevenAndAHalfMarksBarOneAsIfItHadBeenHeardAndBarTwoOnItsFirstSample)
{
    // With four beats to a bar, bar 1 starts at beat 4 and bar 2 at beat 8. Starting at 7.5 puts
    // bar 1's start 3.5 beats (84000 samples) before the first sample, and bar 2's start 0.5 beat
    // (12000 samples) after it.
    EngineRig rig;   // 120 bpm at 48000: 24000 samples per beat
    rig.transport = { 120.0, 7.5, true, true };
    rig.renderConstant (0.0f, 12000 + 64);

    const auto& store = *rig->ownStore;
    EXPECT_EQ (store.getBarMark (0), -1);
    EXPECT_EQ (store.getBarMark (1), -std::llround (3.5 * 24000.0));
    EXPECT_EQ (store.getBarMark (2), 12000);   // the sample at beat 8
    EXPECT_EQ (store.getBarMark (3), -1);
    EXPECT_EQ (rig->currentSongBar, 2);
}

TEST (BarMarks, AStoppedHostWithAPositionMarksNothingAndHasNoSongBar)
{
    EngineRig rig;
    rig.transport = { 120.0, 7.5, true, true };
    rig.renderConstant (0.0f, 64);
    ASSERT_EQ (rig->currentSongBar, 1);

    // Here the host is stopped but still has a position. Even four bars of samples, which would
    // cross bars 4 and 5 on a running clock, leave no marks.
    rig.transport = { 120.0, 16.0, false, true };
    rig.renderConstant (0.0f, 4 * 24000);

    EXPECT_EQ (rig->currentSongBar, -1);
    EXPECT_EQ (rig->ownStore->getBarMark (4), -1);
    EXPECT_EQ (rig->ownStore->getBarMark (5), -1);
}

TEST (BarMarks, WithoutAHostPositionBarsFollowTheEnginesOwnClock)
{
    // At 120 bpm and 1000 Hz there are 500 samples per beat. 4100 samples cross bar starts at 0,
    // 2000 and 4000.
    EngineRig rig (1000.0, 32);   // 500 samples per beat, 2000 per bar
    rig.transport = { 120.0, 0.0, false, false };
    rig.renderConstant (0.0f, 4100);

    EXPECT_EQ (rig->ownStore->getBarMark (0), 0);
    EXPECT_EQ (rig->ownStore->getBarMark (1), 2000);
    EXPECT_EQ (rig->ownStore->getBarMark (2), 4000);
    EXPECT_EQ (rig->currentSongBar, 2);
}

TEST (BarMarks, BarsBeyondTheTableBecomeTheSongBarWithoutAMark)
{
    EngineRig rig;
    // Beat 6000 is bar 1500, which lies past the mark table. The bar is still reported, but no
    // mark is written anywhere.
    rig.transport = { 120.0, 4.0 * 1500.0, true, true };
    rig.renderConstant (0.0f, 32);

    EXPECT_EQ (rig->currentSongBar, 1500);
    for (int bar = 0; bar < MemoryStore::barMarkCount; ++bar)
        ASSERT_EQ (rig->ownStore->getBarMark (bar), -1);
}

TEST (BandRead, CaptureHoldsTheSourcePositionWhileTheSourceKeepsWriting)
{
    EngineRig rig;
    MemoryStore source (48000.0, 100000);
    // The source is never written to. Setting writeCount alone stands for its progress, and the
    // engine follows that count.
    source.writeCount.store (5000);
    rig->bandSource.store (&source);

    rig.renderConstant (0.0f, 32);
    EXPECT_EQ (rig->readStore, &source);
    EXPECT_EQ (rig->presentCount, 5000);

    // Capture holds the count taken at the moment it began (5000), however far the source moves on
    // afterwards.
    rig.set (pVimoCapture, 1.0f);
    rig.renderConstant (0.0f, 32);
    source.writeCount.store (123456);
    rig.renderConstant (0.0f, 32);
    EXPECT_EQ (rig->presentCount, 5000);
    EXPECT_EQ (rig->presentPosition, 5000.0);

    // A new source while capture stays on is taken where it stands.
    MemoryStore other (48000.0, 100000);
    other.writeCount.store (777);
    rig->bandSource.store (&other);
    rig.renderConstant (0.0f, 32);
    EXPECT_EQ (rig->presentCount, 777);

    rig.set (pVimoCapture, 0.0f);
    rig->bandSource.store (&source);
    rig.renderConstant (0.0f, 32);
    // Once released, the position follows the source's count within its ring: 123456 mod 100000 =
    // 23456.
    EXPECT_EQ (rig->presentCount, 123456);
    EXPECT_EQ (rig->presentPosition, (double) (123456 % 100000));
}

TEST (BandRead, ASourceAtAnotherRateIsNeitherReadNorDrawn)
{
    EngineRig rig;
    // 44100 is refused and the engine keeps reading its own store. 48000.6 is accepted as the
    // engine's own 48000.
    MemoryStore at44 (44100.0, 4096);
    MemoryStore nearly48 (48000.6, 4096);

    rig->bandSource.store (&at44);
    rig.renderConstant (0.0f, 32);
    EXPECT_EQ (rig->readStore, rig->ownStore.get());
    EXPECT_EQ (rig->uiStore(), rig->ownStore.get());

    rig->bandSource.store (&nearly48);
    rig.renderConstant (0.0f, 32);
    EXPECT_EQ (rig->readStore, &nearly48);
    // The read capacity comes from the source (4096), not from the engine's own store.
    EXPECT_EQ (rig->readCapacity, 4096);
    EXPECT_EQ (rig->uiStore(), &nearly48);
}

TEST (BandRead, AnUnpreparedEngineDrawsTheSharedEmptyStore)
{
    // The engine is never prepared. uiStore still returns a non-null store at 48000 with 1024
    // slots, and every unprepared engine returns the same one.
    vimo::zemb::ZembEngine engine;
    const auto* store = engine.uiStore();
    ASSERT_NE (store, nullptr);
    EXPECT_EQ (store->sampleRate, 48000.0);
    EXPECT_EQ (store->capacity, 1024);
    EXPECT_EQ (store, vimo::zemb::ZembEngine().uiStore());
}
