/*
 * Resets chosen parts of the sound from a fixed table of parts, each naming the parameter indices
 * it puts back. makeResetPanel turns that table into the chips and quick picks of a RandomDock.
 * resetParts starts from a copy of the current values and writes the defaults over the ticked
 * parts' indices. It sends them as one named undo step only when some parameter would really move.
 * LOOP has no indices: it instead sets a clear bit in the engine's request word when the looper
 * holds something.
 */
#include "ui/editor/ResetPanel.h"

#include "engine/ZembEngine.h"
#include "processor/VimoZembProcessor.h"
#include "ui/editor/HistoryPanel.h"

#include <cmath>

namespace vimo::zemb::ui
{
namespace
{
// Whether sending `value` would move the parameter. Judged on the value the parameter would keep (its
// range snaps and rounds), as that is what the undo manager records: a default that does not
// survive the trip to 0..1 and back exactly is still no change.
bool wouldMove (const juce::RangedAudioParameter& p, float value)
{
    // The value is normalised, mapped back through the parameter's range and normalised again,
    // then compared with the current normalised value. If the range snaps 2.4 to 2, sending 2.4 to
    // a parameter already at 2 counts as no move.
    const float kept = p.convertTo0to1 (p.convertFrom0to1 (p.convertTo0to1 (value)));
    return std::abs (kept - p.getValue()) > 1.0e-7f;
}

// Sixteen groups of three: k = 0 gives 42, 43, 94 and k = 15 gives 72, 73, 109, so the pairs cover
// 42..73 and the singles 94..109, 48 indices in all.
std::vector<int> dipIndices()
{
    std::vector<int> indices;
    for (int k = 0; k < 16; ++k)
        indices.insert (indices.end(), { 42 + 2 * k, 43 + 2 * k, 94 + k });
    return indices;
}

// The order is 74..77, then 191, then 78..93 and 110..157: 4 + 1 + 16 + 48 = 69 indices.
std::vector<int> stepIndices()
{
    auto indices = paramRange (74, 77, { 191 });
    for (int i : paramRange (78, 93))
        indices.push_back (i);
    for (int i : paramRange (110, 157))
        indices.push_back (i);
    return indices;
}

// The eight sound parts. They serve both as the SOUND ONLY quick pick and as the chips ticked when
// the panel opens, so OUTPUT, RAMP, STEPS, DIPS, LOOPER and LOOP start unticked.
const juce::StringArray soundOnly { "VIMO", "FILTER", "ENV", "COLOR", "MOTION", "AGE", "ECHO", "SPACE" };
} // namespace

std::vector<int> paramRange (int first, int last, std::initializer_list<int> extras)
{
    std::vector<int> indices;
    for (int i = first; i <= last; ++i)
        indices.push_back (i);
    indices.insert (indices.end(), extras.begin(), extras.end());
    return indices;
}

const std::vector<ResetPart>& getResetParts()
{
    // A function-local static, built on the first call and kept for the life of the program, so
    // the returned reference never dangles.
    static const std::vector<ResetPart> parts {
        { "VIMO", "VIMO: the memory vimo, where it reaches, CAPTURE and REVERSE let go",
          paramRange (0, 11, { 167, 168, 169, 183 }) },
        { "FILTER", "FILTER: type, cutoff, reso, drive, env amount", paramRange (172, 176, { 184 }) },
        { "ENV", "ENV: attack, decay, sustain, release, trigger, threshold", paramRange (177, 182, { 192 }) },
        { "COLOR", "COLOR: the effect in the slot and its knobs", paramRange (12, 15, { 185 }) },
        { "MOTION", "MOTION: the effect in the slot and its knobs", paramRange (16, 19, { 186 }) },
        { "AGE", "AGE: wow, flutter, saturate, loss, dropout", paramRange (20, 24, { 187 }) },
        { "ECHO", "ECHO: its kind (TAPE), level, time, feedback, tone, wow, ping pong",
          paramRange (25, 30, { 188, 193 }) },
        { "SPACE", "SPACE: its kind (HALL), the reverb (FREEZE let go)", paramRange (31, 36, { 189, 194 }) },
        { "OUTPUT", "OUTPUT: MIX, level, BYPASS off", paramRange (37, 39) },
        { "RAMP", "RAMP: shape and rate", paramRange (40, 41, { 190 }) },
        { "STEPS", "STEPS: the pattern (flat), rate, length, glide, gate", stepIndices() },
        { "DIPS", "DIPS: every DIP off, depths 0, sources RAMP", dipIndices() },
        { "LOOPER", "LOOPER: how the loop plays (level, fade, speed, pitch, THROUGH FX, the whole loop plays); "
                    "never the loop itself",
          paramRange (158, 166, { 170, 171 }) },
        { "LOOP", "LOOP: the recorded loop is CLEARED. The looper's UNDO brings it back, exactly", {} },
    };
    return parts;
}

// The chips and the ALL BUT THE LOOP and EVERYTHING picks are all read from the parts table, so
// adding a part there adds it here too.
std::unique_ptr<RandomDock> makeResetPanel()
{
    std::vector<RandomDock::Chip> chips;
    juce::StringArray all, allButLoop;
    for (const auto& part : getResetParts())
    {
        chips.push_back ({ part.name, part.description });
        all.add (part.name);
        if (part.name != "LOOP")
            allButLoop.add (part.name);
    }

    RandomDock::Words words;
    words.title = "RESET";
    words.rollText = "RESET";
    words.closeText = "CANCEL";
    words.rollTip = "RESET (RETURN): what is ticked goes back to the start, as one undo step";
    words.closeTip = "CANCEL (ESC): nothing changes. The RESET key opens it again";
    words.hint = "EVERYTHING ELSE STAYS. UNDO TAKES IT BACK.";
    words.showAmount = false;

    return std::make_unique<RandomDock> (std::move (chips),
                                         std::vector<RandomDock::Quick> { { "SOUND ONLY", soundOnly },
                                                                          { "ALL BUT THE LOOP", allButLoop },
                                                                          { "EVERYTHING", all } },
                                         soundOnly, std::move (words));
}

juce::String resetParts (VimoZembProcessor& processor, const juce::StringArray& ticked)
{
    // values starts as the current values, so parts not ticked are sent back unchanged.
    const auto current = processor.currentValues();
    auto values = current;
    juce::StringArray names;
    for (const auto& part : getResetParts())
    {
        // Parts without indices are skipped here, so LOOP never enters names or the undo step; it
        // is handled below.
        if (part.indices.empty() || ! ticked.contains (part.name))
            continue;
        names.add (part.name);
        for (int i : part.indices)
            values[(size_t) i] = getParamSpec (i).defaultValue;
    }

    bool changes = false;
    // Every parameter is checked, but only ticked indices can differ; the || stops calling
    // wouldMove once one move is found.
    for (size_t i = 0; i < values.size(); ++i)
        changes = changes || wouldMove (*processor.params[i], values[i]);

    juce::String text;
    if (! names.isEmpty())
    {
        const auto joined = names.joinIntoString (" ");
        // Parts already at their start change nothing and leave no undo step, so promise no undo.
        if (changes)
        {
            // One setValues call makes the whole reset a single undo step under the joined part
            // names.
            processor.setValues (values, HistoryPanel::name ("RESET  " + joined));
            text = "RESET  " + joined + "  (UNDO takes it back)";
        }
        else
        {
            text = "RESET  " + joined + ": ALREADY AT THE START, NOTHING CHANGED";
        }
    }

    // A nonzero looper readout is taken to mean the loop holds something; with nothing recorded,
    // no clear is sent and no LOOP text is added.
    if (ticked.contains ("LOOP") && processor.engine.readouts.looperState.load (std::memory_order_relaxed) != 0)
    {
        // The audio thread takes the request word once per chunk.
        processor.engine.loopRequests.fetch_or (ZembEngine::clear, std::memory_order_acq_rel);
        text += (text.isEmpty() ? "" : "  |  ") + juce::String ("LOOP CLEARED (LOOP > UNDO brings it back)");
    }

    // text is still empty only when no ticked part had parameters and no clear was sent.
    if (text.isEmpty())
        text = "NOTHING TO RESET: THE LOOP IS ALREADY EMPTY";
    return text;
}
} // namespace vimo::zemb::ui
