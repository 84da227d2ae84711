/*
 * Checks the editor's painted pixels in both skins. One test checks how many segments of the input
 * level meter light for a given level, and in which colour. The other checks the status line: its
 * colour while a MIDI learn is armed, and where the HOLDING line stands. Each test sets state on
 * the editor or processor, snapshots the content component and compares sampled pixels with the
 * skin's palette within a small tolerance.
 */
#include "tests/ui/editor/EditorRig.h"

#include "tests/support/UiPixels.h"
#include "ui/look/TextColours.h"

#include <cmath>

using vimo::test::EditorRig;

namespace
{
// Turns decibels into a linear amplitude, e.g. -20 dB gives 0.1 and -60 dB gives 0.001.
float level (float dB) { return std::pow (10.0f, dB / 20.0f); }
} // namespace

TEST_F (EditorRig, MetersLightTheirSegmentsByTenStepsOverSixtyDecibels)
{
    auto& e = open();
    struct Case { float in; int lit; };
    // Levels at zero or below light nothing, and levels above 1.0 still light just the eight
    // segments.
    const Case cases[] = {
        { 0.0f, 0 }, { -1.0f, 0 }, { level (-61), 0 }, { level (-59), 1 },
        { level (-30), 4 }, { level (-29), 5 },      // the fifth segment lights above -30 dB
        { level (-12), 7 }, { level (-11.9f), 8 },   // the last one above -12 dB
        { 1.0f, 8 }, { 4.0f, 8 },
    };
    for (auto skin : { vimo::zemb::Skin::space, vimo::zemb::Skin::vimo })
    {
        e.applySkin (skin);
        const auto& p = vimo::zemb::getPalette (skin);
        // The x of the meter's first segment; each next segment is 5 px to the right.
        const int x0 = VimoZembEditor::titleWidth() + 63;
        for (const auto& c : cases)
        {
            e.shownIn = c.in;
            e.shownOut = 0.0f;
            const auto image = vimo::test::snapshot (e.content);
            for (int i = 0; i < 8; ++i)
            {
                // Unlit segments are in the track colour, lit ones in the accent, except the
                // eighth (i == 7), which is in acid.
                const auto want = i >= c.lit ? p.track : i == 7 ? p.acid : p.accent;
                EXPECT_TRUE (vimo::test::colourNear (vimo::test::pixelAt (image, x0 + 5 * i, 21), want, 2))
                    << c.in << " segment " << i;
                // With shownOut at zero, the row at y 31 stays unlit whatever the input level.
                EXPECT_TRUE (vimo::test::colourNear (vimo::test::pixelAt (image, x0 + 5 * i, 31), p.track, 2));
            }
        }
    }
}

TEST_F (EditorRig, TheStatusLineTurnsToTheAccentWhileALearnIsArmed)
{
    auto& e = open();
    for (auto skin : { vimo::zemb::Skin::space, vimo::zemb::Skin::vimo })
    {
        e.applySkin (skin);
        const auto& p = vimo::zemb::getPalette (skin);
        // The status line's area in unscaled content coordinates.
        const juce::Rectangle<int> line { 24, 619, 476, 18 };
        e.say ("MIDI LEARN  |  MOVE A KNOB ON YOUR CONTROLLER");

        auto ink = [&]
        {
            const auto image = vimo::test::snapshot (e.content);
            // Takes the strongest ink in the line, measured against the background sampled at
            // (600, 628).
            return vimo::test::strongestInk (image, line, vimo::test::pixelAt (image, 600, 628));
        };
        EXPECT_TRUE (vimo::test::colourNear (ink(), vimo::zemb::labelText (p), 12));
        processor.midiMap->learn (173);
        EXPECT_TRUE (vimo::test::colourNear (ink(), p.accent, 12));
        // The learn is cancelled so the next skin starts unarmed.
        processor.midiMap->cancelLearn();

        // The HOLDING line stands at the right in the second accent.
        e.holdingText = "HOLDING  FREEZE   (click it again to let go)";
        const auto image = vimo::test::snapshot (e.content);
        EXPECT_TRUE (vimo::test::colourNear (
            vimo::test::strongestInk (image, { 500, 619, 476, 18 }, vimo::test::pixelAt (image, 600, 628)), p.acid, 12));
        // The right end of the line has ink, while the left part of the right half stays plain, so
        // the HOLDING text is set to the right.
        EXPECT_FALSE (vimo::test::isPlain (image, { 920, 619, 56, 18 }, vimo::test::pixelAt (image, 600, 628), 30));
        EXPECT_TRUE (vimo::test::isPlain (image, { 500, 619, 100, 18 }, vimo::test::pixelAt (image, 600, 628), 30));
        e.holdingText.clear();
    }
}
