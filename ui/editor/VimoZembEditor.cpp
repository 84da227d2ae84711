/*
 * Builds the editor window and keeps its fixed 1000 x 640 Content surface scaled to the window's
 * width. The constructor wires each header key to processor calls or overlay toggles, reads the
 * skin, scale and drawing rate from the settings file, and starts the poll timer last. Content
 * hands painting and layout back to the editor, so all placement is in design units and resized()
 * only sets a scale transform. Every size passes through fittedScale, which limits it to
 * minScale..maxScale and, once a window exists, to the screen. applySkin and applySize write their
 * choices back to the settings file.
 */
#include "ui/editor/VimoZembEditor.h"

#include "processor/VimoZembProcessor.h"
#include "ui/editor/EditorSettings.h"
#include "ui/editor/ScreenFit.h"
#include "ui/pages/MirageView.h"

namespace
{
using vimo::zemb::ui::IconKey;

// In tab order; the same index picks the tooltip below and pageAt's page.
const char* const tabNames[] = { "PLAY", "LOOP", "FX", "DIPS" };

const char* const tabTips[] = {
    "PLAY: the MEMORY VIMO. It is always listening (3 minutes of the song); aim it into the past and REPEAT, "
    "GRAIN or PULSE what it finds.",
    "LOOP: the LOOPER. Record on purpose (LOOP), dub layers, undo them; the loop plays back through the effects.",
    "FX: the effects every sound goes through (COLOR, AGE, MOTION, ECHO, SPACE).",
    "DIPS: what moves by itself. RAMP and STEPS move any knob a DIP is switched on for.",
};
} // namespace

VimoZembEditor::Content::~Content() = default;
// Content holds no logic of its own; the editor paints and lays out in the design coordinates the
// transform then scales.
void VimoZembEditor::Content::paint (juce::Graphics& g) { editor.paintContent (g); }
void VimoZembEditor::Content::resized() { editor.layoutContent(); }

