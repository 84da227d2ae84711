/*
 * Rolls a random DIP set and reports it in one line of text. randomizeDips picks the DIPs, RAMP
 * shape and rate and hands them to apply with rollWake as the wake function. It then overwrites
 * each chosen DIP's depth and source and, if any DIP follows STEPS, writes a random step pattern.
 * A copy taken before apply is compared with the result to list the effects that started sounding.
 * All draws come from one juce::Random, and how many happen depends on earlier draws (woken
 * groups, VIMO mode, STEPS), so moving any draw changes every later value for a seed.
 */
#include "content/DipRoll.h"

#include "content/DipApply.h"
#include "content/DipLabel.h"
#include "content/StepPatterns.h"

#include <vector>

namespace vimo::zemb
{
namespace
{
    constexpr float silence = 0.001f;

    // The choice name at a value cut to a whole number; anything outside the list reads as empty.
    juce::String choiceName (int index, float value)
    {
        // Written so that NaN fails the test, and the upper bound keeps the float-to-int cast
        // defined; a value such as -0.5 still cuts to index 0.
        if (! (value > -1.0f && value < 1.0e6f))
            return {};
        return getParamSpec (index).choices[(int) value];
    }

    // Settings that make a silent group sound; drawn as the pairs are made, in this order.
    WakePairs rollWake (Group group, juce::Random& r)
    {
        using namespace param;

        switch (group)
        {
            case Group::vimo:
            {
                const int mode = 1 + r.nextInt (3);                  // REPEAT, GRAIN, PULSE
                static constexpr int pulseLengths[] = { 2, 4, 5 };   // 1/16, 1/8T, 1/8
                static constexpr int otherLengths[] = { 8, 10, 11 }; // 1/4, 1/2, 1 BAR
                const int pick = r.nextInt (3);
                const int length = mode == 3 ? pulseLengths[pick] : otherLengths[pick];

                WakePairs pairs { { vimoMode, (float) mode }, { vimoMix, 0.5f }, { vimoLength, (float) length } };
                // REPEAT (mode 1) gets no density, so it draws one value fewer than GRAIN or
                // PULSE, which shifts every later draw of the roll.
                if (mode != 1)
                    pairs.emplace_back (vimoDensity, 0.5f + 0.3f * r.nextFloat());
                return pairs;
            }
            case Group::color:
            {
                static constexpr int kinds[] = { 14, 1, 3, 7, 2, 15, 9 };  // FILTER DRIVE LOFI RING FOLD DJ-FILTER RESONATOR
                const int kind = kinds[r.nextInt (7)];
                const float a = 0.35f + 0.3f * r.nextFloat();
                const float b = 0.3f + 0.3f * r.nextFloat();
                return { { colorType, (float) kind }, { colorA, a }, { colorB, b }, { colorMix, 0.7f } };
            }
            case Group::motion:
            {
                static constexpr int kinds[] = { 4, 5, 6, 11, 14 };        // CHORUS PHASER FLANGER FREQ-SHIFT FILTER
                const int kind = kinds[r.nextInt (5)];
                const float a = 0.2f + 0.3f * r.nextFloat();
                const float b = 0.3f + 0.4f * r.nextFloat();
                return { { motionType, (float) kind }, { motionA, a }, { motionB, b }, { motionMix, 0.5f } };
            }
            case Group::age:
            {
                const float wow = 0.25f * r.nextFloat();
                const float flutter = 0.25f * r.nextFloat();
                const float saturate = 0.3f * r.nextFloat();
                const float loss = 0.1f + 0.3f * r.nextFloat();
                return { { ageWow, wow }, { ageFlutter, flutter }, { ageSaturate, saturate }, { ageLoss, loss } };
            }
            case Group::echo:
            {
                static constexpr int divisions[] = { 5, 6, 8, 9 };         // 1/8, 1/8D, 1/4, 1/4D
                const float level = 0.2f + 0.15f * r.nextFloat();
                const int division = divisions[r.nextInt (4)];
                const float feedback = 0.35f + 0.3f * r.nextFloat();
                return { { echoLevel, level }, { echoDiv, (float) division }, { echoFeedback, feedback } };
            }
            case Group::space:
            {
                const float level = 0.2f + 0.15f * r.nextFloat();
                const float size = 0.5f + 0.4f * r.nextFloat();
                return { { spaceLevel, level }, { spaceSize, size } };
            }
        }
        return {};
    }

    // The inverse of isAsleep's COLOR and MOTION test: a type of at least 0.5 is a loaded effect
    // and the mix must be above silence; a NaN in either reads as silent.
    bool slotSounds (const ParamValues& v, int typeIndex, int mixIndex)
    {
        return v[(size_t) typeIndex] >= 0.5f && v[(size_t) mixIndex] > silence;
    }

    float ageSum (const ParamValues& v)
    {
        using namespace param;
        return v[ageWow] + v[ageFlutter] + v[ageSaturate] + v[ageLoss] + v[ageDropout];
    }

