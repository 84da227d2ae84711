// The MIDI key's menu: every learned link at a glance, forget all, cancel a waiting learn, and the
// MIDI settings kept with the project (listening channel, program changes, the standalone's ports).
// Message thread only; the map and the settings are touched through single atomic operations.
#pragma once

#include "ui/editor/MidiLearnMenu.h"

namespace vimo::zemb::ui::midilinks
{
constexpr int infoId = -1, forgetAllId = 1, cancelId = 2;
constexpr int omniId = 1000;        // channel n: 1000 + n
constexpr int programChangeId = 1020;
constexpr int portsId = 1041, hostPortsId = 1063;
constexpr int maxListed = 48;

// True in the standalone application, whose wrapper can show its device settings.
bool standalonePorts();

// The menu from the current map and settings; `standalone` picks the ports item.
juce::PopupMenu build (const VimoZembProcessor& processor, bool standalone);

// What a result does; `repaintAll` runs after all links are forgotten, so controls drop their badges.
void handle (VimoZembProcessor& processor, int result, const SayText& say, const std::function<void()>& repaintAll);

// "MIDI  |  CHANNEL <OMNI or n>  |  PROGRAM CHANGE <ON or OFF>".
juce::String settingsText (const VimoZembProcessor& processor);

void show (VimoZembProcessor& processor, juce::Component& midiKey, SayText say, std::function<void()> repaintAll);
} // namespace vimo::zemb::ui::midilinks
