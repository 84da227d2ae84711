// What the pad panel tests share: the real processor with a settled state and an empty history, a
// pad panel over its pad engine in the design's 700 x 300, and what the panel said and asked for.
#pragma once

#include "processor/VimoZembProcessor.h"
#include "tests/processor/PadFixture.h"
#include "tests/support/UiMessages.h"
#include "ui/pad/PadPanel.h"

#include <gtest/gtest.h>

namespace vimo::test
{
struct PadPanelRig : ::testing::Test
{
    PadPanelRig()
    {
        forgetUserTemplates();
        processor.addListener (&gestures);
        pumpPostedMessages();   // what the new processor posted, before the history is emptied
        settle();
        panel = std::make_unique<pad::Panel> (
            engine, pad::skinStyle(),
            [this] (const std::vector<int>& axes, const juce::String& title, juce::Component* at)
            {
                learnAxes = axes;
                learnTitle = title;
                learnAt = at;
            },
            [this] (const juce::String& text) { said.add (text); });
        panel->setSize (700, 300);
    }

    ~PadPanelRig() override
    {
        panel.reset();
        processor.removeListener (&gestures);
        forgetUserTemplates();
    }

    // Tests in one process share a home folder: each starts without user templates.
    void forgetUserTemplates()
    {
        const auto file = processor.padEngine->setup.userFile;
        file.deleteRecursively();
        for (const auto& aside : file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "Pad Templates (*"))
            aside.deleteFile();
    }

    // Values flushed into the state and the history emptied: what follows is the test's own.
    void settle()
    {
        juce::ignoreUnused (processor.apvts.copyState());
        processor.undoManager.clearUndoHistory();
    }

    int undoSteps() const { return processor.undoManager.getUndoDescriptions().size(); }

    // The first target positions of continuous parameters, as the pad's targets for these tests.
    std::vector<int> continuousTargets (int count) const
    {
        std::vector<int> found;
        for (int p = 0; p < (int) engine.targetParams.size() && (int) found.size() < count; ++p)
            if (engine.targetParams[(size_t) p]->getNumSteps() >= 1000)
                found.push_back (p);
        return found;
    }

    float targetValue (int position) const { return engine.targetParams[(size_t) position]->getValue(); }
    juce::String idOf (int position) const { return engine.targetParams[(size_t) position]->paramID; }

    // The pad point (u, v) in the panel's coordinates.
    juce::Point<float> at (float u, float v) const { return panel->onScreen (u, v); }

    VimoZembProcessor processor;
    pad::Engine& engine = *processor.padEngine;
    GestureLog gestures;
    std::unique_ptr<pad::Panel> panel;
    juce::StringArray said;
    std::vector<int> learnAxes;
    juce::String learnTitle;
    juce::Component* learnAt = nullptr;
};
} // namespace vimo::test
