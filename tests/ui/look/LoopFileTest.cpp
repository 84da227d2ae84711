/*
 * Checks that the looper's take is written out as a WAV file and that failed writes leave nothing
 * behind. A saved loop must read back at its recording rate as stereo 24-bit integer samples, each
 * within one 24-bit step of the float loop. File names come from the local time, with a numbered
 * suffix when the second repeats. Nothing may be written when there is no loop, while recording,
 * into a read-only folder or past a full disk. Two scoped helpers lower this thread's capabilities
 * and this process's file size limit, and restore both on destruction. The last test drags the
 * loop out while another thread overdubs it, and checks that the file is the loop as it stood at
 * one instant.
 */
#include "tests/support/LoopRecording.h"
#include "tests/support/OfflineRenderer.h"
#include "tests/support/UiMouse.h"
#include "tests/ui/look/ControlFixture.h"

#include "content/ProductFolder.h"
#include "ui/look/LoopDisplay.h"
#include "ui/look/LoopFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <thread>

using vimo::zemb::Looper;
using namespace vimo::zemb::ui;

namespace
{
// One step of a 24-bit sample, the most the file may differ from the float loop.
constexpr float step24 = 1.0f / 8388608.0f;

class LoopFileTest : public vimo::test::ControlFixture
{
protected:
    LoopFileTest() { loopsFolder().deleteRecursively(); }   // tests of one run share a HOME
    // Releases the processor after every test, including those that never prepared it.
    ~LoopFileTest() override { processor.releaseResources(); }

    juce::Array<juce::File> loopFiles() const
    {
        // Lists only files directly in the loops folder, not recursively, so a leftover subfolder
        // would not count as a written loop.
        return loopsFolder().findChildFiles (juce::File::findFiles, false, "*");
    }

    Looper& looper() { return processor.engine.looper; }
};

// Records each file the display would offer for dragging, so a test can count successful drag-outs
// without a real drag.
class CountingDisplay : public LoopDisplay
{
public:
    using LoopDisplay::LoopDisplay;
    juce::Array<juce::File> offered;

protected:
    void offerFile (const juce::File& file) override { offered.add (file); }
};

// Returns the larger absolute difference of channels 0 and 1 at sample i; both buffers need two
// channels and at least i + 1 samples.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int i)
{
    return std::max (std::abs (a.getSample (0, i) - b.getSample (0, i)), std::abs (a.getSample (1, i) - b.getSample (1, i)));
}

// While alive, this thread cannot write where the file permissions forbid it, even as root: the
// capability that overrides them is taken out of its effective set, and put back afterwards.
class WithoutPermissionOverride
{
public:
    // Reads the thread's current capabilities and clears three bits of the effective set only,
    // leaving the permitted set as it was so the destructor can raise them again.
    WithoutPermissionOverride()
    {
        saved = get();
        auto reduced = saved;
        // All three capability numbers are below 32, so they lie in the first of the two 32-bit
        // data words.
        for (int cap : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER })
            reduced[0].effective &= ~(1u << cap);
        set (reduced);
    }
    // Restores the whole saved set, which puts the three effective bits back.
    ~WithoutPermissionOverride() { set (saved); }

private:
    using Caps = std::array<__user_cap_data_struct, 2>;
    // The version-3 header with pid 0 addresses the calling thread and needs two data words, one
    // for each half of the 64 capability bits.
    static Caps get()
    {
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        Caps data {};
        syscall (SYS_capget, &header, data.data());
        return data;
    }
    static void set (Caps& data)
    {
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        syscall (SYS_capset, &header, data.data());
    }
    // The capabilities found at construction, written back by the destructor.
    Caps saved;
};

// While alive, no file of this process may grow beyond `bytes`: a write past it fails as on a
// full disk (the signal that would end the process is ignored).
class FileSizeLimit
{
public:
    // Saves the old limit and signal handler before changing anything, so the destructor can undo
    // both.
    explicit FileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &saved);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        // Only the soft limit is lowered; the hard limit is left as it was, so the destructor may
        // raise the soft limit back.
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        // The limit is restored before the handler, so no write past the old size can raise the
        // signal while it is no longer ignored.
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit saved {};
    void (*previousHandler) (int) = nullptr;
};
} // namespace

