// The standalone app's window: JUCE's own, holding the processor and its editor, opened so that a
// window manager cannot leave the editor at a size the window had only on its way.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <memory>

namespace vimo::zemb::ui
{
// JUCE's window is on the desktop from its first line and asks for several sizes on its way (round
// the editor with a thin border, then with the thicker border of a resizable window). A window
// manager applies each later; the window reads its size back from the display on each report, so a
// report handled before the last size was applied lays the editor out in a window 6 pixels too small,
// the editor keeps its shape and shrinks, and the window fits itself round that for good. Its native
// window is made anew here at the finished size, before it is shown: one size, nothing to go back to.
std::unique_ptr<juce::StandaloneFilterWindow> openStandaloneWindow (const juce::String& title,
                                                                    juce::PropertySet* settings);
} // namespace vimo::zemb::ui
