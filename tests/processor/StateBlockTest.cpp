/*
 * Tests the state block a VimoZembProcessor saves and loads, together with the loop codec that
 * puts the looper's audio into it. A test records a loop by setting LOOP request bits in
 * engine.loopRequests and rendering noise offline. It saves with getStateInformation, then reads
 * the block back as a ValueTree or loads it into a second instance to compare parameters, MIDI
 * settings, band data and loop audio. The looper's duringCopy hook serves a request inside each
 * copy attempt, so every attempt is overtaken, and the LastLoop tests then call refresh on a clock
 * of their own. Crafted and corpus blocks check that bad input never yields a non-finite value and
 * changes only what each case allows.
 */
#include <gtest/gtest.h>

#include "processor/LoopCodec.h"
#include "processor/StateBlock.h"
#include "processor/VimoZembProcessor.h"
#include "tests/support/LoopRecording.h"
#include "tests/support/OfflineRenderer.h"
#include "tests/support/UiMessages.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

using vimo::zemb::Looper;
using vimo::zemb::StoredLoop;
namespace loopcodec = vimo::zemb::loopcodec;

namespace
{
// A 16-bit round trip moves each sample by at most half a step, so one step bounds the difference
// allowed between a loop and its reloaded copy.
constexpr float sixteenBitStep = 1.0f / 32768.0f;   // one step of the 16-bit FLAC stream

// Both steps are needed: render passes prepare = false, so the rate and block size set here are
// what every later render runs at.
void prepare (VimoZembProcessor& p, double rate, int blockSize = 512)
{
    p.setRateAndBufferSizeDetails (rate, blockSize);
    p.prepareToPlay (rate, blockSize);
}

// Renders the input through the processor as already prepared. With hostPlaying false the
// transport reports no host at all; with true it reports a host that is playing.
juce::AudioBuffer<float> render (VimoZembProcessor& p, const juce::AudioBuffer<float>& input, double rate, bool hostPlaying = false)
{
    vimo::test::RenderOptions options;
    options.sampleRate = rate;
    options.prepare = false;
    options.transport.hasHost = hostPlaying;
    options.transport.playing = hostPlaying;
    return vimo::test::renderOffline (p, input, options);
}

// One short block, so the audio thread takes a loop that was given back.
void tick (VimoZembProcessor& p, double rate) { render (p, vimo::test::makeNoise (64, 2, 0.0f), rate); }

// fetch_or adds the press bit to any requests still pending. Nothing happens until the next
// rendered block serves them.
void pressLoop (VimoZembProcessor& p) { p.engine.loopRequests.fetch_or (Looper::press); }

// Declared ahead because recordLoop uses it; the body follows the loop helpers.
void setValue (VimoZembProcessor& p, const char* id, float plain);

// LOOP starts a free take (sync off: no waiting for a bar), LOOP again closes it and plays.
void recordLoop (VimoZembProcessor& p, double rate, double seconds, juce::int64 seed = 3)
{
    // Sync goes off first, and the tick runs a block with it off before the press is served.
    setValue (p, "loop_sync", 0.0f);
    tick (p, rate);
    pressLoop (p);
    // The take lasts as long as this noise at amplitude 0.25; for example, 0.5 s at 48 kHz is
    // 24000 samples. The seed lets tests record distinct takes.
    render (p, vimo::test::makeNoise ((int) (seconds * rate), 2, 0.25f, seed), rate);
    pressLoop (p);
    // This tick serves the second press, so the loop has closed before anything reads it.
    tick (p, rate);
}

// present is false when getSnapshot returned nothing. That happens with no loop, and also when
// every copy attempt is overtaken.
struct LoopCopy
{
    bool present = false;
    juce::AudioBuffer<float> audio;
    Looper::Snapshot snapshot;
};

LoopCopy loopOf (VimoZembProcessor& p)
{
    LoopCopy copy;
    copy.present = p.engine.looper.getSnapshot (copy.audio, copy.snapshot);
    return copy;
}

juce::MemoryBlock stateOf (VimoZembProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

juce::ValueTree treeOf (const juce::MemoryBlock& block)
{
    // An unreadable block gives an invalid ValueTree instead of dereferencing a null pointer.
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

juce::MemoryBlock blockOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    // Writes the tree in JUCE's binary XML form, the layout the first StateBlock test finds in
    // getStateInformation's output.
    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), block);
    return block;
}

void load (VimoZembProcessor& p, const juce::MemoryBlock& block) { p.setStateInformation (block.getData(), (int) block.getSize()); }

// The audio thread serves `request` in one short block. Under a copy attempt it overtakes the copy, as
// on a machine too loaded for the copy to catch the loop still: a request moves the looper's edit
// count even when it has nothing to do.
void serve (VimoZembProcessor& p, int request, double rate)
{
    // The request goes in as a bit, and the short tick that follows serves it.
    p.engine.loopRequests.fetch_or (request);
    tick (p, rate);
}

// The state saved while every copy attempt is overtaken by `request`.
juce::MemoryBlock stateWhileOvertaken (VimoZembProcessor& p, int request, double rate)
{
    // Every copy the state takes calls back into serve, so a request lands in the middle of each
    // attempt. The hook is cleared before returning so later copies run undisturbed. Because it
    // captures p by reference, it must not outlive this call.
    p.engine.looper.duringCopy = [&p, request, rate] { serve (p, request, rate); };
    auto block = stateOf (p);
    p.engine.looper.duringCopy = nullptr;
    return block;
}

// LOOP on a playing loop overdubs a layer of noise, LOOP again plays on; then half a second more, so
// the undo copy the overdub started is done.
void dubLayer (VimoZembProcessor& p, double rate)
{
    // The second press ends the 0.25 s overdub. The silent 0.5 s after it lets the overdub's undo
    // copy finish before the caller goes on.
    pressLoop (p);
    render (p, vimo::test::makeNoise ((int) (0.25 * rate), 2, 0.25f, 11), rate);
    pressLoop (p);
    render (p, vimo::test::makeNoise ((int) (0.5 * rate), 2, 0.0f), rate);
}

bool sameAudio (const LoopCopy& a, const LoopCopy& b)
{
    // Samples are compared exactly. Loops that differ in presence or length count as different at
    // once, and the channel count is taken from a.
    if (a.present != b.present || a.audio.getNumSamples() != b.audio.getNumSamples())
        return false;
    for (int ch = 0; ch < a.audio.getNumChannels(); ++ch)
        for (int i = 0; i < a.audio.getNumSamples(); ++i)
            if (a.audio.getSample (ch, i) != b.audio.getSample (ch, i))
                return false;
    return true;
}

// Another instance at 48 kHz loads the block and plays the expected loop, to a step of the 16-bit FLAC stream;
// when the looper held no loop, the block carries none.
void expectLoopIn (const juce::MemoryBlock& block, const LoopCopy& expected)
{
    if (! expected.present)
    {
        EXPECT_FALSE (treeOf (block).getChildWithName ("LOOP").hasProperty ("flac")) << "no loop is saved as none";
        return;
    }

    // A fresh instance prepared at 48 kHz loads the block, and one tick hands the loaded loop to
    // its looper before the copy is read.
    VimoZembProcessor b;
    prepare (b, 48000.0);
    load (b, block);
    tick (b, 48000.0);
    const auto restored = loopOf (b);
    ASSERT_TRUE (restored.present) << "the state holds no loop";
    ASSERT_EQ (restored.audio.getNumSamples(), expected.audio.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < expected.audio.getNumSamples(); ++i)
            ASSERT_NEAR (restored.audio.getSample (ch, i), expected.audio.getSample (ch, i), sixteenBitStep)
                << "channel " << ch << " sample " << i;
    EXPECT_EQ (restored.snapshot.state, expected.snapshot.state);
    EXPECT_EQ (restored.snapshot.layers, expected.snapshot.layers);
}

float valueOf (VimoZembProcessor& p, const char* id)
{
    auto* param = p.apvts.getParameter (id);
    // getValue is normalised to 0..1, and convertFrom0to1 turns it back into the row's own units.
    return param->convertFrom0to1 (param->getValue());
}

void setValue (VimoZembProcessor& p, const char* id, float plain)
{
    // Changes one entry of the full value list and applies the whole list through setValues. That
    // records an undo step, which the round-trip test relies on when it checks canUndo afterwards.
    auto values = p.currentValues();
    values[(size_t) vimo::zemb::indexOf (id)] = plain;
    p.setValues (values, "TEST");
}

juce::ValueTree paramChild (juce::ValueTree& root, const char* id)
{
    // Finds the PARAM child by its id property. The result is an invalid tree when no child has
    // that id.
    return root.getChildWithProperty ("id", id);
}

// A two-channel 16-bit FLAC stream of a short sine, as the state writes it.
juce::MemoryBlock flacOf (int numSamples, double rate)
{
    // A 441 Hz sine at half scale, encoded through makeLoopElement exactly as a saved state would
    // be. It is then base64-decoded back to the raw FLAC bytes that the patch helpers edit.
    StoredLoop loop;
    loop.buffer = vimo::test::makeSine (numSamples, 441.0, rate, 0.5f);
    loop.rate = rate;
    juce::MemoryBlock bytes;
    EXPECT_TRUE (loopcodec::decodeBase64 (loopcodec::makeLoopElement (&loop)["flac"].toString(), bytes));
    return bytes;
}

