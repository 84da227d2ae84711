/*
 * Checks getHelp, which gives the text for each parameter index. Indices 0 to 196 each have text
 * and anything outside gives an empty string. Some texts are checked word for word, the DIP texts
 * follow one pattern per DIP, and the step, DIP source and module switch indices each share one
 * text.
 */
#include "ui/look/HelpTexts.h"

#include <gtest/gtest.h>

#include <climits>

using vimo::zemb::getHelp;

TEST (HelpTexts, EveryParameterHasATextAndNothingOutsideTheTableHasOne)
{
    for (int index = 0; index < 197; ++index)
        EXPECT_TRUE (getHelp (index).isNotEmpty()) << "index " << index;

    // Below 0, at 197, well past the end and at both int extremes, the result must be the empty
    // string.
    for (int index : { -1, 197, 1000, INT_MIN, INT_MAX })
        EXPECT_EQ (getHelp (index), juce::String()) << "index " << index;
}

TEST (HelpTexts, FixedTextsReadWordForWord)
{
    // These are spot checks at both ends of the table and at neighbours of the shared runs tested
    // below, such as 77, 158, 182 and 193.
    const struct { int index; const char* text; } cases[] = {
        { 0, "The MEMORY VIMO: what it does with the memory. REPEAT plays a window of it as a loop in time, "
             "GRAIN turns it into a cloud of grains, PULSE re-slices it on the beat. OFF: just the effects." },
        { 11, "REVERSE: the vimo plays backwards." },
        { 37, "MIX, two halves. Turning up to the middle brings TAMBRELO in over your dry sound; at the middle you "
              "hear both in full. Past the middle the dry goes away; all the way right only TAMBRELO's sound is "
              "left (the vimo, the loop, the effects). Double-click: the middle." },
        { 41, "RAMP RATE: how long one sweep takes, 1/64 to 16 bars (fast ones wobble at audio speed)." },
        { 74, "STEPS RATE: how long each step lasts." },
        { 77, "GATE: the steps also open and close the sound (trance gate, stutter)." },
        { 158, "LEVEL: how loud the loop plays." },
        { 182, "THRESH: how loud a hit has to be to start the envelope (TRIGGER INPUT)." },
        { 193, "What kind of ECHO. TAPE: warm, it bends and saturates. DIGITAL: clean and exact. BUCKET: an old "
               "analog chip, dark and gritty. REVERSE: every repeat backwards." },
        { 196, "ENV > FILTER: the ENV moves the FILTER's cutoff. OFF keeps the FILTER's ENV amount, ON brings it "
               "back as it was." },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getHelp (c.index), juce::String (c.text)) << "index " << c.index;
}

TEST (HelpTexts, EachDipSwitchAndDepthNamesWhatThatDipMoves)
{
    const char* targets[] = { "FOCUS", "SPEED", "PITCH", "BLUR", "DENSITY", "REGEN", "VIMO MIX", "COLOR A",
                              "COLOR B", "MOTION A", "MOTION B", "AGE", "ECHO", "ECHO FB", "SPACE", "MIX" };

    // DIP k + 1 has its switch at 42 + 2k and its depth at 43 + 2k. DIP 5 gets 50 and 51, the
    // indices DipTest uses, and DIP 16 ends at 73.
    for (int k = 0; k < 16; ++k)
    {
        EXPECT_EQ (getHelp (42 + 2 * k),
                   "DIP " + juce::String (k + 1) + ": on, the RAMP (or STEPS) moves " + targets[k] + ". Click the switch.");
        EXPECT_EQ (getHelp (43 + 2 * k),
                   juce::String ("DEPTH: how far the RAMP or STEPS pushes ") + targets[k]
                       + ", up (+) or down (-). Double-click: 0.");
    }

    // The ends are written out in full, so a fault in the pattern itself would show.
    EXPECT_EQ (getHelp (42), "DIP 1: on, the RAMP (or STEPS) moves FOCUS. Click the switch.");
    EXPECT_EQ (getHelp (72), "DIP 16: on, the RAMP (or STEPS) moves MIX. Click the switch.");
    EXPECT_EQ (getHelp (73), "DEPTH: how far the RAMP or STEPS pushes MIX, up (+) or down (-). Double-click: 0.");
}

TEST (HelpTexts, StepsSourcesAndModuleSwitchesEachShareOneText)
{
    const juce::String step ("A STEP: draw it with the mouse. Every DIP set to STEPS follows these values, one step "
                             "at a time.");
    const juce::String source ("What moves this DIP: RAMP (a sweep), STEPS (the step pattern) or ENV (the envelope, "
                               "on hits, notes, steps or beats).");
    const juce::String moduleSwitch ("ON / OFF: off, it is not there; every setting stays for when you switch it "
                                     "back on.");

    // The 64 steps sit in two runs, 78..93 and 110..157, with the DIP sources between them.
    for (int index = 78; index <= 157; ++index)
        EXPECT_EQ (getHelp (index), (index >= 94 && index <= 109) ? source : step) << "index " << index;

    // The ten indices 183 to 192 all carry the module-switch text.
    for (int index = 183; index <= 192; ++index)
        EXPECT_EQ (getHelp (index), moduleSwitch) << "index " << index;

    // The neighbours of those runs keep their own texts.
    for (int index : { 77, 158, 182, 193 })
        EXPECT_TRUE (getHelp (index) != step && getHelp (index) != source && getHelp (index) != moduleSwitch);
}
