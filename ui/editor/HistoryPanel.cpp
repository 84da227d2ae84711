#include "ui/editor/HistoryPanel.h"

#include <chrono>

namespace vimo::zemb::ui
{
juce::String HistoryPanel::name (const juce::String& label)
{
    using namespace std::chrono;
    const auto sinceEpoch = system_clock::now().time_since_epoch();
    const auto micros = duration_cast<microseconds> (sinceEpoch).count();
    const auto seconds = micros / 1000000;
    const auto millis = seconds * 1000 + (micros - seconds * 1000000) / 1000;
    return label + juce::String::charToString (static_cast<juce::juce_wchar> (31)) + juce::String (millis);
}
} // namespace vimo::zemb::ui
