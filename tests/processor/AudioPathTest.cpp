/*
 * Drives VimoZembProcessor through processBlock and the offline renderer, checking how MIDI, the
 * host transport, odd rates, block sizes and non-finite input reach the MIDI map, engine, pad
 * engine and readouts. Most tests share a fixture prepared at 48 kHz with 512-sample blocks, and
 * feed pushes one silent stereo block carrying MIDI. Other tests count heap allocations around
 * processBlock and check how an oversized block is cut into sub-blocks. The last group checks that
 * two instances in one process join a band, and that a reader follows its source's store across a
 * re-prepare.
 */
#include <gtest/gtest.h>

#include "processor/VimoZembProcessor.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/OfflineRenderer.h"

#include <cmath>

using vimo::test::RenderOptions;

namespace
{
// Channel numbers are 1-based, as juce::MidiMessage takes them, so cc (3, 7, 100) is controller 7
// on the third channel.
juce::MidiMessage cc (int channel, int controller, int value) { return juce::MidiMessage::controllerEvent (channel, controller, value); }

void feed (VimoZembProcessor& processor, std::initializer_list<juce::MidiMessage> messages, int numSamples = 64)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    juce::MidiBuffer midi;
    // Each message gets its own sample position 0, 1, 2 and so on, so their order inside the block
    // is kept and the default 64 samples holds up to 64 messages.
    int position = 0;
    for (const auto& m : messages)
        midi.addEvent (m, position++);
    processor.processBlock (buffer, midi);
    // The buffer is checked after processBlock returns, so the processor must leave it cleared and
    // pass no MIDI through.
    EXPECT_TRUE (midi.isEmpty()) << "no MIDI leaves the processor";
}

struct AudioPath : ::testing::Test
{
    // Both calls are made, as a host would make them, so the base class's rate and block size
    // agree with what the engine was prepared for.
    AudioPath()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
    }

    VimoZembProcessor processor;
};
} // namespace

TEST_F (AudioPath, AListeningChannelIgnoresOtherChannels)
{
    processor.midiChannel = 3;
    // Arms learning for target 5; learnTarget stays at 5 until a message on the listening channel
    // completes it, then drops to -1.
    processor.midiMap->learn (5);

    feed (processor, { cc (4, 7, 100) });
    EXPECT_EQ (processor.midiMap->learnTarget.load(), 5) << "channel 4 must not complete the learn";

    feed (processor, { cc (3, 7, 100) });
    EXPECT_EQ (processor.midiMap->learnTarget.load(), -1);
    EXPECT_EQ (processor.midiMap->links[(size_t) vimo::MidiMap::slotOf (3, 7)].load(), 6);
}

TEST_F (AudioPath, ProgramChangesPassOnlyWhenSwitchedOn)
{
    processor.programChange = false;
    feed (processor, { juce::MidiMessage::programChange (1, 9) });
    // -1 means no program is pending, so a switched-off processor records nothing at all.
    EXPECT_EQ (processor.midiMap->pendingProgram.load(), -1);

    processor.programChange = true;
    feed (processor, { juce::MidiMessage::programChange (1, 9), juce::MidiMessage::programChange (12, 4) });
    EXPECT_EQ (processor.midiMap->pendingProgram.load(), 4) << "the last one of the block wins";
}

TEST_F (AudioPath, MalformedControllerBytesAreSkipped)
{
    processor.midiMap->learn (5);
    juce::AudioBuffer<float> buffer (2, 32);
    buffer.clear();
    juce::MidiBuffer midi;
    // Both second and third bytes here have the top bit set, which a MIDI data byte never has, so
    // neither message may be read as a controller.
    const juce::uint8 badController[] = { 0xb0, 0xff, 0x10 };
    const juce::uint8 badValue[] = { 0xb1, 0x07, 0x90 };
    midi.addEvent (badController, 3, 0);
    midi.addEvent (badValue, 3, 1);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.midiMap->learnTarget.load(), 5);
    // Every slot must still be 0, so neither bad message created a link.
    for (int slot = 0; slot < vimo::MidiMap::numSlots; ++slot)
        ASSERT_EQ (processor.midiMap->links[(size_t) slot].load(), 0);
}

