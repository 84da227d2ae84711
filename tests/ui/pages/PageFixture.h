// What the page tests share: the real processor with a clean undo history, plain values in and out,
// and a settled parameter state, so that undo steps hold what the tests just did.
#pragma once

#include "engine/ZembParams.h"
#include "processor/UndoStepNames.h"
#include "processor/VimoZembProcessor.h"
#include "tests/support/UiMessages.h"

#include <gtest/gtest.h>

namespace vimo::test
{
// JUCE keeps a component's alpha as a byte.
constexpr float alphaStep = 0.5f / 255.0f;

struct PageFixture : ::testing::Test
{
    void SetUp() override
    {
        pumpPostedMessages();   // what the new processor posted, before the history is emptied
        processor.undoManager.clearUndoHistory();
    }

    float plain (int index) const { return processor.currentValues()[(size_t) index]; }

    // Several values as they would stand before a gesture: flushed, and in no undo step.
    void preset (std::initializer_list<std::pair<int, float>> values)
    {
        for (const auto& [index, value] : values)
            processor.setParameterPlain (index, value);
        juce::ignoreUnused (processor.apvts.copyState());
        processor.undoManager.clearUndoHistory();
    }

    int undoSteps() const
    {
        return processor.undoManager.getUndoDescriptions().size();
    }

    juce::String lastStepLabel() const
    {
        return zemb::undostep::labelOf (processor.undoManager.getUndoDescription());
    }

    VimoZembProcessor processor;
};
} // namespace vimo::test
