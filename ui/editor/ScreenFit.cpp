/*
 * Fits the editor's window to the screen in three pieces: usableArea picks the display and its
 * free area, frameAround measures what the window adds round the editor, and limit clamps a scale
 * so the design plus that frame fits the area.
 */
#include "ui/editor/ScreenFit.h"

#include <algorithm>

namespace vimo::zemb::ui::screenFit
{
namespace
{
const juce::Point<int> standaloneFrame { 8, 64 };   // JUCE's standalone window: border, title, notice
} // namespace

juce::Rectangle<int> usableArea (const juce::Component& component)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // While showing, the display is the one under the component's screen bounds; before that, the
    // primary display.
    const auto* display = component.isShowing() ? displays.getDisplayForRect (component.getScreenBounds())
                                                : displays.getPrimaryDisplay();
    return display != nullptr ? display->userArea : juce::Rectangle<int>();
}

juce::Point<int> frameAround (const juce::Component& editor)
{
    auto* top = editor.getTopLevelComponent();
    // An editor that is its own top level adds nothing when it sits on the desktop itself;
    // otherwise the standalone guess applies.
    if (top == &editor)
        return editor.isOnDesktop() ? juce::Point<int>() : standaloneFrame;
    // A window not yet grown round the editor says nothing about its frame.
    if (top->getWidth() < editor.getWidth() || top->getHeight() < editor.getHeight())
        return standaloneFrame;

    // The frame is the top window's extra size, plus the native border the peer reports.
    juce::Point<int> frame { std::max (0, top->getWidth() - editor.getWidth()),
                             std::max (0, top->getHeight() - editor.getHeight()) };
    if (auto* peer = top->getPeer())
    {
        const auto border = peer->getFrameSize();
        frame += { border.getLeftAndRight(), border.getTopAndBottom() };
    }
    return frame;
}

float limit (float scale, juce::Rectangle<int> area, juce::Point<int> frame, juce::Point<int> design, float minScale,
             float maxScale)
{
    float largest = maxScale;
    if (! area.isEmpty())
        largest = std::min ({ largest, (float) (area.getWidth() - frame.x) / (float) design.x,
                              (float) (area.getHeight() - frame.y) / (float) design.y });
    // Area 1000x800, frame (8, 64), design (500, 400): largest = min (maxScale, 992/500 = 1.984,
    // 736/400 = 1.84), so a scale of 2 becomes 1.84. Whenever largest falls below minScale, the
    // upper bound becomes minScale and the result is minScale.
    return juce::jlimit (minScale, std::max (minScale, largest), scale);
}
} // namespace vimo::zemb::ui::screenFit
