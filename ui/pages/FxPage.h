// The FX page, where the musician shapes what follows the memory vimo: the filter and its envelope,
// the two effect slots, tape age, echo and space, each in its own module section. The envelope's
// key says where the envelope goes and, on a click, switches its route to the filter or sets up a
// working envelope filter in one undo step.
#pragma once

#include "ui/look/TimerWhileShowing.h"
#include "ui/pages/Section.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VimoZembProcessor;

namespace vimo::zemb::ui
{

class FxPage : public juce::Component, private juce::Timer
{
public:
    // The envelope's level as a bar and a light while it is open (triggered).
    class EnvMeter : public juce::Component, public juce::SettableTooltipClient, private juce::Timer
    {
    public:
        explicit EnvMeter (VimoZembProcessor& processor);
        void paint (juce::Graphics& g) override;

        VimoZembProcessor* processor;

    private:
        void timerCallback() override;

        std::unique_ptr<TimerWhileShowing> refreshWhileShowing;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvMeter)
    };

    static constexpr int timerMs = 125;

    explicit FxPage (VimoZembProcessor& processor);
    ~FxPage() override;

    void resized() override;
    void timerCallback() override;

    // The ENV > FILTER key's click: the route to the filter off or back on, or, when the envelope
    // drives no filter, a working envelope filter; either way one named undo step.
    void envKeyClicked();

    VimoZembProcessor& processor;
    Section filter { "FILTER" }, env { "ENV" }, color { "COLOR" }, motion { "MOTION" }, age { "AGE" },
        echo { "ECHO" }, space { "SPACE" };
    EnvMeter envMeter;
    Knob* threshKnob = nullptr;
    Knob* filterEnvKnob = nullptr;
    juce::TextButton* envKey = nullptr;

private:
    float plain (int index) const;
    bool filterRoute() const;

    // The refresh timer runs only while this shows.
    std::unique_ptr<TimerWhileShowing> refreshWhileShowing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxPage)
};

} // namespace vimo::zemb::ui
