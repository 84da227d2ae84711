// Whole value sets (presets, rolls, resets, templates) reach the parameters here, each as one
// named undo step.
#include "processor/VimoZembProcessor.h"

#include "content/DipRoll.h"
#include "content/FactoryPresets.h"
#include "content/StepPatterns.h"
#include "processor/UndoStepNames.h"

#include <cmath>
#include <utility>

using namespace vimo::zemb;

vimo::zemb::ParamValues VimoZembProcessor::currentValues() const
{
    ParamValues values {};
    for (int i = 0; i < numParams; ++i)
    {
        const auto* p = params[(size_t) i];
        values[(size_t) i] = p->convertFrom0to1 (p->getValue());
    }
    return values;
}

void VimoZembProcessor::flushParameterState()
{
    // copyState() flushes every pending parameter change into the tree through the undo manager.
    juce::ignoreUnused (apvts.copyState());
}

namespace
{
// The preset name and program as part of an undo step. Each undo or redo swaps them with the ones
// it holds, so it also keeps a name given in between (a SAVE under a new name) for the way back.
class PresetNameChange final : public juce::UndoableAction
{
public:
    PresetNameChange (VimoZembProcessor& p, const juce::String& name, int program)
        : processor (p), otherName (name), otherProgram (program) {}

    bool perform() override { swap(); return true; }
    bool undo() override { swap(); return true; }
    int getSizeInUnits() override { return 1; }

private:
    void swap()
    {
        std::swap (processor.presetName, otherName);
        std::swap (processor.currentProgram, otherProgram);
    }

    VimoZembProcessor& processor;
    juce::String otherName;
    int otherProgram;
};
} // namespace

void VimoZembProcessor::setValues (const ParamValues& values, const juce::String& label)
{
    setValues (values, label, presetName, currentProgram);
}

void VimoZembProcessor::setValues (const ParamValues& values, const juce::String& label,
                                   const juce::String& newPresetName, int newProgram)
{
    // Changes still waiting from before belong to the step they were made in, not to this one.
    flushParameterState();
    undoManager.beginNewTransaction (label);

    const auto current = currentValues();
    for (int i = 0; i < numParams; ++i)
    {
        const float value = values[(size_t) i];
        // A non-finite value would poison the parameter and everything the engine derives from it.
        if (! std::isfinite (value) || std::abs (value - current[(size_t) i]) <= 1.0e-6f)
            continue;

        auto* p = params[(size_t) i];
        p->beginChangeGesture();
        p->setValueNotifyingHost (p->convertTo0to1 (value));
        p->endChangeGesture();
    }

    // Without this, two calls close together would merge under the later name.
    flushParameterState();

    // A set that changed nothing is no step, and its name must not wait for the next change made
    // elsewhere (a knob turned later would be listed as this preset or reset). A new name alone is.
    if (undoManager.getNumActionsInCurrentTransaction() > 0 || newPresetName != presetName || newProgram != currentProgram)
        undoManager.perform (new PresetNameChange (*this, newPresetName, newProgram));
    else
        undoManager.beginNewTransaction();
}

void VimoZembProcessor::setParameterPlain (int index, float value)
{
    if (index < 0 || index >= numParams)
        return;

    auto* p = params[(size_t) index];
    p->beginChangeGesture();
    p->setValueNotifyingHost (p->convertTo0to1 (value));
    p->endChangeGesture();
}

void VimoZembProcessor::applyRandom (const ParamValues& values, const juce::String& description)
{
    if (! hasPreRoll || showingPreRoll)
    {
        preRollValues = currentValues();
        hasPreRoll = true;
    }

    setValues (values, undostep::name ("RANDOM  " + description));
    rollValues = values;
    showingPreRoll = false;
}

void VimoZembProcessor::loadFactoryPreset (int index)
{
    const auto& presets = getFactoryPresets();
    if (index < 0 || index >= (int) presets.size())
        return;

    const auto& preset = presets[(size_t) index];
    ParamValues values {};
    for (int i = 0; i < numParams; ++i)
        values[(size_t) i] = getParamSpec (i).defaultValue;
    for (const auto& [parameter, value] : preset.values)
        if (parameter >= 0 && parameter < numParams)
            values[(size_t) parameter] = value;

    setValues (values, undostep::name ("PRESET  " + preset.name), preset.name, index);
    hasPreRoll = false;
    showingPreRoll = false;
}

juce::String VimoZembProcessor::rollDips()
{
    juce::String description;
    const auto rolled = randomizeDips (currentValues(), random, description);
    setValues (rolled, undostep::name ("DIPS RANDOM"));
    return description;
}

juce::String VimoZembProcessor::rollSteps()
{
    // The pattern draws first, before anything else touches the generator.
    const auto pattern = randomStepPattern (random);
    setValues (applyStepPattern (currentValues(), pattern), undostep::name ("STEPS RANDOM"));
    return "RANDOM PATTERN, " + juce::String (pattern.length) + " STEPS";
}
