#include "processor/VimoZembProcessor.h"

#include "ui/editor/VimoZembEditor.h"

VimoZembProcessor::VimoZembProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

VimoZembProcessor::~VimoZembProcessor() = default;

const juce::String VimoZembProcessor::getName() const { return "VIMO TAMBRELO"; }

void VimoZembProcessor::prepareToPlay (double, int) {}
void VimoZembProcessor::releaseResources() {}

bool VimoZembProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    const auto in = layouts.getMainInputChannelSet();
    return out == juce::AudioChannelSet::stereo()
           && (in == juce::AudioChannelSet::stereo() || in == juce::AudioChannelSet::mono());
}

void VimoZembProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    if (getTotalNumInputChannels() == 1 && buffer.getNumChannels() > 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
    midi.clear();
}

juce::AudioProcessorEditor* VimoZembProcessor::createEditor() { return new VimoZembEditor (*this); }

void VimoZembProcessor::getStateInformation (juce::MemoryBlock&) {}
void VimoZembProcessor::setStateInformation (const void*, int) {}

// The wrapper's entry point: one processor per instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new VimoZembProcessor(); }
