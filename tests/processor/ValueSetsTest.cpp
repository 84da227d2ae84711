/*
 * Checks how the processor turns a whole set of parameter values, a random roll, a preset load or
 * a single plain value into named undo steps, and what it remembers around rolls. Each test begins
 * from a processor whose state has been flushed and whose undo history is empty, then flushes
 * again before looking at the history. `Sound` and its helpers compare preset name, program and
 * every value together, so undo and redo can be checked across a chain of different kinds of step.
 */
#include <gtest/gtest.h>

#include "content/FactoryPresets.h"
#include "processor/VimoZembProcessor.h"
#include "tests/support/UiMessages.h"

#include <functional>
#include <iterator>
#include <vector>

using vimo::zemb::ParamValues;

namespace
{
// Runs what the parameter state's own timer runs between user actions, now rather than up to half a
// second later (a busy machine can take longer still): its values copied into its tree, and so into
// the undo history, and whatever is posted so far handled.
void letTheStateCatchUp (VimoZembProcessor& processor)
{
    juce::ignoreUnused (processor.apvts.copyState());
    EXPECT_TRUE (vimo::test::pumpPostedMessages());
}

juce::String labelOfUndoStep (const juce::UndoManager& undo)
{
    // Keeps only the part of the undo description before the first character with code 31, leaving
    // that character out. A label can then be compared without whatever the description carries
    // after it.
    return undo.getUndoDescription().upToFirstOccurrenceOf (juce::String::charToString (31), false, false);
}

// Clearing the history after the first flush means a test's first recorded step is its own. Steps
// recorded while the processor is constructed or first flushed do not remain.
struct ValueSets : ::testing::Test
{
    void SetUp() override
    {
        letTheStateCatchUp (processor);
        processor.undoManager.clearUndoHistory();
    }

    VimoZembProcessor processor;
};

constexpr int focus = 1;      // vimo_focus, seconds
constexpr int echoLevel = 25; // echo_level
} // namespace

// Passing the values already held changes nothing, so even after the flush no step is recorded
// under the given name.
TEST_F (ValueSets, SettingTheCurrentValuesRecordsNoStep)
{
    processor.setValues (processor.currentValues(), "SAME");
    letTheStateCatchUp (processor);
    EXPECT_FALSE (processor.undoManager.canUndo());
}

// The unchanged set must not leave its label pending: the later knob change is recorded, but under
// a different description.
TEST_F (ValueSets, ASetThatChangedNothingDoesNotNameTheNextChange)
{
    processor.setValues (processor.currentValues(), "RESET NOTHING");
    processor.setParameterPlain (focus, 2.5f);
    letTheStateCatchUp (processor);

    ASSERT_TRUE (processor.undoManager.canUndo());
    EXPECT_NE (processor.undoManager.getUndoDescription(), "RESET NOTHING");
}

TEST_F (ValueSets, OneChangedValueIsOneNamedStepThatUndoes)
{
    auto values = processor.currentValues();
    const float before = values[focus];
    values[focus] = 7.5f;

    processor.setValues (values, "ONE");
    // The new value is readable at once, before any flush; only the undo record waits for the
    // catch-up.
    EXPECT_NEAR (processor.currentValues()[focus], 7.5f, 1.0e-3f);
    letTheStateCatchUp (processor);

    ASSERT_TRUE (processor.undoManager.canUndo());
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "ONE");
    processor.undoManager.undo();
    EXPECT_NEAR (processor.currentValues()[focus], before, 1.0e-3f);
    EXPECT_FALSE (processor.undoManager.canUndo());
}

// No flush comes between the two calls, yet each keeps its own step and name. Undoing "SECOND"
// leaves focus at 3.0, which came from "FIRST".
TEST_F (ValueSets, TwoCallsCloseTogetherStayTwoSteps)
{
    auto values = processor.currentValues();
    values[focus] = 3.0f;
    processor.setValues (values, "FIRST");
    values[echoLevel] = 0.9f;
    processor.setValues (values, "SECOND");
    letTheStateCatchUp (processor);

    EXPECT_EQ (processor.undoManager.getUndoDescription(), "SECOND");
    processor.undoManager.undo();
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "FIRST");
    EXPECT_NEAR (processor.currentValues()[focus], 3.0f, 1.0e-3f);
}

TEST_F (ValueSets, TinyDifferencesAndNonFiniteValuesAreNotSent)
{
    const auto start = processor.currentValues();
    auto values = start;
    // A shift of 0.5e-6 counts as no change, and the NaN and infinity are dropped. The result must
    // be exactly equal to `start`, with no step recorded.
    values[echoLevel] += 0.5e-6f;
    values[focus] = std::numeric_limits<float>::quiet_NaN();
    values[2] = std::numeric_limits<float>::infinity();

    processor.setValues (values, "NOTHING");
    letTheStateCatchUp (processor);

    EXPECT_FALSE (processor.undoManager.canUndo());
    EXPECT_EQ (processor.currentValues(), start);
}