TEST_F (AudioPath, AControllerMovesItsParameterInTheSameBlock)
{
    processor.midiMap->links[(size_t) vimo::MidiMap::slotOf (1, 1)] = 37 + 1; // wet_mix
    feed (processor, { cc (1, 1, 127) });
    // Value 127 is the top of the controller range, so parameter 37's block value must land
    // exactly on its spec maximum within this same processBlock call.
    EXPECT_FLOAT_EQ (processor.engine.blockValues[37], vimo::zemb::getParamSpec (37).max);
}

TEST_F (AudioPath, AMonoInputIsHeardOnBothSides)
{
    RenderOptions options;
    options.transport.hasHost = false;
    const auto input = vimo::test::makeSine (48000, 220.0, 48000.0);
    juce::AudioBuffer<float> mono (1, input.getNumSamples());
    mono.copyFrom (0, 0, input, 0, 0, input.getNumSamples());

    // The starting preset's reverb and chorus are stereo by design; the dry setting shows the copy alone.
    processor.params[37]->setValueNotifyingHost (0.0f);   // wet_mix 0

    // Left and right must match sample for sample, and the summed energy above 1 shows the copy is
    // not just silence.
    const auto output = vimo::test::renderOffline (processor, mono, options);
    float energy = 0.0f;
    for (int i = 0; i < output.getNumSamples(); ++i)
    {
        ASSERT_FLOAT_EQ (output.getSample (0, i), output.getSample (1, i)) << i;
        energy += output.getSample (0, i) * output.getSample (0, i);
    }
    EXPECT_GT (energy, 1.0f);
}

TEST_F (AudioPath, TempoReadoutsClampWhileTheTransportKeepsTheHostTempo)
{
    RenderOptions options;
    options.transport.bpm = 0.5;
    options.transport.playing = true;
    vimo::test::renderOffline (processor, vimo::test::makeNoise (4096), options);
    // A host tempo of 0.5 bpm is clamped up to 20 in the readout while the host position still
    // counts as known.
    EXPECT_DOUBLE_EQ (processor.engine.readouts.tempo.load(), 20.0);
    EXPECT_TRUE (processor.engine.readouts.hostPositionKnown.load());

    options.transport.hasHost = false;
    vimo::test::renderOffline (processor, vimo::test::makeNoise (4096), options);
    // Without a host the readout falls back to 120 bpm and the position is reported as unknown.
    EXPECT_DOUBLE_EQ (processor.engine.readouts.tempo.load(), 120.0);
    EXPECT_FALSE (processor.engine.readouts.hostPositionKnown.load());
}

TEST_F (AudioPath, ARateOfZeroRunsTheEngineAt48k)
{
    processor.prepareToPlay (0.0, 256);
    // A rate of 0 is replaced with 48000, while the requested block size of 256 is kept unchanged.
    EXPECT_DOUBLE_EQ (processor.engine.sampleRate, 48000.0);
    EXPECT_EQ (processor.engine.blockSize, 256);

    processor.prepareToPlay (44100.0, 8);
    EXPECT_EQ (processor.engine.blockSize, 32) << "sub-blocks are at least 32 samples";
}

TEST_F (AudioPath, BadInputNeverReachesTheOutputAsNaN)
{
    auto input = vimo::test::makeNoise (48000);
    // Every seventh sample is spoiled on alternating channels: NaN when the index divides by 3,
    // infinity otherwise. For example i = 0 puts NaN on channel 0, i = 7 puts infinity on channel
    // 1, and i = 21 puts NaN on channel 1.
    for (int i = 0; i < input.getNumSamples(); i += 7)
        input.setSample (i % 2, i, i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity());

    RenderOptions options;
    options.blockSize = 333;
    options.prepare = false; // a block larger than prepared is cut into sub-blocks
    const auto output = vimo::test::renderOffline (processor, input, options);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (ch, i))) << ch << ":" << i;
}

