/*
 * Forwards a plain click released inside the spot to onClick, ignoring learn clicks.
 */
#include "ui/editor/NameSpot.h"

#include "ui/look/LearnClick.h"

namespace vimo::thanks
{
void NameSpot::mouseUp (const juce::MouseEvent& e)
{
    if (zemb::ui::isLearnClick (e) || ! getLocalBounds().contains (e.getPosition()))
        return;

    if (onClick)
        onClick();
}
} // namespace vimo::thanks
