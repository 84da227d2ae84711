// Every mouse gesture in the editor as one named undo step: a press anywhere opens an unnamed step,
// the release names it after what changed ("NAME  old > new", "NAME + n MORE"); a right-click or
// ctrl-click on a control opens its MIDI learn menu instead.
#include "ui/editor/VimoZembEditor.h"

#include "processor/VimoZembProcessor.h"
#include "ui/editor/MidiLearnMenu.h"
#include "ui/look/LearnClick.h"

#include <cmath>

namespace
{
constexpr int lateNamingMs = 300;   // changes the parameter state copies after the release still count
constexpr float sameValue = 1.0e-6f;

juce::String valueText (const juce::RangedAudioParameter& p, float plain)
{
    return p.getText (p.convertTo0to1 (plain), 24).trim();
}
} // namespace

void VimoZembEditor::keepRestingValues()
{
    if (! buttonHeld)
        restingValues = proc.currentValues();
}

void VimoZembEditor::mouseDown (const juce::MouseEvent& e)
{
    if (vimo::zemb::ui::isLearnClick (e))
    {
        if (const int target = vimo::zemb::ui::findMidiTarget (e.eventComponent, e.position); target >= 0)
        {
            juce::Component::SafePointer<VimoZembEditor> safe (this);
            vimo::zemb::ui::showMidiMenu (proc, target, *e.eventComponent,
                                          [safe] (const juce::String& text) { if (safe != nullptr) safe->say (text); });
            return;
        }
    }

    buttonHeld = true;
    gestureStart = restingValues;
    ++gestureCount;
    proc.undoManager.beginNewTransaction();
}

namespace
{
// Names the gesture once more after the delay, or, while a menu or dialog is open (a chip's choices
// opened by the press), once it has closed: its pick belongs to the press that opened it.
void nameLater (juce::Component::SafePointer<VimoZembEditor> safe, int gesture, std::function<void()> name)
{
    juce::Timer::callAfterDelay (lateNamingMs, [safe, gesture, name]
    {
        if (safe == nullptr || safe->gestureCount != gesture)
            return;
        if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
            nameLater (safe, gesture, name);
        else
            name();
    });
}
} // namespace

void VimoZembEditor::mouseUp (const juce::MouseEvent&)
{
    nameGesture();
    buttonHeld = false;

    juce::Component::SafePointer<VimoZembEditor> safe (this);
    nameLater (safe, gestureCount, [safe] { if (safe != nullptr) safe->nameGesture(); });
}

void VimoZembEditor::nameGesture()
{
    // The parameter state copies values into its tree, and so into the undo step, lazily: now.
    juce::ignoreUnused (proc.apvts.copyState());

    auto& undo = proc.undoManager;
    if (undo.getNumActionsInCurrentTransaction() <= 0 || undo.getCurrentTransactionName().isNotEmpty())
        return;

    const auto now = proc.currentValues();
    std::vector<int> changed;
    for (int i = 0; i < vimo::zemb::numParams; ++i)
        if (std::abs (now[(size_t) i] - gestureStart[(size_t) i]) > sameValue)
            changed.push_back (i);

    juce::String label ("CHANGE");
    if (! changed.empty())
    {
        const int first = changed.front();
        label = vimo::zemb::getParamSpec (first).name.toUpperCase();
        if (changed.size() == 1)
        {
            const auto& p = *proc.params[(size_t) first];
            label << "  " << valueText (p, gestureStart[(size_t) first]) << " > " << valueText (p, now[(size_t) first]);
        }
        else
        {
            label << " + " << juce::String ((int) changed.size() - 1) << " MORE";
        }
    }

    undo.setCurrentTransactionName (vimo::zemb::ui::HistoryPanel::name (label));
    restingValues = now;
}