// STREAMINFO sits right after "fLaC" and its block header: sample rate at bytes 18..20, the sample
// count in the low nibble of byte 21 and bytes 22..25.
void setStreamSamples (juce::MemoryBlock& flac, std::uint64_t count)
{
    // The count has 36 bits. Its top four go into the low nibble of byte 21, keeping that byte's
    // high nibble, and the low 32 go big-endian into bytes 22..25. For example, 2^35 sets the
    // nibble to 8 and all four bytes to zero.
    auto* b = static_cast<std::uint8_t*> (flac.getData());
    b[21] = (std::uint8_t) ((b[21] & 0xf0) | ((count >> 32) & 0x0f));
    for (int i = 0; i < 4; ++i)
        b[22 + i] = (std::uint8_t) (count >> (24 - 8 * i));
}

void setStreamRate (juce::MemoryBlock& flac, std::uint32_t rate)
{
    // The rate has 20 bits: the top eight in byte 18, the next eight in byte 19, and the low four
    // in the high nibble of byte 20, keeping its low nibble. For example, 48000 is 0x0BB80, giving
    // 0x0B, 0xB8 and a zero nibble.
    auto* b = static_cast<std::uint8_t*> (flac.getData());
    b[18] = (std::uint8_t) (rate >> 12);
    b[19] = (std::uint8_t) (rate >> 4);
    b[20] = (std::uint8_t) ((b[20] & 0x0f) | ((rate & 0x0f) << 4));
}

juce::ValueTree loopElement (const juce::MemoryBlock& flac, double rate)
{
    // A hand-built LOOP element for a locked, playing loop of 4 beats from beat 8 with two layers.
    // At 48 kHz, 24000 samples a beat is half a second, or 120 bpm, a grid the codec accepts.
    juce::ValueTree loop ("LOOP");
    loop.setProperty ("flac", flac.toBase64Encoding(), nullptr);
    loop.setProperty ("rate", rate, nullptr);
    loop.setProperty ("state", Looper::playing, nullptr);
    loop.setProperty ("locked", true, nullptr);
    loop.setProperty ("loopBeats", 4.0, nullptr);
    loop.setProperty ("startBeat", 8.0, nullptr);
    loop.setProperty ("samplesPerBeat", 24000.0, nullptr);
    loop.setProperty ("layers", 2, nullptr);
    return loop;
}

juce::ValueTree withLoop (juce::ValueTree root, const juce::ValueTree& loop)
{
    // Works on a copy so the caller's tree is untouched. The first LOOP already there is removed
    // before the new one is appended last.
    root = root.createCopy();
    root.removeChild (root.getChildWithName ("LOOP"), nullptr);
    root.appendChild (loop, nullptr);
    return root;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

double rms (const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);
    // RMS of one channel over [from, to). The max with 1 keeps an empty range from dividing by
    // zero, so it gives 0.
    return std::sqrt (sum / std::max (1, to - from));
}
} // namespace

//==============================================================================
TEST (StateBlock, IsJucesBinaryXmlWithTheSongsPartsInOrder)
{
    VimoZembProcessor p;
    // Each MIDI and band field gets a distinct value, so each one can be found again in the saved
    // block.
    p.midiChannel = 5;
    p.programChange = false;
    p.midiThru = true;
    p.outChannel = 9;
    p.bandName = "BASS";
    p.userNamed = true;
    p.sourceId = "someone";
    const auto block = stateOf (p);

    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
    // JUCE's binary XML is four magic bytes, a 32-bit little-endian byte count, the UTF-8 text and
    // one zero byte. A valid block is therefore longer than 9 bytes, and its count equals size −
    // 9.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    const auto count = (std::uint32_t) bytes[4] | ((std::uint32_t) bytes[5] << 8) | ((std::uint32_t) bytes[6] << 16)
                       | ((std::uint32_t) bytes[7] << 24);
    EXPECT_EQ ((size_t) count, block.getSize() - 9) << "the count covers the text, not the trailing zero";
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
    // The text starts at byte 8 and runs for exactly count bytes.
    const juce::String text (juce::CharPointer_UTF8 ((const char*) bytes + 8), (size_t) count);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_FALSE (text.containsChar ('\n')) << "the text is on one line";

    const auto t = treeOf (block);
    ASSERT_TRUE (t.hasType ("VIMO_ZEMB"));
    EXPECT_EQ (t["presetName"].toString(), "Fjord Swell");
    EXPECT_EQ (t["version"].toString(), "1.1.5");
    // mixLaw 2 marks a state whose wet_mix and dip16_depth load without halving, as the mixLaw
    // tests below show.
    EXPECT_EQ ((int) t["mixLaw"], 2);

    // 201 parameters and the pad, then the four parts of the song, in this order.
    int params = 0;
    for (const auto& child : t)
        params += child.hasType ("PARAM") ? 1 : 0;
    EXPECT_EQ (params, 201);
    const int n = t.getNumChildren();
    ASSERT_GE (n, 5);
    EXPECT_TRUE (t.getChildWithName ("PAD").isValid());
    // Whatever comes before them, the song's parts must be the last four children, in this order.
    EXPECT_TRUE (t.getChild (n - 4).hasType ("MIDI_MAP"));
    EXPECT_TRUE (t.getChild (n - 3).hasType ("MIDI_SETTINGS"));
    EXPECT_TRUE (t.getChild (n - 2).hasType ("LOOP"));
    EXPECT_TRUE (t.getChild (n - 1).hasType ("BAND"));

    const auto settings = t.getChildWithName ("MIDI_SETTINGS");
    EXPECT_EQ ((int) settings["channel"], 5);
    // Booleans are stored as the text 0 or 1.
    EXPECT_EQ (settings["programChange"].toString(), "0");
    EXPECT_EQ (settings["thru"].toString(), "1");
    EXPECT_EQ ((int) settings["outChannel"], 9);

    EXPECT_EQ (t.getChildWithName ("LOOP").getNumProperties(), 0) << "no loop: the element stands empty";

    const auto band = t.getChildWithName ("BAND");
    EXPECT_EQ (band["name"].toString(), "BASS");
    EXPECT_EQ (band["userNamed"].toString(), "1");
    EXPECT_EQ (band["source"].toString(), "someone");
    // The band's id is written as its first property.
    EXPECT_EQ (band.getPropertyName (0).toString(), "id");
}

TEST (StateBlock, NamesWithMarkupQuotesAndAccentsComeBackAsTheyWere)
{
    // Accented UTF-8, XML markup, both quote kinds, CR, LF, tab, '#' and ';' must all survive
    // attribute escaping and come back unchanged.
    const auto name = juce::String::fromUTF8 ("Fj\xc3\xb6rd <\"dub\"> & 'tape'\r\n\t#1;");
    VimoZembProcessor first;
    first.presetName = name;
    first.bandName = name;
    first.userNamed = true;

    VimoZembProcessor second;
    load (second, stateOf (first));
    EXPECT_EQ (second.presetName, name);
    EXPECT_EQ (second.bandName, name);
}

TEST (StateBlock, AStateSavedBeforeAnyPrepareLoadsIntoAnotherInstance)
{
    // The block comes from an instance that was never prepared, so it holds no loop. Loading it
    // must keep no loop waiting and leave no undo history.
    VimoZembProcessor first;
    setValue (first, "filter_cutoff", 1234.0f);
    const auto block = stateOf (first);

    VimoZembProcessor second;
    load (second, block);
    EXPECT_NEAR (valueOf (second, "filter_cutoff"), 1234.0f, 0.5f);
    EXPECT_EQ (second.keptLoop, nullptr);
    EXPECT_FALSE (second.undoManager.canUndo());
}

