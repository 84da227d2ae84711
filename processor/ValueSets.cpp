// Whole value sets (presets, rolls, resets, templates) reach the parameters here, each as one
// named undo step.
#include "processor/VimoZembProcessor.h"

#include "content/DipRoll.h"
#include "content/FactoryPresets.h"
#include "content/StepPatterns.h"
#include "processor/UndoStepNames.h"

#include <cmath>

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

void VimoZembProcessor::setValues (const ParamValues& values, const juce::String& label)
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
    // elsewhere (a knob turned later would be listed as this preset or reset).
    if (undoManager.getNumActionsInCurrentTransaction() == 0)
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

    setValues (values, undostep::name ("PRESET  " + preset.name));
    presetName = preset.name;
    currentProgram = index;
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
