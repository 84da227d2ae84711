/*
 * Re-rolls chosen parts of a parameter set toward one fresh random candidate, by an amount from 0
 * to 1. makeCandidates starts from the current values and draws a value for every parameter any
 * part lists. randomizeParts then walks getRandomParts, blending continuous parameters and
 * switching stepped ones with probability amount. STEPS and DIPS get extra rolls after that loop,
 * and the rolled keys are joined into the description.
 */
#include "content/Randomiser.h"

#include "content/DipRoll.h"
#include "engine/ParamIndex.h"
#include "content/RandomParts.h"
#include "content/StepPatterns.h"

#include <cmath>

namespace vimo::zemb
{
namespace
{
    // The slot kinds a random COLOR or MOTION may take: never STUTTER, TAPE STOP, ECHO, SPACE or DJ FILTER.
    constexpr int colours[] = { 1, 2, 3, 4, 5, 6, 7, 9, 11, 14 };

    // One candidate for every parameter any part may roll, always all of them, in this order.
    ParamValues makeCandidates (ParamValues c, juce::Random& r)
    {
        using namespace param;
        const auto f = [&r] { return r.nextFloat(); };
        // squared leans toward small values: a draw of 0.5 gives 0.25, so half of all squared
        // rolls fall below 0.25.
        const auto squared = [&r] { const float x = r.nextFloat(); return x * x; };

        c[vimoMode] = f() < 0.15f ? 0.0f : (float) (1 + r.nextInt (3));
        c[vimoFocus] = 4.0f * squared();
        // nextInt(n) returns 0 to n - 1, so this picks 4 to syncNames.size() - 1, and syncNames
        // must hold more than four names.
        c[vimoLength] = (float) (4 + r.nextInt (syncNames.size() - 4));       // "1/8T" to "4 BARS"
        { static constexpr float speeds[] = { 1, 1, 0.5f, 2, -1, -0.5f };   c[vimoSpeed] = speeds[r.nextInt (6)]; }
        { static constexpr float pitches[] = { 0, 0, 12, -12, 7, -5, 24 };  c[vimoPitch] = pitches[r.nextInt (7)]; }
        c[vimoSize] = 30.0f + 370.0f * f();
        c[vimoBlur] = 0.7f * f();
        c[vimoDensity] = 0.2f + 0.7f * f();
        c[vimoRegen] = 0.8f * squared();
        c[vimoMix] = 0.4f + 0.6f * f();

        // nextInt(10) must match the ten entries of colours; one roll in five gives 0 instead.
        c[colorType] = f() < 0.8f ? (float) colours[r.nextInt (10)] : 0.0f;
        c[colorA] = 0.15f + 0.7f * f();
        c[colorB] = 0.15f + 0.7f * f();
        c[colorMix] = 0.4f + 0.6f * f();

        c[motionType] = f() < 0.6f ? (float) colours[r.nextInt (10)] : 0.0f;
        c[motionA] = 0.15f + 0.7f * f();
        c[motionB] = 0.15f + 0.7f * f();
        c[motionMix] = 0.3f + 0.5f * f();

        c[ageWow] = 0.6f * squared();
        c[ageFlutter] = 0.5f * squared();
        c[ageSaturate] = 0.7f * squared();
        c[ageLoss] = 0.5f * squared();
        c[ageDropout] = 0.3f * squared();

        c[echoLevel] = f() < 0.6f ? 0.1f + 0.4f * f() : 0.0f;
        c[echoDiv] = (float) r.nextInt (syncNames.size());
        { static constexpr float echoKinds[] = { 0, 0, 1, 2, 2, 3 };         c[echoType] = echoKinds[r.nextInt (6)]; }
        { static constexpr float spaceKinds[] = { 0, 0, 1, 2, 3, 4, 5 };     c[spaceType] = spaceKinds[r.nextInt (7)]; }
        c[echoFeedback] = 0.2f + 0.6f * f();
        c[echoTone] = 0.3f + 0.5f * f();
        c[echoWow] = 0.6f * squared();
        c[echoPingPong] = r.nextBool() ? 1.0f : 0.0f;

        c[spaceLevel] = 0.1f + 0.5f * f();
        c[spaceSize] = 0.3f + 0.7f * f();
        // Decay spans 1 to 15, with a median of 1 + 14 * 0.25 = 4.5.
        c[spaceDecay] = 1.0f + 14.0f * squared();
        c[spaceDamp] = 0.2f + 0.5f * f();
        c[spacePre] = 80.0f * squared();

        c[seqRate] = (float) (1 + r.nextInt (4));                            // "1/32" to "1/4"
        c[seqGlide] = 0.6f * squared();

        { static constexpr float loopSpeeds[] = { 1, 1, 0, 2 };             c[loopSpeed] = loopSpeeds[r.nextInt (4)]; }
        c[loopReverse] = f() < 0.3f ? 1.0f : 0.0f;
        c[loopFade] = 0.4f * squared();
        { static constexpr float loopPitches[] = { 0, 0, 12, -12, 7, -5, 5 }; c[loopPitch] = loopPitches[r.nextInt (7)]; }

        return c;
    }
}

ParamValues randomizeParts (ParamValues values, const juce::StringArray& parts, float amount,
                            juce::Random& random, juce::String& description)
{
    // The full candidate set is drawn first, so the draws it uses do not depend on which parts
    // were chosen.
    const auto candidates = makeCandidates (values, random);

    // A NaN amount would spread into every value it blends: it rolls as 0.
    amount = std::isfinite (amount) ? juce::jlimit (0.0f, 1.0f, amount) : 0.0f;

    juce::StringArray rolled;

    for (auto& part : getRandomParts())
    {
        // Keys must match exactly; a key missing from getRandomParts is ignored and never reaches
        // the description.
        if (! parts.contains (part.key))
            continue;

        rolled.add (part.key);

        for (int index : part.indices)
        {
            if (getParamSpec (index).type == 0)    // continuous
            {
                // Blend in the normalised domain, so skewed controls move evenly to the ear.
                const float a = toNormalised (index, values[(size_t) index]);
                const float c = toNormalised (index, candidates[(size_t) index]);
                // For example a = 0.2, c = 0.8 and amount 0.5 give 0.5 in normalised terms, which
                // is then converted back.
                values[(size_t) index] = fromNormalised (index, a + (c - a) * amount);
            }
            else if (random.nextFloat() < amount)
            {
                values[(size_t) index] = candidates[(size_t) index];
            }
        }
    }

    if (parts.contains ("STEPS"))
    {
        const auto pattern = randomStepPattern (random);

        for (int k = 0; k < numSteps; ++k)
        {
            auto& step = values[(size_t) stepIndex (k + 1)];
            // Steps blend in raw values: a step of 0.2 moving toward a pattern value of 1 with
            // amount 0.5 becomes 0.6.
            step = step + (pattern.steps[(size_t) k] - step) * amount;
        }

        if (random.nextFloat() < amount)
            values[param::seqLength] = (float) (juce::jlimit (1, numSteps, pattern.length) - 1);
    }

    if (parts.contains ("DIPS"))
    {
        juce::String dipText;
        // randomizeDips rolls the DIPs in full; amount only scales their depths afterwards.
        values = randomizeDips (values, random, dipText);

        // A small amount keeps the new DIPs gentle, but never silent.
        const float scale = 0.35f + 0.65f * amount;
        for (int p = 0; p < numDips; ++p)
            if (values[(size_t) dipOnIndex (p + 1)] >= 0.5f)
                values[(size_t) dipDepthIndex (p + 1)] *= scale;

        const int colon = dipText.indexOfChar (':');
        // The text before the first colon is taken as the RAMP name, or the whole text if there is
        // no colon; DIPS is already in rolled, since the loop above added it.
        const auto ramp = colon >= 0 ? dipText.substring (0, colon) : dipText;
        rolled.set (rolled.indexOf ("DIPS"), "DIPS (" + ramp + ")");
    }

    // The description is empty when no key matched.
    description = rolled.joinIntoString (" + ");
    return values;
}

} // namespace vimo::zemb
