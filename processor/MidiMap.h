// Links from the 2048 MIDI controller slots (16 channels x 128 controllers) to the controls and
// actions they drive, the MIDI learn state, and the mailboxes through which the audio thread hands
// program changes and actions to the message thread. The audio-thread side (handleController)
// never allocates or locks: every link is a fixed atomic looked up by slot.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace vimo
{
class MidiMap
{
public:
    static constexpr int numSlots = 2048;
    static constexpr int actionBase = 100000; // control target of MIDI action n is actionBase + n
    static constexpr int numActions = 10;

    struct Link
    {
        int channel = 1; // 1..16
        int cc = 0;      // 0..127
        int target = 0;  // control target number
    };

    // targets: the parameter object of every control target below actionBase, in target order.
    MidiMap (std::vector<juce::RangedAudioParameter*> targets, juce::String folderName);

    const std::vector<juce::RangedAudioParameter*> targets;
    const juce::String folderName;
    std::array<std::atomic<int>, numSlots> links {};      // target + 1, 0 = none
    std::array<std::uint8_t, numSlots> lastValues {};     // audio thread only
    std::atomic<int> learnTarget { -1 };
    std::atomic<int> lastLearned { 0 };                   // slot + 1, 0 = none
    std::atomic<int> pendingAction { -1 };
    std::atomic<int> pendingProgram { -1 };

    static int slotOf (int channel, int cc) { return (channel - 1) * 128 + cc; }

    juce::File defaultFile() const;
    juce::ValueTree toTree() const;
    std::vector<Link> getLinks() const;
    void fromTree (const juce::ValueTree& tree, bool save);
    // Writes the links to "MIDI Map.xml" (whole, through a temporary file); false when it could not.
    bool saveDefault() const;

    // Reads "MIDI Map.xml" at start-up. A file that exists but cannot be read as a map is moved
    // aside (never overwritten by the next save); the returned text says so, empty otherwise.
    juce::String loadDefault();

    void learn (int target) { learnTarget.exchange (target); }
    void cancelLearn() { learnTarget.exchange (-1); }
    // Both clear the links in memory and save the map; false when the file could not be written, so
    // the old links would come back at the next start.
    bool forget (int target);
    bool forgetAll();

    // Audio thread: one controller change, channel 1..16, controller and value 0..127.
    void handleController (int channel, int controller, int value);

private:
    JUCE_DECLARE_NON_COPYABLE (MidiMap)
};
} // namespace vimo