// Clamping happens before the values are read back: 1e6 lands on focus's max and -5 lands on
// echo_level's min, checked without a flush.
TEST_F (ValueSets, OutOfRangeValuesEndAtTheNearerEnd)
{
    auto values = processor.currentValues();
    values[focus] = 1.0e6f;
    values[echoLevel] = -5.0f;
    processor.setValues (values, "CLAMP");
    EXPECT_FLOAT_EQ (processor.currentValues()[focus], vimo::zemb::getParamSpec (focus).max);
    EXPECT_FLOAT_EQ (processor.currentValues()[echoLevel], vimo::zemb::getParamSpec (echoLevel).min);
}

TEST_F (ValueSets, RollsRememberTheValuesFromBeforeTheFirstRoll)
{
    const auto original = processor.currentValues();
    auto first = original;
    first[focus] = 2.0f;
    auto second = original;
    second[focus] = 9.0f;

    // After two rolls the pre-roll memory still holds the values from before the first roll, not
    // those from before "TWO". The step label is "RANDOM  " followed by the roll's name.
    processor.applyRandom (first, "ONE");
    processor.applyRandom (second, "TWO");
    ASSERT_TRUE (processor.hasPreRoll);
    EXPECT_EQ (processor.preRollValues, original);
    EXPECT_EQ (processor.rollValues, second);
    EXPECT_FALSE (processor.showingPreRoll);
    letTheStateCatchUp (processor);
    EXPECT_EQ (labelOfUndoStep (processor.undoManager), "RANDOM  TWO");

    // Showing the pre-roll side (with an edit made there) and rolling again starts a new series
    // from what is showing.
    processor.setValues (original, "ORIGINAL");
    // Edits made while the pre-roll side is showing go to that side. The next roll then takes what
    // is showing, including echo_level 0.25, as its new pre-roll values.
    processor.showingPreRoll = true;
    processor.setValues ([&] { auto v = original; v[echoLevel] = 0.25f; return v; }(), "EDIT");
    const auto shown = processor.currentValues();

    auto third = original;
    third[focus] = 5.0f;
    processor.applyRandom (third, "THREE");
    EXPECT_EQ (processor.preRollValues, shown);
    EXPECT_NEAR (processor.preRollValues[echoLevel], 0.25f, 1.0e-6f);
    EXPECT_EQ (processor.rollValues, third);
}

TEST_F (ValueSets, LoadingASavedStateForgetsTheRollMemory)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    auto values = processor.currentValues();
    values[focus] = 4.0f;
    processor.applyRandom (values, "A");
    processor.showingPreRoll = true;
    ASSERT_TRUE (processor.hasPreRoll);

    // The state was saved before the roll; restoring it clears both the roll memory and the
    // showing flag.
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_FALSE (processor.hasPreRoll);
    EXPECT_FALSE (processor.showingPreRoll);
}

TEST_F (ValueSets, LoadingAPresetForgetsTheRollMemoryAndNamesTheStep)
{
    auto values = processor.currentValues();
    values[focus] = 4.0f;
    processor.applyRandom (values, "A");
    processor.applyRandom (values, "B");
    ASSERT_TRUE (processor.hasPreRoll);

    // Loading a preset ends the roll series, sets the program and the name from the factory list,
    // and labels the step "PRESET  " followed by that name.
    processor.loadFactoryPreset (5);
    letTheStateCatchUp (processor);
    EXPECT_FALSE (processor.hasPreRoll);
    EXPECT_FALSE (processor.showingPreRoll);
    EXPECT_EQ (processor.currentProgram, 5);
    EXPECT_EQ (processor.presetName, vimo::zemb::getFactoryPresets()[5].name);
    EXPECT_EQ (labelOfUndoStep (processor.undoManager), "PRESET  " + processor.presetName);

    // "INIT" lists no pairs: every parameter goes back to its default.
    processor.loadFactoryPreset (0);
    const auto now = processor.currentValues();
    // The tolerance is 1e-3 per parameter; the index is streamed into the failure message so a
    // failing parameter can be identified.
    for (int i = 0; i < vimo::zemb::numParams; ++i)
        EXPECT_NEAR (now[(size_t) i], vimo::zemb::getParamSpec (i).defaultValue, 1.0e-3f) << i;
}

TEST_F (ValueSets, OnePlainValueLandsWithinItsRangeInTheOpenStep)
{
    // Plain values set while a transaction is open join it. The indexes -1 and numParams are
    // ignored, so undoing "KNOB" once empties the history.
    processor.undoManager.beginNewTransaction ("KNOB");
    processor.setParameterPlain (echoLevel, 0.25f);
    processor.setParameterPlain (focus, 1.0e6f);      // far above the range: held at its maximum
    processor.setParameterPlain (-1, 1.0f);           // no such parameter: nothing happens
    processor.setParameterPlain (vimo::zemb::numParams, 1.0f);
    letTheStateCatchUp (processor);

    EXPECT_NEAR (processor.currentValues()[echoLevel], 0.25f, 1.0e-3f);
    EXPECT_FLOAT_EQ (processor.currentValues()[focus], vimo::zemb::getParamSpec (focus).max);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "KNOB");
    processor.undoManager.undo();
    EXPECT_FALSE (processor.undoManager.canUndo());
}

