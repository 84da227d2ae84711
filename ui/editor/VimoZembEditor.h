// The editor window the standalone wrapper shows for the processor: a title and the one-line status
// line, and the 50 ms timer that shows the processor's status texts and performs a MIDI RANDOM
// asked for while the editor is open.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VimoZembProcessor;

class VimoZembEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit VimoZembEditor (VimoZembProcessor&);
    ~VimoZembEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Shows a text on the status line.
    void say (const juce::String& text);
    juce::String statusText() const { return status.getText(); }

    // The editor's own settings file.
    juce::PropertiesFile& settings() { return *settingsFile; }

private:
    void timerCallback() override;
    void rollFromMidi();

    VimoZembProcessor& processor;
    juce::Label title, status;
    std::unique_ptr<juce::PropertiesFile> settingsFile;
    juce::Random random;
    int messagesSeen = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VimoZembEditor)
};
