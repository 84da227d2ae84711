// The parameter table's rows, the name lists and the skew law shared with the processor's
// parameter objects. Built once on first use; after that only read, from any thread.
#include "engine/ZembParams.h"

#include <cmath>
#include <vector>

namespace vimo::zemb
{

namespace
{
    // Entry i names the length held in syncBeats[i]; the static_assert below turns a count
    // mismatch into a compile error, but the pairing by position is kept only by writing both
    // lists in the same order.
    constexpr const char* syncNameTexts[] = {
        "1/32", "1/16T", "1/16", "1/16D", "1/8T", "1/8", "1/8D",
        "1/4T", "1/4", "1/4D", "1/2", "1 BAR", "2 BARS", "4 BARS"
    };

    // Entry i names rampBeats[i], so "1/64" is 0.0625 beats and "16 BARS" is 64 beats.
    constexpr const char* rampNameTexts[] = {
        "1/64", "1/32", "1/16", "1/8", "1/4", "1/2",
        "1 BAR", "2 BARS", "4 BARS", "8 BARS", "16 BARS"
    };

    // The position in this list is the stored value of color_type and motion_type: 0 is OFF, 15 is
    // DJ FILTER.
    constexpr const char* slotKindTexts[] = {
        "OFF", "DRIVE", "FOLD", "LOFI", "CHORUS", "PHASER", "FLANGER", "RING",
        "STUTTER", "RESONATOR", "TAPE STOP", "FREQ SHIFT", "ECHO", "SPACE", "FILTER", "DJ FILTER"
    };

    static_assert (std::size (syncNameTexts) == std::tuple_size_v<decltype (syncBeats)>);
    static_assert (std::size (rampNameTexts) == std::tuple_size_v<decltype (rampBeats)>);
    static_assert (std::size (slotKindTexts) == 16);

    // Indexed by DIP target, in step with dipTargets below: target 0 "FOCUS" moves row 1
    // (vimo_focus), target 15 "MIX" moves row 37 (wet_mix).
    constexpr const char* dipNames[numDips] = {
        "FOCUS", "SPEED", "PITCH", "BLUR", "DENSITY", "REGEN", "VIMO MIX", "COLOR A",
        "COLOR B", "MOTION A", "MOTION B", "AGE", "ECHO", "ECHO FB", "SPACE", "MIX"
    };

    // Parameter table indices, not DIP numbers; each must name the row its dipNames entry
    // describes, e.g. target 13 "ECHO FB" is row 27, echo_feedback.
    constexpr std::array<int, numDips> dipTargets {
        1, 3, 4, 6, 7, 8, 9, 13, 14, 17, 18, 20, 25, 27, 31, 37
    };

    // The array reference lets the template take the element count from the array itself, so the
    // list always holds every text.
    template <size_t count>
    juce::StringArray makeList (const char* const (&texts)[count])
    {
        return juce::StringArray (texts, (int) count);
    }

    // The skew exponent of a row whose centre lies strictly inside its range, or 1 for a linear row.
    // ln(q) in single precision, the division in double, rounded to single: the same law as a
    // juce::NormalisableRange skewed for a centre.
    float skewFor (const ParamSpec& row)
    {
        // The test is written negated so that a centre at or outside either end, or a NaN, falls
        // through to the linear exponent 1; rows left at the default centre of 0 with min 0 land
        // here because 0 < 0 fails.
        if (! (row.min < row.centre && row.centre < row.max))
            return 1.0f;

        // q is the centre's share of the range and the exponent k = ln 0.5 / ln q makes q^k = 0.5,
        // putting the centre at the middle of the normalised range. For space_decay, 0.2..30 with
        // centre 4: q = 3.8 / 29.8 ≈ 0.1275, ln q ≈ −2.06, k ≈ 0.3365.
        const float q = (row.centre - row.min) / (row.max - row.min);
        return (float) (-0.6931471805599453 / (double) std::log (q));
    }

    // Holds each row together with its skew exponent, worked out once here so the conversions
    // never call log on the audio thread.
    struct Table
    {
        std::vector<ParamSpec> rows;
        std::array<float, numParams> skews {};
    };

