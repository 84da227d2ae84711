// A processor with nothing but the product's parameter layout and undo history, for testing what
// works on the parameter state (the layout, the pad engine) without the rest of the processor.
#pragma once

#include "processor/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vimo::test
{
class BareProcessor : public juce::AudioProcessor
{
public:
    BareProcessor() : apvts (*this, &undoManager, "VIMO_ZEMB", vimo::zemb::createLayout()) {}

    const juce::String getName() const override { return "BARE"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState apvts;
};
} // namespace vimo::test
