// Writes a DIP set into a value set and wakes the effects it moves when they are silent, so a
// template or a roll is heard at once. Shared by the factory and user templates and by the DIP roll.
// Pure functions over ParamValues; message thread only.
#pragma once

#include "content/DipTemplates.h"

#include <functional>

namespace vimo::zemb
{

/** The effect groups a DIP can move; DIP 16 (MIX) belongs to none. */
enum class Group : int
{
    vimo = 0,   // DIPs 1-7,  parameters 0-11
    color,      // DIPs 8, 9, parameters 12-15
    motion,     // DIPs 10, 11, parameters 16-19
    age,        // DIP 12, parameters 20-24
    echo,       // DIPs 13, 14, parameters 25-30
    space       // DIP 15, parameters 31-36
};

constexpr int numGroups = 6;

using WakePairs = std::vector<std::pair<int, float>>;
using WakeFunction = std::function<WakePairs (Group)>;

/** The group DIP position 0..15 moves, or -1 for MIX. */
int groupOfDip (int position) noexcept;

/** The group a parameter index belongs to, or -1 outside 0..36. */
int groupOfParam (int index) noexcept;

/** True when the group makes no sound in these values (a NaN counts as silent). */
bool isAsleep (const ParamValues& values, Group group) noexcept;

/** Writes RAMP shape and rate and the sixteen DIP switches and depths, then for every group a DIP
    now moves that was silent: the wake function's pairs, then the built-in defaults if still silent. */
ParamValues apply (ParamValues values, int shape, int rate, const std::array<float, numDips>& dips,
                   const WakeFunction& wake);

/** A whole template: DIP set with its own wake pairs, sources, and its steps or seq_gate 0. */
ParamValues applyDipTemplate (ParamValues values, const DipTemplate& dipTemplate);

} // namespace vimo::zemb