TEST (StateBlock, AFullStateRoundTripsWithItsLoopAtTheSameRate)
{
    VimoZembProcessor a;
    prepare (a, 48000.0);
    setValue (a, "filter_cutoff", 777.0f);
    setValue (a, "echo_feedback", 0.3f);
    // The pad's property lives under the state's PAD child, which is where the check after loading
    // reads it.
    a.padEngine->set ("driveSize", 0.25);
    // A MIDI map link for channel 2, controller 7, which the loaded instance must hold with the
    // same stored number.
    a.midiMap->links[(size_t) vimo::MidiMap::slotOf (2, 7)] = 174;
    a.midiChannel = 4;
    a.presetName = "MY SONG";
    recordLoop (a, 48000.0, 1.0);
    const auto recorded = loopOf (a);
    ASSERT_TRUE (recorded.present) << "the take should have closed into a loop";

    const auto block = stateOf (a);
    const auto loopAttributes = treeOf (block).getChildWithName ("LOOP");
    // The loop carries the rate it was recorded at, with its audio as the element's first
    // property.
    EXPECT_EQ ((double) loopAttributes["rate"], 48000.0);
    EXPECT_EQ (loopAttributes.getPropertyName (0).toString(), "flac");

    VimoZembProcessor b;
    prepare (b, 48000.0);
    // An edit comes first, so the load can be seen to clear a history that is really there.
    setValue (b, "filter_cutoff", 5000.0f);
    ASSERT_TRUE (b.undoManager.canUndo());
    load (b, block);
    // This tick hands the loaded loop to the looper.
    tick (b, 48000.0);

    EXPECT_NEAR (valueOf (b, "filter_cutoff"), 777.0f, 0.05f);
    EXPECT_NEAR (valueOf (b, "echo_feedback"), 0.3f, 1e-6f);
    EXPECT_NEAR ((double) b.apvts.state.getChildWithName ("PAD")["driveSize"], 0.25, 1e-9);
    EXPECT_EQ (b.midiMap->links[(size_t) vimo::MidiMap::slotOf (2, 7)].load(), 174);
    EXPECT_EQ (b.midiChannel.load(), 4);
    EXPECT_EQ (b.presetName, "MY SONG");
    EXPECT_FALSE (b.undoManager.canUndo()) << "loading a state of our own clears the history";
    EXPECT_NE (b.bandId, a.bandId) << "two instances restored from one state keep different ids";

    const auto restored = loopOf (b);
    ASSERT_TRUE (restored.present);
    // Both instances run at the same rate, so nothing is resampled: lengths match exactly and
    // samples agree within one 16-bit step.
    ASSERT_EQ (restored.audio.getNumSamples(), recorded.audio.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < recorded.audio.getNumSamples(); ++i)
            ASSERT_NEAR (restored.audio.getSample (ch, i), recorded.audio.getSample (ch, i), sixteenBitStep)
                << "channel " << ch << " sample " << i;

    const auto& s = restored.snapshot;
    const auto& r = recorded.snapshot;
    EXPECT_EQ (s.state, r.state);
    EXPECT_EQ (s.locked, r.locked);
    EXPECT_DOUBLE_EQ (s.loopBeats, r.loopBeats);
    EXPECT_DOUBLE_EQ (s.startBeat, r.startBeat);
    EXPECT_DOUBLE_EQ (s.samplesPerBeat, r.samplesPerBeat);
    EXPECT_EQ (s.layers, r.layers);
}

TEST (StateBlock, ALoopSavedAt44100IsResampledForA48000Looper)
{
    VimoZembProcessor a;
    prepare (a, 44100.0);
    // Half a second at 44100 Hz is about 22050 samples, which at 48000 Hz becomes about 24000.
    recordLoop (a, 44100.0, 0.5);
    const auto recorded = loopOf (a);
    ASSERT_TRUE (recorded.present);
    const int length = recorded.audio.getNumSamples();
    const auto block = stateOf (a);

    VimoZembProcessor b;
    prepare (b, 48000.0);
    load (b, block);
    tick (b, 48000.0);
    const auto restored = loopOf (b);
    ASSERT_TRUE (restored.present);
    // The length scales by 48000/44100 and is rounded, so a 22050-sample loop would become 24000.
    EXPECT_EQ (restored.audio.getNumSamples(), (int) std::lround (length * 48000.0 / 44100.0));
    // The beat grid scales by the same ratio, so the loop keeps its tempo at the new rate.
    EXPECT_NEAR (restored.snapshot.samplesPerBeat, recorded.snapshot.samplesPerBeat * 48000.0 / 44100.0, 1e-6);
    // Noise keeps its level through the interpolator (its top octave aside).
    const int n = restored.audio.getNumSamples();
    // Only the middle halves are compared, leaving out the ends. Their levels must agree within a
    // tenth of the recording's whole level.
    EXPECT_NEAR (rms (restored.audio, 0, n / 4, 3 * n / 4), rms (recorded.audio, 0, length / 4, 3 * length / 4),
                 0.1 * rms (recorded.audio, 0, 0, length));

    // Within half a hertz of the recording rate the loop is taken sample for sample.
    VimoZembProcessor c;
    // 44100.4 Hz is 0.4 Hz away, inside the half-hertz window, so length and grid stay exactly as
    // recorded.
    prepare (c, 44100.4);
    load (c, block);
    tick (c, 44100.4);
    const auto same = loopOf (c);
    ASSERT_TRUE (same.present);
    EXPECT_EQ (same.audio.getNumSamples(), length);
    EXPECT_DOUBLE_EQ (same.snapshot.samplesPerBeat, recorded.snapshot.samplesPerBeat);
}

TEST (StateBlock, ARestartAtAnotherRateKeepsTheLoopAndResamplesIt)
{
    VimoZembProcessor p;
    prepare (p, 48000.0);
    recordLoop (p, 48000.0, 0.5);
    const auto before = loopOf (p);
    ASSERT_TRUE (before.present);

    // Preparing again at twice the rate takes the loop back and resamples it, so its length and
    // samples per beat both double.
    prepare (p, 96000.0);
    EXPECT_EQ (p.keptLoop, nullptr) << "given back by the prepare itself";
    tick (p, 96000.0);
    const auto after = loopOf (p);
    ASSERT_TRUE (after.present);
    EXPECT_EQ (after.audio.getNumSamples(), before.audio.getNumSamples() * 2);
    EXPECT_DOUBLE_EQ (after.snapshot.samplesPerBeat, before.snapshot.samplesPerBeat * 2.0);
}

TEST (StateBlock, ALoopLoadedBeforeTheFirstPrepareWaitsAndIsSavedAgainUnchanged)
{
    VimoZembProcessor a;
    prepare (a, 48000.0);
    recordLoop (a, 48000.0, 0.5);
    const auto block = stateOf (a);
    const auto saved = treeOf (block).getChildWithName ("LOOP");

    VimoZembProcessor b;
    // Not yet prepared, the instance holds the loaded loop in keptLoop rather than handing it to a
    // looper.
    load (b, block);
    ASSERT_NE (b.keptLoop, nullptr);

    // Saving before any prepare writes the waiting loop, so its LOOP element matches the one
    // loaded.
    const auto again = treeOf (stateOf (b)).getChildWithName ("LOOP");
    EXPECT_TRUE (again.isEquivalentTo (saved)) << "same audio, rate and metadata";

    // The prepare hands the waiting loop on and clears keptLoop, and the tick lets the looper take
    // it.
    prepare (b, 48000.0);
    EXPECT_EQ (b.keptLoop, nullptr);
    tick (b, 48000.0);
    const auto restored = loopOf (b);
    ASSERT_TRUE (restored.present);
    EXPECT_EQ (restored.audio.getNumSamples(), loopOf (a).audio.getNumSamples());
}

TEST (StateBlock, AStateWithoutALoopLeavesTheLoopTheLooperHolds)
{
    VimoZembProcessor empty;
    const auto block = stateOf (empty);

    VimoZembProcessor p;
    prepare (p, 48000.0);
    recordLoop (p, 48000.0, 0.5);
    const int length = loopOf (p).audio.getNumSamples();
    // The empty instance's block has a LOOP element with no properties, and loading it must not
    // clear the recorded loop.
    load (p, block);
    tick (p, 48000.0);
    const auto after = loopOf (p);
    ASSERT_TRUE (after.present);
    EXPECT_EQ (after.audio.getNumSamples(), length);
}

// The copy a state takes runs while the audio thread plays the loop; here a request is served under
// every attempt, as on a machine too loaded for the copy to catch the loop still. The state then
// carries the last whole copy the processor's timer took, and another instance plays it: never "no
// loop" for a loop that plays, through a CLEAR and its UNDO too. A cleared loop is still saved as none.
TEST (StateBlock, ALoopWhoseCopyIsAlwaysOvertakenIsSavedFromItsLastWholeCopy)
{
    VimoZembProcessor a;
    prepare (a, 48000.0);
    recordLoop (a, 48000.0, 0.5);
    render (a, vimo::test::makeNoise (4800, 2, 0.25f), 48000.0);   // past the seam's crossfade
    const auto recorded = loopOf (a);
    ASSERT_TRUE (recorded.present);

    // Waits, up to the pump's limit of 10000, for the timer's copy to match the looper. It then
    // saves with every one of the state's own copy attempts overtaken by a redo.
    const auto savedWhileOvertaken = [&]
    {
        // the timer's copy first, as in the app, where it runs every tenth of a second
        EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&] { return a.lastLoop.isCurrent (a.engine.looper); }, 10000));
        return stateWhileOvertaken (a, Looper::redo, 48000.0);
    };

    // With the hook set, the test's own copy fails as well, which shows that each attempt really
    // is overtaken.
    a.engine.looper.duringCopy = [&a] { serve (a, Looper::redo, 48000.0); };
    EXPECT_FALSE (loopOf (a).present) << "the interference should overtake every attempt";
    a.engine.looper.duringCopy = nullptr;

    {
        SCOPED_TRACE ("recorded");
        expectLoopIn (savedWhileOvertaken(), recorded);
    }

    // CLEAR and then, below, UNDO: the kept copy must follow each change, so the block saves no
    // loop after the clear and the recorded loop again after the undo.
    a.engine.loopRequests.fetch_or (Looper::clear);
    tick (a, 48000.0);
    EXPECT_FALSE (treeOf (savedWhileOvertaken()).getChildWithName ("LOOP").hasProperty ("flac"))
        << "a cleared loop is saved as none";

    a.engine.loopRequests.fetch_or (Looper::undo);
    tick (a, 48000.0);
    {
        SCOPED_TRACE ("cleared and undone");
        expectLoopIn (savedWhileOvertaken(), recorded);
    }
}

