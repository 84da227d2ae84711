// Every mouse gesture in the editor as one named undo step: a press anywhere opens an unnamed step,
// the release names it after what changed ("NAME  old > new", "NAME + n MORE"); a right-click or
// ctrl-click on a control opens its MIDI learn menu instead. The pad's DRIVE plays, it does not edit:
// what it moves is neither in the step nor in the name.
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

void VimoZembEditor::takeRestingValues (const vimo::zemb::ParamValues& values)
{
    restingValues = values;
    restingPlays = proc.padEngine != nullptr ? proc.padEngine->plays : 0;
}

void VimoZembEditor::keepRestingValues()
{
    if (buttonHeld || gestureOpen)
        return;

    takeRestingValues (proc.currentValues());

    // A step a menu named for itself is closed here, so the next press's first change opens a step
    // of its own instead of joining that one. Unnamed changes between gestures (a controller, the
    // host) keep gathering in one step rather than one per tick.
    auto& undo = proc.undoManager;
    if (undo.getNumActionsInCurrentTransaction() == 0)
        undo.beginNewTransaction();   // a name given to a step that never came does not wait for a change
    else if (undo.getCurrentTransactionName().isNotEmpty())
    {
        juce::ignoreUnused (proc.apvts.copyState());
        undo.beginNewTransaction();
    }
    restingOpening = stepWatch.openings();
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

    auto& undo = proc.undoManager;
    // A press within moments of the last release: that gesture is done now. If it has a step, a
    // change this press's control made in its own mouseDown, before the editor heard of the press,
    // has joined that step; without one, a fresh step now is this press's own. (A pick from the last
    // press's menu was named as soon as the menu answered.)
    if (gestureOpen && ownedName.isNotEmpty())
        finishGesture (false);
    gestureOpen = false;

    buttonHeld = true;
    gestureStart = restingValues;
    gesturePlays = restingPlays;
    ++gestureCount;
    ownedName = {};

    // Controls that act in their own mouseDown (a bar slider jumping to the pointer, the pad's
    // settings, the step editor) have already opened a fresh, unnamed step: that step is this press's.
    const bool pressOpenedStep = undo.getNumActionsInCurrentTransaction() > 0
                              && stepWatch.openings() != restingOpening
                              && undo.getCurrentTransactionName().isEmpty();
    if (! pressOpenedStep)
        undo.beginNewTransaction();
}

void VimoZembEditor::mouseUp (const juce::MouseEvent&)
{
    nameGesture();
    buttonHeld = false;
    gestureOpen = true;
    lateNamingAt = juce::Time::getMillisecondCounter() + (juce::uint32) lateNamingMs;
    menuSeen = menuShowing();
    menuClosed = false;
    restingOpening = stepWatch.openings();
}

// The last naming of a released gesture, from the timer: after the delay, or, when the press opened a
// menu or dialog (a chip's choices), once it has closed, since its pick belongs to the press. The pick
// is named at once then: the next control's slider attachment opens a step of its own the moment it
// is pressed, before the editor hears of that press, and would leave the pick's step unnamed. A
// menu's answer reaches its handler in a message of its own after the menu has closed, so the naming
// waits one tick for it.
void VimoZembEditor::nameReleasedGesture()
{
    if (! gestureOpen || buttonHeld)
        return;
    if (menuShowing())
    {
        menuSeen = true;
        return;
    }
    if (menuSeen)
    {
        menuSeen = false;
        menuClosed = true;
        return;
    }
    if (menuClosed || juce::Time::getMillisecondCounter() >= lateNamingAt)
        finishGesture (true);
}

// The menu a released press opened has answered and its pick is applied: the press's step is named
// and closed now, before the next press can open its own and take the pick with it. A pick that
// opened a dialog is named when the dialog closes, by the tick.
void VimoZembEditor::menuPickApplied()
{
    if (! gestureOpen || buttonHeld || menuShowing())
        return;
    menuSeen = false;
    menuClosed = false;
    finishGesture (true);
}

bool VimoZembEditor::menuShowing()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
}

// A double-click acts after the release was named (a slider's return to its default, the loop
// display's whole-loop reset): name it now, so the change does not wait for the parameter state's
// next lazy copy.
void VimoZembEditor::mouseDoubleClick (const juce::MouseEvent&)
{
    nameGesture();
}

// The last naming of a gesture, then its step is closed: what comes later is not part of it. At
// the next press, changes still waiting in the parameter state came after the release was named
// and flushed, from the new press's own control: they are left for the new step.
void VimoZembEditor::finishGesture (bool flushWaitingChanges)
{
    nameGesture (flushWaitingChanges);
    gestureOpen = false;
    ownedName = {};
    if (! buttonHeld)
        takeRestingValues (proc.currentValues());

    auto& undo = proc.undoManager;
    if (undo.getNumActionsInCurrentTransaction() > 0)
        undo.beginNewTransaction();
    restingOpening = stepWatch.openings();
}

// This gesture's own step: the one it named (late changes may have joined it since), or a fresh
// unnamed one. After an undo, or once another step has opened, the current step is another.
bool VimoZembEditor::ownsCurrentStep() const
{
    const auto name = proc.undoManager.getCurrentTransactionName();
    if (ownedName.isEmpty())
        return name.isEmpty();
    return name == ownedName && stepWatch.openings() == ownedOpening;
}

void VimoZembEditor::nameGesture (bool flushWaitingChanges)
{
    // The parameter state copies values into its tree, and so into the undo step, lazily: now.
    if (flushWaitingChanges)
        juce::ignoreUnused (proc.apvts.copyState());

    auto& undo = proc.undoManager;
    if (undo.getNumActionsInCurrentTransaction() <= 0)
        return;

    // A step a control or menu named itself keeps its name.
    if (! ownsCurrentStep())
        return;

    const auto now = proc.currentValues();
    const auto* pad = proc.padEngine.get();
    std::vector<int> changed;
    for (int i = 0; i < vimo::zemb::numParams; ++i)
        if (std::abs (now[(size_t) i] - gestureStart[(size_t) i]) > sameValue
            && (pad == nullptr || ! pad->playedSince (*proc.params[(size_t) i], gesturePlays)))
            changed.push_back (i);

    juce::String label ("CHANGE");
    if (! changed.empty())
    {
        const int lowest = changed.front();
        label = vimo::zemb::getParamSpec (lowest).name.toUpperCase();
        if (changed.size() == 1)
        {
            const auto& p = *proc.params[(size_t) lowest];
            label << "  " << valueText (p, gestureStart[(size_t) lowest]) << " > " << valueText (p, now[(size_t) lowest]);
        }
        else
        {
            label << " + " << juce::String ((int) changed.size() - 1) << " MORE";
        }
    }

    ownedName = vimo::zemb::ui::HistoryPanel::name (label);
    ownedOpening = stepWatch.openings();
    undo.setCurrentTransactionName (ownedName);
    takeRestingValues (now);
}
