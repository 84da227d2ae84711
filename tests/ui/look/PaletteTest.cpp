/*
 * Checks the palettes of the two skins: each holds eleven colours in a fixed index order, its
 * named members equal numbered entries, only SPACE has a heading face, and any skin value other
 * than SPACE gives the VIMO palette.
 */
#include "ui/look/Palette.h"
#include "ui/look/Skin.h"

#include <gtest/gtest.h>

using vimo::zemb::getPalette;
using vimo::zemb::Skin;

TEST (Palette, BothSkinsHoldTheirElevenColoursInOrder)
{
    struct Entry
    {
        juce::uint32 vimo, space;
    };
    // Eleven pairs in index order; entry n holds colour n of each skin.
    const Entry expected[] = {
        { 0xff1a1917, 0xff08070e }, { 0xff201f1c, 0xff100c17 }, { 0xff2c2b27, 0xff2f2335 },
        { 0xff131211, 0xff05040a }, { 0xff242320, 0xff18121f }, { 0xff504f49, 0xff3b2d40 },
        { 0xff3a3934, 0xff251c2b }, { 0xff77756b, 0xff8f7889 }, { 0xffefeee9, 0xfffff0e0 },
        { 0xffe55c2b, 0xffffab4f }, { 0xffc8db45, 0xffff6482 },
    };
    const auto& vimo = getPalette (Skin::vimo);
    const auto& space = getPalette (Skin::space);
    for (int n = 0; n < 11; ++n)
    {
        EXPECT_EQ (vimo.colour (n).getARGB(), expected[n].vimo) << "colour " << n;
        EXPECT_EQ (space.colour (n).getARGB(), expected[n].space) << "colour " << n;
    }
    // The named members are the numbered entries.
    EXPECT_EQ (vimo.background, vimo.colour (0));
    EXPECT_EQ (vimo.acid, vimo.colour (10));
    EXPECT_EQ (space.dim, space.colour (7));
    EXPECT_EQ (space.accent, space.colour (9));
    // Only the SPACE skin uses a heading face, which the panel tests use to tell the skins apart.
    EXPECT_FALSE (vimo.headingFace);
    EXPECT_TRUE (space.headingFace);
}

TEST (Palette, AnySkinValueButSpaceGivesVimo)
{
    // Out-of-range skin values are compared by address, so they must return the very same palette
    // object as VIMO.
    EXPECT_EQ (&getPalette (static_cast<Skin> (7)), &getPalette (Skin::vimo));
    EXPECT_EQ (&getPalette (static_cast<Skin> (-1)), &getPalette (Skin::vimo));
    EXPECT_NE (&getPalette (Skin::space), &getPalette (Skin::vimo));
}