// The audio thread never allocates: every block size and rate, with MIDI, after the first block.
TEST (AudioPathRealTime, ProcessBlockAllocatesNothing)
{
    struct Config { double rate; int block; };
    // Sizes of 1 and 33 samples, as well as 4096, exercise the edge cases of sub-block and chunk
    // splitting.
    const Config configs[] = { { 44100, 1 }, { 48000, 32 }, { 96000, 33 }, { 48000, 512 }, { 44100, 4096 }, { 96000, 512 } };

    for (const auto& config : configs)
    {
        VimoZembProcessor processor;
        processor.midiMap->links[(size_t) vimo::MidiMap::slotOf (1, 1)] = 1 + 1;
        processor.midiMap->links[(size_t) vimo::MidiMap::slotOf (1, 2)] = 39 + 1; // bypass toggles
        processor.setRateAndBufferSizeDetails (config.rate, config.block);
        processor.prepareToPlay (config.rate, config.block);

        juce::AudioBuffer<float> buffer (2, config.block);
        juce::MidiBuffer midi;
        midi.ensureSize (8192);
        juce::Random random (3);
        // Three seconds of audio per configuration: 44100 Hz with blocks of 1 gives 132300 blocks,
        // and 48000 Hz with 512 gives 281 after truncation.
        const int blocks = (int) (3.0 * config.rate / config.block);
        std::int64_t allocations = 0;

        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < config.block; ++i)
                    buffer.setSample (ch, i, 0.3f * (random.nextFloat() * 2.0f - 1.0f));

            midi.clear();
            // Every third block carries a note, a sweeping CC 1, and CC 2 alternating 0 and 127 (b
            // = 0 sends 0, b = 3 sends 127, b = 6 sends 0), so the linked bypass flips back and
            // forth.
            if (b % 3 == 0)
            {
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
                midi.addEvent (cc (1, 1, b % 128), 0);
                midi.addEvent (cc (1, 2, (b / 3) % 2 == 0 ? 0 : 127), 0);
                midi.addEvent (juce::MidiMessage::noteOff (1, 60), config.block - 1);
            }

            // The counter is created after the MIDI is filled, so only what happens inside
            // processBlock is counted.
            vimo::test::AllocationCounter counter;
            processor.processBlock (buffer, midi);
            // The first block is exempt; from the second block on, any allocation fails the test.
            if (b > 0)
                allocations += counter.allocations();
        }

        EXPECT_EQ (allocations, 0) << config.rate << " Hz, blocks of " << config.block;
    }
}

TEST_F (AudioPath, ThePadSeesTheHostTransportWithASafeTempo)
{
    RenderOptions options;
    options.transport.bpm = 0.5;
    options.transport.playing = true;
    options.transport.startBeat = 6.0;
    vimo::test::renderOffline (processor, vimo::test::makeNoise (512), options);
    // The pad gets 120 for a host tempo of 0.5 bpm, whereas the readout clamps the same input to
    // 20, so the two follow different rules.
    EXPECT_DOUBLE_EQ (processor.padEngine->hostTempo.load(), 120.0);
    // After 512 samples the pad's beat still equals the host's start beat of 6.0.
    EXPECT_DOUBLE_EQ (processor.padEngine->hostBeat.load(), 6.0);
    EXPECT_TRUE (processor.padEngine->hostPlaying.load());

    options.transport.bpm = 90.0;
    options.transport.playing = false;
    vimo::test::renderOffline (processor, vimo::test::makeNoise (512), options);
    EXPECT_DOUBLE_EQ (processor.padEngine->hostTempo.load(), 90.0);
    EXPECT_FALSE (processor.padEngine->hostPlaying.load());
}

TEST_F (AudioPath, ReadoutsFollowTheMemoryAndDecayTheMeters)
{
    // Before any audio, every grain mark holds -1.
    for (const auto& mark : processor.engine.readouts.grainMarks)
        EXPECT_FLOAT_EQ (mark.load(), -1.0f);

    RenderOptions options;
    // The fixture's 48 kHz, 512-sample preparation is kept, so the 96000 noise samples are exactly
    // two seconds.
    options.prepare = false;
    options.transport.playing = true;
    options.transport.bpm = 120.0;
    // Two seconds at 120 bpm: the song has reached its second bar.
    vimo::test::renderOffline (processor, vimo::test::makeNoise (96000, 2, 0.5f), options);
    const auto& r = processor.engine.readouts;
    const double capacity = processor.engine.ownStore->capacity;
    // The write head is a fraction of the store's capacity, with a tolerance of two samples.
    EXPECT_NEAR (r.writeHead.load(), 96000.0 / capacity, 2.0 / capacity); // now is the last or next written sample
    EXPECT_GE (processor.engine.ownStore->songBar.load(), 1u);
    EXPECT_EQ (r.sourceSongBar.load(), (int) processor.engine.ownStore->songBar.load());
    EXPECT_GT (r.inLevel.load(), 0.4f);

    // Silence: the meter falls by 0.85 per sub-block of 512.
    const float before = r.inLevel.load();
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    juce::MidiBuffer none;
    processor.processBlock (silence, none);
    // A single 512-sample block is one sub-block, so the meter falls by exactly one step.
    EXPECT_FLOAT_EQ (r.inLevel.load(), 0.85f * before);
}

