// The standalone app's window round the real processor and editor, on the test display, which has no
// window manager: each size the display gives the window is one a window manager would be asked for,
// and might report back late.
#include "tests/ui/editor/EditorRig.h"

#include "tests/support/UiDesktop.h"
#include "tests/ui/editor/NativeWindowSizes.h"
#include "ui/editor/StandaloneWindow.h"

using vimo::test::EditorRig;

TEST_F (EditorRig, TheStandaloneWindowAsksForOneSizeSoNoLateReportCanShrinkTheEditor)
{
    const auto editorOf = [] (juce::StandaloneFilterWindow& w) { return w.getAudioProcessor()->getActiveEditor(); };
    const auto text = [] (const std::vector<juce::Point<int>>& sizes)
    {
        juce::StringArray words;
        for (auto size : sizes)
            words.add (juce::String (size.x) + "x" + juce::String (size.y));
        return words.joinIntoString (" ");
    };

    struct Case { const char* scale; int width; };
    for (const auto& c : { Case { "1", 1000 }, Case { "1.15", 1150 } })
    {
        store ({ { "scale", c.scale } });
        vimo::test::NativeWindowSizes display;
        // Every size the window took, once the display has given it the one it stands at.
        const auto sizesTaken = [&display] (juce::StandaloneFilterWindow& w)
        {
            std::vector<juce::Point<int>> taken;
            EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&]
            {
                taken = display.of (w.getPeer()->getNativeHandle());
                return ! taken.empty() && taken.back() == juce::Point<int> (w.getWidth(), w.getHeight());
            }, 10000)) << "the display never gave the window its size";
            // and the window has handled every report of a size the display sent it up to now
            vimo::test::handleWindowEventsSentSoFar();
            return taken;
        };

        {
            // JUCE's window as it builds itself takes a size round the editor with a thin border
            // before the one with the resizable border; a window manager's late report of that size
            // lays the window out at it, and the editor stays narrower for good.
            juce::StandaloneFilterWindow asBuilt ("as built", juce::Colours::black, nullptr, false);
            const auto taken = sizesTaken (asBuilt);
            ASSERT_GT (taken.size(), 1u) << c.scale << ": " << text (taken);
            const auto before = taken[taken.size() - 2];
            asBuilt.getPeer()->setBounds (asBuilt.getScreenBounds().withSize (before.x, before.y), false);
            EXPECT_LT (editorOf (asBuilt)->getWidth(), c.width) << c.scale << ": " << text (taken);
        }

        auto window = vimo::zemb::ui::openStandaloneWindow ("app", nullptr);
        EXPECT_EQ (text (sizesTaken (*window)), text ({ { window->getWidth(), window->getHeight() } })) << c.scale;
        EXPECT_EQ (editorOf (*window)->getWidth(), c.width) << c.scale;
        EXPECT_EQ (window->getWidth(), c.width + 8) << c.scale << ": the resizable border all round";
    }
}