//==============================================================================
// The kept loop copy as the processor's timer refreshes it, driven here on a clock of the test's own
// with the timer's tick of a tenth of a second. Each attempt copies the whole loop: megabytes for a
// long one.
constexpr juce::uint32 timerTickMs = 100;

// While the audio thread overtakes every attempt, the timer tries again only a second later, however
// the loop changes in between.
TEST (LastLoop, AnOvertakenCopyIsTriedAgainOnlyASecondLater)
{
    VimoZembProcessor p;
    prepare (p, 48000.0);
    recordLoop (p, 48000.0, 0.5);

    int attempts = 0;
    p.engine.looper.duringCopy = [&p, &attempts]
    {
        ++attempts;
        serve (p, Looper::redo, 48000.0);
    };
    // Ticks come at 0, 100, ..., 2900 ms with an edit before each, so every tick sees a changed
    // loop. Only ticks a second apart may try to copy.
    for (juce::uint32 now = 0; now < 3000; now += timerTickMs)
    {
        serve (p, Looper::redo, 48000.0);   // an edit since the last tick
        p.lastLoop.refresh (p.engine.looper, now);
    }
    p.engine.looper.duringCopy = nullptr;

    EXPECT_FALSE (p.lastLoop.isCurrent (p.engine.looper)) << "every attempt should have been overtaken";
    EXPECT_EQ (attempts, 3) << "one attempt a second, at 0, 1 and 2 s";
}

// A state's own copy that is overtaken holds the timer back the second too, even when the state was
// saved on a host's thread and stamped a moment after the timer read its tick's time.
TEST (LastLoop, AnOvertakenStateCopyHoldsTheTimerBackASecond)
{
    VimoZembProcessor p;
    prepare (p, 48000.0);
    recordLoop (p, 48000.0, 0.5);

    // Read before the state's attempt, the way a timer reads its tick time before a host thread
    // saves.
    const auto tickTime = juce::Time::getMillisecondCounter();
    stateWhileOvertaken (p, Looper::redo, 48000.0);

    int attempts = 0;
    p.engine.looper.duringCopy = [&attempts] { ++attempts; };
    serve (p, Looper::redo, 48000.0);
    // A refresh at that earlier time must still wait, because the state's failed attempt counts as
    // the latest try.
    p.lastLoop.refresh (p.engine.looper, tickTime);
    EXPECT_EQ (attempts, 0) << "the tick just before the state's attempt";
    // refreshMs past the current counter clears the hold, so this refresh copies. The hook only
    // counts, so the attempt is not overtaken.
    p.lastLoop.refresh (p.engine.looper, juce::Time::getMillisecondCounter() + vimo::zemb::LastLoop::refreshMs);
    p.engine.looper.duringCopy = nullptr;
    EXPECT_EQ (attempts, 1) << "a second later";
}

// UNDO, REDO, CLEAR or a new recording is copied at the next tick, even within the second after the
// last whole copy: a state whose own copy is then overtaken carries the loop after the change, not
// the one the user replaced.
TEST (LastLoop, AChangeToTheLoopItselfIsCopiedAtTheNextTick)
{
    using Step = std::function<void (VimoZembProcessor&)>;
    // Each step serves one request through a tick. newRecording clears, records a fresh 0.3 s take
    // with another seed, and plays past the seam.
    const Step undo = [] (VimoZembProcessor& p) { serve (p, Looper::undo, 48000.0); };
    const Step redo = [] (VimoZembProcessor& p) { serve (p, Looper::redo, 48000.0); };
    const Step clear = [] (VimoZembProcessor& p) { serve (p, Looper::clear, 48000.0); };
    const Step newRecording = [] (VimoZembProcessor& p)
    {
        serve (p, Looper::clear, 48000.0);
        recordLoop (p, 48000.0, 0.3, 5);
        render (p, vimo::test::makeNoise (4800, 2, 0.25f), 48000.0);   // past the seam's crossfade
    };

    struct Case
    {
        const char* name;
        Step before, change;
        int idle;   // a request with nothing to do after the change, to overtake the state's copy
    };
    // Only redo needs a step before it: an undo for it to take back.
    const Case cases[] = {
        { "undo", nullptr, undo, Looper::undo },
        { "redo", undo, redo, Looper::redo },
        { "clear", nullptr, clear, Looper::redo },
        { "a new recording", nullptr, newRecording, Looper::redo },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VimoZembProcessor p;
        prepare (p, 48000.0);
        recordLoop (p, 48000.0, 0.5);
        dubLayer (p, 48000.0);
        if (c.before)
            c.before (p);

        // A refresh at time 0 makes a whole copy of the loop as it stands before the change.
        p.lastLoop.refresh (p.engine.looper, 0);
        ASSERT_TRUE (p.lastLoop.isCurrent (p.engine.looper)) << "a whole copy before the change";
        const auto replaced = loopOf (p);

        c.change (p);
        const auto changed = loopOf (p);
        ASSERT_FALSE (sameAudio (changed, replaced)) << "the change should change the loop";

        // 100 ms later falls inside the second's hold, yet a change to the loop itself must be
        // copied at this tick.
        p.lastLoop.refresh (p.engine.looper, timerTickMs);
        EXPECT_TRUE (p.lastLoop.isCurrent (p.engine.looper));
        // The state's own copy is overtaken, so the block can carry only the timer's copy, and
        // that must be the changed loop.
        expectLoopIn (stateWhileOvertaken (p, c.idle, 48000.0), changed);
    }
}

// Overdub writes alone still wait the second: a steady overdub moves the change count with every
// sample it writes, yet makes no structural edit once it has started and its undo copy is done.
TEST (LastLoop, ASteadyOverdubIsCopiedOnceASecond)
{
    VimoZembProcessor p;
    prepare (p, 48000.0);
    recordLoop (p, 48000.0, 0.5);
    pressLoop (p);
    // 24000 samples is half a second, long enough for the overdub to start and its undo copy to
    // finish.
    render (p, vimo::test::makeNoise (24000, 2, 0.25f, 11), 48000.0);   // the overdub's start and undo copy
    ASSERT_EQ (p.engine.readouts.looperState.load(), Looper::overdubbing);

    // editCount moves on structural edits and changeCount on every written sample. Both are read
    // before the steady stretch.
    const auto edits = p.engine.looper.editCount();
    const auto changes = p.engine.looper.changeCount();
    int copies = 0;
    p.engine.looper.duringCopy = [&copies] { ++copies; };
    // Each tick renders 4800 samples, which is 100 ms at 48 kHz, so the audio and the test's clock
    // advance together.
    for (juce::uint32 now = 0; now < 3000; now += timerTickMs)
    {
        render (p, vimo::test::makeNoise (4800, 2, 0.25f, now), 48000.0);
        p.lastLoop.refresh (p.engine.looper, now);
    }
    p.engine.looper.duringCopy = nullptr;

    EXPECT_GT (p.engine.looper.changeCount(), changes) << "the overdub should write";
    EXPECT_EQ (p.engine.looper.editCount(), edits) << "a steady overdub makes no structural edit";
    EXPECT_EQ (copies, 3) << "one copy a second, at 0, 1 and 2 s";
}

// A host may ask for the state on a thread of its own while the message thread's timer refreshes the
// kept copy: every state carries the loop, and neither thread frees or writes what the other reads.
// The audio stays on the test thread, which only plays the loop (reads it) and flips UNDO and REDO so
// that every refresh copies anew.
TEST (LastLoop, AStateAskedForOnAnotherThreadWhileTheTimerRefreshesCarriesTheLoop)
{
    VimoZembProcessor p;
    prepare (p, 48000.0);
    recordLoop (p, 48000.0, 0.5);
    dubLayer (p, 48000.0);
    const int length = loopOf (p).audio.getNumSamples();

    // Only the host thread pushes into states, and the test thread reads it only after join. saved
    // is atomic because the test thread polls it while the host thread runs.
    constexpr int saves = 20;
    std::vector<juce::MemoryBlock> states;
    std::atomic<bool> saved { false };
    std::thread host ([&]
    {
        for (int i = 0; i < saves; ++i)
            states.push_back (stateOf (p));
        saved = true;
    });

    // Undo and redo alternate so that each refresh sees a changed loop and copies it anew while
    // the host thread saves.
    for (bool undo = true; ! saved; undo = ! undo)
    {
        serve (p, undo ? Looper::undo : Looper::redo, 48000.0);
        p.lastLoop.refresh (p.engine.looper, juce::Time::getMillisecondCounter());
    }
    host.join();

    ASSERT_EQ ((int) states.size(), saves);
    for (int i = 0; i < saves; ++i)
    {
        // Every saved state must decode to a loop of the recorded length.
        const auto loop = loopcodec::readLoopElement (treeOf (states[(size_t) i]).getChildWithName ("LOOP"));
        ASSERT_NE (loop, nullptr) << "state " << i << " holds no loop";
        EXPECT_EQ (loop->buffer.getNumSamples(), length) << "state " << i;
    }
}

