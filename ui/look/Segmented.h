// A row of segments, one per choice of a choice parameter, the current one lit; pressing a segment
// chooses it at once, as one undo step.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VimoZembProcessor;

namespace vimo::zemb::ui
{

class Segmented : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int height = 22;

    Segmented (VimoZembProcessor& processor, int index, int width);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    // The segment under x, in this control's coordinates, clamped to the row.
    int segmentAt (int x) const;
    int getChoice() const noexcept { return choice; }

private:
    juce::ParameterAttachment attachment;
    const juce::StringArray choices;
    int choice = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Segmented)
};

} // namespace vimo::zemb::ui