    Table buildTable()
    {
        Table table;
        auto& rows = table.rows;
        // Sized up front so every helper below writes its row in place; the calls below fill each
        // index 0..196 exactly once.
        rows.resize ((size_t) numParams);

        // Sets every field except choices, which stays empty for non-choice rows.
        auto plain = [&rows] (int index, const juce::String& id, const juce::String& name, const char* unit,
                              int type, float min, float max, float defaultValue, float centre = 0.0f)
        {
            auto& row = rows[(size_t) index];
            row.id = id;
            row.name = name;
            row.unit = unit;
            row.type = type;
            row.min = min;
            row.max = max;
            row.defaultValue = defaultValue;
            row.centre = centre;
        };

        auto continuous = [&plain] (int index, const juce::String& id, const juce::String& name, const char* unit,
                                    float min, float max, float defaultValue, float centre = 0.0f)
        {
            plain (index, id, name, unit, paramContinuous, min, max, defaultValue, centre);
        };

        // A 0..1 switch with no unit and centre 0, so skewFor keeps it linear.
        auto onOff = [&plain] (int index, const juce::String& id, const juce::String& name, float defaultValue)
        {
            plain (index, id, name, "", paramOnOff, 0.0f, 1.0f, defaultValue);
        };

        // A choice row's range always follows its list, so the two can never disagree.
        auto choice = [&rows] (int index, const juce::String& id, const juce::String& name,
                               const juce::StringArray& choices, float defaultValue)
        {
            auto& row = rows[(size_t) index];
            row.id = id;
            row.name = name;
            row.type = paramChoice;
            row.min = 0.0f;
            row.max = (float) (choices.size() - 1);
            row.defaultValue = defaultValue;
            row.choices = choices;
        };

        // The shared lists are fetched once here; the fourteen sync names give vimo_length and
        // echo_div a range of 0..13.
        const auto& sync = syncNames.get();
        const auto& ramp = rampNames.get();
        const auto& slotKinds = slotKindNames.get();

        choice     (0,  "vimo_mode",     "Vimo Mode",  { "OFF", "REPEAT", "GRAIN", "PULSE" }, 0.0f);
        continuous (1,  "vimo_focus",    "Focus",      "s",  0.0f,   60.0f,   0.0f,  2.0f);
        // Default 10 picks "1/2", which syncBeats gives as 2 beats.
        choice     (2,  "vimo_length",   "Length",     sync, 10.0f);
        continuous (3,  "vimo_speed",    "Speed",      "x",  -2.0f,  2.0f,    1.0f);
        continuous (4,  "vimo_pitch",    "Pitch",      "st", -24.0f, 24.0f,   0.0f);
        continuous (5,  "vimo_size",     "Grain Size", "ms", 10.0f,  1000.0f, 120.0f, 120.0f);
        continuous (6,  "vimo_blur",     "Blur",       "",   0.0f,   1.0f,    0.2f);
        continuous (7,  "vimo_density",  "Density",    "",   0.0f,   1.0f,    0.5f);
        continuous (8,  "vimo_regen",    "Regen",      "",   0.0f,   1.2f,    0.0f);
        continuous (9,  "vimo_mix",      "Vimo Mix",   "",   0.0f,   1.0f,    1.0f);
        onOff      (10, "vimo_capture",  "Capture",    0.0f);
        onOff      (11, "vimo_reverse",  "Reverse",    0.0f);

        choice     (12, "color_type",    "Color Type", slotKinds, 0.0f);
        continuous (13, "color_a",       "Color A",    "", 0.0f, 1.0f, 0.5f);
        continuous (14, "color_b",       "Color B",    "", 0.0f, 1.0f, 0.5f);
        continuous (15, "color_mix",     "Color Mix",  "", 0.0f, 1.0f, 1.0f);

        choice     (16, "motion_type",   "Motion Type", slotKinds, 0.0f);
        continuous (17, "motion_a",      "Motion A",    "", 0.0f, 1.0f, 0.5f);
        continuous (18, "motion_b",      "Motion B",    "", 0.0f, 1.0f, 0.5f);
        continuous (19, "motion_mix",    "Motion Mix",  "", 0.0f, 1.0f, 0.5f);

        continuous (20, "age_wow",       "Wow",      "", 0.0f, 1.0f, 0.0f);
        continuous (21, "age_flutter",   "Flutter",  "", 0.0f, 1.0f, 0.0f);
        continuous (22, "age_saturate",  "Saturate", "", 0.0f, 1.0f, 0.0f);
        continuous (23, "age_loss",      "Loss",     "", 0.0f, 1.0f, 0.0f);
        continuous (24, "age_dropout",   "Dropout",  "", 0.0f, 1.0f, 0.0f);

        continuous (25, "echo_level",    "Echo",          "", 0.0f, 1.0f,  0.0f);
        // Default 6 picks "1/8D", 0.75 beats.
        choice     (26, "echo_div",      "Echo Time",     sync, 6.0f);
        continuous (27, "echo_feedback", "Echo Feedback", "", 0.0f, 1.25f, 0.45f);
        continuous (28, "echo_tone",     "Echo Tone",     "", 0.0f, 1.0f,  0.6f);
        continuous (29, "echo_wow",      "Echo Wow",      "", 0.0f, 1.0f,  0.2f);
        onOff      (30, "echo_pingpong", "Ping Pong",     0.0f);

        continuous (31, "space_level",   "Space",       "",   0.0f, 1.0f,   0.0f);
        continuous (32, "space_size",    "Space Size",  "",   0.0f, 1.0f,   0.6f);
        continuous (33, "space_decay",   "Space Decay", "s",  0.2f, 30.0f,  3.5f, 4.0f);
        continuous (34, "space_damp",    "Space Damp",  "",   0.0f, 1.0f,   0.4f);
        continuous (35, "space_pre",     "Space Pre",   "ms", 0.0f, 250.0f, 12.0f, 40.0f);
        onOff      (36, "space_freeze",  "Freeze",      0.0f);

        continuous (37, "wet_mix",       "Mix",    "",   0.0f,   1.0f,  0.5f);
        continuous (38, "output_gain",   "Output", "dB", -24.0f, 12.0f, 0.0f);
        onOff      (39, "bypass",        "Bypass", 0.0f);

        choice     (40, "ramp_shape",    "Ramp",      { "OFF", "BOUNCE", "RISE", "FALL", "SINE", "RANDOM" }, 0.0f);
        // Default 8 picks "4 BARS", 16 beats.
        choice     (41, "ramp_rate",     "Ramp Rate", ramp, 8.0f);

        // Switch and depth interleave, so DIP 1 takes rows 42 and 43 and DIP 16 takes rows 72 and
        // 73.
        for (int n = 1; n <= numDips; ++n)
        {
            const auto number = juce::String (n);
            onOff      (dipOnIndex (n),    "dip" + number + "_on",    "DIP " + number, 0.0f);
            continuous (dipDepthIndex (n), "dip" + number + "_depth", "DIP " + number + " Depth", "", -1.0f, 1.0f, 0.5f);
        }

        // A value v means v + 1 steps: the choice at index 0 is "1 STEP" and index 63 is "64
        // STEPS".
        juce::StringArray stepCounts;
        for (int n = 1; n <= 64; ++n)
            stepCounts.add (juce::String (n) + (n == 1 ? " STEP" : " STEPS"));

        choice     (74, "seq_rate",      "Steps Rate",   ramp, 2.0f);
        // Default 15 is "16 STEPS".
        choice     (75, "seq_length",    "Steps Length", stepCounts, 15.0f);
        continuous (76, "seq_glide",     "Steps Glide",  "", 0.0f, 1.0f, 0.0f);
        continuous (77, "seq_gate",      "Steps Gate",   "", 0.0f, 1.0f, 0.0f);

        // stepIndex splits the steps around the DIP source block: step 16 goes to row 93, step 17
        // to row 110, step 64 to row 157.
        for (int n = 1; n <= 64; ++n)
            continuous (stepIndex (n), "seq_step" + juce::String (n), "Step " + juce::String (n), "", 0.0f, 1.0f, 0.0f);

        const juce::StringArray dipSources { "RAMP", "STEPS", "ENV" };
        // Source rows run from 94 to 109; each starts at index 0, RAMP.
        for (int n = 1; n <= numDips; ++n)
            choice (dipSourceIndex (n), "dip" + juce::String (n) + "_src", "DIP " + juce::String (n) + " Source", dipSources, 0.0f);

        continuous (158, "loop_level",    "Loop Level",   "", 0.0f, 1.0f, 1.0f);
        continuous (159, "loop_fade",     "Loop Fade",    "", 0.0f, 1.0f, 0.0f);
        choice     (160, "loop_speed",    "Loop Speed",   { "1/2x", "1x", "2x" }, 1.0f);
        onOff      (161, "loop_reverse",  "Loop Reverse", 0.0f);
        choice     (162, "loop_place",    "Loop Place",   { "THROUGH FX", "ON TOP" }, 0.0f);
        onOff      (163, "loop_sync",     "Loop Sync",    1.0f);
        choice     (164, "loop_bars",     "Loop Bars",    { "FREE", "1 BAR", "2 BARS", "4 BARS", "8 BARS" }, 0.0f);
        continuous (165, "loop_pitch",    "Loop Pitch",   "st", -24.0f, 24.0f, 0.0f);
        choice     (166, "loop_tempo",    "Loop Tempo",   { "STRETCH", "TAPE" }, 0.0f);

        choice     (167, "vimo_reach",    "Reach",     { "NOW", "BARS AGO", "SONG BAR" }, 0.0f);
        // Built with plain so it can carry paramInteger; its min of 1 lies above the default
        // centre of 0, so the row stays linear.
        plain      (168, "vimo_bars_ago", "Bars Ago",  "bars", paramInteger, 1.0f, 64.0f,  4.0f);
        plain      (169, "vimo_song_bar", "Song Bar",  "",     paramInteger, 1.0f, 999.0f, 1.0f);

        continuous (170, "loop_start",    "Loop Start", "", 0.0f, 1.0f, 0.0f);
        continuous (171, "loop_end",      "Loop End",   "", 0.0f, 1.0f, 1.0f);

        choice     (172, "filter_type",   "Filter",       { "OFF", "LP 24", "LP 12", "BP", "HP 12", "HP 24", "NOTCH" }, 0.0f);
        continuous (173, "filter_cutoff", "Cutoff",       "Hz", 20.0f, 20000.0f, 2000.0f, 800.0f);
        continuous (174, "filter_reso",   "Resonance",    "",   0.0f,  1.0f,     0.2f);
        continuous (175, "filter_drive",  "Filter Drive", "",   0.0f,  1.0f,     0.0f);
        continuous (176, "filter_env",    "Filter Env",   "",   -1.0f, 1.0f,     0.0f);

        continuous (177, "env_attack",    "Attack",      "s",  0.001f, 10.0f, 0.005f, 0.15f);
        continuous (178, "env_decay",     "Decay",       "s",  0.005f, 10.0f, 0.25f,  0.6f);
        continuous (179, "env_sustain",   "Sustain",     "",   0.0f,   1.0f,  0.3f);
        continuous (180, "env_release",   "Release",     "s",  0.005f, 10.0f, 0.3f,   0.8f);
        choice     (181, "env_trigger",   "Env Trigger", { "INPUT", "MIDI", "STEPS", "BEAT" }, 0.0f);
        continuous (182, "env_threshold", "Threshold",   "dB", -60.0f, 0.0f,  -30.0f);

        onOff (183, "vimo_on",   "Vimo On",   1.0f);
        onOff (184, "filter_on", "Filter On", 1.0f);
        onOff (185, "color_on",  "Color On",  1.0f);
        onOff (186, "motion_on", "Motion On", 1.0f);
        onOff (187, "age_on",    "Age On",    1.0f);
        onOff (188, "echo_on",   "Echo On",   1.0f);
        onOff (189, "space_on",  "Space On",  1.0f);
        onOff (190, "ramp_on",   "Ramp On",   1.0f);
        onOff (191, "steps_on",  "Steps On",  1.0f);
        onOff (192, "env_on",    "Env On",    1.0f);

        choice (193, "echo_type",     "Echo Type",     { "TAPE", "DIGITAL", "BUCKET", "REVERSE" }, 0.0f);
        choice (194, "space_type",    "Space Type",    { "HALL", "ROOM", "PLATE", "SPRING", "SHIMMER", "CLOUD" }, 0.0f);
        choice (195, "mover_clock",   "Clock",         { "FOLLOW DAW", "FREE RUN" }, 0.0f);
        onOff  (196, "env_to_filter", "Env To Filter", 1.0f);

        // Run only after every row is filled, since skewFor reads min, centre and max.
        for (int i = 0; i < numParams; ++i)
            table.skews[(size_t) i] = skewFor (rows[(size_t) i]);

        return table;
    }

