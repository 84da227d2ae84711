#include "ui/look/LearnableButton.h"

#include "ui/look/LearnClick.h"

#include <utility>

namespace vimo::zemb::ui
{

void LearnableButton::mouseDown (const juce::MouseEvent& e)
{
    playing = ! isLearnClick (e);
    if (playing)
        juce::TextButton::mouseDown (e);
}

void LearnableButton::mouseUp (const juce::MouseEvent& e)
{
    if (std::exchange (playing, false))
        juce::TextButton::mouseUp (e);
}

} // namespace vimo::zemb::ui
