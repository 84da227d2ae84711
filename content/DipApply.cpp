#include "content/DipApply.h"

#include <cmath>

namespace vimo::zemb
{
namespace
{
    // Above this a level or mix counts as sounding.
    constexpr float silence = 0.001f;

    // Written into a group that its wake pairs left silent, in this order.
    const WakePairs& builtInWake (int group)
    {
        static const std::array<WakePairs, numGroups> defaults {
            WakePairs { { 0, 1.0f }, { 2, 10.0f }, { 9, 0.5f } },                     // REPEAT, 1/2, mix 0.5
            WakePairs { { 12, 14.0f }, { 13, 0.5f }, { 14, 0.4f }, { 15, 1.0f } },    // FILTER
            WakePairs { { 16, 4.0f }, { 17, 0.3f }, { 18, 0.5f }, { 19, 0.5f } },     // CHORUS
            WakePairs { { 20, 0.15f }, { 22, 0.2f }, { 23, 0.2f } },                  // wow, saturate, loss
            WakePairs { { 25, 0.25f }, { 26, 6.0f } },                                // level, 1/8D
            WakePairs { { 31, 0.25f } }
        };
        return defaults[(size_t) group];
    }

    void writePairs (ParamValues& values, const WakePairs& pairs)
    {
        // A pair aimed outside the table is dropped rather than written past the end.
        for (auto& [index, value] : pairs)
            if (index >= 0 && index < numParams)
                values[(size_t) index] = value;
    }

    float clampedUnit (float v) noexcept
    {
        return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
    }
}

int groupOfDip (int position) noexcept
{
    if (position >= 0 && position <= 6)  return (int) Group::vimo;
    if (position == 7 || position == 8)  return (int) Group::color;
    if (position == 9 || position == 10) return (int) Group::motion;
    if (position == 11)                  return (int) Group::age;
    if (position == 12 || position == 13) return (int) Group::echo;
    if (position == 14)                  return (int) Group::space;
    return -1;
}

int groupOfParam (int index) noexcept
{
    if (index >= 0 && index <= 11)  return (int) Group::vimo;
    if (index >= 12 && index <= 15) return (int) Group::color;
    if (index >= 16 && index <= 19) return (int) Group::motion;
    if (index >= 20 && index <= 24) return (int) Group::age;
    if (index >= 25 && index <= 30) return (int) Group::echo;
    if (index >= 31 && index <= 36) return (int) Group::space;
    return -1;
}

bool isAsleep (const ParamValues& v, Group group) noexcept
{
    // Written as "not sounding" so that a NaN anywhere leaves the group asleep.
    switch (group)
    {
        case Group::vimo:   return ! (v[0] >= 0.5f);
        case Group::color:  return ! (v[12] >= 0.5f) || ! (v[15] > silence);
        case Group::motion: return ! (v[16] >= 0.5f) || ! (v[19] > silence);
        case Group::age:    return ! (v[20] + v[21] + v[22] + v[23] + v[24] > silence);
        case Group::echo:   return ! (v[25] > silence);
        case Group::space:  return ! (v[31] > silence);
    }
    return true;
}

ParamValues apply (ParamValues values, int shape, int rate, const std::array<float, numDips>& dips,
                   const WakeFunction& wake)
{
    std::array<bool, numGroups> wasAsleep {};
    for (int g = 0; g < numGroups; ++g)
        wasAsleep[(size_t) g] = isAsleep (values, (Group) g);

    // OFF would silence the RAMP the template relies on, so it is raised to BOUNCE.
    values[param::rampShape] = (float) juce::jlimit (1, 5, shape);
    values[param::rampRate] = (float) juce::jlimit (0, 10, rate);

    std::array<bool, numGroups> active {};

    for (int i = 0; i < numDips; ++i)
    {
        const float d = dips[(size_t) i];

        // 0 switches the DIP off and keeps its depth; a NaN depth is treated the same way.
        if (d == 0.0f || ! std::isfinite (d))
        {
            values[(size_t) dipOnIndex (i + 1)] = 0.0f;
            continue;
        }

        values[(size_t) dipOnIndex (i + 1)] = 1.0f;
        values[(size_t) dipDepthIndex (i + 1)] = juce::jlimit (-1.0f, 1.0f, d);

        if (const int g = groupOfDip (i); g >= 0)
            active[(size_t) g] = true;
    }

    for (int g = 0; g < numGroups; ++g)
    {
        if (! active[(size_t) g] || ! wasAsleep[(size_t) g])
            continue;

        if (wake)
            writePairs (values, wake ((Group) g));

        if (isAsleep (values, (Group) g))
            writePairs (values, builtInWake (g));
    }

    return values;
}

ParamValues applyDipTemplate (ParamValues values, const DipTemplate& t)
{
    // Only the pairs of the group being woken: a pair for another group, or for a parameter in
    // no group, is never written.
    const auto wakeFromTemplate = [&t] (Group group)
    {
        WakePairs pairs;
        for (auto& pair : t.wake)
            if (groupOfParam (pair.first) == (int) group)
                pairs.push_back (pair);
        return pairs;
    };

    values = apply (std::move (values), t.shape, t.rate, t.dips, wakeFromTemplate);

    for (int i = 0; i < numDips; ++i)
    {
        if (! (values[(size_t) dipOnIndex (i + 1)] >= 0.5f))
            continue;

        values[(size_t) dipSourceIndex (i + 1)] = t.srcEnv[(size_t) i] ? 2.0f
                                                : t.srcSteps[(size_t) i] ? 1.0f : 0.0f;
    }

    if (t.hasSteps)
    {
        StepPattern pattern;
        pattern.name = t.name;
        pattern.length = t.stepLength;

        // Steps, glide and gate are kept within 0..1 whatever a hand-edited template holds.
        for (int k = 0; k < numSteps; ++k)
            pattern.steps[(size_t) k] = clampedUnit (t.steps[(size_t) k]);

        values = applyStepPattern (values, pattern);
        values[param::seqRate] = (float) juce::jlimit (0, 10, t.stepRate);
        values[param::seqGlide] = clampedUnit (t.stepGlide);
        values[param::seqGate] = clampedUnit (t.stepGate);
    }
    else
    {
        values[param::seqGate] = 0.0f;
    }

    return values;
}

} // namespace vimo::zemb
