/*
 * Builds the factory step patterns once, makes random ones from the caller's generator, and writes
 * a pattern into a value set. `generated` evaluates a shape function per step and `literal` tiles
 * listed values; both fill all 64 steps, so steps past the length still hold values for the
 * editor. `buildPatterns` fixes the order `getStepPatterns` returns. `applyStepPattern` writes the
 * steps and stores the length as length minus one.
 */
#include "content/StepPatterns.h"

#include <cmath>
#include <functional>
#include <initializer_list>

namespace vimo::zemb
{
namespace
{
    // Step i takes clamp(g(x), 0, 1); x runs 0..L-1 and repeats for L = 16 or 32, and is i itself for 64.
    StepPattern generated (const char* name, int length, const std::function<float (float)>& g)
    {
        StepPattern p;
        p.name = name;
        p.length = length;

        for (int i = 0; i < numSteps; ++i)
        {
            // With length 16, step 20 gets x = 4. With length 32 the shape repeats twice. With
            // length 64 or more x is the step index itself.
            const auto x = static_cast<float> (length >= numSteps ? i : i % length);
            // The clamp keeps every step in 0..1 whatever the shape returns, so a shape needs no
            // range checks of its own.
            p.steps[(size_t) i] = juce::jlimit (0.0f, 1.0f, g (x));
        }

        return p;
    }

    // The listed values first, then every later step k repeats step k mod length.
    StepPattern literal (const char* name, int length, std::initializer_list<float> values)
    {
        StepPattern p;
        p.name = name;
        p.length = length;

        // Values past 64 are dropped. Length must be positive, since later steps take k modulo it.
        int k = 0;
        for (auto v : values)
            if (k < numSteps)
                p.steps[(size_t) k++] = v;

        // Copying starts after the listed values, not after length. For ROBOT 2 (sixteen values,
        // length 8), steps 16..23 copy steps 0..7 rather than 8..15. Unlisted steps below length
        // copy themselves and stay 0.
        for (; k < numSteps; ++k)
            p.steps[(size_t) k] = p.steps[(size_t) (k % length)];

        return p;
    }

    std::vector<StepPattern> buildPatterns()
    {
        std::vector<StepPattern> list;

        list.push_back (generated ("SAW UP", 16, [] (float x) { return x / 15.0f; }));
        list.push_back (generated ("SAW DOWN", 16, [] (float x) { return 1.0f - x / 15.0f; }));
        list.push_back (generated ("TRIANGLE", 16, [] (float x) { return 1.0f - std::abs (x - 8.0f) / 8.0f; }));
        // Four steps on, four off, twice per bar.
        list.push_back (generated ("SQUARE", 16, [] (float x) { return ((int) x % 8) < 4 ? 1.0f : 0.0f; }));
        list.push_back (generated ("EIGHTHS", 16, [] (float x) { return ((int) x % 2) == 0 ? 1.0f : 0.0f; }));
        list.push_back (generated ("OFFBEAT", 16, [] (float x) { return ((int) x % 4) == 2 ? 1.0f : 0.0f; }));
        // Four steps each at 0, 1/3, 2/3 and 1.
        list.push_back (generated ("STAIRS", 16, [] (float x) { return std::floor (x / 4.0f) / 3.0f; }));
        list.push_back (literal ("ARP", 16, { 0.0f, 0.25f, 0.5f, 1.0f, 0.5f, 0.25f, 0.0f, 0.75f,
                                              0.0f, 0.25f, 0.5f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f }));
        list.push_back (literal ("ROBOT 1", 16, { 1.0f, 0.2f, 0.7f, 0.0f, 0.9f, 0.4f, 0.0f, 0.6f,
                                                  1.0f, 0.0f, 0.3f, 0.8f, 0.1f, 0.6f, 0.9f, 0.3f }));
        // Sixteen values written, eight played: the tail still shows in the step editor.
        list.push_back (literal ("ROBOT 2", 8, { 0.0f, 1.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.25f, 0.75f,
                                                 0.0f, 1.0f, 0.0f, 0.5f, 0.9f, 0.1f, 0.9f, 0.1f }));
        list.push_back (literal ("AURORA GATE", 16, { 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1 }));
        list.push_back (literal ("CLAVE", 16, { 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0 }));
        list.push_back (literal ("TRIPLET FEEL", 12, { 1.0f, 0.3f, 0.6f, 1.0f, 0.3f, 0.6f,
                                                       1.0f, 0.3f, 0.6f, 1.0f, 0.3f, 0.6f }));
        // Eight levels 0..1, four steps each, over 32 steps.
        list.push_back (generated ("STAIRS 32", 32, [] (float x) { return std::floor (x / 4.0f) / 7.0f; }));
        list.push_back (generated ("SLOW RISE 64", 64, [] (float x) { return x / 63.0f; }));
        list.push_back (generated ("RISE + FALL 64", 64, [] (float x) { return 1.0f - std::abs (x - 32.0f) / 32.0f; }));
        list.push_back (generated ("ROBOT 64", 64, [] (float x)
        {
            const int i = (int) x;
            // Gives one of five levels 0..1. For example, i = 1 gives 7 % 5 = 2, so 0.5; i = 8
            // gives 59 % 5 = 4, so 1.0.
            return (float) ((7 * i + 3 * (i / 8)) % 5) * 0.25f;
        }));
        list.push_back (generated ("GATE BUILD 64", 64, [] (float x)
        {
            const int i = (int) x;
            if (i < 32)  return i % 4 == 0 ? 1.0f : 0.0f;   // quarter notes
            if (i < 48)  return i % 2 == 0 ? 1.0f : 0.0f;   // eighths
            return 1.0f;                                      // every step
        }));

        return list;
    }
}

const std::vector<StepPattern>& getStepPatterns()
{
    // Built on the first call and then shared by every caller.
    static const std::vector<StepPattern> list = buildPatterns();
    return list;
}

StepPattern randomStepPattern (juce::Random& random)
{
    static constexpr int lengths[] = { 4, 8, 16, 32, 64 };

    StepPattern p;
    p.name = "RANDOM";
    p.length = lengths[random.nextInt (5)];

    const int style = random.nextInt (3);

    // All 64 steps are drawn whatever the length, so the draw count depends only on the style.
    for (auto& step : p.steps)
    {
        if (style == 0)
        {
            step = random.nextFloat();                            // free values
        }
        else if (style == 1)
        {
            step = random.nextFloat() >= 0.45f ? 1.0f : 0.0f;     // on/off, 55 % on
        }
        else
        {
            // Removing this draw would shift every later draw, so a given seed would no longer
            // give the same pattern.
            random.nextFloat();                                   // drawn and left unused
            step = (float) random.nextInt (5) * 0.25f;            // five levels 0..1
        }
    }

    return p;
}

ParamValues applyStepPattern (ParamValues values, const StepPattern& pattern)
{
    // Pattern step k goes to step number k + 1, so all 64 step values are overwritten.
    for (int k = 0; k < numSteps; ++k)
        values[(size_t) stepIndex (k + 1)] = pattern.steps[(size_t) k];

    // The length is clamped to 1..64 and stored minus one, so length 16 is written as 15.0.
    values[param::seqLength] = (float) (juce::jlimit (1, numSteps, pattern.length) - 1);
    return values;
}

} // namespace vimo::zemb