VimoZembEditor::VimoZembEditor (VimoZembProcessor& p)
    : AudioProcessorEditor (p),
      proc (p),
      randomIcon ("RANDOM: pick what changes (VIMO, COLOR, DIPS ...) and how much, then ROLL", IconKey::random),
      undoIcon ("UNDO (ctrl-Z)", IconKey::undo),
      redoIcon ("REDO (ctrl-shift-Z)", IconKey::redo),
      historyIcon ("HISTORY: every change, newest at the top; click one to go back to it", IconKey::history),
      resetIcon ("RESET: choose what to reset (the sound, a module, the loop, everything). Everything else stays; "
                 "UNDO takes it back. Your MIDI links, track name, skin and the song memory always stay",
                 IconKey::reset),
      midiIcon ("MIDI: what your controller is linked to. Right-click any knob, switch or button > MIDI LEARN; "
                "PROGRAM CHANGE picks a preset",
                IconKey::midi),
      padIcon ("PAD: the WXYZ pad. X, Y, Z and W each move a control (or four corners blend), with TEMPLATES, "
               "HOLD, DRIVE and MIDI LEARN",
               IconKey::pad),
      stepWatch (p.apvts.state, p.undoManager),
      playPage (p),
      loopPage (p),
      fxPage (p),
      dipsPage (p)
{
    skinKey.setName ("skin");
    skinKey.setTooltip ("SKIN (SPACE / VIMO) and SIZE (70 to 175 %). You can also drag the bottom-right corner.");
    nameSpot.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    nameSpot.setTooltip ("THANK YOU: the people behind this");
    random.setSeedRandomly();

    // Installed as JUCE's default too, so popup menus, dialogs and tooltips anywhere wear it.
    setLookAndFeel (&lookAndFeel);
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    addAndMakeVisible (content);
    content.addAndMakeVisible (nameSpot);
    // The credits page opens over the content, so it scales with the rest of the design.
    nameSpot.onClick = [this] { credits.showOver (content); };

    prevKey.getProperties().set ("style", "icon");
    nextKey.getProperties().set ("style", "icon");
    presetKey.getProperties().set ("style", "preset");
    saveKey.getProperties().set ("style", "pill");
    prevKey.onClick = [this]
    {
        const int n = proc.getNumPrograms();
        // Adding n keeps the left side non-negative before %, since C++ would give a negative
        // remainder: with 10 programs and program 0 current, (10 + 0 - 1) % 10 = 9 wraps to the
        // last.
        proc.loadFactoryPreset ((n + proc.getCurrentProgram() - 1) % n);
    };
    nextKey.onClick = [this]
    {
        const int n = proc.getNumPrograms();
        // With 10 programs and program 9 current, (10 + 9 + 1) % 10 = 0 wraps to the first.
        proc.loadFactoryPreset ((n + proc.getCurrentProgram() + 1) % n);
    };
    for (auto* key : std::initializer_list<juce::Button*> { &prevKey, &nextKey, &presetKey, &saveKey })
        content.addAndMakeVisible (*key);

    presetKey.onClick = [this] { showPresetMenu(); };
    saveKey.onClick = [this] { savePreset(); };
    midiIcon.onClick = [this] { showMidiLinks(); };
    // Taken before any press, so a gesture that begins before the first timer tick still has
    // values to compare against.
    takeRestingValues (proc.currentValues());

    undoIcon.onClick = [this] { proc.undoManager.undo(); };
    redoIcon.onClick = [this] { proc.undoManager.redo(); };
    for (auto* key : { &randomIcon, &undoIcon, &redoIcon, &historyIcon, &resetIcon, &padIcon, &midiIcon })
        content.addAndMakeVisible (*key);
    randomIcon.getProperties().set ("midiTarget", 100000);
    nextKey.getProperties().set ("midiTarget", 100003);
    prevKey.getProperties().set ("midiTarget", 100004);

    randomIcon.onClick = [this] { toggleRandomDock(); };
    historyIcon.onClick = [this] { toggleHistory(); };
    resetIcon.onClick = [this] { toggleResetPanel(); };
    padIcon.onClick = [this] { togglePad(); };
    skinKey.onClick = [this] { showViewMenu(); };

    // The power key drives parameter 39, the same index it carries as its midiTarget.
    powerKey = std::make_unique<ZembPowerKey> (*proc.params[39]);
    powerKey->setTooltip ("ON / OFF: the whole of TAMBRELO. OFF = only your dry sound; the echoes and reverb ring out "
                          "for a moment and stop. Every setting stays. (The same switch as the BYPASS footswitch.)");
    powerKey->getProperties().set ("midiTarget", 39);
    content.addAndMakeVisible (*powerKey);
    content.addAndMakeVisible (skinKey);

    settingsFile = vimo::zemb::ui::editorSettings::open();

    // The skin is stored as 1 for SPACE and 0 for VIMO, as applySkin writes it; any other non-zero
    // value also reads as SPACE.
    vimo::zemb::currentSkin() = vimo::zemb::ui::editorSettings::skin (*settingsFile) != 0 ? vimo::zemb::Skin::space
                                                                                         : vimo::zemb::Skin::vimo;
    // The colours are applied only after currentSkin is set, so the first paint already uses the
    // stored skin.
    lookAndFeel.applyColours();

    for (int i = 0; i < (int) tabs.size(); ++i)
    {
        auto& tab = tabs[(size_t) i];
        tab.setButtonText (tabNames[i]);
        tab.getProperties().set ("style", "tab");
        tab.onClick = [this, i] { showPage (i); };
        content.addAndMakeVisible (tab);
    }

    // The pages are added hidden; showPage (0) below makes PLAY the only visible one.
    for (int i = 0; i < (int) tabs.size(); ++i)
        if (auto* pageComponent = pageAt (i))
            content.addChildComponent (*pageComponent);
    addAndMakeVisible (tooltips);
    for (int i = 0; i < (int) tabs.size(); ++i)
        tabs[(size_t) i].setTooltip (tabTips[i]);

    showPage (0);

    setResizable (true, true);
    // 700 x 448 and 1750 x 1120 are the design at minScale and maxScale; keepInsideScreen lowers
    // the upper limit later to what the screen allows.
    setResizeLimits (700, 448, 1750, 1120);
    // With the aspect ratio fixed, the width alone decides the scale that resized() applies.
    getConstrainer()->setFixedAspectRatio ((double) designWidth / designHeight);

    // Listening to every child is what lets mouseDown and mouseUp bracket a gesture wherever it is
    // pressed.
    addMouseListener (this, true);
    setWantsKeyboardFocus (true);

    setSize (designWidth, designHeight);
    // Limited to the screen once the editor is in its window (parentHierarchyChanged).
    const float s = vimo::zemb::ui::editorSettings::scale (*settingsFile);
    // The stored scale is applied as it is: 1.15 gives 1150 x 736.
    setSize ((int) std::round (designWidth * s), (int) std::round (designHeight * s));

    const int rate = vimo::zemb::ui::editorSettings::animaRate (*settingsFile);
    vimo::zemb::ui::MirageView::viewRate() = rate;
    // Drawing rate 2 (STILL) keeps deciphering off whatever is stored.
    vimo::descifre::enabled() = rate != 2 && vimo::zemb::ui::editorSettings::descifre (*settingsFile);

    titleText.set ("TAMBRELO", juce::Time::getMillisecondCounterHiRes());
    // The preset name stands at once; only later changes decipher.
    const bool deciphering = vimo::descifre::enabled();
    vimo::descifre::enabled() = false;
    presetText.set (proc.presetName, 0.0);
    vimo::descifre::enabled() = deciphering;

    // The timer starts only once everything it polls exists.
    startTimer (timerMs);
}

