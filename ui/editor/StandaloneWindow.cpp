/*
 * Builds JUCE's standalone window with the default background colour and the given settings. It
 * then takes the native window off the desktop and puts it back, so the peer is made anew at the
 * window's current size. The new peer is given the window's constrainer again.
 */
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
    // As JUCE's window gave its first one.
    if (auto* peer = window->getPeer())
        peer->setConstrainer (window->getConstrainer());
    return window;
}
} // namespace vimo::zemb::ui
