// The parameter table: the fixed, ordered list of the 197 parameters every part of the program
// addresses by index, with the two conversions between plain units and 0..1, the tempo-division
// lists and the sixteen DIP targets. Once built the table is read-only; the conversions allocate
// nothing and take no lock, so the audio thread may call them on every chunk.
#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace vimo::zemb
{

constexpr int numParams = 197;

// ParamSpec::type
constexpr int paramContinuous = 0;
constexpr int paramInteger    = 1;
constexpr int paramOnOff      = 2;
constexpr int paramChoice     = 3;

struct ParamSpec
{
    juce::String id;            // lower snake case with a module prefix, unique
    juce::String name;          // display name
    juce::String unit;          // "s", "x", "st", "ms", "dB", "Hz", "bars" or empty
    int type = paramContinuous;
    float min = 0.0f;
    float max = 1.0f;           // for a choice row: choice count - 1
    float defaultValue = 0.0f;
    float centre = 0.0f;        // skew centre in plain units; 0 means linear
    juce::StringArray choices;  // empty unless type is paramChoice
};

// A whole parameter set in plain units, indexed by table position.
using ParamValues = std::array<float, numParams>;

/** The row of a parameter; the index is clamped to 0..196. The first call builds the table. */
const ParamSpec& getParamSpec (int index);

/** Plain value to 0..1 by the row's range and skew; no snapping to whole numbers. */
float toNormalised (int index, float value);

/** 0..1 back to min..max; the inverse of toNormalised. */
float fromNormalised (int index, float normalised);

/** Table index of a parameter ID, or -1 when no row has it. Linear search: not for the audio thread. */
int indexOf (const juce::String& id);

/** Table index of step n (1..64): the steps sit in two runs, 78-93 and 110-157. */
constexpr int stepIndex (int step) noexcept { return step <= 16 ? 77 + step : 93 + step; }

//==============================================================================
/** A read-only name list that is usable from any static initialiser: the object itself is
    constant-initialised and the juce::StringArray behind it is built from fixed C strings on
    first use, so no translation unit can see it half made. Reads like a const StringArray. */
class NameList
{
public:
    using Source = const juce::StringArray& (*)();

    constexpr explicit NameList (Source sourceToUse) noexcept : source (sourceToUse) {}

    const juce::StringArray& get() const               { return source(); }
    operator const juce::StringArray&() const          { return source(); }

    int size() const                                   { return source().size(); }
    juce::String operator[] (int index) const          { return source()[index]; }
    int indexOf (juce::StringRef text) const           { return source().indexOf (text); }
    bool contains (juce::StringRef text) const         { return source().contains (text); }
    const juce::String* begin() const                  { return source().begin(); }
    const juce::String* end() const                    { return source().end(); }

private:
    Source source;
};

namespace detail
{
    const juce::StringArray& syncNameList();
    const juce::StringArray& rampNameList();
    const juce::StringArray& slotKindNameList();
}

/** The fourteen tempo-synced lengths (choices of vimo_length and echo_div). */
inline constexpr NameList syncNames { &detail::syncNameList };

/** Length of each syncNames entry in beats (quarter notes). */
inline constexpr std::array<double, 14> syncBeats {
    0.125, 1.0 / 6.0, 0.25, 0.375, 1.0 / 3.0, 0.5, 0.75, 2.0 / 3.0, 1.0, 1.5, 2.0, 4.0, 8.0, 16.0
};

/** The eleven RAMP and STEPS rates (choices of ramp_rate and seq_rate). */
inline constexpr NameList rampNames { &detail::rampNameList };

/** Length of each rampNames entry in beats: 2^(i - 4). */
inline constexpr std::array<double, 11> rampBeats {
    0.0625, 0.125, 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0
};

/** The sixteen slot kinds (choices of color_type and motion_type), value 0..15. */
inline constexpr NameList slotKindNames { &detail::slotKindNameList };

//==============================================================================
constexpr int numDips = 16;

/** Name of DIP target t (0..15, clamped), e.g. "FOCUS". */
const char* getDipName (int target);

/** The parameter index each DIP moves, indexed by target 0..15. */
const std::array<int, numDips>& getDipTargets();

/** Table indices of DIP n's (1..16) on switch, depth and source. */
constexpr int dipOnIndex (int dip) noexcept     { return 42 + 2 * (dip - 1); }
constexpr int dipDepthIndex (int dip) noexcept  { return 43 + 2 * (dip - 1); }
constexpr int dipSourceIndex (int dip) noexcept { return 93 + dip; }

} // namespace vimo::zemb
