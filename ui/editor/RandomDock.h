// A small panel for picking parts of the sound and then acting on them: tickable chips, quick
// buttons that tick a fixed set, an AMOUNT slider, ROLL, CLOSE and an ORIGINAL button that goes
// back and forth across the last roll. It knows no parameters: its owner gives it the chips and
// texts and hears the ticked keys and the amount through its callbacks. The editor uses it as the
// RANDOM dock and as the RESET panel.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace vimo::zemb::ui
{
class RandomDock : public juce::Component
{
public:
    struct Chip
    {
        juce::String key;         // shown on the chip and reported to onRoll
        juce::String description; // the chip's tooltip
    };

    struct Quick
    {
        juce::String label;
        juce::StringArray keys;   // the chips this button ticks
    };

    // The texts of the dock; the defaults are the RANDOM dock's.
    struct Words
    {
        juce::String title { "RANDOM" };
        juce::String rollText { "ROLL" };
        juce::String closeText { "CLOSE" };
        juce::String rollTip { "ROLL (RETURN): roll again. Every roll is one undo step" };
        juce::String closeTip { "Close RANDOM (ESC; the RANDOM key opens it again)" };
        juce::String hint { "TICK WHAT CHANGES, THEN ROLL" };
        bool showAmount = true;
    };

    class ChipButton : public juce::TextButton
    {
    public:
        explicit ChipButton (const juce::String& chipKey) : juce::TextButton (chipKey), key (chipKey) {}
        const juce::String key;
    };

    // At least one chip; `on` lists the chips ticked at the start.
    RandomDock (std::vector<Chip> chips, std::vector<Quick> quicks, const juce::StringArray& on, Words words);
    ~RandomDock() override;

    // Reports the ticked keys in chip order and the amount 0..1; nothing when no chip is ticked.
    void roll();
    // Ticks exactly the chips named (case-sensitive); unknown keys are ignored.
    void pick (const juce::StringArray& keys);
    // Shows or hides ORIGINAL; backToRandom turns it into BACK TO RANDOM. Repeated calls with the
    // same arguments cost nothing, so an owner may call it on every timer tick.
    void setOriginal (bool visible, bool backToRandom);

    // "<amount>|<ticked keys joined by blanks>", e.g. "60|VIMO COLOR DIPS"; "60|" with nothing ticked.
    juce::String getState() const;
    // Reads such a string: the amount limited to 0..100 (text that is no number reads 0), then the
    // keys. A string without "|" changes nothing.
    void setState (const juce::String& state);

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    std::function<void (const juce::StringArray& keys, float amount)> onRoll;
    std::function<void()> onClose;
    std::function<void()> onOriginal;

    std::vector<std::unique_ptr<ChipButton>> chips;
    std::vector<std::pair<std::unique_ptr<juce::TextButton>, juce::StringArray>> quicks;
    juce::TextButton rollButton, closeButton, originalButton;
    juce::Slider amount;
    juce::String lineText;   // the owner's line; empty shows the hint
    const Words words;
    bool wide = true;        // at least 540 wide
    int originalMode = -1;   // visible * 2 + backToRandom as last set

private:
    void updateRollButton();
    juce::Rectangle<int> lineBox() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RandomDock)
};
} // namespace vimo::zemb::ui
