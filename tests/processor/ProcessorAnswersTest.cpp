#include <gtest/gtest.h>

#include "processor/ParameterLayout.h"
#include "processor/VimoZembProcessor.h"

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
    EXPECT_FALSE (processor.isBusesLayoutSupported (layout (Set::disabled(), Set::stereo())));
}

TEST (Processor, FindsEveryTableParameterByIndex)
{
    VimoZembProcessor processor;
    ASSERT_EQ (processor.getParameters().size(), vimo::zemb::numParams + 4);
    for (int i = 0; i < vimo::zemb::numParams; ++i)
    {
        ASSERT_NE (processor.params[(size_t) i], nullptr);
        EXPECT_EQ (processor.params[(size_t) i]->getParameterID(), vimo::zemb::getParamSpec (i).id);
        EXPECT_EQ (processor.rawValues[(size_t) i], processor.apvts.getRawParameterValue (vimo::zemb::getParamSpec (i).id));
    }
    EXPECT_EQ (processor.apvts.state.getType().toString(), "VIMO_ZEMB");
}

TEST (Processor, PadTargetsLeaveOutDipsStepValuesAndBypass)
{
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
