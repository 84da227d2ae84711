// The audio processor that the host or the standalone wrapper talks to: it owns the parameter
// state and its undo history, runs the sound engine block by block, and answers the host.
#pragma once

#include "engine/MemoryStore.h"
#include "engine/ZembEngine.h"
#include "engine/ZembParams.h"
#include "processor/LastLoop.h"
#include "processor/LoopCodec.h"
#include "processor/MidiMap.h"
#include "processor/PadEngine.h"
#include "processor/StateBlock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

class VimoZembProcessor : public juce::AudioProcessor, private juce::Timer
{
public:
    VimoZembProcessor();
    ~VimoZembProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void updateTrackProperties (const TrackProperties& properties) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState apvts;
    std::array<juce::RangedAudioParameter*, vimo::zemb::numParams> params {};
    std::array<std::atomic<float>*, vimo::zemb::numParams> rawValues {};
    vimo::zemb::ParamValues stagedValues {};
    vimo::zemb::ZembEngine engine;

    juce::String presetName { "INIT" };
    // The roll memory the random dock switches between: the values before the last roll and the
    // rolled values; hasPreRoll says the first are held, showingPreRoll that they are in force.
    bool hasPreRoll = false;
    bool showingPreRoll = false;
    vimo::zemb::ParamValues preRollValues {};
    vimo::zemb::ParamValues rollValues {};
    int currentProgram = 0;

    juce::String bandId, bandName, sourceId;
    bool bandJoined = false, userNamed = false;
    // Keeps alive the band member's store that the engine reads through its bandSource pointer.
    std::shared_ptr<const vimo::zemb::MemoryStore> sourceStore;
    // Store references the audio thread may still be reading, with the millisecond counter at which
    // they were let go; each is released once it is more than retireMs old.
    std::vector<std::pair<std::shared_ptr<const vimo::zemb::MemoryStore>, juce::uint32>> retired;

    // A recorded loop waiting to go back into the looper: kept aside by a prepare, or read from a
    // loaded state before the first prepare (StateBlock.cpp).
    using KeptLoop = vimo::zemb::StoredLoop;
    std::unique_ptr<KeptLoop> keptLoop;
    // The looper's loop for a saved state, with its last whole copy for when the copy is overtaken.
    vimo::zemb::LastLoop lastLoop;

    bool prepared = false;
    std::unique_ptr<vimo::MidiMap> midiMap;

    std::atomic<int> midiChannel { 0 };
    std::atomic<int> outChannel { 1 };
    std::atomic<bool> programChange { true };
    std::atomic<bool> midiThru { false };
    juce::MidiBuffer filteredMidi;
    // The pad; the audio thread hands it the host transport through its hostTempo, hostBeat and
    // hostPlaying atomics once per block.
    std::unique_ptr<vimo::pad::Engine> padEngine;

    bool midiRandomPending = false;
    juce::Random random;
    juce::String message;
    int messageCount = 0;

    // Whole value sets as single named undo steps. The step also carries the preset name and
    // program, so undo and redo bring back the name that went with the sound; the form with a name
    // loads a preset under it, the other keeps the current one.
    void setValues (const vimo::zemb::ParamValues& values, const juce::String& label);
    void setValues (const vimo::zemb::ParamValues& values, const juce::String& label, const juce::String& newPresetName,
                    int newProgram);
    // One parameter to a plain value (limited to its range) as one complete change gesture.
    void setParameterPlain (int index, float value);
    void loadFactoryPreset (int index);
    void applyRandom (const vimo::zemb::ParamValues& values, const juce::String& description);
    juce::String rollDips();
    juce::String rollSteps();

    // The saved state (StateBlock.cpp): the parameter part with presetName, version and mixLaw;
    // prepareToPlay's keeping of the loop aside, and the hand-over of a kept loop to the looper
    // (resampled when the rate changed).
    juce::ValueTree makeStateTree();
    void keepLoopAside();
    void giveBackLoop();

    // MIDI: what a control target is called, and the message-thread half of MIDI learn, program
    // changes and actions, run every 100 ms.
    juce::String describeMidiTarget (int target) const;
    void runMidi();
    static juce::String getMidiActionName (int action);

    // The plain value every parameter holds now, by its own range.
    vimo::zemb::ParamValues currentValues() const;

    // The band (ProcessorBand.cpp). Message thread only; the audio thread sees nothing but the
    // engine's bandSource pointer. nowMs is the millisecond counter, passed in so tests need not wait.
    static constexpr juce::uint32 retireMs = 2000;   // far longer than any chunk can still be reading
    void joinBand();
    void refreshSource (juce::uint32 nowMs = juce::Time::getMillisecondCounter());
    void setSourceId (const juce::String& id);
    // Before a prepare replaces the engine's own store: the engine stops reading the band source and
    // its reference waits in the retire list.
    void letGoOfSource (juce::uint32 nowMs = juce::Time::getMillisecondCounter());
    // Leaves the band when joined.
    void leaveBand();
    // A loaded state's band id: leaves under the old id and, once prepared, joins under the new one
    // (which joinBand replaces when another member already holds it).
    void takeBandId (const juce::String& id);
    // A host's or the user's track name as the band shows it: trimmed, upper case, at most 16
    // characters; empty when nothing usable is left.
    static juce::String bandNameFrom (const juce::String& text);

private:
    void timerCallback() override;
    // The parameter state copies changes into its tree (and so into the undo history) lazily on its
    // own timer; this copies them now, so they land in the transaction that made them.
    void flushParameterState();
    void postMessage (const juce::String& text);

    // The audio path's steps.
    void filterMidi (juce::MidiBuffer& midi);
    void scanMidi (const juce::MidiBuffer& midi);
    void publishReadouts (float inPeak, float outPeak);
    void requestLoop (int bits);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VimoZembProcessor)
};
