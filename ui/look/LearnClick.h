// Tells a press that asks for a control's MIDI menu from one that plays the control. On this platform
// that is a right-click or a ctrl-click (the ctrl key stands in for the command key). Every learnable
// control ignores such a press entirely, so its value never moves and the editor, which listens to the
// mouse events of all its children, can open the MIDI learn menu over it instead.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace vimo::zemb::ui
{

/** True when the modifiers hold the ctrl key or the right mouse button. */
inline bool isLearnClick (juce::ModifierKeys mods) noexcept
{
    return mods.isCtrlDown() || mods.isRightButtonDown();
}

/** True when the mouse event is a right-click or a ctrl-click (on press, drag, release or double-click). */
inline bool isLearnClick (const juce::MouseEvent& e) noexcept
{
    return isLearnClick (e.mods);
}

/** Remembers whether a press began as a plain one, so that its release completes the click even when
    ctrl has gone down meanwhile, and a learn press's release is ignored even when ctrl is up by then. */
class PlainPress
{
public:
    /** At the press: true when it plays the control. */
    bool begin (const juce::MouseEvent& e) noexcept
    {
        plain = ! isLearnClick (e);
        return plain;
    }

    /** At the release: true when the press it ends was a plain one. */
    bool end() noexcept { return std::exchange (plain, false); }

private:
    bool plain = false;
};

} // namespace vimo::zemb::ui
