#include "ui/look/LearnableSlider.h"

#include "ui/look/LearnClick.h"

#include <utility>

namespace vimo::zemb::ui
{

void LearnableSlider::mouseDown (const juce::MouseEvent& e)
{
    playing = ! isLearnClick (e);
    if (playing)
        juce::Slider::mouseDown (e);
}

void LearnableSlider::mouseDrag (const juce::MouseEvent& e)
{
    // Only a plain press drags: a learn press whose ctrl is let go mid-way must not move the value.
    if (playing && ! isLearnClick (e))
        juce::Slider::mouseDrag (e);
}

void LearnableSlider::mouseUp (const juce::MouseEvent& e)
{
    if (std::exchange (playing, false))
        juce::Slider::mouseUp (e);
}

void LearnableSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! isLearnClick (e))
        juce::Slider::mouseDoubleClick (e);
}

} // namespace vimo::zemb::ui