namespace
{
// What the preset field and the parameters hold together.
struct Sound
{
    juce::String name;
    int program;
    ParamValues values;
};

// Snapshots the preset name, the program and all current values at one moment.
Sound soundOf (VimoZembProcessor& p) { return { p.presetName, p.currentProgram, p.currentValues() }; }

void expectSound (VimoZembProcessor& p, const Sound& want, const juce::String& where)
{
    EXPECT_EQ (p.presetName, want.name) << where;
    EXPECT_EQ (p.currentProgram, want.program) << where;
    const auto now = p.currentValues();
    for (int i = 0; i < vimo::zemb::numParams; ++i)
    {
        const auto& row = vimo::zemb::getParamSpec (i);
        // The tolerance scales with each parameter's range: for a range of 0 to 10 it is 1e-4. The
        // message names the check and the parameter id.
        EXPECT_NEAR (now[(size_t) i], want.values[(size_t) i], 1.0e-5f * (row.max - row.min)) << where << ", " << row.id;
    }
}
} // namespace

TEST_F (ValueSets, UndoAndRedoBringBackThePresetNameWithTheValues)
{
    // Built from each parameter's default, to be set as a whole in the "reset everything" step.
    ParamValues defaults {};
    for (int i = 0; i < vimo::zemb::numParams; ++i)
        defaults[(size_t) i] = vimo::zemb::getParamSpec (i).defaultValue;

    struct Step { const char* what; std::function<void()> make; };
    const Step steps[] = {
        { "factory preset A", [this] { processor.loadFactoryPreset (7); } },
        { "factory preset B", [this] { processor.loadFactoryPreset (20); } },
        { "user preset", [this]
          {
              auto v = processor.currentValues();
              v[focus] = 3.0f;
              // The extra arguments give the name and program that go with these values, so undo
              // and redo must restore that name too.
              processor.setValues (v, "PRESET  Night Road", "Night Road", processor.currentProgram);
          } },
        { "roll", [this]
          {
              auto v = processor.currentValues();
              v[echoLevel] = 0.7f;
              processor.applyRandom (v, "ROLL");
          } },
        { "reset everything", [this, defaults] { processor.setValues (defaults, "RESET  EVERYTHING"); } },
        // INIT holds the defaults the reset left: only the name changes, and that is a step too.
        { "INIT over the same values", [this] { processor.loadFactoryPreset (0); } },
    };

    // Entry 0 is the sound before any step, and entry k is the sound after step k. For six steps
    // the vector holds seven sounds.
    std::vector<Sound> after { soundOf (processor) };
    for (const auto& step : steps)
    {
        step.make();
        after.push_back (soundOf (processor));
    }
    // Exactly one step per entry, so even INIT over unchanged values and the name change it brings
    // count as one.
    ASSERT_EQ (processor.undoManager.getUndoDescriptions().size(), (int) std::size (steps));
    EXPECT_EQ (after.back().name, vimo::zemb::getFactoryPresets()[0].name);

    // Undoing step i must give back the sound from before it, `after[i - 1]`. Redoing step i gives
    // `after[i + 1]`, the sound after it.
    for (size_t i = std::size (steps); i > 0; --i)
    {
        ASSERT_TRUE (processor.undoManager.undo());
        expectSound (processor, after[i - 1], juce::String ("undo of ") + steps[i - 1].what);
    }
    for (size_t i = 0; i < std::size (steps); ++i)
    {
        ASSERT_TRUE (processor.undoManager.redo());
        expectSound (processor, after[i + 1], juce::String ("redo of ") + steps[i].what);
    }
}

TEST_F (ValueSets, ANameGivenBetweenStepsIsKeptForTheWayBack)
{
    processor.loadFactoryPreset (7);
    const auto a = processor.presetName;
    auto v = processor.currentValues();
    v[echoLevel] = 0.7f;
    processor.applyRandom (v, "ROLL");
    // The name is changed directly rather than through a step. Undo of the roll must still return
    // to the preset's name, and redo must bring back "Mine".
    processor.presetName = "Mine";   // as a SAVE under a new name leaves it

    processor.undoManager.undo();
    EXPECT_EQ (processor.presetName, a);
    processor.undoManager.redo();
    EXPECT_EQ (processor.presetName, "Mine");

    // Loading the preset that is already loaded, unchanged, is no step.
    processor.loadFactoryPreset (7);
    const auto steps = processor.undoManager.getUndoDescriptions().size();
    // The preset was loaded just before and not changed since, so loading it again adds nothing to
    // the history.
    processor.loadFactoryPreset (7);
    EXPECT_EQ (processor.undoManager.getUndoDescriptions().size(), steps);
}
