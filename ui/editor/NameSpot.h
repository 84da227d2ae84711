// The invisible spot over the header's title: a click on it opens the page that thanks the people
// behind the product.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vimo::thanks
{
class NameSpot : public juce::Component, public juce::SettableTooltipClient
{
public:
    // A plain release inside the spot calls it; a right-click or ctrl-click does not.
    void mouseUp (const juce::MouseEvent& e) override;

    std::function<void()> onClick;
};
} // namespace vimo::thanks