// A state whose locked loop stands for a tempo no one plays (32 seconds of 0.167 beats, 9.2 million
// samples a beat) loads playing free, as any other unbelievable grid does; a dub over it under a
// playing host then writes one sample a tick, as a free loop at speed 1 does, not the 383 its head
// would sweep each tick locked to that grid. Each write moves the looper's change count on.
TEST (StateBlock, AStoredGridNoOneCouldHaveRecordedLoadsFreeAndADubOverItWritesOneSampleATick)
{
    VimoZembProcessor p;
    // PlayingHost plays at 48 kHz and 120 bpm, so a loop locked to its grid would follow its beat.
    vimo::test::PlayingHost host (p, 48000.0, 120.0);
    // 32 s at 48 kHz is 1536000 samples, and 0.167 beats × 9.2e6 samples a beat is about 1536400.
    // So the grid matches the length, but it stands for about 0.3 bpm (48000 × 60 / 9.2e6).
    auto loop = loopElement (flacOf (32 * 48000, 48000.0), 48000.0);
    loop.setProperty ("loopBeats", 0.167, nullptr);
    loop.setProperty ("startBeat", 0.0, nullptr);
    loop.setProperty ("samplesPerBeat", 9.2e6, nullptr);
    // The crafted LOOP replaces the one in this instance's own saved state before loading.
    load (p, blockOf (withLoop (treeOf (stateOf (p)), loop)));
    host.playTo (1.0);

    Looper::Snapshot snapshot;
    juce::AudioBuffer<float> audio;
    ASSERT_TRUE (p.engine.looper.getSnapshot (audio, snapshot));
    // The codec drops the grid, so the loop plays free.
    EXPECT_FALSE (snapshot.locked);
    EXPECT_EQ (audio.getNumSamples(), 32 * 48000);

    // A constant input of 0.25 gives the dub something to write.
    host.input = [] (double) { return 0.25f; };
    pressLoop (p);
    host.playTo (5.0);   // past the dub's fade-in and its spread undo copy
    ASSERT_EQ (p.engine.readouts.looperState.load(), Looper::overdubbing);

    const auto before = p.engine.looper.changeCount();
    constexpr int blocks = 100;
    for (int i = 0; i < blocks; ++i)
        host.block();
    // One write per sample: 100 blocks of blockSize samples, allowing one either way for where the
    // count was read.
    const auto writes = p.engine.looper.changeCount() - before;
    EXPECT_GE (writes, (std::uint64_t) (blocks * vimo::test::PlayingHost::blockSize - 1));
    EXPECT_LE (writes, (std::uint64_t) (blocks * vimo::test::PlayingHost::blockSize + 1));
}

TEST (StateBlock, ALoopShorterThanTwoCrossfadesIsNeverHandedOver)
{
    // 2 x max((int) (0.006 x 48000), 16) = 576 samples
    VimoZembProcessor p;
    prepare (p, 48000.0);
    VimoZembProcessor source;
    // 575 is one sample under two crossfades and is refused, while 576 is handed over.
    for (const int length : { 575, 576 })
    {
        // source is never prepared and only supplies a base tree to put the crafted loop into.
        load (p, blockOf (withLoop (treeOf (stateOf (source)), loopElement (flacOf (length, 48000.0), 48000.0))));
        tick (p, 48000.0);
        EXPECT_EQ (loopOf (p).present, length == 576) << length;
    }
}

//==============================================================================
TEST (StateBlock, AStateWithoutMixLawHasItsWetMixAndDip16Halved)
{
    VimoZembProcessor source;
    auto old = treeOf (stateOf (source));
    // A state without mixLaw is read as made under the old law, so wet_mix 1.0 loads as 0.5 and
    // dip16_depth −0.6 as −0.3.
    old.removeProperty ("mixLaw", nullptr);
    paramChild (old, "wet_mix").setProperty ("value", 1.0, nullptr);
    paramChild (old, "dip16_depth").setProperty ("value", -0.6, nullptr);

    VimoZembProcessor p;
    load (p, blockOf (old));
    EXPECT_NEAR (valueOf (p, "wet_mix"), 0.5f, 1e-6f);
    EXPECT_NEAR (valueOf (p, "dip16_depth"), -0.3f, 1e-6f);

    auto current = old.createCopy();
    // With mixLaw 2, the same values load unchanged.
    current.setProperty ("mixLaw", 2, nullptr);
    paramChild (current, "wet_mix").setProperty ("value", 0.8, nullptr);
    load (p, blockOf (current));
    EXPECT_NEAR (valueOf (p, "wet_mix"), 0.8f, 1e-6f) << "law 2 loads as it stands";
}

TEST (StateBlock, WithMixLawUpgradesACopyOnce)
{
    juce::ValueTree preset ("VIMO_ZEMB");
    juce::ValueTree wet ("PARAM");
    wet.setProperty ("id", "wet_mix", nullptr).setProperty ("value", 0.9, nullptr);
    preset.appendChild (wet, nullptr);
    juce::ValueTree dip ("PARAM");
    dip.setProperty ("id", "dip16_depth", nullptr);   // no value: nothing to halve
    preset.appendChild (dip, nullptr);

    // The first call halves wet_mix from 0.9 to 0.45 and sets mixLaw 2. The second call then finds
    // the law current and changes nothing.
    const auto once = withMixLaw (preset);
    const auto twice = withMixLaw (once);
    EXPECT_DOUBLE_EQ ((double) once.getChild (0)["value"], 0.45);
    EXPECT_DOUBLE_EQ ((double) twice.getChild (0)["value"], 0.45);
    EXPECT_EQ ((int) twice["mixLaw"], 2);
    EXPECT_DOUBLE_EQ ((double) preset.getChild (0)["value"], 0.9) << "the caller's tree is not changed";
    EXPECT_FALSE (once.getChild (1).hasProperty ("value"));
}

TEST (StateBlock, WithMixLawReadsTheLawAsANumber)
{
    struct Case
    {
        juce::var law;
        double wetAfter;
    };
    // Laws above 1, given as a number or as number text, load as they stand. 1, 0.99 and text that
    // is no number count as the old law and halve 0.9 to 0.45.
    const Case cases[] { { "1.5", 0.9 }, { 1.01, 0.9 }, { "2", 0.9 }, { "1", 0.45 }, { "0.99", 0.45 }, { "junk", 0.45 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.law.toString());
        juce::ValueTree preset ("VIMO_ZEMB");
        preset.setProperty ("mixLaw", c.law, nullptr);
        juce::ValueTree wet ("PARAM");
        wet.setProperty ("id", "wet_mix", nullptr).setProperty ("value", 0.9, nullptr);
        preset.appendChild (wet, nullptr);
        EXPECT_DOUBLE_EQ ((double) withMixLaw (preset).getChild (0)["value"], c.wetAfter);
    }
}

TEST (StateBlock, AForeignRootChangesOnlyTheSongsSideParts)
{
    VimoZembProcessor p;
    setValue (p, "filter_cutoff", 2500.0f);
    ASSERT_TRUE (p.undoManager.canUndo());
    p.bandName = "KEYS";

    // The root type is not VIMO_ZEMB, so its PARAM is ignored, while the MIDI settings, map, band
    // and loop are still read.
    juce::ValueTree foreign ("SOMETHING_ELSE");
    juce::ValueTree param ("PARAM");
    param.setProperty ("id", "filter_cutoff", nullptr).setProperty ("value", 100.0, nullptr);
    foreign.appendChild (param, nullptr);
    juce::ValueTree settings ("MIDI_SETTINGS");
    settings.setProperty ("channel", 20, nullptr).setProperty ("outChannel", 0, nullptr);
    foreign.appendChild (settings, nullptr);
    juce::ValueTree map ("MIDI_MAP");
    juce::ValueTree link ("LINK");
    link.setProperty ("channel", 3, nullptr).setProperty ("cc", 7, nullptr).setProperty ("param", "filter_cutoff", nullptr);
    map.appendChild (link, nullptr);
    foreign.appendChild (map, nullptr);
    juce::ValueTree band ("BAND");
    band.setProperty ("id", "restored-id", nullptr).setProperty ("name", "DRUMS", nullptr)
        .setProperty ("userNamed", false, nullptr).setProperty ("source", "other", nullptr);
    foreign.appendChild (band, nullptr);
    foreign.appendChild (loopElement (flacOf (4800, 48000.0), 48000.0), nullptr);

    load (p, blockOf (foreign));

    // Channel 20 is clamped to 16, and output channel 0 to 1.
    EXPECT_EQ (p.midiChannel.load(), 16);
    EXPECT_EQ (p.outChannel.load(), 1);
    // The link stores the parameter's table index plus one.
    EXPECT_EQ (p.midiMap->links[(size_t) vimo::MidiMap::slotOf (3, 7)].load(), vimo::zemb::indexOf ("filter_cutoff") + 1);
    EXPECT_EQ (p.bandId, "restored-id");
    EXPECT_EQ (p.bandName, "KEYS") << "a name the user did not give leaves an existing one";
    EXPECT_EQ (p.sourceId, "other");
    // The instance was never prepared, so the loop waits in keptLoop with its 4800 samples.
    ASSERT_NE (p.keptLoop, nullptr) << "not prepared yet: the loop waits";
    EXPECT_EQ (p.keptLoop->buffer.getNumSamples(), 4800);

    EXPECT_NEAR (valueOf (p, "filter_cutoff"), 2500.0f, 0.5f);
    EXPECT_TRUE (p.undoManager.canUndo()) << "the history stays";
    EXPECT_EQ (p.presetName, "Fjord Swell");
}

