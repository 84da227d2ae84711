// The two chips of the band: FROM chooses whose memory this instance's vimo reads (its own or another
// track's), THIS TRACK shows and renames this instance's name in the band.
#pragma once

#include "ui/look/TimerWhileShowing.h"
#include <juce_gui_basics/juce_gui_basics.h>

class VimoZembProcessor;

namespace vimo::zemb::ui
{
class BandChip : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    enum Kind : int { from = 0, thisTrack = 1 };

    // Menu item ids of the FROM chip's menu; member k of the listed ids is firstMemberItem + k.
    enum MenuItem : int { hintItem = -1, ownItem = 1, renameItem = 2, firstMemberItem = 100 };

    BandChip (VimoZembProcessor& processor, Kind kind);

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void timerCallback() override;
    void paint (juce::Graphics& g) override;

    // The FROM menu and the ids of the members it lists, in item order.
    struct BandMenu
    {
        juce::PopupMenu menu;
        juce::StringArray ids;
    };
    BandMenu buildBandMenu() const;
    // What a chosen item does; ids are those the menu was built with.
    void handleBandMenu (int result, const juce::StringArray& ids);

    // Opens the rename dialog; its RENAME hands the typed text to applyRename.
    void rename();
    void applyRename (const juce::String& typed);

    // The text the chip should show now, and the text it shows.
    juce::String textToShow() const;
    const juce::String& getShown() const noexcept { return shown; }
    Kind getKind() const noexcept { return kind; }

private:
    void showBandMenu();

    // The value's colour: 0 text, 1 a chosen member (accent), 2 a chosen member not in the band (acid).
    int valueTone() const;

    VimoZembProcessor& processor;
    const Kind kind;
    juce::String shown;
    int shownTone = 0;

    // The refresh timer runs only while this shows.
    std::unique_ptr<TimerWhileShowing> refreshWhileShowing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandChip)
};
} // namespace vimo::zemb::ui
