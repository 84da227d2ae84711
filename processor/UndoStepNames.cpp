/*
 * Undo step names are built as a label, the unit-separator character, then the decimal wall-clock
 * milliseconds since 1970; labelOf and timeOf split such a name again, falling back to "CHANGE"
 * and 0.
 */
#include "processor/UndoStepNames.h"

#include <chrono>

namespace vimo::zemb::undostep
{
namespace
{
constexpr juce::juce_wchar unitSeparator = 31;
} // namespace

juce::String name (const juce::String& label)
{
    using namespace std::chrono;
    const auto sinceEpoch = system_clock::now().time_since_epoch();
    const auto micros = duration_cast<microseconds> (sinceEpoch).count();
    const auto seconds = micros / 1000000;
    // Whole seconds in milliseconds plus the leftover microseconds cut to milliseconds: 1234567890
    // µs gives 1234000 + 567 = 1234567.
    const auto millis = seconds * 1000 + (micros - seconds * 1000000) / 1000;
    return label + juce::String::charToString (unitSeparator) + juce::String (millis);
}

juce::String labelOf (const juce::String& name)
{
    const auto separator = name.indexOfChar (unitSeparator);
    // A name without a separator is a label as it stands.
    const auto label = separator < 0 ? name : name.substring (0, separator);
    return label.isEmpty() ? juce::String ("CHANGE") : label;
}

juce::int64 timeOf (const juce::String& name)
{
    const auto separator = name.indexOfChar (unitSeparator);
    if (separator < 0)
        return 0;

    const auto stamp = name.substring (separator + 1);
    // At most 18 digits always fits a signed 64-bit value, so getLargeIntValue cannot overflow.
    if (stamp.isEmpty() || ! stamp.containsOnly ("0123456789") || stamp.length() > 18)
        return 0;
    return stamp.getLargeIntValue();
}
} // namespace vimo::zemb::undostep
