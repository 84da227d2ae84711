#include "tests/ui/editor/EditorRig.h"

#include "content/FactoryPresets.h"
#include "content/RandomParts.h"

#include <set>
#include "tests/support/UiDesktop.h"

using vimo::test::EditorRig;
using vimo::test::pumpMessages;
using vimo::test::pumpMessagesUntil;

namespace
{
void post (VimoZembProcessor& processor, const juce::String& text)
{
    processor.message = text;
    ++processor.messageCount;
}

// Counts the paints of whatever area of its parent gets repainted under it.
struct PaintProbe : juce::Component
{
    PaintProbe() { setInterceptsMouseClicks (false, false); }
    void paint (juce::Graphics&) override { ++paints; }
    int paints = 0;
};
} // namespace

TEST_F (EditorRig, StatusTextsFollowTheProcessorsMessageCountAndExpire)
{
    post (processor, "MIDI  |  PROGRAM 3  |  SOMETHING");   // posted while no editor was open
    auto& e = open();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return e.status == "MIDI  |  PROGRAM 3  |  SOMETHING"; }, 5000));
    EXPECT_EQ (e.status, "MIDI  |  PROGRAM 3  |  SOMETHING");

    e.say ("FIRST");
    EXPECT_EQ (e.status, "FIRST");
    post (processor, "MIDI  |  CUTOFF  <  CC 7, CHANNEL 2");
    EXPECT_TRUE (pumpMessagesUntil ([&] { return e.status != "FIRST"; }, 5000));
    EXPECT_EQ (e.status, "MIDI  |  CUTOFF  <  CC 7, CHANNEL 2");

    // The same text posted again is a new message all the same.
    e.say ("SECOND");
    post (processor, processor.message);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return e.status != "SECOND"; }, 5000));
    EXPECT_EQ (e.status, "MIDI  |  CUTOFF  <  CC 7, CHANNEL 2");

    // Five seconds after it was set a text goes, unless a MIDI learn is armed.
    // One tick at once rather than a time of pumping: a stall of the machine must not age the text.
    e.statusTime -= 4000;
    e.timerCallback();
    EXPECT_FALSE (e.status.isEmpty());
    e.statusTime -= 1200;
    EXPECT_TRUE (pumpMessagesUntil ([&] { return e.status.isEmpty(); }, 5000));

    processor.midiMap->learn (173);
    e.say ("MOVE A CONTROL");
    e.statusTime -= 60000;
    e.timerCallback();
    EXPECT_EQ (e.status, "MOVE A CONTROL");
    processor.midiMap->cancelLearn();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return e.status.isEmpty(); }, 5000));
}

TEST_F (EditorRig, ThePresetKeyShowsTheNameAtOnceThenDeciphersChanges)
{
    processor.loadFactoryPreset (4);
    auto& e = open();
    // The editor's tick runs at once where the name must show at once, so a slow machine cannot
    // stand in for a finished deciphering.
    e.timerCallback();
    EXPECT_EQ (e.presetKey.getButtonText(), processor.presetName);

    processor.loadFactoryPreset (9);
    const auto name = vimo::zemb::getFactoryPresets()[9].name;
    e.timerCallback();
    EXPECT_NE (e.presetKey.getButtonText(), name);          // still deciphering
    EXPECT_EQ (e.presetKey.getButtonText().length(), name.length());
    // Sixteen letters land within about 1.6 s.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return e.presetKey.getButtonText() == name; }, 10000));
    EXPECT_EQ (e.presetKey.getButtonText(), name);

    // With deciphering off a new name stands at once.
    vimo::descifre::enabled() = false;
    processor.loadFactoryPreset (10);
    e.timerCallback();
    EXPECT_EQ (e.presetKey.getButtonText(), vimo::zemb::getFactoryPresets()[10].name);
}