TEST (StateBlock, MissingSettingsTakeTheirDefaultsAndAnUnnamedStateNamesOnlyAnUnnamedInstance)
{
    VimoZembProcessor source;
    auto t = treeOf (stateOf (source));
    // Without MIDI_SETTINGS, each setting returns to its default rather than to what the instance
    // held.
    t.removeChild (t.getChildWithName ("MIDI_SETTINGS"), nullptr);
    auto band = t.getChildWithName ("BAND");
    band.setProperty ("name", "FROM STATE", nullptr).setProperty ("userNamed", false, nullptr);

    VimoZembProcessor named;
    named.midiChannel = 7;
    named.programChange = false;
    named.midiThru = true;
    named.outChannel = 3;
    named.bandName = "TRACK 2";
    load (named, blockOf (t));
    EXPECT_EQ (named.midiChannel.load(), 0);
    EXPECT_TRUE (named.programChange.load());
    EXPECT_FALSE (named.midiThru.load());
    EXPECT_EQ (named.outChannel.load(), 1);
    // userNamed is false, so the state's name fills only an instance that has no name of its own.
    EXPECT_EQ (named.bandName, "TRACK 2");

    VimoZembProcessor unnamed;
    load (unnamed, blockOf (t));
    EXPECT_EQ (unnamed.bandName, "FROM STATE");
}

//==============================================================================
TEST (LoopCodec, Base64IsDecodedOnlyWhenItsCountAgreesWithItsText)
{
    // JUCE's encoding writes the byte count, a dot, then the symbols. Sizes 1 to 7 and 100 must
    // each round-trip, with 0xa7 setting every byte's top bit.
    for (const int size : { 1, 2, 3, 4, 5, 6, 7, 100 })
    {
        juce::MemoryBlock original;
        for (int i = 0; i < size; ++i)
            original.append ("\xa7", 1);
        juce::MemoryBlock decoded;
        ASSERT_TRUE (loopcodec::decodeBase64 (original.toBase64Encoding(), decoded)) << size;
        EXPECT_EQ (decoded, original);
    }

    juce::MemoryBlock out;
    // These are refused: no count or no dot, a count that is no number or is negative, too few or
    // too many symbols for the count, a space, and counts too large for the decoder to take. Every
    // failure leaves out empty.
    for (const char* bad : { "", ".", "0.", "5", "abc.AAAA", "-4.AAAA", "4.AAA", "4.AAAAAAA", "4.AA A",
                             "99999999999.AAAA", "2147483647.AAAA", "4294967295.AAAA", "134217729.AAAA" })
    {
        EXPECT_FALSE (loopcodec::decodeBase64 (bad, out)) << bad;
        EXPECT_EQ (out.getSize(), 0u) << bad;
    }
}

// A locked loop's beat was the engine's clock's, 0.15 to 3 seconds (400 to 20 bpm) at the loop's rate.
// A grid outside that, such as 32 seconds of 0.167 beats (9.2 million samples a beat at 48 kHz), was
// never recorded, and would make the dub's head sweep hundreds of samples a tick.
TEST (LoopCodec, UnusableBeatGridsLeaveTheLoopUnlockedOnSafeValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // rate defaults to 48000, and tempo is rate × 60 / samplesPerBeat. So 7200 gives 400 bpm and
    // 144000 gives 20 bpm, the two ends that are kept, while 7000 (411 bpm) and 150000 (19.2 bpm)
    // fall outside.
    struct Case { double loopBeats, startBeat, samplesPerBeat; bool usable; double rate = 48000.0; };
    // The rate decides the result: 576000 samples a beat is 20 bpm at 192 kHz but about 4.6 bpm at
    // 44.1 kHz. Likewise 6615 is 400 bpm at 44.1 kHz but about 871 bpm at 96 kHz.
    const Case cases[] = {
        { 4.0, 8.0, 24000.0, true },   { 0.0, 3.5, 22050.0, true },
        { 4.0, 8.0, 0.0, false },      { 4.0, 8.0, -24000.0, false }, { 4.0, 8.0, nan, false },
        { 4.0, 8.0, inf, false },      { 4.0, 8.0, 1e-300, false },   { 4.0, 8.0, 1e300, false },
        { nan, 8.0, 24000.0, false },  { -4.0, 8.0, 24000.0, false }, { 1e-300, 8.0, 24000.0, false },
        { 1e300, 8.0, 24000.0, false }, { inf, 8.0, 24000.0, false },
        { 4.0, nan, 24000.0, false },  { 4.0, -inf, 24000.0, false }, { 4.0, 1e300, 24000.0, false },
        // the tempo the grid stands for, at the loop's rate
        { 0.167, 8.0, 9.2e6, false },
        { 4.0, 8.0, 7200.0, true },     { 4.0, 8.0, 144000.0, true },             // 400 and 20 bpm
        { 4.0, 8.0, 7000.0, false },    { 4.0, 8.0, 150000.0, false },            // 411 and 19.2 bpm
        { 4.0, 8.0, 576000.0, true, 192000.0 }, { 4.0, 8.0, 576000.0, false, 44100.0 },
        { 4.0, 8.0, 6615.0, true, 44100.0 },    { 4.0, 8.0, 6615.0, false, 96000.0 },
    };

    for (const auto& c : cases)
    {
        // state and layers pass through when they are in range, so only the grid decides here.
        const auto s = loopcodec::checkedSnapshot ({ Looper::stopped, true, c.loopBeats, c.startBeat, c.samplesPerBeat, 2 }, c.rate);
        const auto label = juce::String (c.loopBeats) + " " + juce::String (c.startBeat) + " " + juce::String (c.samplesPerBeat)
                           + " at " + juce::String (c.rate);
        EXPECT_EQ (s.state, Looper::stopped);
        EXPECT_EQ (s.layers, 2);
        if (c.usable)
        {
            EXPECT_TRUE (s.locked) << label;
            EXPECT_EQ (s.loopBeats, c.loopBeats) << label;
            EXPECT_EQ (s.samplesPerBeat, c.samplesPerBeat) << label;
        }
        else
        {
            EXPECT_FALSE (s.locked) << label;
            EXPECT_EQ (s.loopBeats, 0.0) << label;
            EXPECT_EQ (s.startBeat, 0.0) << label;
            EXPECT_EQ (s.samplesPerBeat, loopcodec::defaultSamplesPerBeat) << label;
        }
    }

    // Out-of-range states become playing, layers below 1 become 1, and too many layers become
    // maxLayers.
    EXPECT_EQ (loopcodec::checkedSnapshot ({ 99, false, 0, 0, 24000, 1 }, 48000.0).state, Looper::playing);
    EXPECT_EQ (loopcodec::checkedSnapshot ({ -1, false, 0, 0, 24000, 1 }, 48000.0).state, Looper::playing);
    EXPECT_EQ (loopcodec::checkedSnapshot ({ 3, false, 0, 0, 24000, -5 }, 48000.0).layers, 1);
    EXPECT_EQ (loopcodec::checkedSnapshot ({ 3, false, 0, 0, 24000, std::numeric_limits<int>::max() }, 48000.0).layers,
               loopcodec::maxLayers);
}

TEST (LoopCodec, AStreamIsReadNoFurtherThanTheLooperCouldHold)
{
    // The stream declares two billion samples but carries 4800: 32 s at its rate is read at most,
    // and what the stream lacks reads as silence.
    auto flac = flacOf (4800, 8000.0);
    // The stream claims 2^31 − 1 samples but holds 4800. Reading stops at 32 s of its 8000 Hz
    // rate, 256000 samples, and everything after sample 4800 is silence.
    setStreamSamples (flac, (std::uint64_t) std::numeric_limits<int>::max());
    const auto loop = loopcodec::readLoopElement (loopElement (flac, 8000.0));
    ASSERT_NE (loop, nullptr);
    EXPECT_EQ (loop->buffer.getNumSamples(), 32 * 8000);
    EXPECT_EQ (loop->buffer.getMagnitude (4800, 32 * 8000 - 4800), 0.0f);

    // Resampling to a fast looper stops at its capacity, whatever the ratio.
    StoredLoop slow;
    slow.rate = 8000.0;
    slow.buffer.setSize (2, 32 * 8000);
    slow.buffer.clear();
    // 32 s at 8000 Hz resampled to 768 kHz is 96 times as long, 24576000 samples, exactly the
    // capacity given.
    loopcodec::resampleTo (slow, 768000.0, 32 * 768000);
    EXPECT_EQ (slow.buffer.getNumSamples(), 32 * 768000);
    StoredLoop fitting;
    fitting.rate = 8000.0;
    fitting.buffer.setSize (2, 800);
    // 800 samples at 8000 Hz would become 4800 at 48 kHz, but the capacity of 4000 cuts the loop
    // there.
    loopcodec::resampleTo (fitting, 48000.0, 4000);
    EXPECT_EQ (fitting.buffer.getNumSamples(), 4000);
}

