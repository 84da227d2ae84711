#include "tests/ui/editor/EditorRig.h"

#include <atomic>
#include <thread>

using vimo::test::EditorRig;

// The standalone app and hosts open and close the window at will while audio runs.
TEST_F (EditorRig, OpenedAndClosedTwoHundredTimesWhileAudioRuns)
{
    processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random noise (7);
        while (running)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, noise.nextFloat() * 0.5f - 0.25f);
            processor.processBlock (buffer, midi);
            ++blocks;
        }
    });

    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
    for (int i = 0; i < 200; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
        ASSERT_NE (dynamic_cast<VimoZembEditor*> (window.get()), nullptr);
        if (i % 10 == 0)
        {
            processor.midiRandomPending = true;
            // a tick or more: levels, a MIDI roll, the page timers
            EXPECT_TRUE (vimo::test::pumpMessagesUntil ([this] { return ! processor.midiRandomPending; }, 5000));
        }
        window.reset();
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
    }
    // Whatever the closed windows left queued (delayed calls, async updates) runs against nothing:
    // all that was posted, then a fixed time for anything delayed, which must do nothing.
    EXPECT_TRUE (vimo::test::pumpPostedMessages());
    vimo::test::pumpMessages (400);

    running = false;
    audio.join();
    processor.releaseResources();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore);
    // JUCE's default look and feel is its own again, not one that died with a window.
    EXPECT_EQ (dynamic_cast<vimo::zemb::LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}