TEST_F (EditorRig, TheHoldingLineNamesTheHeldSwitches)
{
    auto& e = open();
    struct Case { bool capture, freeze, bypass; const char* line; };
    const Case cases[] = {
        { false, false, false, "" },
        { true, false, true, "HOLDING  CAPTURE \xc2\xb7 BYPASS   (click it again to let go)" },
        { false, true, false, "HOLDING  FREEZE   (click it again to let go)" },
        { true, true, true, "HOLDING  CAPTURE \xc2\xb7 FREEZE \xc2\xb7 BYPASS   (click it again to let go)" },
        { false, false, false, "" },
    };
    for (const auto& c : cases)
    {
        processor.setParameterPlain (10, c.capture ? 1.0f : 0.0f);
        processor.setParameterPlain (36, c.freeze ? 1.0f : 0.0f);
        processor.setParameterPlain (39, c.bypass ? 1.0f : 0.0f);
        const auto line = juce::String (juce::CharPointer_UTF8 (c.line));
        EXPECT_TRUE (pumpMessagesUntil ([&] { return e.holdingText == line; }, 5000));
        EXPECT_EQ (e.holdingText, juce::String (juce::CharPointer_UTF8 (c.line)));
    }
}

TEST_F (EditorRig, TheMidiKeyLightsWhileALearnIsArmed)
{
    auto& e = open();
    e.timerCallback();
    EXPECT_FALSE (e.midiIcon.getToggleState());
    processor.midiMap->learn (173);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return e.midiIcon.getToggleState(); }, 5000));
    EXPECT_TRUE (e.midiIcon.getToggleState());
    EXPECT_EQ (e.lastLearnTarget, 173);
    processor.midiMap->handleController (2, 7, 40);   // the audio thread links it
    EXPECT_TRUE (pumpMessagesUntil ([&] { return e.lastLinkCount == 1u; }, 5000));
    EXPECT_FALSE (e.midiIcon.getToggleState());
    EXPECT_EQ (e.lastLearnTarget, -1);
    EXPECT_EQ (e.lastLinkCount, 1u);
    processor.midiMap->forgetAll();
}

TEST_F (EditorRig, AMidiRandomRollsWhatTheDockLastHeld)
{
    // The parts a stored dock state names, and only those, move; with no key nothing does.
    struct Case { const char* stored; juce::StringArray parts; };
    const Case cases[] = { { "60|VIMO  COLOR", { "VIMO", "COLOR" } }, { "90|ECHO", { "ECHO" } }, { "35|", {} } };
    for (const auto& c : cases)
    {
        std::set<int> allowed;
        for (const auto& part : vimo::zemb::getRandomParts())
            if (c.parts.contains (part.key))
                allowed.insert (part.indices.begin(), part.indices.end());

        store ({ { "random", c.stored } });
        auto& e = open();
        const auto before = processor.currentValues();
        processor.midiRandomPending = true;
        EXPECT_TRUE (pumpMessagesUntil ([&] { return ! processor.midiRandomPending; }, 5000));
        EXPECT_FALSE (processor.midiRandomPending);
        EXPECT_TRUE (e.status.startsWith ("RANDOM (MIDI)  |  ")) << e.status;

        const auto after = processor.currentValues();
        int moved = 0;
        for (int i = 0; i < vimo::zemb::numParams; ++i)
            if (before[(size_t) i] != after[(size_t) i])
            {
                ++moved;
                EXPECT_EQ (allowed.count (i), 1u) << c.stored << ": " << i;
            }
        EXPECT_EQ (moved > 0, ! c.parts.isEmpty()) << c.stored;
        editor.reset();
    }
}

TEST_F (EditorRig, TheTitleIsPaintedOnceMoreAfterItHasLanded)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "counts paints against the clock, which AddressSanitizer slows several times over";
#endif
    struct TimedProbe : juce::Component
    {
        void paint (juce::Graphics&) override { last = juce::Time::getMillisecondCounterHiRes(); ++paints; }
        double last = 0;
        int paints = 0;
    } probe;
    probe.setInterceptsMouseClicks (false, false);

    auto& e = open();
    e.content.addAndMakeVisible (probe);
    probe.setBounds (VimoZembEditor::titleArea());
    vimo::test::putOnDesktop (e);
    e.titleText.set ("TAMBRELO", juce::Time::getMillisecondCounterHiRes());
    ASSERT_FALSE (e.titleText.getCells().empty());
    // Until a paint has landed after the title did.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return probe.paints > 5 && probe.last >= e.titleText.getEnd(); }, 10000));
    EXPECT_GT (probe.paints, 5);
    EXPECT_GE (probe.last, e.titleText.getEnd());
    e.content.removeChildComponent (&probe);
    e.removeFromDesktop();
}

