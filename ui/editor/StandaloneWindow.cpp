#include "ui/editor/StandaloneWindow.h"

namespace vimo::zemb::ui
{
std::unique_ptr<juce::StandaloneFilterWindow> openStandaloneWindow (const juce::String& title,
                                                                    juce::PropertySet* settings)
{
    auto window = std::make_unique<juce::StandaloneFilterWindow> (
        title, juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
        settings, false);
    window->removeFromDesktop();
    window->addToDesktop();
    return window;
}
} // namespace vimo::zemb::ui
