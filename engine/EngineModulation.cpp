// The modulation sources RAMP and STEPS, once per chunk from the raw values, and the sixteen DIPs that
// move their targets in the chunk's working copy of the values. ENV, the third source, is in
// EngineEnvelope. Audio thread: nothing here allocates, locks or waits.
#include "engine/ZembEngine.h"

#include "engine/ChunkValues.h"
#include "engine/DspMath.h"
#include "engine/ParamIndex.h"

#include <algorithm>
#include <cmath>

namespace vimo::zemb
{
namespace
{
constexpr int firstDipOn = 42;        // DIP n: on at 42 + 2(n − 1), depth one above
constexpr int firstDipSource = 94;    // DIP n: source at 93 + n

constexpr int rampOff = 0, rampBounce = 1, rampRise = 2, rampFall = 3, rampSine = 4;
constexpr int sourceRamp = 0, sourceSteps = 1;

constexpr double pi = 3.14159265358979323846;

int stepParameter (int index) noexcept { return index < 16 ? 78 + index : 94 + index; }   // step index 0..63

using dsp::fraction;

using values::choiceIndex;
using values::isOn;
} // namespace

void ZembEngine::runRamp (double moverBeat) noexcept
{
    const auto& values = blockValues;
    const int shape = choiceIndex (values[param::rampShape], 0, 5);
    const double length = rampBeats[(size_t) choiceIndex (values[param::rampRate], 0, 10)];
    const double p = fraction (moverBeat / length);

    // Every shape draws at the wrap, so switching to RANDOM starts from the last drawn values.
    if (p < rampPreviousPhase)
    {
        rampRandomStart = rampRandomTarget;
        rampRandomTarget = std::min (0.9999999f, random.nextFloat());
    }

    rampPreviousPhase = p;

    float value = 0.0f;
    switch (shape)
    {
        case rampOff:    value = 0.0f; break;
        case rampBounce: value = (float) (1.0 - std::abs (2.0 * p - 1.0)); break;
        case rampRise:   value = (float) p; break;
        case rampFall:   value = (float) (1.0 - p); break;
        case rampSine:   value = (float) (0.5 - 0.5 * std::cos (2.0 * pi * p)); break;
        default:         value = rampRandomStart + (rampRandomTarget - rampRandomStart) * (float) (0.5 - 0.5 * std::cos (pi * p)); break;
    }

    rampValue = value;
    readouts.rampValue.store (shape == rampOff ? -1.0f : value, std::memory_order_relaxed);
}

void ZembEngine::runSteps (double moverBeat, double samplesPerBeat, int n) noexcept
{
    const auto& values = blockValues;
    const double stepBeats = rampBeats[(size_t) choiceIndex (values[param::seqRate], 0, 10)];

    const float lengthValue = values[param::seqLength];
    const int roundedLength = (lengthValue == lengthValue) ? (int) std::clamp (std::round (lengthValue), -1.0f, 63.0f) : 0;
    const int count = roundedLength < 0 ? 1 : std::min (roundedLength, 63) + 1;

    // modulo in double, so a negative or enormous beat still lands on a valid step
    double wrapped = std::fmod (std::floor (moverBeat / stepBeats), (double) count);
    if (wrapped < 0.0)
        wrapped += count;
    const int index = std::clamp ((int) wrapped, 0, count - 1);

    const float target = values[(size_t) stepParameter (index)];
    const float glide = values[param::seqGlide];

    if (! (glide >= 0.001f))
        stepValue = target;
    else
        stepValue += (target - stepValue) * (float) (1.0 - std::exp (-n / (0.5 * glide * stepBeats * samplesPerBeat)));

    if (index != lastStepIndex)
    {
        stepTrigger = target > 0.05f ? 1 : -1;
        lastStepIndex = index;
    }

    readouts.currentStep.store (index, std::memory_order_relaxed);
}

void ZembEngine::modulate (int index, float amount) noexcept
{
    const float base = toNormalised (index, blockValues[(size_t) index]);

    // at either end of its range a DIP turns round instead of pushing into the stop
    if ((base >= 0.999f && amount > 0.0f) || (base <= 0.001f && amount < 0.0f))
        amount = -amount;

    chunkValues[(size_t) index] = fromNormalised (index, base + amount);
}

void ZembEngine::applyDips() noexcept
{
    chunkValues = blockValues;

    const auto& values = blockValues;
    const bool rampRuns = isOn (values[param::rampOn]) && choiceIndex (values[param::rampShape], 0, 5) != rampOff;
    const bool stepsRun = isOn (values[param::stepsOn]);
    const bool envRuns = isOn (values[param::envOn]);
    const auto& targets = getDipTargets();

    for (int dip = 0; dip < 16; ++dip)
    {
        if (! isOn (values[(size_t) (firstDipOn + 2 * dip)]))
            continue;

        const int source = choiceIndex (values[(size_t) (firstDipSource + dip)], 0, 2);

        float sourceValue = 0.0f;
        if (source == sourceRamp)
        {
            if (! rampRuns)
                continue;
            sourceValue = rampValue;
        }
        else if (source == sourceSteps)
        {
            if (! stepsRun)
                continue;
            sourceValue = stepValue;
        }
        else
        {
            if (! envRuns)
                continue;
            sourceValue = envelope.output;   // as the previous chunk's last sample left it
        }

        const float amount = sourceValue * values[(size_t) (firstDipOn + 2 * dip + 1)];
        if (! std::isfinite (amount))
            continue;

        const int target = targets[(size_t) dip];

        if (target == param::ageWow)
        {
            // the AGE DIP moves the whole AGE group, each control turning at its own ends
            for (int age = param::ageWow; age <= param::ageDropout; ++age)
                modulate (age, amount);
        }
        else
        {
            modulate (target, amount);
        }
    }
}
} // namespace vimo::zemb
