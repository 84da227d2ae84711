#include "ui/editor/VimoZembEditor.h"

#include "content/Randomiser.h"
#include "processor/VimoZembProcessor.h"

namespace
{
juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "VIMO TAMBRELO";
    options.filenameSuffix = ".settings";
    options.folderName = "Pellmark Kaltrow";
    options.osxLibrarySubFolder = "Application Support";
    options.millisecondsBeforeSaving = 3000;
    return options;
}
} // namespace

VimoZembEditor::VimoZembEditor (VimoZembProcessor& p)
    : AudioProcessorEditor (p), processor (p), settingsFile (std::make_unique<juce::PropertiesFile> (settingsOptions()))
{
    title.setText ("VIMO TAMBRELO", juce::dontSendNotification);
    title.setJustificationType (juce::Justification::centred);
    title.setFont (juce::Font (28.0f, juce::Font::bold));
    status.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (title);
    addAndMakeVisible (status);

    random.setSeedRandomly();
    messagesSeen = processor.messageCount;
    setSize (960, 600);
    startTimer (50);
}

VimoZembEditor::~VimoZembEditor() { stopTimer(); }

void VimoZembEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff101014)); }

void VimoZembEditor::resized()
{
    auto area = getLocalBounds();
    status.setBounds (area.removeFromBottom (28).reduced (8, 2));
    title.setBounds (area);
}

void VimoZembEditor::say (const juce::String& text) { status.setText (text, juce::dontSendNotification); }

void VimoZembEditor::timerCallback()
{
    if (processor.midiRandomPending)
    {
        processor.midiRandomPending = false;
        rollFromMidi();
    }

    if (processor.messageCount != messagesSeen)
    {
        messagesSeen = processor.messageCount;
        say (processor.message);
    }
}

void VimoZembEditor::rollFromMidi()
{
    // The stored roll: the amount in percent, "|", then the part keys separated by blanks.
    juce::StringArray parts { "VIMO", "COLOR", "DIPS" };
    float amount = 0.6f;
    const auto stored = settingsFile->getValue ("random");
    if (stored.containsChar ('|'))
    {
        amount = stored.upToFirstOccurrenceOf ("|", false, false).getFloatValue() / 100.0f;
        parts = juce::StringArray::fromTokens (stored.fromFirstOccurrenceOf ("|", false, false), " ", {});
        parts.removeEmptyStrings();
    }

    juce::String description;
    const auto rolled = vimo::zemb::randomizeParts (processor.currentValues(), parts, amount, random, description);
    processor.applyRandom (rolled, description);
    say ("RANDOM (MIDI)  |  " + description);
}
