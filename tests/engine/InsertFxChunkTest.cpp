// A slot run over a chunk sounds exactly as the same slot run sample by sample: for every kind, with
// knobs that hold still (where ECHO and SPACE hand the whole chunk to their echo or reverb) and knobs
// that glide, mix that comes and goes, broken input, and chunks of many lengths.
#include "engine/InsertFx.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
using vimo::InsertFx;

constexpr double rate = 48000.0;
constexpr double samplesPerBeat = 24000.0;

bool bitEqual (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

// What the engine hands the slot for one sample: the pair and the knobs as they glide.
struct Frames
{
    std::vector<float> left, right, a, b, mix;
};

enum class Knobs { still, gliding, mixComesAndGoes, brokenInput };

Frames framesFor (Knobs knobs, size_t count, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> signal (-0.6f, 0.6f);
    Frames f;
    float a = 0.2f, b = 0.9f, mix = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        f.left.push_back (signal (generator));
        f.right.push_back (signal (generator));

        switch (knobs)
        {
            case Knobs::still:
                a = 0.37f; b = 0.55f; mix = 0.8f;
                break;
            case Knobs::gliding:
                // settles for a while, then jumps again, as a knob turned now and then would
                if (i % 3000 == 0)
                {
                    a = std::uniform_real_distribution<float> (0.0f, 1.0f) (generator);
                    b = std::uniform_real_distribution<float> (0.0f, 0.95f) (generator);
                }
                mix += (0.7f - mix) * 0.01f;
                break;
            case Knobs::mixComesAndGoes:
                a = 0.6f; b = 0.3f;
                mix = (i / 700) % 2 == 0 ? 1.0f : 0.0f;
                break;
            case Knobs::brokenInput:
                a = 0.5f; b = 0.7f; mix = 1.0f;
                if (i % 997 == 5)
                    f.left.back() = std::numeric_limits<float>::quiet_NaN();
                if (i % 1499 == 9)
                    f.right.back() = 3.0e9f;
                break;
        }

        f.a.push_back (a);
        f.b.push_back (b);
        f.mix.push_back (mix);
    }
    return f;
}

Frames bySample (InsertFx& slot, Frames f, int kind)
{
    for (size_t i = 0; i < f.left.size(); ++i)
        slot.process (f.left[i], f.right[i], kind, f.a[i], f.b[i], f.mix[i], samplesPerBeat);
    return f;
}

Frames byChunk (InsertFx& slot, Frames f, int kind, int chunk)
{
    for (size_t start = 0; start < f.left.size(); start += (size_t) chunk)
    {
        const int count = (int) std::min ((size_t) chunk, f.left.size() - start);
        slot.processChunk (f.left.data() + start, f.right.data() + start, count, kind, f.a.data() + start,
                           f.b.data() + start, f.mix.data() + start, samplesPerBeat);
    }
    return f;
}

struct TwoSlots
{
    InsertFx bySample, byChunk;

    explicit TwoSlots (int kind)
    {
        for (auto* slot : { &bySample, &byChunk })
        {
            slot->prepare (rate);
            slot->ensureTimeEffects (kind);
        }
    }
};
} // namespace

TEST (InsertFxChunk, EveryKindSoundsAsSampleBySampleForAnyChunkAndKnobs)
{
    const Knobs knobCases[] = { Knobs::still, Knobs::gliding, Knobs::mixComesAndGoes, Knobs::brokenInput };
    const int chunks[] = { 1, 7, 32, 100 };

    for (int kind = InsertFx::off; kind < InsertFx::numKinds; ++kind)
        for (const auto knobs : knobCases)
            for (const int chunk : chunks)
            {
                TwoSlots slots (kind);
                // the short lines hold audio, so where the run leaves their write position shows later
                const auto before = framesFor (Knobs::still, 3000, 42);
                bySample (slots.bySample, before, InsertFx::chorus);
                bySample (slots.byChunk, before, InsertFx::chorus);

                // long enough for ECHO's repeats and SPACE's tail to come back round
                const auto in = framesFor (knobs, 20000, (unsigned) (kind * 7 + chunk));
                const auto expected = bySample (slots.bySample, in, kind);
                const auto got = byChunk (slots.byChunk, in, kind, chunk);

                for (size_t i = 0; i < in.left.size(); ++i)
                {
                    ASSERT_TRUE (bitEqual (got.left[i], expected.left[i]) && bitEqual (got.right[i], expected.right[i]))
                        << "kind " << kind << ", knobs " << (int) knobs << ", chunk " << chunk << ", sample " << i
                        << ": " << got.left[i] << " against " << expected.left[i];
                }

                // and the slot carries on from where either way left it, in a kind reading its short lines
                const auto next = framesFor (Knobs::still, 3000, 99);
                const auto expectedNext = bySample (slots.bySample, next, InsertFx::chorus);
                const auto gotNext = bySample (slots.byChunk, next, InsertFx::chorus);
                for (size_t i = 0; i < next.left.size(); ++i)
                    ASSERT_TRUE (bitEqual (gotNext.left[i], expectedNext.left[i])) << "kind " << kind << ", sample " << i;
            }
}

TEST (InsertFxChunk, TimeEffectsWithoutTheirEchoOrReverbLeaveTheChunkAsItIs)
{
    // Before the message thread has made them, ECHO and SPACE pass the audio through untouched.
    for (const int kind : { (int) InsertFx::echoKind, (int) InsertFx::space })
    {
        InsertFx slot;
        slot.prepare (rate);
        auto frames = framesFor (Knobs::still, 64, 3);
        const auto before = frames;
        slot.processChunk (frames.left.data(), frames.right.data(), 64, kind, frames.a.data(), frames.b.data(),
                           frames.mix.data(), samplesPerBeat);
        for (size_t i = 0; i < frames.left.size(); ++i)
            ASSERT_TRUE (bitEqual (frames.left[i], before.left[i])) << kind << " at " << i;
    }
}

TEST (InsertFxChunk, ChunksOfTheTimeEffectsAllocateNothing)
{
    for (const int kind : { (int) InsertFx::echoKind, (int) InsertFx::space })
    {
        InsertFx slot;
        slot.prepare (rate);
        slot.ensureTimeEffects (kind);
        auto frames = framesFor (Knobs::still, 4096, 5);

        const vimo::test::AllocationCounter counter;
        for (int start = 0; start < 4096; start += 32)
            slot.processChunk (frames.left.data() + start, frames.right.data() + start, 32, kind,
                               frames.a.data() + start, frames.b.data() + start, frames.mix.data() + start, samplesPerBeat);
        EXPECT_EQ (counter.allocations(), 0) << kind;
        EXPECT_EQ (counter.frees(), 0) << kind;
    }
}