VimoZembEditor::~VimoZembEditor()
{
    // The timer stops first, so no tick runs while members are being torn down.
    stopTimer();
    // A dock or panel open as the window closes keeps what was ticked, as closing it would.
    storeOverlayStates();
    // Nothing may draw with the look and feel once it is gone.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

juce::Component* VimoZembEditor::pageAt (int index)
{
    switch (index)
    {
        case 0:  return &playPage;
        case 1:  return &loopPage;
        case 2:  return &fxPage;
        case 3:  return &dipsPage;
        default: return nullptr;
    }
}

int VimoZembEditor::titleWidth()
{
    // The heading face depends on the skin, which is why applySkin lays the content out again.
    return (int) vimo::zemb::LookAndFeel::heading (22.0f).getStringWidthFloat ("TAMBRELO");
}

void VimoZembEditor::resized()
{
    // An 1150-pixel-wide window gives s = 1.15; the content keeps its 1000 x 640 bounds and only
    // the transform grows.
    const float s = (float) getWidth() / (float) designWidth;
    content.setBounds (0, 0, designWidth, designHeight);
    content.setTransform (juce::AffineTransform::scale (s, s));

    // Only the user's own drag of the corner or edge is remembered; a host's resize is not.
    if (settingsFile != nullptr
        && juce::Desktop::getInstance().getMainMouseSource().getCurrentModifiers().isAnyMouseButtonDown())
        settingsFile->setValue ("scale", (double) s);
}

void VimoZembEditor::layoutContent()
{
    const int tw = titleWidth();
    // The name spot and the power key both follow the title's width, so they shift when the skin
    // changes the face.
    nameSpot.setBounds (20, 8, tw + 8, 42);
    if (powerKey != nullptr)
        powerKey->setBounds (tw + 110, 15, 44, 28);

    presetKey.setBounds (338, 14, 120, 30);
    // The arrows flank the preset field: prev spans 306..332 and next starts at 464.
    prevKey.setBounds (presetKey.getX() - 32, 16, 26, 26);
    nextKey.setBounds (presetKey.getRight() + 6, 16, 26, 26);
    saveKey.setBounds (nextKey.getRight() + 14, 17, 54, 24);

    const int R = saveKey.getRight();
    int offset = 8;
    // The seven icons step 24 units from R + 8; the last one ends at R + 176, just before the skin
    // key at R + 178.
    for (auto* key : { &randomIcon, &undoIcon, &redoIcon, &historyIcon, &resetIcon, &padIcon, &midiIcon })
    {
        key->setBounds (R + offset, 16, 24, 26);
        offset += 24;
    }
    skinKey.setBounds (R + 178, 16, 26, 26);

    if (randomDock != nullptr)
        randomDock->setBounds (24, 440, 452, 176);
    if (resetPanel != nullptr)
    {
        // One row of chips for every five, rounded up: 7 chips give 2 rows, a panel from 440 to
        // 616, which ends at the status strip's top.
        const int rows = ((int) resetPanel->chips.size() + 4) / 5;
        resetPanel->setBounds (24, 500 - 30 * rows, 452, 116 + 30 * rows);
    }
    if (historyPanel != nullptr)
        historyPanel->setBounds (656, 64, 320, 400);
    if (padPanel != nullptr)
        padPanel->setBounds (150, 316, 700, 300);

    for (int i = 0; i < (int) tabs.size(); ++i)
        tabs[(size_t) i].setBounds (768 + 52 * i, 12, 52, 36);

    for (int i = 0; i < (int) tabs.size(); ++i)
        if (auto* pageComponent = pageAt (i))
            pageComponent->setBounds (24, 64, 952, 552);
}

void VimoZembEditor::showPage (int index)
{
    page = index;
    for (int k = 0; k < (int) tabs.size(); ++k)
    {
        if (auto* pageComponent = pageAt (k))
            pageComponent->setVisible (k == index);
        // dontSendNotification keeps the tabs' onClick from firing again while their state is set.
        tabs[(size_t) k].setToggleState (k == index, juce::dontSendNotification);
    }
}

void VimoZembEditor::applySkin (vimo::zemb::Skin skin)
{
    vimo::zemb::currentSkin() = skin;
    lookAndFeel.applyColours();

    if (settingsFile != nullptr)
    {
        settingsFile->setValue ("skin", skin == vimo::zemb::Skin::space ? 1 : 0);
        settingsFile->saveIfNeeded();
    }

    // An open pad panel took its colours when it was built: build it again in the new ones.
    if (padPanel != nullptr)
    {
        // Closing and then opening the pad panel builds it again in the new colours.
        togglePad();
        togglePad();
    }

    // The title, and with it the name spot and the meters, has another width in the other face.
    layoutContent();
    content.repaint();
    repaint();
}

float VimoZembEditor::fittedScale (float scale) const
{
    namespace fit = vimo::zemb::ui::screenFit;
    // Off the screen (rendered for a picture) any size goes.
    if (getPeer() == nullptr)
        return juce::jlimit (minScale, maxScale, scale);
    // With a window, the scale is also limited so the design's aspect, plus the window frame, fits
    // the usable screen area.
    return fit::limit (scale, fit::usableArea (*this), fit::frameAround (*this), { designWidth, designHeight }, minScale,
                       maxScale);
}

void VimoZembEditor::keepInsideScreen()
{
    // The largest scale the screen allows becomes the corner's upper drag limit; the lower limit
    // stays at 700 x 448.
    const float largest = fittedScale (maxScale);
    setResizeLimits (700, 448, (int) std::round (designWidth * largest), (int) std::round (designHeight * largest));
}

void VimoZembEditor::parentHierarchyChanged()
{
    AudioProcessorEditor::parentHierarchyChanged();
    if (getPeer() == nullptr)
        return;
    // Before the window shows, with a typical frame; again once the window has grown round the
    // editor and its frame is known.
    keepInsideScreen();
    // The SafePointer skips the call when the editor has been deleted before the message runs.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<VimoZembEditor> (this)]
    {
        if (safe != nullptr)
            safe->keepInsideScreen();
    });
}

void VimoZembEditor::applySize (float scale)
{
    // The stored value is the fitted one: asking for 1.75 on a screen that allows only 1.4 gives
    // 1400 x 896 and stores 1.4.
    const float s = fittedScale (scale);
    setSize ((int) std::round (designWidth * s), (int) std::round (designHeight * s));

    if (settingsFile != nullptr)
    {
        // Stored here whether or not a mouse button is down, unlike in resized(), because this
        // size was picked on purpose from the menu.
        settingsFile->setValue ("scale", (double) s);
        settingsFile->saveIfNeeded();
    }
}
