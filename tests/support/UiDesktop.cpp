// Desktop windows for tests.
#include "UiDesktop.h"

#include "UiMessages.h"

namespace vimo::test
{
void putOnDesktop (juce::Component& component)
{
    component.addToDesktop (0);
    component.setVisible (true);
    pumpMessages (30);
}
} // namespace vimo::test
