#include <gtest/gtest.h>

#include "processor/VimoZembProcessor.h"

TEST (Processor, AnswersTheHostWithItsNameTailAndMidiFlags)
{
    VimoZembProcessor processor;
    EXPECT_EQ (processor.getName(), "VIMO TAMBRELO");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 12.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
}
