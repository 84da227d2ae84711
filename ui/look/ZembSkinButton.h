// The header's skin key, a circle with its right half filled: it opens the skin and size choices.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZembSkinButton : public juce::Button
{
public:
    ZembSkinButton();

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZembSkinButton)
};