// Records 1.5 s at 44.1 kHz, saves it, and checks the folder, the name, the format and every
// sample of what was written.
TEST_F (LoopFileTest, TheWrittenLoopReadsBackAsTheLoopAtTheRateItWasRecordedAt)
{
    ASSERT_TRUE (vimo::test::recordLoop (processor, 1.5, 44100.0));
    juce::AudioBuffer<float> loop;
    Looper::Snapshot shape;
    ASSERT_TRUE (looper().getSnapshot (loop, shape));
    ASSERT_GT (loop.getMagnitude (0, loop.getNumSamples()), 0.05f);   // a real take, not silence

    const auto before = juce::Time::getCurrentTime();
    const auto file = saveLoopFile (looper());
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getParentDirectory(), vimo::zemb::productFolder().getChildFile ("Loops"));
    EXPECT_TRUE (file.getFileName().startsWith ("VIMO TAMBRELO LOOP ")) << file.getFileName();
    // The name is built from the time during the save, so it must match the time taken before the
    // save or the time after it when a second boundary falls between them.
    EXPECT_TRUE (file.getFileName() == loopFileName (before) + ".wav"
                 || file.getFileName() == loopFileName (juce::Time::getCurrentTime()) + ".wav")
        << file.getFileName();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_FALSE (reader->usesFloatingPointData);
    ASSERT_EQ (reader->lengthInSamples, (juce::int64) loop.getNumSamples());

    juce::AudioBuffer<float> read (2, loop.getNumSamples());
    // Reads both channels from the start of the file into the start of the buffer.
    reader->read (&read, 0, read.getNumSamples(), 0, true, true);
    float worst = 0.0f;
    for (int i = 0; i < loop.getNumSamples(); ++i)
        worst = std::max (worst, largestDifference (read, loop, i));
    // The message gives the worst error in 24-bit steps, for example 0.5 when the error is half a
    // step.
    EXPECT_LE (worst, step24) << "the largest difference is " << worst / step24 << " steps of 24 bits";
}

TEST_F (LoopFileTest, FilesAreNamedAfterTheLocalTimeAndNumberedWhenTheSecondRepeats)
{
    const juce::Time when (2026, 11, 16, 9, 5, 3, 250, true);   // months count from 0
    // The 250 ms do not appear in the name, which has a resolution of one second.
    EXPECT_EQ (loopFileName (when), "VIMO TAMBRELO LOOP 2026-12-16 09-05-03");

    juce::AudioBuffer<float> audio (2, 480);
    audio.clear();
    const auto folder = loopsFolder();
    EXPECT_FALSE (folder.exists());   // made by the first write

    const auto first = writeLoopFile (audio, 48000.0, folder, when);
    // The same time and folder a second time clashes with the first name, so "(2)" is added before
    // the extension.
    const auto second = writeLoopFile (audio, 48000.0, folder, when);
    EXPECT_EQ (first.getFileName(), "VIMO TAMBRELO LOOP 2026-12-16 09-05-03.wav");
    EXPECT_EQ (second.getFileName(), "VIMO TAMBRELO LOOP 2026-12-16 09-05-03(2).wav");
    EXPECT_TRUE (first.existsAsFile());
    EXPECT_TRUE (second.existsAsFile());
}

TEST_F (LoopFileTest, NothingIsWrittenWithoutALoopOrWhileRecording)
{
    // No loop has been recorded yet, so the save returns a default File.
    EXPECT_EQ (saveLoopFile (looper()), juce::File());

    processor.setParameterPlain (163, 0.0f);
    processor.setRateAndBufferSizeDetails (44100.0, 512);
    processor.prepareToPlay (44100.0, 512);
    processor.engine.loopRequests.fetch_or (vimo::zemb::ZembEngine::press);
    // Half a second of noise at 44.1 kHz keeps the looper in its recording state for the save
    // attempt below.
    vimo::test::renderNoise (processor, 22050, 44100.0);
    ASSERT_EQ (processor.engine.readouts.looperState.load(), Looper::recording);
    EXPECT_EQ (saveLoopFile (looper()), juce::File());
    EXPECT_TRUE (loopFiles().isEmpty());
}

