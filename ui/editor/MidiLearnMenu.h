// The small MIDI menu of a right-click on any control: learn it from the next controller that moves,
// forget its link, or cancel a learn waiting for any control; the same for a group of targets (the
// pad's axes). The menus only arm, cancel or forget: the audio thread completes a learn. Message
// thread only; the map is touched through single atomic loads and exchanges.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class VimoZembProcessor;

namespace vimo::zemb::ui
{
using SayText = std::function<void (const juce::String&)>;

namespace midimenu
{
constexpr int learnId = 1, forgetId = 2, cancelId = 3;
constexpr int firstGroupId = 100;   // target k of a group: learn 100 + 2k, forget 101 + 2k
}

// The control target under a right-click: walking up from the clicked component, the first answer of
// 0 or more from a view with several targets, else the first "midiTarget" property (a negative one
// ends the walk); -1 when there is none. `position` is in the clicked component's coordinates.
int findMidiTarget (juce::Component* clicked, juce::Point<float> position);

// The lowest slot linked to the target, or -1.
int firstLinkOf (const VimoZembProcessor& processor, int target);

// One target's menu, and what a result does to the map; `say` (when set) gets the status text.
juce::PopupMenu buildMidiMenu (const VimoZembProcessor& processor, int target);
void handleMidiMenu (VimoZembProcessor& processor, int target, int result, const SayText& say);
void showMidiMenu (VimoZembProcessor& processor, int target, juce::Component& at, SayText say);

// A group's menu under a title.
juce::PopupMenu buildMidiMenuFor (const VimoZembProcessor& processor, const std::vector<int>& targets,
                                  const juce::String& title);
void handleMidiMenuFor (VimoZembProcessor& processor, const std::vector<int>& targets, int result,
                        const SayText& say);
void showMidiMenuFor (VimoZembProcessor& processor, std::vector<int> targets, const juce::String& title,
                      juce::Component& at, SayText say);

// The texts after a forget, saying when the map file could not be written (the link would come
// back at the next start).
juce::String forgottenText (const juce::String& name, bool saved);
juce::String allForgottenText (bool saved);
} // namespace vimo::zemb::ui
