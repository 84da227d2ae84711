/*
 * Checks what a freshly built VimoZembProcessor tells its host and how it is linked to the
 * parameter table. The tests cover its name, tail and MIDI flags, the bus layouts it accepts, the
 * params and rawValues arrays indexed like the table, and the pad's target list. They also cover
 * the preset it starts on and the program calls over the factory preset list. Each test builds its
 * own processor, so no state carries over from one test to the next.
 */
#include <gtest/gtest.h>

#include "processor/ParameterLayout.h"
#include "content/FactoryPresets.h"
#include "processor/VimoZembProcessor.h"
#include "tests/support/UiMessages.h"

TEST (Processor, AnswersTheHostWithItsNameTailAndMidiFlags)
{
    VimoZembProcessor processor;
    EXPECT_EQ (processor.getName(), "VIMO TAMBRELO");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 12.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
}

TEST (Processor, AcceptsStereoOrMonoInWithStereoOutOnly)
{
    VimoZembProcessor processor;
    using Set = juce::AudioChannelSet;
    // Builds a layout with one output bus and, unless the input is disabled, one input bus.
    auto layout = [] (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout l;
        if (! in.isDisabled())
            l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };

    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::mono())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    // A layout with no input bus has fewer buses than the processor, and JUCE's
    // checkBusesLayoutSupported refuses that before asking. So the processor's own rule is asked
    // directly.
    EXPECT_FALSE (processor.isBusesLayoutSupported (layout (Set::disabled(), Set::stereo())));
}

TEST (Processor, FindsEveryTableParameterByIndex)
{
    VimoZembProcessor processor;
    ASSERT_EQ (processor.getParameters().size(), vimo::zemb::numParams + 4);
    for (int i = 0; i < vimo::zemb::numParams; ++i)
    {
        // params and rawValues are indexed like the table: entry i belongs to the row whose id is
        // getParamSpec (i).id. rawValues must hold the same pointer the parameter state gives for
        // that id.
        ASSERT_NE (processor.params[(size_t) i], nullptr);
        EXPECT_EQ (processor.params[(size_t) i]->getParameterID(), vimo::zemb::getParamSpec (i).id);
        EXPECT_EQ (processor.rawValues[(size_t) i], processor.apvts.getRawParameterValue (vimo::zemb::getParamSpec (i).id));
    }
    EXPECT_EQ (processor.apvts.state.getType().toString(), "VIMO_ZEMB");
}

TEST (Processor, PadTargetsLeaveOutDipsStepValuesAndBypass)
{
    // There are 84 targets in ascending table order. They leave out every dip row, every
    // step-value row and bypass, but keep the sequencer's rate, length, glide and gate.
    const auto targets = vimo::zemb::padTargetIndices();
    ASSERT_EQ (targets.size(), 84u);

    juce::StringArray ids;
    for (int i : targets)
        ids.add (vimo::zemb::getParamSpec (i).id);

    for (const auto& id : ids)
    {
        EXPECT_FALSE (id.startsWith ("dip")) << id;
        EXPECT_FALSE (id.startsWith ("seq_step")) << id;
    }
    EXPECT_FALSE (ids.contains ("bypass"));
    for (auto* kept : { "seq_rate", "seq_length", "seq_glide", "seq_gate" })
        EXPECT_TRUE (ids.contains (kept)) << kept;
    EXPECT_TRUE (std::is_sorted (targets.begin(), targets.end()));
}

TEST (Processor, StartsOnFjordSwellWithAnEmptyHistory)
{
    VimoZembProcessor processor;
    // What the parameter state's timer would copy into the history before anyone looks at it: now,
    // however busy the machine.
    juce::ignoreUnused (processor.apvts.copyState());
    EXPECT_TRUE (vimo::test::pumpPostedMessages());

    const auto& presets = vimo::zemb::getFactoryPresets();
    const auto fjord = std::find_if (presets.begin(), presets.end(), [] (auto& p) { return p.name == "Fjord Swell"; });
    ASSERT_NE (fjord, presets.end());

    EXPECT_EQ (processor.presetName, "Fjord Swell");
    EXPECT_EQ (processor.getCurrentProgram(), (int) (fjord - presets.begin()));
    EXPECT_FALSE (processor.undoManager.canUndo());

    // Expected values start from each row's default, with the preset's index-value pairs written
    // over them. The tolerance is 1e-3 relative to the value, and never less than 1e-3.
    auto expected = processor.currentValues();
    for (int i = 0; i < vimo::zemb::numParams; ++i)
        expected[(size_t) i] = vimo::zemb::getParamSpec (i).defaultValue;
    for (const auto& [index, value] : fjord->values)
        expected[(size_t) index] = value;
    const auto actual = processor.currentValues();
    for (int i = 0; i < vimo::zemb::numParams; ++i)
        EXPECT_NEAR (actual[(size_t) i], expected[(size_t) i], 1.0e-3f * std::max (1.0f, std::abs (expected[(size_t) i])))
            << vimo::zemb::getParamSpec (i).id;
}

TEST (Processor, ProgramsAreTheFactoryPresetsAndIgnoreIndicesOutsideTheList)
{
    VimoZembProcessor processor;
    const auto& presets = vimo::zemb::getFactoryPresets();
    ASSERT_EQ (processor.getNumPrograms(), (int) presets.size());
    EXPECT_EQ (processor.getProgramName (0), presets[0].name);
    EXPECT_EQ (processor.getProgramName (-1), "");
    EXPECT_EQ (processor.getProgramName ((int) presets.size()), "");

    // An index equal to the list size is one past its end, so the call must leave both the values
    // and the preset name as they were.
    const auto before = processor.currentValues();
    const auto name = processor.presetName;
    processor.setCurrentProgram ((int) presets.size());
    EXPECT_EQ (processor.currentValues(), before);
    EXPECT_EQ (processor.presetName, name);

    // An index inside the list loads that preset and names the processor after it.
    processor.setCurrentProgram (5);
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_EQ (processor.presetName, presets[5].name);
}
