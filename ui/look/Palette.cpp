// The two palettes, as the designers fixed them.
#include "ui/look/Palette.h"

namespace vimo::zemb
{
juce::Colour Palette::colour (int n) const
{
    switch (n)
    {
        case 0: return background;
        case 1: return panel;
        case 2: return line;
        case 3: return deep;
        case 4: return raised;
        case 5: return bevel;
        case 6: return track;
        case 7: return dim;
        case 8: return text;
        case 9: return accent;
        case 10: return acid;
        default: return {};
    }
}

const Palette& getPalette (Skin skin)
{
    using C = juce::Colour;
    // Warm greys with an orange accent and a lime second accent.
    static const Palette vimoPalette { C (0xff1a1917), C (0xff201f1c), C (0xff2c2b27), C (0xff131211),
                                       C (0xff242320), C (0xff504f49), C (0xff3a3934), C (0xff77756b),
                                       C (0xffefeee9), C (0xffe55c2b), C (0xffc8db45), false };
    // Violet night with an amber accent and a pink second accent.
    static const Palette spacePalette { C (0xff08070e), C (0xff100c17), C (0xff2f2335), C (0xff05040a),
                                        C (0xff18121f), C (0xff3b2d40), C (0xff251c2b), C (0xff8f7889),
                                        C (0xfffff0e0), C (0xffffab4f), C (0xffff6482), true };
    return skin == Skin::space ? spacePalette : vimoPalette;
}
} // namespace vimo::zemb
