// The pad engine over a bare processor with the product's 201 parameters, and a log of change
// gestures per parameter.
#pragma once

#include "engine/ZembParams.h"
#include "processor/PadEngine.h"
#include "processor/ParameterLayout.h"
#include "tests/support/BareProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>

namespace vimo::test
{
// Counts value changes and gesture begins and ends per parameter ID.
struct GestureLog : juce::AudioProcessorListener
{
    // Maps each change the processor reports to its parameter ID, so a test can count the writes
    // to one target.
    void audioProcessorParameterChanged (juce::AudioProcessor* p, int index, float) override
    {
        ++changes[idOf (p, index)];
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* p, int index) override
    {
        ++begun[idOf (p, index)];
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* p, int index) override
    {
        ++ended[idOf (p, index)];
    }

    // Any parameter without an ID is counted under the empty string.
    static juce::String idOf (juce::AudioProcessor* p, int index)
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p->getParameters()[index]))
            return withId->paramID;
        return {};
    }

    // std::map's [] inserts zero for an unseen ID, so a parameter never touched gives 0. A
    // positive answer means gestures have begun but not yet ended.
    int open (const juce::String& id) { return begun[id] - ended[id]; }

    std::map<juce::String, int> changes, begun, ended;
};

inline vimo::pad::Engine::Setup makePadSetup (juce::AudioProcessorValueTreeState& apvts, const juce::File& userFile)
{
    vimo::pad::Engine::Setup setup;
    // Positions in targetParams follow the order of padTargetIndices; the engine's positions and
    // rig.position both index this list.
    for (int index : vimo::zemb::padTargetIndices())
        setup.targetParams.push_back (apvts.getParameter (vimo::zemb::getParamSpec (index).id));
    // The ID list is shared into the lambda, so groupName keeps working after the setup is moved
    // into the engine.
    auto ids = std::make_shared<juce::StringArray>();
    for (auto* p : setup.targetParams)
        ids->add (p->paramID);
    setup.groupName = [ids] (int position) { return vimo::zemb::groupNameOfId ((*ids)[position]); };
    setup.templates = vimo::pad::padTemplates();
    setup.userFile = userFile;
    setup.showRandom = true;
    setup.prefix = "pad";
    return setup;
}

// The processor, its pad engine (timer stopped: tests tick it by hand) and a scratch templates file.
struct PadRig
{
    PadRig()
    {
        processor.addListener (&gestures);
        // The listener is added before the engine exists, so any gesture the engine begins while
        // constructing is logged as well.
        engine = std::make_unique<vimo::pad::Engine> (processor.apvts, makePadSetup (processor.apvts, folder.getChildFile ("Pad Templates.xml")));
        // With the timer stopped, a tick happens only when a test calls timerCallback.
        engine->stopTimer();
    }

    ~PadRig()
    {
        // The engine goes first, so any gestures it ends while shutting down still reach the
        // listener.
        engine.reset();
        processor.removeListener (&gestures);
        folder.deleteRecursively();
    }

    juce::RangedAudioParameter& param (const juce::String& id) { return *processor.apvts.getParameter (id); }
    juce::RangedAudioParameter& axis (int a) { return param ("pad" + vimo::pad::axisLetter (a)); }
    float value (const juce::String& id) { return param (id).getValue(); }
    int position (const juce::String& id)
    {
        const auto& targets = engine->setup.targetParams;
        for (size_t p = 0; p < targets.size(); ++p)
            if (targets[p]->paramID == id)
                return (int) p;
        // An ID that is not a pad target gives -1.
        return -1;
    }

    // Moves the axes to (x, y) without the engine noticing, as if the pad had always been there.
    void placeQuietly (float x, float y)
    {
        engine->quiet = true;
        axis (0).setValueNotifyingHost (x);
        axis (1).setValueNotifyingHost (y);
        engine->quiet = false;
        // lastAxis is made to match the placed point, as if the engine had taken these values on a
        // tick of its own.
        engine->lastAxis[0] = x;
        engine->lastAxis[1] = y;
    }

    juce::ValueTree pad() { return processor.apvts.state.getChildWithName ("PAD"); }

    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("pad-test-" + juce::Uuid().toString()) };
    BareProcessor processor;
    GestureLog gestures;
    std::unique_ptr<vimo::pad::Engine> engine;
};

// Arguments come in corner order W, X, Y, Z, each target ID followed by whether that corner pulls
// it down.
inline vimo::pad::Template cornersOn (const juce::String& w, bool wDown, const juce::String& x, bool xDown,
                                      const juce::String& y, bool yDown, const juce::String& z, bool zDown)
{
    vimo::pad::Template t;
    t.name = "TEST CORNERS";
    t.corners = true;
    t.cornerTargets = { w, x, y, z };
    t.cornerDown = { wDown, xDown, yDown, zDown };
    return t;
}
} // namespace vimo::test
