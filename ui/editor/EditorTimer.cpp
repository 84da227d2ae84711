// The editor's 50 ms poll and its status line. The processor never calls the editor; this tick reads
// the levels, the preset name, the held switches, a pending MIDI RANDOM, the MIDI learn state and
// the processor's status texts, and repaints only what changed; last, it hands JUCE the window input
// its busy loop has not got round to (WindowInput.h).
#include "ui/editor/VimoZembEditor.h"

#include "content/Randomiser.h"
#include "processor/VimoZembProcessor.h"
#include "ui/editor/WindowInput.h"

#include <cmath>

namespace
{
constexpr juce::uint32 statusMs = 5000; // how long a status text stays
constexpr float levelStep = 0.002f;     // the smallest level change the meters repaint for
constexpr juce::uint32 quietMs = 500;   // no audio block for this long: the audio has stopped
constexpr float quietFall = 0.6f;       // then the meters fall by this factor per tick
} // namespace

void VimoZembEditor::say (const juce::String& text)
{
    status = text;
    statusTime = juce::Time::getMillisecondCounter();
    content.repaint (statusStrip());
}

void VimoZembEditor::followWindowVisibility()
{
    auto* peer = getPeer();
    const juce::uint32 peerId = peer != nullptr ? peer->getUniqueID() : 0;
    if (! vimo::zemb::ui::WindowVisibility::enabled() || peerId == watchedPeerId)
        return;

    watchedPeerId = peerId;
    windowVisibility.reset();
    if (peer != nullptr)
        windowVisibility = std::make_unique<vimo::zemb::ui::WindowVisibility> (*peer, [this] (bool seen)
        {
            // Hidden content stops every page's timers and the scene's frames; shown again, it
            // repaints whole.
            content.setVisible (seen);
        });
    content.setVisible (windowVisibility == nullptr || windowVisibility->seen());
}

void VimoZembEditor::timerCallback()
{
    followWindowVisibility();
    nameReleasedGesture();
    keepRestingValues();
    focusKeeper.watchModal();

    auto& readouts = proc.engine.readouts;
    float in = readouts.inLevel.load (std::memory_order_relaxed);
    float out = readouts.outLevel.load (std::memory_order_relaxed);
    // The levels stay where the last block left them when the audio stops (a device gone, a host that
    // stopped calling): then the meters fall to silence.
    const auto tickMs = juce::Time::getMillisecondCounter();
    bool quiet = false;
    if (const auto blocks = readouts.blocksDone.load (std::memory_order_relaxed); blocks != lastBlocksDone)
    {
        lastBlocksDone = blocks;
        lastBlockMs = tickMs;
    }
    else if (tickMs - lastBlockMs > quietMs)
    {
        quiet = true;
        const auto fall = [] (float level) { return level * quietFall > levelStep ? level * quietFall : 0.0f; };
        in = fall (shownIn);
        out = fall (shownOut);
    }
    if (quiet ? (in != shownIn || out != shownOut)
              : (std::abs (in - shownIn) > levelStep || std::abs (out - shownOut) > levelStep))
    {
        shownIn = in;
        shownOut = out;
        content.repaint (meterArea());
    }

    const double now = juce::Time::getMillisecondCounterHiRes();
    if (proc.presetName != presetText.getTarget())
        presetText.set (proc.presetName, now);
    const auto shown = presetText.shown (now);
    if (shown != presetKey.getButtonText())
    {
        presetKey.setButtonText (shown);
        presetKey.repaint();
    }

    // While the title deciphers, and once more at the first tick after it has landed, so the last
    // frame drawn is the landed title and not a glyph from just before.
    if (! titleText.getCells().empty() && titleText.getEnd() > lastTickMs)
        content.repaint (titleArea());
    lastTickMs = now;

    if (randomDock != nullptr)
        randomDock->setOriginal (proc.hasPreRoll, proc.showingPreRoll);

    juce::StringArray held;
    if (proc.params[10]->getValue() >= 0.5f) held.add ("CAPTURE");
    if (proc.params[36]->getValue() >= 0.5f) held.add ("FREEZE");
    if (proc.params[39]->getValue() >= 0.5f) held.add ("BYPASS");
    const auto holding = held.isEmpty() ? juce::String()
                                        : "HOLDING  " + held.joinIntoString (juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 ")))
                                              + "   (click it again to let go)";
    if (holding != holdingText)
    {
        holdingText = holding;
        content.repaint (statusStrip());
    }

    const bool midiRandom = proc.midiRandomPending;
    proc.midiRandomPending = false;
    if (midiRandom)
    {
        if (randomDock != nullptr)
            randomDock->roll();
        else
            rollFromMidi();
    }

    const int learnTarget = proc.midiMap->learnTarget.load();
    midiIcon.setToggleState (learnTarget >= 0, juce::dontSendNotification);
    const size_t linkCount = proc.midiMap->getLinks().size();
    if (learnTarget != lastLearnTarget || linkCount != lastLinkCount)
    {
        lastLearnTarget = learnTarget;
        lastLinkCount = linkCount;
        content.repaint();
    }

    const auto nowMs = juce::Time::getMillisecondCounter();
    if (proc.messageCount != lastMessageCount)
    {
        lastMessageCount = proc.messageCount;
        status = proc.message;
        statusTime = nowMs;
        content.repaint (statusStrip());
    }
    else if (status.isNotEmpty() && learnTarget < 0 && nowMs - statusTime > statusMs)
    {
        status.clear();
        statusTime = nowMs;
        content.repaint (statusStrip());
    }

    // Last: the input it handles may change anything above.
    vimo::zemb::ui::windowInput::handleWaiting();
}

void VimoZembEditor::rollFromMidi()
{
    // The RANDOM dock's last state: the amount in percent, "|", then the part keys separated by blanks.
    juce::StringArray keys { "VIMO", "COLOR", "DIPS" };
    float amount = 0.6f;
    if (settingsFile != nullptr)
    {
        const auto stored = settingsFile->getValue ("random");
        if (stored.containsChar ('|'))
        {
            amount = stored.upToFirstOccurrenceOf ("|", false, false).getFloatValue() / 100.0f;
            keys = juce::StringArray::fromTokens (stored.fromFirstOccurrenceOf ("|", false, false), " ", {});
            keys.removeEmptyStrings (true);
        }
    }

    juce::String text;
    const auto rolled = vimo::zemb::randomizeParts (proc.currentValues(), keys, amount, random, text);
    proc.applyRandom (rolled, text);
    status = "RANDOM (MIDI)  |  " + text;
    statusTime = juce::Time::getMillisecondCounter();
    content.repaint (statusStrip());
}
