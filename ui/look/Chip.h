// A field that shows the current choice of a choice parameter; a click opens the menu of all its
// choices, and picking one sets the parameter as one undo step.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VimoZembProcessor;

namespace vimo::zemb::ui
{

class Chip : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int height = 22;

    Chip (VimoZembProcessor& processor, int index, int width);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }

    // The menu of every choice (id = choice + 1), the current one ticked; and what a pick does:
    // 0 (dismissed) nothing, r > 0 chooses r - 1 as one complete gesture.
    juce::PopupMenu buildMenu() const;
    void handleMenuResult (int result);

    int getChoice() const noexcept { return choice; }

    juce::RangedAudioParameter* const param;

private:
    juce::ParameterAttachment attachment;
    int choice = 0;
    const juce::StringArray choices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Chip)
};

} // namespace vimo::zemb::ui