    // Names of the effects that were silent before the roll and sound after it.
    juce::StringArray wokenNames (const ParamValues& before, const ParamValues& after)
    {
        using namespace param;
        juce::StringArray names;

        // Each effect is named only when it crosses from silent to sounding, so one already on, or
        // still off, stays out of the ON list.
        if (before[vimoMode] < 0.5f && after[vimoMode] >= 0.5f)
            names.add (choiceName (vimoMode, after[vimoMode]));

        if (! slotSounds (before, colorType, colorMix) && slotSounds (after, colorType, colorMix))
            names.add ("COLOR " + choiceName (colorType, after[colorType]));

        if (! slotSounds (before, motionType, motionMix) && slotSounds (after, motionType, motionMix))
            names.add ("MOTION " + choiceName (motionType, after[motionType]));

        if (ageSum (before) <= silence && ageSum (after) > silence)
            names.add ("AGE");

        if (before[echoLevel] <= silence && after[echoLevel] > silence)
            names.add ("ECHO");

        if (before[spaceLevel] <= silence && after[spaceLevel] > silence)
            names.add ("SPACE");

        return names;
    }
}

ParamValues randomizeDips (ParamValues values, juce::Random& random, juce::String& description)
{
    using namespace param;

    // 1-3. Candidates (MIX only now and then), a Fisher-Yates shuffle, then keep two to five.
    std::vector<int> candidates;
    for (int i = 0; i < 15; ++i)
        candidates.push_back (i);
    if (random.nextFloat() < 0.3f)
        candidates.push_back (15);

    // Fisher-Yates: slot i swaps with a random slot 0..i, so every order is equally likely.
    for (int i = (int) candidates.size() - 1; i >= 1; --i)
        std::swap (candidates[(size_t) i], candidates[(size_t) random.nextInt (i + 1)]);

    // count is 2..5 and there are at least 15 candidates, so resize only truncates; a draw of 1
    // keeps the first three shuffled positions.
    const int count = 2 + random.nextInt (4);
    candidates.resize ((size_t) count);
    const auto& chosen = candidates;

    // 4. RAMP shape 1..5 (never OFF) and rate 3..9 ("1/8" to "8 BARS").
    const int shape = 1 + random.nextInt (5);
    const int rate = 3 + random.nextInt (7);

    // 5-6. Every chosen DIP on at depth 1, every other off; silent groups woken by our own draws.
    const auto before = values;

    // Unchosen DIPs keep depth 0, which apply turns into switched off; chosen ones get 1 so apply
    // switches them on and wakes their groups, and step 7 then replaces that depth.
    std::array<float, numDips> depths {};
    for (int p : chosen)
        depths[(size_t) p] = 1.0f;

    // The lambda draws from the same generator, and apply calls it only for groups a chosen DIP
    // moves that were silent, in group order.
    values = apply (values, shape, rate, depths, [&random] (Group g) { return rollWake (g, random); });

    // 7. Direction away from the edge the target sits near, a magnitude, and a source.
    juce::StringArray dipTexts;
    bool anyOnSteps = false;

    for (int p : chosen)
    {
        const int target = getDipTargets()[(size_t) p];
        const float v = toNormalised (target, values[(size_t) target]);

        // A target at 0.8 gets s = -1 so the DIP pushes down; one at 0.5 takes a coin flip, one
        // draw more than near an edge.
        const float s = v > 0.6f ? -1.0f
                      : v < 0.4f ? 1.0f
                      : (random.nextBool() ? 1.0f : -1.0f);

        // Magnitude 0.2 to under 0.65; for SPEED and PITCH that draw is discarded and a second
        // gives 0.06 to under 0.25, so these two always use two draws.
        float m = 0.2f + 0.45f * random.nextFloat();
        if (p == 1 || p == 2)                       // SPEED and PITCH move in smaller steps
            m = 0.06f + 0.19f * random.nextFloat();

        values[(size_t) dipDepthIndex (p + 1)] = s * m;

        const bool onSteps = random.nextFloat() < 0.35f;
        // Source 1 is STEPS and 0 is RAMP, the same values applyDipTemplate writes; the roll never
        // picks ENV.
        values[(size_t) dipSourceIndex (p + 1)] = onSteps ? 1.0f : 0.0f;
        anyOnSteps = anyOnSteps || onSteps;

        juce::String section;
        const auto label = getDipLabel (values, p, &section);
        // The section prefix is added only when the label is a slot knob name rather than the
        // plain DIP name; s = 1, m = 0.42 on STEPS gives e.g. "COLOR CUTOFF +42% (STEPS)".
        const auto prefix = (section.isNotEmpty() && label != getDipName (p)) ? section + " " : juce::String();

        dipTexts.add (prefix + label + " " + (s > 0.0f ? "+" : "-") + juce::String (juce::roundToInt (m * 100.0f)) + "%"
                      + (onSteps ? " (STEPS)" : ""));
    }

    // 8-9. The gate opens fully; a DIP on STEPS brings a fresh pattern with it.
    values[seqGate] = 0.0f;

    juce::String stepsText;
    // The pattern, its rate and its glide are drawn only when some chosen DIP follows STEPS;
    // otherwise no draws are spent here.
    if (anyOnSteps)
    {
        const auto pattern = randomStepPattern (random);
        values = applyStepPattern (values, pattern);
        values[seqRate] = (float) (1 + random.nextInt (3));              // 1/32, 1/16, 1/8
        values[seqGlide] = random.nextFloat() < 0.7f ? 0.0f : 0.3f;

        stepsText = "   |   STEPS " + choiceName (seqRate, values[seqRate]) + " x" + juce::String (pattern.length);
    }

    // 10-11. The text.
    const auto woken = wokenNames (before, values);

    // description is overwritten, not appended to; the RAMP names come from the drawn shape and
    // rate.
    description = choiceName (rampShape, (float) shape) + " " + choiceName (rampRate, (float) rate) + ":  "
                + dipTexts.joinIntoString ("  ") + stepsText;

    if (! woken.isEmpty())
        description << "   |   ON: " << woken.joinIntoString (", ");

    return values;
}

} // namespace vimo::zemb