TEST_F (LoopFileTest, AReadOnlyLoopsFolderLeavesNothingBehind)
{
    ASSERT_TRUE (vimo::test::recordLoop (processor, 0.5, 44100.0));
    const auto folder = loopsFolder();
    // The folder is created and made read-only before the save, so the save fails on permissions
    // rather than on a missing folder.
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (folder.setReadOnly (true));

    juce::File written;
    {
        WithoutPermissionOverride asAUser;
        // Proves the permission override is really gone; otherwise a run as root would write into
        // the read-only folder.
        ASSERT_FALSE (folder.getChildFile ("probe").create().wasOk()) << "the folder is still writable";
        written = saveLoopFile (looper());
    }
    // Made writable again before the checks, which are expectations and so do not end the test
    // early.
    folder.setReadOnly (false);
    EXPECT_EQ (written, juce::File());
    EXPECT_TRUE (loopFiles().isEmpty());
}

TEST_F (LoopFileTest, AFullDiskLeavesNoPartialFileAndStartsNoDrag)
{
    // One second at 44.1 kHz, stereo, 24 bits, is 44100 × 2 × 3 = 264600 bytes of samples, which
    // the 64 KiB limit below cuts to about a quarter.
    ASSERT_TRUE (vimo::test::recordLoop (processor, 1.0, 44100.0));
    CountingDisplay display (processor);
    display.setSize (600, 200);
    // Renders the display once and discards the image before its drag area is read.
    juce::ignoreUnused (display.createComponentSnapshot (display.getLocalBounds()));
    const auto key = display.getDragArea().getCentre();

    {
        // About a quarter of the loop fits: the header and the first blocks reach the disk.
        FileSizeLimit disk (64 * 1024);
        vimo::test::Mouse mouse (display);
        mouse.dragBetween (key, key + juce::Point<float> (-30.0f, 0.0f));
    }
    // The failed write must neither be offered for dragging nor remain in the loops folder.
    EXPECT_TRUE (display.offered.isEmpty());
    EXPECT_TRUE (loopFiles().isEmpty());

    // With room again, the same press works.
    vimo::test::Mouse mouse (display);
    // After the limit is lifted the same gesture writes one file and offers it once, so the
    // earlier failure left no file behind.
    mouse.dragBetween (key, key + juce::Point<float> (-30.0f, 0.0f));
    EXPECT_EQ (display.offered.size(), 1);
    EXPECT_EQ (loopFiles().size(), 1);
}