TEST_F (EditorRig, TheTimerRepaintsNothingWhileNothingChanges)
{
    vimo::zemb::ui::MirageView::viewRate() = 2;   // a still scene, whatever page shows
    auto& e = open();
    e.showPage (2);
    vimo::test::putOnDesktop (e);
    // The title has deciphered, and a tick has run since, which paints it once more.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return e.lastTickMs > e.titleText.getEnd(); }, 10000));

    // Probes over the editor's own strips: the header and the status line (the pages keep their own
    // timers and are tested on their own).
    PaintProbe header, strip;
    for (auto* probe : { &header, &strip })
        e.content.addAndMakeVisible (probe);
    header.setBounds (0, 0, 1000, 64);
    strip.setBounds (VimoZembEditor::statusStrip());
    // Everything asked for so far paints together with the probes' first paints.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return header.paints > 0 && strip.paints > 0; }, 5000));
    header.paints = strip.paints = 0;
    pumpMessages (600);   // proves nothing repaints: a fixed time on purpose
    EXPECT_EQ (header.paints, 0);
    EXPECT_EQ (strip.paints, 0);

    // The probes do see the timer's repaints: a status text, a level, a learn.
    e.say ("HELLO");
    EXPECT_TRUE (pumpMessagesUntil ([&] { return strip.paints > 0; }, 5000));
    EXPECT_GT (strip.paints, 0);
    EXPECT_EQ (header.paints, 0);
    processor.engine.readouts.inLevel = 0.5f;
    ++processor.engine.readouts.blocksDone;   // the level of a block that has come
    EXPECT_TRUE (pumpMessagesUntil ([&] { return header.paints > 0; }, 5000));
    EXPECT_GT (header.paints, 0);
    header.paints = strip.paints = 0;
    processor.midiMap->learn (39);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return header.paints > 0 && strip.paints > 0; }, 5000));
    EXPECT_GT (header.paints, 0);
    EXPECT_GT (strip.paints, 0);
    processor.midiMap->cancelLearn();
    for (auto* probe : { &header, &strip })
        e.content.removeChildComponent (probe);
    e.removeFromDesktop();
}

// A stopped audio device leaves the last block's levels in the readouts: the meters fall to silence
// once no block has come for a moment, and show the levels again when blocks come back.
TEST_F (EditorRig, TheMetersFallToSilenceOnceNoAudioBlockComes)
{
    auto& e = open();
    auto& readouts = processor.engine.readouts;
    readouts.inLevel = 0.8f;
    readouts.outLevel = 0.6f;
    const auto playing = [&readouts] { ++readouts.blocksDone; };

    ASSERT_TRUE (pumpMessagesUntil ([&] { playing(); return e.shownIn == 0.8f && e.shownOut == 0.6f; }, 3000));
    // While blocks keep coming the levels stand (a fixed time: this proves the meters do NOT fall).
    const auto until = juce::Time::getMillisecondCounter() + 1000;
    pumpMessagesUntil ([&] { playing(); return juce::Time::getMillisecondCounter() >= until; }, 2000);
    EXPECT_EQ (e.shownIn, 0.8f);
    EXPECT_EQ (e.shownOut, 0.6f);

    EXPECT_TRUE (pumpMessagesUntil ([&e] { return e.shownIn == 0.0f && e.shownOut == 0.0f; }, 5000));
    EXPECT_TRUE (pumpMessagesUntil ([&] { playing(); return e.shownIn == 0.8f; }, 3000));
}