TEST (AudioPathBlocks, ABlockLongerThanPreparedIsCutIntoSubBlocksAndChunks)
{
    VimoZembProcessor processor;
    // Prepared at 512, so the 1000-sample block below must be split.
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 1000);
    buffer.clear();
    juce::MidiBuffer midi;
    // Notes at 100 (first sub-block) and 600 (second): each sub-block sees only its own, offset.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 100);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 600);
    processor.processBlock (buffer, midi);

    // 1000 = 512 + 488; the second sub-block's last chunk starts at 480 and holds 8 samples.
    EXPECT_EQ (processor.engine.chunkOffset, 480);
    // The engine's note state reflects only the last sub-block, which holds the note-off alone, at
    // 88 samples into it.
    ASSERT_EQ (processor.engine.noteEventCount, 1);
    EXPECT_EQ (processor.engine.noteEvents[0].offset, 600 - 512);
    EXPECT_FALSE (processor.engine.noteEvents[0].on);
}

TEST_F (AudioPath, TheTimerMakesASlotsEchoOrReverbAndRenderingItAllocatesNothing)
{
    auto values = processor.currentValues();
    values[12] = 12.0f; // COLOR: ECHO
    values[16] = 13.0f; // MOTION: SPACE
    values[13] = 0.6f;
    values[15] = 1.0f;
    values[19] = 1.0f;
    processor.setValues (values, "SLOTS");

    // prepareToPlay runs the timer's work once, so the slots have what they need before audio.
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (9);
    std::int64_t allocations = 0;
    // 200 blocks is about 2.1 s at 48 kHz, and unlike the earlier test even the first block is
    // counted.
    for (int b = 0; b < 200; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.3f * (random.nextFloat() * 2.0f - 1.0f));
        vimo::test::AllocationCounter counter;
        processor.processBlock (buffer, midi);
        allocations += counter.allocations();
    }
    EXPECT_EQ (allocations, 0);
}

TEST (AudioPathBand, PreparingJoinsTheBandAndTheTimerFollowsTheChosenSource)
{
    VimoZembProcessor a, b;
    a.prepareToPlay (48000.0, 512);
    b.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (a.bandJoined);
    ASSERT_TRUE (b.bandJoined);
    // Each prepared instance receives its own distinct id.
    EXPECT_NE (a.bandId, b.bandId);

    b.setSourceId (a.bandId);
    b.refreshSource();
    // Until refreshSource runs, setSourceId alone is not asserted to change what the engine reads.
    EXPECT_EQ (b.engine.bandSource.load(), a.engine.ownStore.get());

    // A new prepare of the source gives it a new store; the reader's next refresh follows it,
    // while the old store stays alive in the reader's retire list.
    const auto* oldStore = a.engine.ownStore.get();
    // Re-preparing at a new rate replaces a's own store, and b keeps pointing at the old one until
    // its next refresh.
    a.prepareToPlay (44100.0, 256);
    b.refreshSource();
    EXPECT_EQ (b.engine.bandSource.load(), a.engine.ownStore.get());
    EXPECT_NE (b.engine.bandSource.load(), oldStore);
    EXPECT_FALSE (b.retired.empty());
}

TEST_F (AudioPath, AbsurdHostTempos)
{
    struct Case { double bpm; double readout; };
    // Readouts are clamped to the range 20 to 400, so 0 and -90 become 20 and 10000 becomes 400,
    // while NaN and infinity fall back to 120.
    const Case cases[] = { { 0.0, 20.0 }, { -90.0, 20.0 }, { std::nan (""), 120.0 }, { 10000.0, 400.0 },
                           { std::numeric_limits<double>::infinity(), 120.0 } };
    for (const auto& c : cases)
    {
        RenderOptions options;
        options.prepare = false;
        options.transport.bpm = c.bpm;
        options.transport.playing = true;
        const auto out = vimo::test::renderOffline (processor, vimo::test::makeNoise (4800), options);
        EXPECT_DOUBLE_EQ (processor.engine.readouts.tempo.load(), c.readout) << c.bpm;
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (0, i)) && std::isfinite (out.getSample (1, i))) << c.bpm;
        // Even for these tempos, the pad's beat must stay finite.
        EXPECT_TRUE (std::isfinite (processor.padEngine->hostBeat.load())) << c.bpm;
    }
}
