/*
 * Passes a press and its release on to the text button only when the press began as a plain click.
 */
#include "ui/look/LearnableButton.h"

#include "ui/look/LearnClick.h"

namespace vimo::zemb::ui
{

void LearnableButton::mouseDown (const juce::MouseEvent& e)
{
    if (press.begin (e))
        juce::TextButton::mouseDown (e);
}

void LearnableButton::mouseUp (const juce::MouseEvent& e)
{
    if (press.end())
        juce::TextButton::mouseUp (e);
}

} // namespace vimo::zemb::ui