TEST_F (LoopFileTest, ADragOutWhileTheLoopOverdubsWritesTheLoopAsItStoodAtOneInstant)
{
    // Two seconds of loop; the dub runs on its own thread for less than one pass, so every sample is
    // written at most once and the take at any instant is the old loop with one stretch dubbed over.
    ASSERT_TRUE (vimo::test::recordLoop (processor, 2.0, 44100.0));
    juce::AudioBuffer<float> original;
    Looper::Snapshot shape;
    ASSERT_TRUE (looper().getSnapshot (original, shape));
    const int length = original.getNumSamples();
    // With two seconds at 44.1 kHz (88200 samples) the dub thread stops at 66150 dubbed samples,
    // less than one pass.
    const int dubLimit = length * 3 / 4;

    CountingDisplay display (processor);
    display.setSize (600, 200);
    juce::ignoreUnused (display.createComponentSnapshot (display.getLocalBounds()));
    const auto key = display.getDragArea().getCentre();

    std::atomic<bool> stop { false };
    std::atomic<int> dubbed { 0 };
    processor.engine.loopRequests.fetch_or (vimo::zemb::ZembEngine::press);   // PLAY, then DUB
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 64);
        juce::MidiBuffer midi;
        juce::Random random (11);
        while (! stop.load() && dubbed.load() < dubLimit)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    block.setSample (ch, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));
            processor.processBlock (block, midi);
            // Only blocks processed while the looper reports overdubbing are counted, so dubbed
            // counts samples actually dubbed.
            if (processor.engine.readouts.looperState.load() == Looper::overdubbing)
                dubbed += block.getNumSamples();
            std::this_thread::sleep_for (std::chrono::microseconds (400));
        }
    });

    const auto waitFor = [&] (int samples)
    {
        // Waits at most ten seconds, so a dub that never starts fails the assertions below instead
        // of hanging.
        const auto until = juce::Time::getMillisecondCounter() + 10000;
        while (dubbed.load() < samples && juce::Time::getMillisecondCounter() < until)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    };
    waitFor (8000);
    const int dubbedBefore = dubbed.load();
    vimo::test::Mouse mouse (display);
    mouse.dragBetween (key, key + juce::Point<float> (-30.0f, 0.0f));
    // dubbedBefore and dubbedAfter bracket the drag, which includes the copy of the loop.
    const int dubbedAfter = dubbed.load();
    waitFor (dubbedAfter + 4000);
    stop = true;
    audio.join();

    ASSERT_GE (dubbedBefore, 8000);
    // The dub must still be running well after the copy, or the later snapshot would not show a
    // stretch that continues past the file's prefix.
    ASSERT_LT (dubbedAfter + 4000, dubLimit) << "the dub ended before the copy was done";
    ASSERT_EQ (display.offered.size(), 1);

    juce::AudioBuffer<float> later;
    ASSERT_TRUE (looper().getSnapshot (later, shape));
    double rate = 0.0;
    const auto written = vimo::test::readWav (display.offered[0], &rate);
    ASSERT_TRUE (written.has_value());
    EXPECT_EQ (rate, 44100.0);
    ASSERT_EQ (written->getNumSamples(), length);

    // Every sample is the old loop's or the later one's, and the dubbed samples of the file are the
    // first of the stretch the dub went on to cover: a prefix, not a patchwork.
    const float same = 2.0f * step24;
    std::vector<bool> dubbedLater ((size_t) length), dubbedInFile ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        // Two 24-bit steps of tolerance, since the file holds 24-bit integers while both snapshots
        // are floats.
        const bool isOld = largestDifference (*written, original, i) <= same;
        const bool isLater = largestDifference (*written, later, i) <= same;
        ASSERT_TRUE (isOld || isLater) << "sample " << i << " is from neither instant";
        dubbedLater[(size_t) i] = largestDifference (later, original, i) > 1e-5f;
        dubbedInFile[(size_t) i] = dubbedLater[(size_t) i] && ! isOld;
    }

    // start becomes a dubbed sample whose predecessor, wrapping from 0 to length − 1, is not
    // dubbed; with length 10 and samples 8, 9, 0, 1 dubbed, start is 8 and stretch is 4.
    int start = -1, stretch = 0;
    for (int i = 0; i < length; ++i)
    {
        stretch += dubbedLater[(size_t) i] ? 1 : 0;
        if (dubbedLater[(size_t) i] && ! dubbedLater[(size_t) ((i + length - 1) % length)])
            start = i;
    }
    ASSERT_GE (start, 0);
    int inFile = 0;
    bool ended = false;
    // Walks the stretch from its start, wrapping round the loop end, and counts how many of its
    // leading samples already carry the dub in the file.
    for (int k = 0; k < stretch; ++k)
    {
        const auto i = (size_t) ((start + k) % length);
        ASSERT_TRUE (dubbedLater[i]) << "the dub left a gap at " << i;
        if (dubbedInFile[i])
        {
            ASSERT_FALSE (ended) << "the file has dubbed samples after undubbed ones, at " << i;
            ++inFile;
        }
        else
        {
            ended = true;
        }
    }
    EXPECT_GT (inFile, 0);
    EXPECT_LT (inFile, stretch);
    // The file's dubbed prefix must match the dub count around the drag, with a margin of 4096
    // samples on each side.
    EXPECT_GE (inFile, dubbedBefore - 4096);
    EXPECT_LE (inFile, dubbedAfter + 4096);
}
