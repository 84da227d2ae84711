#include "processor/VimoZembProcessor.h"

#include "content/FactoryPresets.h"
#include "content/ProductFolder.h"
#include "processor/ParameterLayout.h"
#include "ui/editor/VimoZembEditor.h"

using namespace vimo::zemb;

VimoZembProcessor::VimoZembProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, &undoManager, "VIMO_ZEMB", createLayout())
{
    random.setSeedRandomly();

    for (int i = 0; i < numParams; ++i)
    {
        const auto& id = getParamSpec (i).id;
        params[(size_t) i] = apvts.getParameter (id);
        rawValues[(size_t) i] = apvts.getRawParameterValue (id);
        jassert (params[(size_t) i] != nullptr && rawValues[(size_t) i] != nullptr);
    }

    for (int i = 0; i < numParams; ++i)
        stagedValues[(size_t) i] = getParamSpec (i).defaultValue;

    // The first call carries the earlier product's folder over, once.
    juce::ignoreUnused (productFolder());

    // The pad: its targets, built-in templates and user file, then the engine, which writes its
    // default template without undo before the history is cleared below.
    {
        vimo::pad::Engine::Setup padSetup;
        for (int index : padTargetIndices())
            padSetup.targetParams.push_back (params[(size_t) index]);
        padSetup.groupName = [targets = padSetup.targetParams] (int position)
        {
            auto* param = targets[(size_t) position];
            return param != nullptr ? groupNameOfId (param->paramID) : juce::String();
        };
        padSetup.templates = vimo::pad::padTemplates();
        padSetup.userFile = productFolder().getChildFile ("Pad Templates.xml");
        padSetup.showRandom = true;
        padSetup.prefix = "pad";
        padEngine = std::make_unique<vimo::pad::Engine> (apvts, std::move (padSetup));
    }

    std::vector<juce::RangedAudioParameter*> midiTargets (params.begin(), params.end());
    for (int axis = 0; axis < 4; ++axis)
        midiTargets.push_back (apvts.getParameter (juce::String ("pad") + padAxisLetters[axis]));
    midiMap = std::make_unique<vimo::MidiMap> (std::move (midiTargets), "VIMO TAMBRELO");
    if (const auto problem = midiMap->loadDefault(); problem.isNotEmpty())
        postMessage (problem);

    const auto& presets = getFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
    {
        if (presets[i].name == "Fjord Swell")
        {
            loadFactoryPreset ((int) i);
            // The preset's changes must be in the tree before the history is cleared, or the
            // parameter state's timer would add them later as a stray first undo step.
            flushParameterState();
            undoManager.clearUndoHistory();
            break;
        }
    }

    startTimer (100);
}

VimoZembProcessor::~VimoZembProcessor()
{
    stopTimer();

    // Band: the audio thread has stopped; the members then release sourceStore and the retire list.
    engine.bandSource.store (nullptr, std::memory_order_release);
    leaveBand();
}

const juce::String VimoZembProcessor::getName() const { return "VIMO TAMBRELO"; }
double VimoZembProcessor::getTailLengthSeconds() const { return 12.0; }
bool VimoZembProcessor::acceptsMidi() const { return true; }
bool VimoZembProcessor::producesMidi() const { return false; }
bool VimoZembProcessor::isMidiEffect() const { return false; }
bool VimoZembProcessor::hasEditor() const { return true; }
juce::AudioProcessorEditor* VimoZembProcessor::createEditor() { return new VimoZembEditor (*this); }

int VimoZembProcessor::getNumPrograms() { return (int) getFactoryPresets().size(); }
int VimoZembProcessor::getCurrentProgram() { return currentProgram; }
void VimoZembProcessor::setCurrentProgram (int index) { loadFactoryPreset (index); }

const juce::String VimoZembProcessor::getProgramName (int index)
{
    const auto& presets = getFactoryPresets();
    return index >= 0 && index < (int) presets.size() ? presets[(size_t) index].name : juce::String();
}
void VimoZembProcessor::changeProgramName (int, const juce::String&) {}
void VimoZembProcessor::releaseResources() {}

bool VimoZembProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
           && (in == juce::AudioChannelSet::stereo() || in == juce::AudioChannelSet::mono());
}

// The wrapper's entry point: one processor per instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new VimoZembProcessor(); }