    // Built under the guard for function-local statics, so the first caller may be any thread.
    const Table& table()
    {
        static const Table instance = buildTable();
        return instance;
    }

    // Pins any index to a real row: −5 reads row 0 and 500 reads row 196.
    int clampIndex (int index) noexcept
    {
        return index < 0 ? 0 : (index >= numParams ? numParams - 1 : index);
    }

    // NaN takes the low end, so a bad value can never travel on into state.
    float clampUnit (float x) noexcept
    {
        // Values above 1 become 1, so 1.3 gives 1 and −0.2 gives 0.
        return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
    }
}

namespace detail
{
    const juce::StringArray& syncNameList()
    {
        // Each list is its own function-local static, built from the fixed C strings on the first
        // call, so NameList objects can reach it from any static initialiser.
        static const juce::StringArray names = makeList (syncNameTexts);
        return names;
    }

    const juce::StringArray& rampNameList()
    {
        static const juce::StringArray names = makeList (rampNameTexts);
        return names;
    }

    const juce::StringArray& slotKindNameList()
    {
        static const juce::StringArray names = makeList (slotKindTexts);
        return names;
    }
}

const ParamSpec& getParamSpec (int index)
{
    // An index out of range returns the nearest end row instead of reading past the vector.
    return table().rows[(size_t) clampIndex (index)];
}

float toNormalised (int index, float value)
{
    const auto& t = table();
    const auto i = (size_t) clampIndex (index);
    const auto& row = t.rows[i];

    // Position along the plain range, pinned to 0..1, then bent by the skew. For vimo_focus at 2
    // s: p = 2 / 60 ≈ 0.0333, and with k ≈ 0.2038 the result is pow(0.0333, 0.2038) ≈ 0.5, the
    // centre.
    const float p = clampUnit ((value - row.min) / (row.max - row.min));
    const float k = t.skews[i];
    return k != 1.0f ? std::pow (p, k) : p;
}

float fromNormalised (int index, float normalised)
{
    const auto& t = table();
    const auto i = (size_t) clampIndex (index);
    const auto& row = t.rows[i];

    float n = clampUnit (normalised);
    const float k = t.skews[i];
    // Undoes the skew with the reciprocal exponent: 0.5 raised to 1 / 0.2038 gives ≈ 0.0333, and
    // the line below maps that back to 2 s on vimo_focus.
    if (k != 1.0f)
        n = std::pow (n, 1.0f / k);

    // No rounding happens here, so integer, switch and choice rows can come back between whole
    // numbers.
    return (row.max - row.min) * n + row.min;
}

int indexOf (const juce::String& id)
{
    const auto& rows = table().rows;
    // Compares the ID with each row in turn and returns the first match.
    for (int i = 0; i < numParams; ++i)
        if (rows[(size_t) i].id == id)
            return i;
    return -1;
}

const char* getDipName (int target)
{
    // Clamped the same way as clampIndex, so −1 names "FOCUS" and 16 names "MIX".
    return dipNames[target < 0 ? 0 : (target >= numDips ? numDips - 1 : target)];
}

const std::array<int, numDips>& getDipTargets()
{
    // A reference to the namespace-scope constexpr array, valid for the whole run.
    return dipTargets;
}

} // namespace vimo::zemb
