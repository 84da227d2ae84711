#include <gtest/gtest.h>

#include "ui/editor/HistoryPanel.h"

TEST (HistoryPanel, NameIsLabelUnitSeparatorAndCurrentMilliseconds)
{
    const auto before = juce::Time::currentTimeMillis();
    const auto name = vimo::zemb::ui::HistoryPanel::name ("PRESET  |  FJORD SWELL");
    const auto after = juce::Time::currentTimeMillis();

    const auto separator = name.indexOfChar (static_cast<juce::juce_wchar> (31));
    ASSERT_GT (separator, 0);
    EXPECT_EQ (name.substring (0, separator), "PRESET  |  FJORD SWELL");

    const auto stamp = name.substring (separator + 1);
    EXPECT_TRUE (stamp.containsOnly ("0123456789"));
    EXPECT_GE (stamp.getLargeIntValue(), before);
    EXPECT_LE (stamp.getLargeIntValue(), after);
}
