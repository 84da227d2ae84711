/*
 * Builds and handles the MIDI key's menu: a read-only list of learned links, global learn actions,
 * and the channel, program-change and ports settings. build reads the map and the processor's
 * atomic settings when the menu opens. handle matches the id ranges declared in the header, writes
 * the change back through atomic calls and reports the new state through say. show joins the two
 * and drops a result if the key component is gone by then.
 */
#include "ui/editor/MidiLinksMenu.h"

#include "processor/VimoZembProcessor.h"
#include "ui/look/MenuPick.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace vimo::zemb::ui::midilinks
{
namespace
{
juce::String channelName (int channel)
{
    // A stored channel of 0 means listening on every channel; 1 to 16 print as the number.
    return channel == 0 ? juce::String ("OMNI") : juce::String (channel);
}
} // namespace

bool standalonePorts()
{
    // Both checks are needed: the application must be standalone and its plugin holder must exist.
    return juce::JUCEApplicationBase::isStandaloneApp() && juce::StandalonePluginHolder::getInstance() != nullptr;
}

juce::String settingsText (const VimoZembProcessor& processor)
{
    return "MIDI  |  CHANNEL " + channelName (processor.midiChannel.load()) + "  |  PROGRAM CHANGE "
           + (processor.programChange.load() ? "ON" : "OFF");
}

juce::PopupMenu build (const VimoZembProcessor& processor, bool standalone)
{
    // Taken once as a local list, so the count and the listed rows come from the same snapshot.
    const auto links = processor.midiMap->getLinks();
    const int count = (int) links.size();

    juce::PopupMenu menu;
    menu.addSectionHeader ("Right-click any knob, switch or button > MIDI LEARN");
    // At most maxListed (48) rows; with 50 links the menu shows 48 rows and "... and 2 more".
    for (int i = 0; i < juce::jmin (count, maxListed); ++i)
    {
        const auto& link = links[(size_t) i];
        // Info rows are disabled and all share infoId, so picking them is impossible and handle
        // ignores the id.
        menu.addItem (infoId, "CC " + juce::String (link.cc) + "  ch " + juce::String (link.channel) + "   >   "
                                  + processor.describeMidiTarget (link.target), false);
    }
    if (count > maxListed)
        menu.addItem (infoId, "... and " + juce::String (count - maxListed) + " more", false);
    if (count == 0)
        menu.addItem (infoId, "Nothing learned yet", false);

    menu.addSeparator();
    menu.addItem (infoId, "PROGRAM CHANGE picks a factory preset", false);
    if (processor.midiMap->learnTarget.load() >= 0)
        menu.addItem (cancelId, "CANCEL MIDI LEARN");
    // Greyed out when nothing is learned.
    menu.addItem (forgetAllId, "Forget all MIDI learn", count > 0);

    menu.addSeparator();
    menu.addSectionHeader ("MIDI SETTINGS  (kept with the project)");

    const int channel = processor.midiChannel.load();
    juce::PopupMenu channels;
    // The current channel's entry is ticked; ids run from 1000 for omni to 1016 for channel 16.
    channels.addItem (omniId, "OMNI  (every channel)", true, channel == 0);
    for (int c = 1; c <= 16; ++c)
        channels.addItem (omniId + c, "CHANNEL " + juce::String (c), true, channel == c);
    menu.addSubMenu ("LISTENS ON:  " + channelName (channel), channels);

    menu.addItem (programChangeId, "PROGRAM CHANGE PICKS PRESETS", true, processor.programChange.load());

    // Only the standalone gets a working ports item; in a host it is a disabled note.
    if (standalone)
        menu.addItem (portsId, "PORTS ...  (the standalone's audio and MIDI devices)");
    else
        menu.addItem (hostPortsId, "PORTS: the host's (in a DAW or TILBORA, the host routes MIDI)", false);
    return menu;
}

void handle (VimoZembProcessor& processor, int result, const SayText& say, const std::function<void()>& repaintAll)
{
    auto tell = [&say] (const juce::String& text) { if (say) say (text); };

    if (result == forgetAllId)
    {
        // forgetAll reports whether the map was saved, which picks the status text.
        tell (allForgottenText (processor.midiMap->forgetAll()));
        // Controls repaint so their link badges disappear.
        if (repaintAll)
            repaintAll();
    }
    else if (result == cancelId)
    {
        processor.midiMap->cancelLearn();
        tell ("MIDI LEARN  |  CANCELLED");
    }
    else if (result >= omniId && result <= omniId + 16)
    {
        processor.midiChannel.exchange (result - omniId);
        tell (settingsText (processor));
    }
    else if (result == programChangeId)
    {
        // Flips the stored flag, then reports the new setting.
        processor.programChange.exchange (! processor.programChange.load());
        tell (settingsText (processor));
    }
    else if (result == portsId)
    {
        // The holder is looked up again at click time rather than trusted from when the menu was
        // built.
        if (auto* holder = standalonePorts() ? juce::StandalonePluginHolder::getInstance() : nullptr)
            holder->showAudioSettingsDialog();
        // The status line is sent whether or not the dialog opened.
        tell ("MIDI  |  PORTS");
    }
}

void show (VimoZembProcessor& processor, juce::Component& midiKey, SayText say, std::function<void()> repaintAll)
{
    // The key is held as a SafePointer so a result arriving after it is deleted does nothing.
    juce::Component::SafePointer<juce::Component> key (&midiKey);
    showPickMenu (build (processor, standalonePorts()),
                  juce::PopupMenu::Options().withTargetComponent (&midiKey),
                  [&processor, key, say, repaintAll] (int result)
                  {
                      if (key != nullptr)
                          handle (processor, result, say, repaintAll);
                  });
}
} // namespace vimo::zemb::ui::midilinks