//==============================================================================
// Crafted blocks: each must load without crashing, hanging or allocating without bound, must never
// put a value that is not a finite number into a parameter or the sound, and leaves what it cannot
// read as it was.
namespace
{
// Each value sets what a case checks. nothingChanges: values, history and loop length stay.
// loopKept: the rest loads while the held loop stays. loopTaken: the loop is replaced and its
// snapshot is brought into range. loadsSafely: only the general finiteness checks apply.
enum class Expect { nothingChanges, loopKept, loopTaken, loadsSafely };

struct CraftedBlock
{
    const char* name;
    Expect expect;
    std::function<juce::MemoryBlock (const juce::MemoryBlock& good, const juce::ValueTree& goodTree)> make;
};

// Builds the binary layout by hand, so the magic and count can disagree with the text; the zero
// byte is appended as in a real block.
juce::MemoryBlock rawBlock (const char* magic, std::uint32_t count, const juce::String& text)
{
    juce::MemoryBlock block;
    block.append (magic, 4);
    const std::uint8_t countBytes[4] = { (std::uint8_t) count, (std::uint8_t) (count >> 8), (std::uint8_t) (count >> 16),
                                         (std::uint8_t) (count >> 24) };
    block.append (countBytes, 4);
    block.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    block.append ("", 1);
    return block;
}

juce::MemoryBlock withFlacText (const juce::ValueTree& goodTree, const juce::String& flacText, double rate = 48000.0)
{
    // A good loop element whose flac text is swapped, so only the base64 decoding can fail.
    auto loop = loopElement (flacOf (4800, 48000.0), rate);
    loop.setProperty ("flac", flacText, nullptr);
    return blockOf (withLoop (goodTree, loop));
}

juce::MemoryBlock withLoopAttribute (const juce::ValueTree& goodTree, const char* name, const juce::var& value)
{
    // Only the named attribute differs from a good, locked, playing loop of 4800 samples.
    auto loop = loopElement (flacOf (4800, 48000.0), 48000.0);
    loop.setProperty (name, value, nullptr);
    return blockOf (withLoop (goodTree, loop));
}

juce::MemoryBlock withStream (const juce::ValueTree& goodTree, std::function<void (juce::MemoryBlock&)> patch, double rate = 48000.0)
{
    // The FLAC bytes are patched before being encoded again, so the base64 is valid and only the
    // stream itself is bad.
    auto flac = flacOf (4800, 48000.0);
    patch (flac);
    return blockOf (withLoop (goodTree, loopElement (flac, rate)));
}

juce::MemoryBlock withWetMix (const juce::ValueTree& goodTree, const juce::String& value)
{
    auto t = goodTree.createCopy();
    // The value goes in as text, so nan, -inf and values beyond float range reach the loader as
    // strings.
    paramChild (t, "wet_mix").setProperty ("value", value, nullptr);
    return blockOf (t);
}

juce::String nested (int depth)
{
    // A header followed by depth opening tags that never close.
    return "<?xml version=\"1.0\"?>" + juce::String::repeatedString ("<A>", depth);
}

const std::vector<CraftedBlock>& craftedBlocks()
{
    // The first cases cut the header or the text, give a count past the end, zero or all ones, bad
    // UTF-8 or markup the parser must refuse. The rest take the good state and break only its loop
    // or wet_mix.
    static const std::vector<CraftedBlock> blocks {
        { "empty", Expect::nothingChanges, [] (auto&, auto&) { return juce::MemoryBlock(); } },
        { "eight bytes", Expect::nothingChanges, [] (auto& good, auto&) { return juce::MemoryBlock (good.getData(), 8); } },
        { "wrong magic", Expect::nothingChanges, [] (auto& good, auto&) { auto b = good; static_cast<char*> (b.getData())[0] = 'X'; return b; } },
        { "zero count", Expect::nothingChanges, [] (auto& good, auto&) { auto b = good; std::memset (static_cast<char*> (b.getData()) + 4, 0, 4); return b; } },
        { "negative count", Expect::nothingChanges, [] (auto& good, auto&) { auto b = good; std::memset (static_cast<char*> (b.getData()) + 4, 0xff, 4); return b; } },
        { "truncated", Expect::nothingChanges, [] (auto& good, auto&) { return juce::MemoryBlock (good.getData(), good.getSize() / 2); } },
        { "cut inside a character", Expect::nothingChanges, [] (auto&, auto&) { return rawBlock ("VC2!", 3, "<\xf0\x9f"); } },
        { "malformed character before the end", Expect::nothingChanges, [] (auto&, auto&) { return rawBlock ("VC2!", 13, "<OTHER>ab\xf0</"); } },
        { "processing instruction between tags", Expect::nothingChanges, [] (auto&, auto&) {
              const juce::String t ("<?xml version=\"1.0\"?><VIMO_ZEMB> <?x y?>text</VIMO_ZEMB>");
              return rawBlock ("VC2!", (std::uint32_t) t.getNumBytesAsUTF8(), t); } },
        { "attribute without a value hiding a tag", Expect::nothingChanges, [] (auto&, auto&) {
              const juce::String t ("<?xml version=\"1.0\"?><VIMO_ZEMB><BAND id=\"\" x <?x?>text</VIMO_ZEMB>");
              return rawBlock ("VC2!", (std::uint32_t) t.getNumBytesAsUTF8(), t); } },
        { "entity running past its quote", Expect::nothingChanges, [] (auto&, auto&) {
              const juce::String t ("<?xml version=\"1.0\"?><VIMO_ZEMB presetName=\"&x\"><A><A><A>;\"/></VIMO_ZEMB>");
              return rawBlock ("VC2!", (std::uint32_t) t.getNumBytesAsUTF8(), t); } },
        { "count past the end", Expect::loadsSafely, [] (auto& good, auto&) { auto b = good; std::memset (static_cast<char*> (b.getData()) + 4, 0x7f, 4); static_cast<std::uint8_t*> (b.getData())[7] = 0x7f; return b; } },
        { "not XML", Expect::nothingChanges, [] (auto&, auto&) { return rawBlock ("VC2!", 11, "hello there"); } },
        { "nested a hundred thousand deep", Expect::nothingChanges, [] (auto&, auto&) { const auto t = nested (100000); return rawBlock ("VC2!", (std::uint32_t) t.getNumBytesAsUTF8(), t); } },
        { "entity expansion", Expect::nothingChanges, [] (auto&, auto&) {
              // The entity is defined through itself twice, so the block must be refused rather
              // than expanded.
              const juce::String t ("<?xml version=\"1.0\"?><!DOCTYPE V [<!ENTITY a \"&a;&a;\">]><VIMO_ZEMB presetName=\"&a;\"/>");
              return rawBlock ("VC2!", (std::uint32_t) t.getNumBytesAsUTF8(), t); } },
        { "flac count of twelve digits", Expect::loopKept, [] (auto&, auto& t) { return withFlacText (t, "999999999999.AAAA"); } },
        { "flac count of two gigabytes", Expect::loopKept, [] (auto&, auto& t) { return withFlacText (t, "2147483647.AAAA"); } },
        { "flac count negative", Expect::loopKept, [] (auto&, auto& t) { return withFlacText (t, "-5.AAAA"); } },
        { "flac count above its text", Expect::loopKept, [] (auto&, auto& t) { return withFlacText (t, "600.AAAA"); } },
        { "flac symbols outside the alphabet", Expect::loopKept, [] (auto&, auto& t) { return withFlacText (t, "4.%%%%%%"); } },
        { "flac text not FLAC", Expect::loopKept, [] (auto&, auto& t) { return withFlacText (t, juce::MemoryBlock ("not a flac stream at all", 24).toBase64Encoding()); } },
        { "stream of unknown length", Expect::loopKept, [] (auto&, auto& t) { return withStream (t, [] (auto& f) { setStreamSamples (f, 0); }); } },
        { "stream of 2^35 samples", Expect::loopKept, [] (auto&, auto& t) { return withStream (t, [] (auto& f) { setStreamSamples (f, 1ull << 35); }); } },
        { "stream cut short", Expect::loopKept, [] (auto&, auto& t) { return withStream (t, [] (auto& f) { f.setSize (30); }); } },
        { "stream header mangled", Expect::loopKept, [] (auto&, auto& t) { return withStream (t, [] (auto& f) { static_cast<std::uint8_t*> (f.getData())[4] = 0x7f; }); } },
        { "rate tiny", Expect::loopTaken, [] (auto&, auto& t) { return withLoopAttribute (t, "rate", 1e-300); } },
        { "rate zero", Expect::loopTaken, [] (auto&, auto& t) { return withLoopAttribute (t, "rate", 0.0); } },
        { "rate negative", Expect::loopTaken, [] (auto&, auto& t) { return withLoopAttribute (t, "rate", -48000.0); } },
        { "rate absurd", Expect::loopTaken, [] (auto&, auto& t) { return withLoopAttribute (t, "rate", 1e300); } },
        { "rate not a number", Expect::loopTaken, [] (auto&, auto& t) { return withLoopAttribute (t, "rate", "nan"); } },
        { "rate and stream rate absurd", Expect::loopKept, [] (auto&, auto& t) { return withStream (t, [] (auto& f) { setStreamRate (f, 1); }, 1e-300); } },
        { "samplesPerBeat zero", Expect::loopTaken, [] (auto&, auto& t) { return withLoopAttribute (t, "samplesPerBeat", 0.0); } },
        { "samplesPerBeat not a number", Expect::loopTaken, [] (auto&, auto& t) { return withLoopAttribute (t, "samplesPerBeat", "nan"); } },
        { "samplesPerBeat tiny", Expect::loopTaken, [] (auto&, auto& t) { return withLoopAttribute (t, "samplesPerBeat", 1e-300); } },
        { "loopBeats infinite", Expect::loopTaken, [] (auto&, auto& t) { return withLoopAttribute (t, "loopBeats", "inf"); } },
        { "loopBeats tiny", Expect::loopTaken, [] (auto&, auto& t) { return withLoopAttribute (t, "loopBeats", 1e-300); } },
        { "loopBeats negative", Expect::loopTaken, [] (auto&, auto& t) { return withLoopAttribute (t, "loopBeats", -4.0); } },
        { "startBeat absurd", Expect::loopTaken, [] (auto&, auto& t) { return withLoopAttribute (t, "startBeat", 1e300); } },
        { "state out of range", Expect::loopTaken, [] (auto&, auto& t) { return withLoopAttribute (t, "state", 99); } },
        { "layers at the top of int", Expect::loopTaken, [] (auto&, auto& t) { return withLoopAttribute (t, "layers", std::numeric_limits<int>::max()); } },
        { "wet_mix not a number", Expect::loadsSafely, [] (auto&, auto& t) { return withWetMix (t, "nan"); } },
        { "wet_mix infinite", Expect::loadsSafely, [] (auto&, auto& t) { return withWetMix (t, "-inf"); } },
        { "wet_mix beyond float", Expect::loadsSafely, [] (auto&, auto& t) { return withWetMix (t, "1e39"); } },
    };
    return blocks;
}
} // namespace

