// The titled panel that groups one module's controls on a page: the musician switches the module with
// the light by its title, turns its knobs, and right-clicks its title strip to switch it, let go of a
// held switch, put the module's settings back to the start in one undo step, or MIDI-learn its switch.
#pragma once

#include "ui/look/Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>
#include <vector>

class VimoZembProcessor;

namespace vimo::zemb::ui
{

/** The parameter indices a..b, both included. */
std::vector<int> range (int a, int b);

/** The memory vimo's settings: 0..11, then 167, 168, 169. */
std::vector<int> vimoParams();

/** Sets a component's alpha only when it would change what is drawn (JUCE keeps alpha as a byte). */
void setAlphaIfChanged (juce::Component& component, float alpha);

class Section : public juce::Component, public juce::TooltipClient
{
public:
    // Module menu item ids; a quick action j is quickBase + j.
    enum MenuId : int { switchModule = 1, resetModule = 2, learnModule = 3, quickBase = 100 };

    // Design numbers, in section coordinates.
    static constexpr int headerHeight = 40;   // the title strip that answers the mouse

    explicit Section (const juce::String& title);
    ~Section() override;

    Knob* addKnob (VimoZembProcessor& processor, int index, const juce::String& label);

    // Ties the section to its module switch (module < 0: no module), the settings RESET puts back
    // and the quick actions (menu text, the switch each lets go of).
    void setModule (VimoZembProcessor& processor, int module, std::vector<int> resetParams,
                    std::vector<std::pair<juce::String, int>> quickActions);

    template <typename Control, typename... Args>
    Control& addHeader (Args&&... args)
    {
        auto control = std::make_unique<Control> (std::forward<Args> (args)...);
        auto& ref = *control;
        addAndMakeVisible (ref);
        headers.push_back (std::move (control));
        return ref;
    }

    // The title without a leading "NN " number.
    juce::String shortTitle() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    juce::String getTooltip() override;

    // The module menu, built from the current state, and what a chosen item does (0: nothing).
    juce::PopupMenu buildModuleMenu() const;
    void handleModuleMenu (int result);
    void showModuleMenu();

    std::vector<std::unique_ptr<Knob>> knobs;
    juce::String title;
    int rows = 1;
    VimoZembProcessor* processor = nullptr;
    int moduleParam = -1;
    bool moduleOn = true;
    std::vector<int> params;
    std::vector<std::pair<juce::String, int>> quick;
    std::unique_ptr<juce::ParameterAttachment> moduleAttachment;
    std::vector<std::unique_ptr<juce::Component>> headers;
    juce::Component* side = nullptr;
    int sideWidth = 0;

private:
    void moduleChanged (float value);
    bool onModuleLight (juce::Point<int> p) const;
    void switchModuleAsOneStep();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Section)
};

} // namespace vimo::zemb::ui
