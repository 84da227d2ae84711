// The message-thread half of MIDI: what a finished learn, a program change or a MIDI action does,
// and the status texts the editor shows for them.
#include "processor/VimoZembProcessor.h"

#include "content/Randomiser.h"
#include "processor/ParameterLayout.h"

using namespace vimo::zemb;

// Action numbers index this table in the same order that runMidi's switch handles them. A number
// outside 0..numActions-1 gives an empty string.
juce::String VimoZembProcessor::getMidiActionName (int action)
{
    static const char* const names[] = { "RANDOM",          "DIPS RANDOM",  "STEPS RANDOM",
                                         "NEXT PRESET",     "PREVIOUS PRESET",
                                         "LOOP  (REC / PLAY / DUB)",        "LOOP STOP",
                                         "LOOP UNDO",       "LOOP REDO",    "LOOP CLEAR" };
    return action >= 0 && action < vimo::MidiMap::numActions ? juce::String (names[action]) : juce::String();
}

// Actions are checked first, then the four pad axes just past the parameters, then the parameters
// themselves; anything else is an empty string. For example, target actionBase + 3 gives "NEXT
// PRESET", and target numParams + 1 gives "PAD " followed by padAxisLetters[1].
juce::String VimoZembProcessor::describeMidiTarget (int target) const
{
    if (target >= vimo::MidiMap::actionBase && target < vimo::MidiMap::actionBase + vimo::MidiMap::numActions)
        return getMidiActionName (target - vimo::MidiMap::actionBase);
    if (target >= numParams && target < numParams + 4)
        return "PAD " + juce::String::charToString (padAxisLetters[target - numParams]);
    if (target >= 0 && target < numParams)
        return getParamSpec (target).name.toUpperCase();
    return {};
}

// The count rises with every post, so the same text posted twice still shows up as a new message.
void VimoZembProcessor::postMessage (const juce::String& text)
{
    message = text;
    ++messageCount;
}

void VimoZembProcessor::runMidi()
{
    auto& map = *midiMap;
    // Exchanging with 0 takes the learn and clears the mailbox in one step, so each learn is
    // reported only once.
    const int learned = map.lastLearned.exchange (0);
    int action = -1, program = -1;

    if (learned >= 1)
    {
        const int slot = learned - 1;
        // Links hold target + 1, hence the - 1. A slot splits as 128 per channel: slot 130 reads
        // as CC 2 on channel 2.
        const int target = map.links[(size_t) slot].load() - 1;
        // A link that could not be saved works now but is gone at the next start: say so.
        const bool saved = map.saveDefault();
        // Both branches drain the pending action and program, so a learn never swallows them.
        action = map.pendingAction.exchange (-1);
        program = map.pendingProgram.exchange (-1);
        postMessage ("MIDI  |  " + describeMidiTarget (target) + "  <  CC " + juce::String (slot % 128)
                     + ", CHANNEL " + juce::String (slot / 128 + 1)
                     + (saved ? "" : "  |  MIDI MAP NOT SAVED: THE LINK IS GONE AT THE NEXT START"));
    }
    else
    {
        action = map.pendingAction.exchange (-1);
        program = map.pendingProgram.exchange (-1);
    }

    // -1 means no program change arrived; a number past the last program is ignored.
    if (program >= 0 && program < getNumPrograms())
    {
        loadFactoryPreset (program);
        postMessage ("MIDI  |  PROGRAM " + juce::String (program) + "  |  " + presetName);
    }

    // The modulo wraps at both ends. With 8 programs, NEXT from 7 goes to (7 + 1) % 8 = 0, and
    // PREVIOUS from 0 goes to (0 + 8 - 1) % 8 = 7.
    const int count = getNumPrograms();
    switch (action)
    {
        case 0:
            if (getActiveEditor() != nullptr)
            {
                // The open editor rolls with its own settings.
                midiRandomPending = true;
            }
            else
            {
                juce::String description;
                // With no editor open, the roll happens here on the current values, with these
                // three parts and a fixed amount.
                const auto rolled = randomizeParts (currentValues(), { "VIMO", "COLOR", "DIPS" }, 0.6f, random, description);
                applyRandom (rolled, description);
                postMessage ("RANDOM (MIDI)  |  " + description);
            }
            break;
        case 1: postMessage ("DIPS RANDOM (MIDI)  |  " + rollDips()); break;
        case 2: postMessage ("STEPS (MIDI)  |  " + rollSteps()); break;
        case 3:
            loadFactoryPreset ((currentProgram + 1) % count);
            postMessage ("MIDI  |  " + presetName);
            break;
        case 4:
            loadFactoryPreset ((currentProgram + count - 1) % count);
            postMessage ("MIDI  |  " + presetName);
            break;
        // Action numbers 5 to 9 follow the names table: LOOP, STOP, UNDO, REDO and CLEAR, each
        // sent as its own requestLoop code.
        case 5: requestLoop (1); break;
        case 6: requestLoop (2); break;
        case 7: requestLoop (8); break;
        case 8: requestLoop (16); break;
        case 9: requestLoop (4); break;
        default: break;
    }
}
