// The DIPS page, where the musician sets up what moves the sound by itself: the RAMP sweep, the
// 64-step STEPS sequencer and the sixteen DIPs through which RAMP, STEPS or ENV move fixed controls.
// Whole-set actions (clear, roll, templates, step patterns) are each one named undo step, and a line
// in the DIP BANK header says what the last of them did, or which template the settings match.
#pragma once

#include "ui/look/TimerWhileShowing.h"
#include "content/DipTemplates.h"
#include "content/UserDipTemplates.h"
#include "ui/look/Chip.h"
#include "ui/look/Dip.h"
#include "ui/look/RampDisplay.h"
#include "ui/look/StepEditor.h"
#include "ui/pages/Section.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

class VimoZembProcessor;

namespace vimo::zemb::ui
{

class DipsPage : public juce::Component, private juce::Timer
{
public:
    static constexpr int timerMs = 250;

    // DIP templates menu ids: SAVE, then factory template k, user template k, delete user template k.
    enum TemplatesMenuId : int { saveItem = 1, factoryBase = 100, mineBase = 300, deleteBase = 500 };

    explicit DipsPage (VimoZembProcessor& processor);
    ~DipsPage() override;

    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    // Follows the slot kinds for the DIP labels and names the template the settings match.
    void timerCallback() override;

    // The header buttons' actions.
    void clearDips();
    void randomDips();
    void clearSteps();
    void randomSteps();

    // The DIP templates menu, built from the current state, and what a pick does (0: nothing).
    juce::PopupMenu buildTemplatesMenu() const;
    void handleTemplatesMenu (int result);
    void showTemplates();

    // The step patterns menu (id = pattern + 1) and what a pick does.
    juce::PopupMenu buildPatternsMenu() const;
    void handlePatternsMenu (int result);
    void showPatterns (juce::Component* at);

    // What the templates menu's actions do, for the menu and the save dialog.
    void applyTemplate (const DipTemplate& dipTemplate);
    // Keeps the current RAMP and DIPs as a user template under a name the user typed.
    void saveTemplate (const juce::String& typedName);
    void deleteTemplate (const juce::String& name);

    // The name a typed template name is saved under: trimmed, upper case, at most 32 characters,
    // "MY DIPS" when nothing is left.
    static juce::String templateName (const juce::String& typed);

    // The line the status area shows now (empty: nothing is drawn).
    juce::String statusLine() const;

    VimoZembProcessor& processor;
    Section rampSection { "RAMP" }, stepsSection { "STEPS" }, bankSection { "DIP BANK" };
    RampDisplay rampDisplay;
    // Clock, shape and rate: a row under the RAMP title, which is too narrow to hold them beside it.
    std::vector<std::unique_ptr<Chip>> rampChips;
    StepEditor stepEditor;
    std::vector<std::unique_ptr<Dip>> dipStrips;
    juce::TextButton* templatesButton = nullptr;
    juce::TextButton* patternsButton = nullptr;
    juce::String statusText;
    juce::String matchedTemplate;
    int slotKinds = -1;
    std::vector<DipTemplate> myTemplates;

private:
    void showSaveDialog();
    void say (const juce::String& text);
    juce::String findMatchingTemplate (const ParamValues& values) const;

    // The refresh timer runs only while this shows.
    std::unique_ptr<TimerWhileShowing> refreshWhileShowing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DipsPage)
};

} // namespace vimo::zemb::ui
