// The licences of the three fonts the interface embeds, in a window of their own.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vimo::zemb::ui
{
// The three licence texts, each under a line saying which face it covers.
juce::String fontLicenceText();

// Opens the licences in a modal window centred on `around`, which does not block the message loop;
// Escape or the title bar closes it.
juce::DialogWindow* showFontLicences (juce::Component& around);
} // namespace vimo::zemb::ui
