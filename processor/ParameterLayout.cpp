/*
 * Turns the parameter table into the host's parameters: each row's type code selects an int, bool,
 * choice or float parameter, and floats get a skew and a text function from valueToText. The four
 * pad axes are appended after the table rows. padTargetIndices and groupNameOfId decide which
 * parameters the pad may move and how its menu groups them.
 */
#include "processor/ParameterLayout.h"

#include "engine/ZembParams.h"

#include <cmath>

namespace vimo::zemb
{
namespace
{
constexpr int bypassIndex = 39;

// Halves away from zero, as the knob texts round.
juce::String nearest (double x) { return juce::String (static_cast<juce::int64> (std::round (x))); }

juce::String signedWithDecimals (double v, int decimals)
{
    // Only a positive value gets a "+"; a negative one carries its own "-" from the String
    // conversion, and zero has no sign, so 0 reads "0.0".
    return (v > 0 ? "+" : "") + juce::String (v, decimals);
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (int index)
{
    const auto& row = getParamSpec (index);
    const juce::ParameterID id { row.id, 1 };

    switch (row.type)
    {
        case 1:
            return std::make_unique<juce::AudioParameterInt> (
                id, row.name, static_cast<int> (row.min), static_cast<int> (row.max),
                static_cast<int> (row.defaultValue), juce::AudioParameterIntAttributes().withLabel (row.unit));

        case 2:
            return std::make_unique<juce::AudioParameterBool> (id, row.name, row.defaultValue >= 0.5f);

        case 3:
            return std::make_unique<juce::AudioParameterChoice> (id, row.name, row.choices,
                                                                 static_cast<int> (row.defaultValue));

        default:
        {
            juce::NormalisableRange<float> range (row.min, row.max);
            // The skew is set only when the centre lies strictly inside the range, otherwise the
            // range stays linear. It makes the knob's midpoint land on the centre: for a range of
            // 20 to 20000 with centre 1000, the centre's proportion is 980/19980 ≈ 0.049, giving a
            // skew of log 0.5 / log 0.049 ≈ 0.23.
            if (row.min < row.centre && row.centre < row.max)
                range.skew = static_cast<float> (std::log (0.5) / std::log ((row.centre - row.min) / (row.max - row.min)));

            return std::make_unique<juce::AudioParameterFloat> (
                id, row.name, range, row.defaultValue,
                juce::AudioParameterFloatAttributes()
                    .withLabel (row.unit)
                    .withStringFromValueFunction ([index] (float v, int) { return valueToText (index, v); }));
        }
    }
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (int i = 0; i < numParams; ++i)
        layout.add (makeParameter (i));

    const float padDefaults[] = { 0.5f, 0.5f, 0.0f, 0.0f };
    // The IDs read "padX" to "padW"; X and Y start at the middle, Z and W at 0.
    for (int axis = 0; axis < 4; ++axis)
    {
        const auto letter = juce::String::charToString (padAxisLetters[axis]);
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "pad" + letter, 1 },
                                                                 "PAD " + letter,
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f),
                                                                 padDefaults[axis]));
    }

    return layout;
}

juce::String valueToText (int index, float value)
{
    const auto& row = getParamSpec (index);
    const double v = value;

    if (row.id == "wet_mix")
    {
        // A band of ±0.005 around 0.5 reads "DRY + FX". Below it, 0.25 reads "FX 50%"; above it,
        // 0.75 reads "DRY 50%".
        if (std::abs (v - 0.5) < 0.005)
            return "DRY + FX";
        if (v >= 0.995)
            return "FX ONLY";
        if (v < 0.5)
            return "FX " + nearest (200.0 * v) + "%";
        return "DRY " + nearest (200.0 * (1.0 - v)) + "%";
    }

    if (row.unit == "Hz")
        return v >= 1000.0 ? juce::String (v / 1000.0, 2) + " kHz" : nearest (v) + " Hz";

    if (row.unit == "s")
        return v < 1.0 ? nearest (1000.0 * v) + " ms" : juce::String (v, 2) + " s";

    if (row.unit == "ms")
        return nearest (v) + " ms";

    if (row.unit == "dB")
        return signedWithDecimals (v, 1) + " dB";

    if (row.unit == "st")
        return signedWithDecimals (v, 1) + " st";

    if (row.unit == "x")
        return "x" + juce::String (v, 2);

    // A row whose range goes below zero gets a sign: -0.3 reads "-30%" and 0.3 reads "+30%".
    if (row.min < 0.0f)
        return (v > 0 ? "+" : "") + nearest (100.0 * v) + "%";

    return nearest (100.0 * v) + "%";
}

std::vector<int> padTargetIndices()
{
    std::vector<int> indices;
    for (int i = 0; i < numParams; ++i)
    {
        const auto& id = getParamSpec (i).id;
        if (i != bypassIndex && ! id.startsWith ("dip") && ! id.startsWith ("seq_step"))
            indices.push_back (i);
    }
    return indices;
}

juce::String groupNameOfId (const juce::String& id)
{
    if (id.isEmpty())
        return {};

    // An ID with no "_" is used whole, so "env_attack" gives "ENVELOPE" and "gain" gives "GAIN".
    auto group = id.upToFirstOccurrenceOf ("_", false, false).toUpperCase();

    if (group == "ENV")
        return "ENVELOPE";
    if (group == "SEQ")
        return "STEPS";
    if (group == "WET" || group == "OUTPUT")
        return "MIX";
    return group;
}
} // namespace vimo::zemb
