#include "ui/editor/VimoZembEditor.h"

#include "processor/VimoZembProcessor.h"

VimoZembEditor::VimoZembEditor (VimoZembProcessor& p) : AudioProcessorEditor (p), processor (p)
{
    setSize (960, 600);
    startTimer (50);
}

VimoZembEditor::~VimoZembEditor() { stopTimer(); }

void VimoZembEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::white);
    g.drawText ("VIMO TAMBRELO", getLocalBounds(), juce::Justification::centred);
}

void VimoZembEditor::timerCallback() {}