TEST (StateBlock, CraftedBlocksLoadSafely)
{
    VimoZembProcessor source;
    // The good state carries wet_mix 0.3, distinct from the 0.7 set before each load, so loopKept
    // can tell the rest of the state was read.
    setValue (source, "wet_mix", 0.3f);
    const auto good = stateOf (source);
    const auto goodTree = treeOf (good);

    VimoZembProcessor p;
    prepare (p, 48000.0);
    // p is prepared and holds a recorded loop, so each block is judged by what it does to a loop
    // already there.
    recordLoop (p, 48000.0, 0.25);
    juce::AudioBuffer<float> playing = vimo::test::makeNoise (4800, 2, 0.25f);

    for (const auto& crafted : craftedBlocks())
    {
        SCOPED_TRACE (crafted.name);
        // Reset every round, so each case starts from 0.7 with an undo step. The loop is whatever
        // the previous case left.
        setValue (p, "wet_mix", 0.7f);
        const auto valuesBefore = p.currentValues();
        const auto loopBefore = loopOf (p);
        ASSERT_TRUE (loopBefore.present);
        const bool couldUndo = p.undoManager.canUndo();

        const auto block = crafted.make (good, goodTree);
        load (p, block);
        // p is prepared, so any loop that loads goes to the looper at once and none waits.
        EXPECT_EQ (p.keptLoop, nullptr) << "a prepared instance hands a loop on at once";

        // The sound after it, with a host playing so a locked loop follows the beat.
        const auto out = render (p, playing, 48000.0, true);
        EXPECT_TRUE (allFinite (out));
        const auto values = p.currentValues();
        for (int i = 0; i < vimo::zemb::numParams; ++i)
            ASSERT_TRUE (std::isfinite (values[(size_t) i])) << vimo::zemb::getParamSpec (i).id;
        // The looper's readouts must also stay finite, whatever grid the block carried.
        EXPECT_TRUE (std::isfinite (p.engine.looper.readouts.loopSeconds.load()));
        EXPECT_TRUE (std::isfinite (p.engine.looper.readouts.loopPosition.load()));

        const auto loopAfter = loopOf (p);
        switch (crafted.expect)
        {
            case Expect::nothingChanges:
                EXPECT_EQ (values, valuesBefore);
                EXPECT_EQ (p.undoManager.canUndo(), couldUndo);
                EXPECT_EQ (loopAfter.audio.getNumSamples(), loopBefore.audio.getNumSamples());
                break;
            case Expect::loopKept:
                EXPECT_NEAR (values[(size_t) vimo::zemb::indexOf ("wet_mix")], 0.3f, 1e-6f) << "the rest of the state loads";
                EXPECT_EQ (loopAfter.audio.getNumSamples(), loopBefore.audio.getNumSamples());
                break;
            case Expect::loopTaken:
            {
                ASSERT_TRUE (loopAfter.present);
                EXPECT_EQ (loopAfter.audio.getNumSamples(), 4800) << "read at the stream's own rate";
                const auto& s = loopAfter.snapshot;
                // Whatever the element said, the snapshot must end on a usable state, with at
                // least one layer and a finite, positive grid.
                EXPECT_TRUE (s.state == Looper::playing || s.state == Looper::stopped);
                EXPECT_GE (s.layers, 1);
                EXPECT_TRUE (std::isfinite (s.samplesPerBeat) && s.samplesPerBeat > 0.0);
                EXPECT_TRUE (std::isfinite (s.loopBeats) && std::isfinite (s.startBeat));
                break;
            }
            case Expect::loadsSafely:
                break;
        }
    }

    // A NaN value in the text is replaced by the parameter's default.
    load (p, withWetMix (goodTree, "nan"));
    // A nan wet_mix falls back to the row's default value.
    EXPECT_NEAR (valueOf (p, "wet_mix"), vimo::zemb::getParamSpec (vimo::zemb::indexOf ("wet_mix")).defaultValue, 1e-6f);
}

TEST (LoopCodec, ALoopSavedAgainAndAgainNeverDrifts)
{
    // Two channels of a 0.999 sine, the second inverted, so both near-full-scale extremes are
    // encoded.
    vimo::zemb::StoredLoop loop;
    loop.rate = 48000.0;
    loop.snapshot.state = vimo::zemb::Looper::playing;
    loop.buffer.setSize (2, 4800);
    for (int i = 0; i < loop.buffer.getNumSamples(); ++i)
    {
        // Loud both ways, the top of the range included: where a float round trip used to lose a step.
        const float v = 0.999f * std::sin (0.013f * (float) i);
        loop.buffer.setSample (0, i, v);
        loop.buffer.setSample (1, i, -v);
    }

    const auto first = vimo::zemb::loopcodec::makeLoopElement (&loop);
    auto again = vimo::zemb::loopcodec::readLoopElement (first);
    ASSERT_NE (again, nullptr);
    for (int round = 0; round < 3; ++round)
    {
        // Each further save of the reloaded loop must give exactly the first FLAC text, so
        // repeated saves never move a sample.
        const auto element = vimo::zemb::loopcodec::makeLoopElement (again.get());
        EXPECT_EQ (element.getProperty ("flac").toString(), first.getProperty ("flac").toString()) << round;
        again = vimo::zemb::loopcodec::readLoopElement (element);
        ASSERT_NE (again, nullptr);
    }
    for (int i = 0; i < loop.buffer.getNumSamples(); ++i)
        ASSERT_NEAR (again->buffer.getSample (0, i), loop.buffer.getSample (0, i), 0.5f / 32768.0f + 1.0e-7f) << i;
}

// State blocks on which JUCE's own parser never returned (a start with one of them saved would stop
// before the window opens). Each is its own test, so one that hangs again fails by the test timeout.
class StateBlockHang : public testing::TestWithParam<const char*>
{
};

TEST_P (StateBlockHang, IsRefusedAndChangesNothing)
{
    juce::MemoryBlock block;
    // VIMO_FUZZ_DIR is a macro fixed when the test is compiled, and the named file is read from
    // its corpus folder.
    ASSERT_TRUE (juce::File (VIMO_FUZZ_DIR).getChildFile ("corpus").getChildFile (GetParam()).loadFileAsData (block));

    VimoZembProcessor p;
    setValue (p, "wet_mix", 0.7f);
    p.presetName = "MINE";   // the blocks name another
    const auto before = p.currentValues();
    load (p, block);
    // The block must be refused outright, so the values and the preset name stay exactly as set.
    EXPECT_EQ (p.currentValues(), before);
    EXPECT_EQ (p.presetName, "MINE");
}

INSTANTIATE_TEST_SUITE_P (FuzzFindings, StateBlockHang,
                          testing::Values ("xml-hang-0e321bd4.state", "xml-hang-8c34c31b.state", "xml-hang-cbd5f78b.state"));
