/*
 * Positions 7 and 8 take their label from the COLOR slot and 9 and 10 from MOTION, with the first
 * knob's name on 7 and 9 and the second's on 8 and 10; every other case gets the plain DIP name.
 */
#include "content/DipLabel.h"

#include "engine/InsertFx.h"

#include <cmath>

namespace vimo::zemb
{

juce::String getDipLabel (const ParamValues& values, int dip, juce::String* section)
{
    if (section != nullptr)
        *section = {};

    if (dip >= 7 && dip <= 10)
    {
        const bool isColor = dip <= 8;
        const float kindValue = values[(size_t) (isColor ? param::colorType : param::motionType)];
        // A NaN type reads as 0, an empty slot.
        const int kind = std::isfinite (kindValue) ? juce::roundToInt (kindValue) : 0;

        if (section != nullptr)
            *section = isColor ? "COLOR" : "MOTION";

        if (kind > 0)
        {
            const int knob = (dip == 7 || dip == 9) ? 0 : 1;
            return vimo::getInsertParamName (kind, knob).toUpperCase();
        }
    }

    return getDipName (juce::jlimit (0, numDips - 1, dip));
}

} // namespace vimo::zemb
