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

TEST (HistoryPanel, LabelOfGivesBackTheLabelOrChange)
{
    using vimo::zemb::ui::HistoryPanel;
    const auto unit = juce::String::charToString (static_cast<juce::juce_wchar> (31));

    struct Case { juce::String name, label; };
    const Case cases[] = {
        { HistoryPanel::name ("CUTOFF  0.40 > 0.62"), "CUTOFF  0.40 > 0.62" },
        { HistoryPanel::name (juce::String (juce::CharPointer_UTF8 ("PRESET  \xc2\xb7  NORD"))),
          juce::String (juce::CharPointer_UTF8 ("PRESET  \xc2\xb7  NORD")) },
        { "PLAIN LABEL", "PLAIN LABEL" },
        { "", "CHANGE" },
        { HistoryPanel::name (""), "CHANGE" },
        { "LEFT" + unit + "RIGHT" + unit + "123", "LEFT" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (HistoryPanel::labelOf (c.name), c.label) << c.name;
}

TEST (HistoryPanel, TimeOfReadsTheStampOrGivesNone)
{
    using vimo::zemb::ui::HistoryPanel;
    const auto unit = juce::String::charToString (static_cast<juce::juce_wchar> (31));

    const auto before = juce::Time::currentTimeMillis();
    const auto stamped = HistoryPanel::timeOf (HistoryPanel::name ("X"));
    EXPECT_GE (stamped, before);
    EXPECT_LE (stamped, juce::Time::currentTimeMillis());

    for (const auto& name : { juce::String ("NO TIME"), "X" + unit, "X" + unit + "soon", "X" + unit + "-5",
                              "X" + unit + "0", "X" + unit + "99999999999999999999999" })
        EXPECT_EQ (HistoryPanel::timeOf (name), 0) << name;
}
