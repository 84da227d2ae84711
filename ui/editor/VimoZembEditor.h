// The window of the effect: one fixed 1000 x 640 design (header, four page tabs, the pages and the
// status line) scaled as a whole to the window's width, in either skin. It never hears from the
// processor; a 50 ms timer polls the processor, the engine's readouts and the MIDI map and shows
// what changed.
#pragma once

#include "engine/ZembParams.h"
#include "ui/editor/CreditsPage.h"
#include "ui/editor/FocusKeeper.h"
#include "ui/editor/HistoryPanel.h"
#include "ui/editor/NameSpot.h"
#include "ui/editor/RandomDock.h"
#include "ui/editor/SettingsFile.h"
#include "ui/editor/StepWatch.h"
#include "ui/editor/WindowVisibility.h"
#include "ui/look/Descifre.h"
#include "ui/look/IconKey.h"
#include "ui/look/LearnableButton.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/MenuPick.h"
#include "ui/look/ZembPowerKey.h"
#include "ui/look/ZembSkinButton.h"
#include "ui/pages/DipsPage.h"
#include "ui/pages/FxPage.h"
#include "ui/pages/LoopPage.h"
#include "ui/pages/PlayPage.h"
#include "ui/pad/PadPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class VimoZembProcessor;

class VimoZembEditor : public juce::AudioProcessorEditor,
                       public vimo::zemb::ui::MenuPickListener,
                       private juce::Timer
{
public:
    // The design surface every header control, tab, page and overlay lives on.
    class Content : public juce::Component
    {
    public:
        explicit Content (VimoZembEditor& owner) : editor (owner) {}
        ~Content() override;
        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        VimoZembEditor& editor;
    };

    static constexpr int designWidth = 1000, designHeight = 640;
    static constexpr float minScale = 0.7f, maxScale = 1.75f;
    static constexpr int timerMs = 50;

    explicit VimoZembEditor (VimoZembProcessor&);
    ~VimoZembEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Places every child of the content in design units.
    void layoutContent();
    // The design surface under the controls: background, title, meters, preset field, status line.
    void paintContent (juce::Graphics&);

    void showPage (int index);
    // The page component of a tab, or nullptr while that page is not part of the editor.
    juce::Component* pageAt (int index);

    void applySkin (vimo::zemb::Skin skin);
    void applySize (float scale);
    // The scale limited to minScale..maxScale and to what fits the screen with the window round it.
    float fittedScale (float scale) const;
    // The largest size the corner may drag to is what fits the screen; a larger window shrinks.
    void keepInsideScreen();
    void parentHierarchyChanged() override;

    // Puts a text on the status line at once; it stays 5 s, or while a MIDI learn is armed.
    void say (const juce::String& text);

    // The 50 ms poll.
    void timerCallback() override;

    // Undo, redo and Escape, which backs out of one open thing per press.
    bool keyPressed (const juce::KeyPress&) override;

    // The overlays open and close only through these. The RANDOM dock, the RESET panel and the pad
    // panel exclude each other: opening one closes the others through their own toggles.
    void toggleRandomDock();
    void toggleResetPanel();
    void toggleHistory();
    void togglePad();
    void showViewMenu();
    // The RANDOM dock's and RESET panel's ticks and amount into the settings file, while they are open.
    void storeOverlayStates();

    // The header's preset field, SAVE and MIDI keys.
    void showPresetMenu();
    void savePreset();
    void showMidiLinks();

    // Every press anywhere in the window opens one unnamed undo step, and its release names it after
    // what changed; a right-click or ctrl-click on a control opens its MIDI learn menu instead.
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    // The width of the title in the current skin's title face, whole units.
    static int titleWidth();

    // The strips of the content that the timer repaints on their own.
    static juce::Rectangle<int> meterArea()   { return { 150, 12, 150, 34 }; }
    static juce::Rectangle<int> titleArea()   { return { 20, 18, 200, 34 }; }
    static juce::Rectangle<int> statusStrip() { return { 0, 616, 1000, 24 }; }

    //==============================================================================
    juce::String holdingText;
    VimoZembProcessor& proc;
    vimo::zemb::LookAndFeel lookAndFeel;
    Content content { *this };
    vimo::zemb::ui::LearnableButton prevKey { "<" }, nextKey { ">" };
    juce::TextButton presetKey, saveKey { "SAVE" };
    vimo::descifre::Text titleText, presetText;
    ZembSkinButton skinKey;
    std::unique_ptr<ZembPowerKey> powerKey;
    vimo::zemb::ui::IconKey randomIcon, undoIcon, redoIcon, historyIcon, resetIcon, midiIcon, padIcon;
    // The pad panel while it is open.
    std::unique_ptr<vimo::pad::Panel> padPanel;
    std::unique_ptr<vimo::zemb::ui::RandomDock> randomDock;
    std::unique_ptr<vimo::zemb::ui::RandomDock> resetPanel;
    std::unique_ptr<vimo::zemb::ui::HistoryPanel> historyPanel;
    juce::TooltipWindow tooltips { nullptr, 650 };
    vimo::thanks::NameSpot nameSpot;
    vimo::thanks::Page credits { "VIMO TAMBRELO" };
    vimo::zemb::ParamValues gestureStart {};
    int gestureCount = 0;
    // The values while no button is held, refreshed by the timer: controls that act in their own
    // mouseDown have already changed theirs when the editor hears of the press.
    vimo::zemb::ParamValues restingValues {};
    bool buttonHeld = false;
    // Released, but changes that follow a release (a double-click, a menu the press opened, the
    // parameter state's late copy) still join its step until the next press or a short delay.
    bool gestureOpen = false;
    juce::uint32 lateNamingAt = 0;   // when the timer gives a released gesture its last name
    bool menuSeen = false;           // a menu (the press's own) showed while the released gesture waited
    bool menuClosed = false;         // and has closed since: its pick is named on the next tick
    vimo::zemb::ui::StepWatch stepWatch;
    // The step this gesture named, by its name and opening count (no name while it has named none).
    juce::String ownedName;
    juce::uint64 ownedOpening = 0;
    // The opening count while no button was held, to tell a step the press itself opened.
    juce::uint64 restingOpening = 0;
    // The pad DRIVE's play count when the resting values were taken, and at the press: what DRIVE
    // played since then is not the gesture's.
    juce::uint64 restingPlays = 0, gesturePlays = 0;
    juce::Random random;
    std::unique_ptr<vimo::zemb::ui::SettingsFile> settingsFile;
    std::array<juce::TextButton, 4> tabs;
    vimo::zemb::ui::PlayPage playPage;
    vimo::zemb::ui::LoopPage loopPage;
    vimo::zemb::ui::FxPage fxPage;
    vimo::zemb::ui::DipsPage dipsPage;
    int page = 0;
    float shownIn = 0, shownOut = 0;
    juce::uint32 lastBlocksDone = 0, lastBlockMs = 0;   // the audio's block count and when it last moved
    std::unique_ptr<juce::FileChooser> presetChooser;
    juce::String status;
    juce::uint32 statusTime = 0;
    int lastMessageCount = 0;
    int lastLearnTarget = -1;
    size_t lastLinkCount = 0;
    double lastTickMs = 0;   // when the timer last ran, on the high-resolution millisecond clock
    // Whether the window can be seen; while it cannot, the content is hidden and nothing paints.
    std::unique_ptr<vimo::zemb::ui::WindowVisibility> windowVisibility;
    // The watched window's peer by its id, never by its address: a peer made again (the editor taken
    // off its window and put on a new one) can take the old one's place in memory.
    juce::uint32 watchedPeerId = 0;
    // The ground under everything, drawn once per skin and size (see paintGround).
    juce::Image groundImage;
    juce::String groundKey;
    vimo::zemb::ui::FocusKeeper focusKeeper { *this };

private:
    void paintGround (juce::Graphics&);
    void paintSky (juce::Graphics&);
    void paintTitle (juce::Graphics&);
    void paintMeters (juce::Graphics&);
    void paintPresetField (juce::Graphics&);
    void rollFromMidi();
    void nameGesture (bool flushWaitingChanges = true);
    void finishGesture (bool flushWaitingChanges);
    void nameReleasedGesture();
    void menuPickApplied() override;
    static bool menuShowing();
    void keepRestingValues();
    void followWindowVisibility();
    void takeRestingValues (const vimo::zemb::ParamValues& values);
    bool ownsCurrentStep() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VimoZembEditor)
};
