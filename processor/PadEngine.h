// The pad: four axes X, Y, Z, W that move up to four chosen controls, directly (AXES), as a blend
// of four corner pulls (CORNERS), or along a figure in time with the beat (DRIVE). Settings live in
// the "PAD" child of the parameter state, so they are saved with the song and undoable. Everything
// runs on the message thread from a 16 ms timer, except parameterChanged, which a MIDI-linked axis
// may call on the audio thread: it only reads `quiet` and raises a `moved` flag (no allocation).
#pragma once

#include "processor/PadDrive.h"
#include "processor/PadTemplates.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

namespace vimo::pad
{
class Engine : public juce::Timer,
               public juce::AudioProcessorValueTreeState::Listener,
               public juce::ValueTree::Listener
{
public:
    struct Setup
    {
        std::vector<juce::RangedAudioParameter*> targetParams;  // the pad-targetable parameters, in index order
        std::function<juce::String (int)> groupName;            // group of a target position, for the panel's menu
        std::vector<Template> templates;                        // the built-in templates; the first is the default
        juce::File userFile;                                    // "Pad Templates.xml"
        bool showRandom = true;
        juce::String prefix { "pad" };                          // ID prefix of the four axis parameters
    };

    struct Touch
    {
        int target = -1;     // position in targetParams
        float start = 0.0f;  // its normalised value when the touch began
    };

    Engine (juce::AudioProcessorValueTreeState& state, Setup setupToUse);
    ~Engine() override;

    // Settings, read from the "PAD" child (created without undo when missing).
    bool isOn() const;
    bool isHold() const;
    bool isCorners() const;
    bool isDriveOn() const;
    int driveShape() const;
    int driveRate() const;
    float driveSize() const;
    juce::String templateName() const;
    bool cornerDown (int i) const;
    int axisTarget (int i) const;    // target position, -1 = none
    int cornerTarget (int i) const;
    int target (int i) const;        // the corner's in CORNERS mode, else the axis's

    /** Sets a "PAD" property through the undo manager (joining the current transaction). */
    void set (const juce::String& key, const juce::var& value);
    void beginTouch();
    /** Ends an open touch: its gestures end, the touched list is cleared. */
    void endTouch();
    void setDrive (bool on);
    juce::String valueText (int position, float value) const;
    void ensureSetup();

    void applyTemplate (const Template& t, bool undoable);
    std::vector<Template> userTemplates() const;
    /** True when "Pad Templates.xml" was written (see writeTemplatesFile). */
    bool writeUserTemplates (const std::vector<Template>& list);

    int numTargets() const { return (int) setup.targetParams.size(); }

    juce::AudioProcessorValueTreeState& apvts;
    const Setup setup;

    // The set-up's lists as the pad panel reads them: targets by position, their groups, the
    // built-in templates, and whether the panel offers RANDOM.
    const std::vector<juce::RangedAudioParameter*>& targetParams = setup.targetParams;
    const std::function<juce::String (int)>& groupName = setup.groupName;
    const std::vector<Template>& templates = setup.templates;
    bool allowRandom = setup.showRandom;

    // The four axis parameters X, Y, Z, W (each may be absent), also by name.
    std::array<juce::RangedAudioParameter*, 4> axisParams {};
    juce::RangedAudioParameter* const& padX = axisParams[0];
    juce::RangedAudioParameter* const& padY = axisParams[1];
    juce::RangedAudioParameter* const& padZ = axisParams[2];
    juce::RangedAudioParameter* const& padW = axisParams[3];

    // Raised by parameterChanged on whichever thread moved an axis; taken by the timer (exchange).
    std::array<std::atomic<bool>, 4> moved {};
    std::atomic<bool>& movedX = moved[0];
    std::atomic<bool>& movedY = moved[1];
    // Each axis as the timer last saw it.
    std::array<float, 4> lastAxis {};
    float& lastX = lastAxis[0];
    float& lastY = lastAxis[1];

    bool touching = false;
    bool handOnPad = false;                 // the pad panel's pointer is down on its pad
    std::atomic<bool> quiet { false };      // read by parameterChanged, which may run on the audio thread
    std::atomic<bool> resync { false };
    float touchStartX = 0.5f, touchStartY = 0.5f;   // X and Y when the current touch began
    std::vector<Touch> touched;
    juce::uint32 lastMoveMs = 0;
    int changeCount = 0;

    // DRIVE plays its moves, as a host's automation does, rather than editing: each played write
    // is numbered, so that the editor can leave what DRIVE moved out of a gesture's step and name.
    juce::uint64 plays = 0;   // the number of the latest played write
    // True when DRIVE has written the parameter since play number `mark`.
    bool playedSince (const juce::AudioProcessorParameter& param, juce::uint64 mark) const;

    // The host transport, written once per block by the audio thread.
    std::atomic<double> hostTempo { 120.0 };
    std::atomic<double> hostBeat { 0.0 };
    std::atomic<bool> hostPlaying { false };

    juce::Point<float> driveCentre { 0.5f, 0.5f };   // the point the figure moves around, 0..1
    double drivePhase = 0.0;   // cycles, while the host is not playing; 0 restarts a turn
    double lastTickMs = 0.0;   // 0 = no tick yet
    juce::int64 driftStep = -1;   // the DRIFT quarter cycle under way; -1 starts afresh from driveCentre
    juce::Point<float> driftFrom, driftTo;
    juce::Random driftRandom;

    float axisValue (int axis) const;  // normalised, 0 for a missing axis

    void timerCallback() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

private:
    juce::ValueTree pad() const;
    int positionOf (const juce::var& id) const;
    void writeCorners (bool played);
    void runDrive (double dt);
    // Sets a parameter; a played write also reaches the parameter state's tree at once, without the
    // undo manager, so the state's later copy finds nothing left to record as an undo step.
    void write (juce::RangedAudioParameter& param, float value, bool played);

    std::array<float, 2> playedAxis { -1.0f, -1.0f };   // X and Y as DRIVE last set them
    std::vector<juce::uint64> playedAt;                  // by parameter index: the play number of its last played write

    std::array<juce::String, 4> axisIds;  // made once, so parameterChanged compares without allocating

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Engine)
};
} // namespace vimo::pad
