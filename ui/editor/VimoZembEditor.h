// The editor window the standalone wrapper shows for the processor.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VimoZembProcessor;

class VimoZembEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit VimoZembEditor (VimoZembProcessor&);
    ~VimoZembEditor() override;

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;

    VimoZembProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VimoZembEditor)
};
