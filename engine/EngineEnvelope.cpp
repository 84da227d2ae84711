// ENV: the envelope's coefficients once per chunk, its trigger (input onsets, MIDI notes, STEPS or the
// beat) and its stages per sample on the wet frame. Audio thread: nothing here allocates, locks or waits.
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
// Trigger modes as choiceIndex gives them from envTrigger, 0..3. The switch below sends every
// value other than 0, 1 and 2 to the BEAT case.
constexpr int triggerInput = 0, triggerMidi = 1, triggerSteps = 2, triggerBeat = 3;

int64_t wholeBeats (double beats) noexcept
{
    // The clamp comes before the floor so the cast to int64_t stays in range. For example, 3.7
    // gives 3 and -0.2 gives -1.
    return (int64_t) std::floor (std::clamp (beats, -ZembEngine::beatLimit, ZembEngine::beatLimit));
}

using dsp::fraction;
using values::choiceIndex;
using values::finiteOrZero;
} // namespace

void ZembEngine::prepareEnvelopeChunk() noexcept
{
    const auto& values = chunkValues;
    const double rate = envelope.rate;

    // Attack is a linear rise over envAttack × rate samples; 480 samples gives a step of 1/480.
    // The max with 1 keeps the step at most 1, and a value that is not a number also ends up as a
    // one-sample attack.
    envelope.attackStep = (float) (1.0 / std::max (1.0, values[param::envAttack] * rate));
    // After N = envDecay × rate samples, the distance to sustain has shrunk by e^-4.4, which
    // leaves about 1.2%.
    envelope.decayCoefficient = (float) std::exp (-4.4 / std::max (1.0, values[param::envDecay] * rate));
    envelope.releaseCoefficient = (float) std::exp (-4.4 / std::max (1.0, values[param::envRelease] * rate));
    envelope.sustain = std::clamp (finiteOrZero (values[param::envSustain]), 0.0f, 1.0f);
    envelope.trigger = choiceIndex (values[param::envTrigger], 0, 3);

    const float threshold = values[param::envThreshold];
    // The threshold is in dB, so -20 gives a gain of 0.1. At -100 or below the gain is 0, so any
    // level above 0 passes the threshold test.
    envelope.thresholdGain = threshold <= -100.0f ? 0.0f : std::pow (10.0f, threshold / 20.0f);
}

void ZembEngine::triggerEnvelope (int sample, float wetLeftSample, float wetRightSample, const Clocks& clocks) noexcept
{
    auto& env = envelope;
    bool startAttack = false;
    bool startRelease = false;

    switch (env.trigger)
    {
        case triggerInput:
        {
            const float x = std::max (std::abs (wetLeftSample), std::abs (wetRightSample));
            env.fast += (x - env.fast) * (x > env.fast ? env.fastRise : env.fastFall);
            env.slow += (env.fast - env.slow) * env.slowFollow;
            // The counter is capped at 2^30 so it cannot overflow while no onset resets it.
            env.retriggerCount = std::min (env.retriggerCount + 1, 1 << 30);

            // an onset: louder than the threshold and clearly above the recent level, at most every 60 ms
            const int retriggerGap = (int) (0.06 * env.rate);
            if (env.fast > env.thresholdGain && env.fast > 1.6f * env.slow
                && (! env.gateOpen || env.retriggerCount >= retriggerGap))
            {
                env.gateOpen = true;
                env.retriggerCount = 0;
                env.holdCount = (int) (0.03 * env.rate);
                startAttack = true;
            }

            // the gate closes 30 ms after the level fell below half the threshold
            if (env.gateOpen && env.fast < 0.5f * env.thresholdGain)
            {
                // With the post-decrement, a hold of H closes the gate on the H-th quiet sample.
                // For H = 3 the checks are 3, 2, then 1 < 2.
                if (env.holdCount-- < 2)
                {
                    env.gateOpen = false;
                    startRelease = true;
                }
            }
            break;
        }

        case triggerMidi:
        {
            // Note offsets count from the start of the whole processChunk call, so chunkOffset
            // lines them up with this 32-sample chunk.
            const int offset = chunkOffset + sample;
            // Counting only up to maxNoteEvents keeps the loop inside noteEvents even when more
            // events arrived.
            for (int e = 0; e < std::min (noteEventCount, maxNoteEvents); ++e)
            {
                const auto& event = noteEvents[(size_t) e];
                if (event.offset != offset)
                    continue;

                if (event.on)
                {
                    ++heldNotes;
                    startAttack = true;
                }
                else if (heldNotes >= 1)
                {
                    // A note-off with no held note is ignored, so heldNotes never goes below 0.
                    // Release starts only when the last held note ends.
                    if (--heldNotes == 0)
                        startRelease = true;
                }
            }
            break;
        }

        case triggerSteps:
            // stepTrigger is read on the first sample only. renderChunk clears it after its sample
            // loop.
            if (sample == 0)
            {
                startAttack = stepTrigger > 0;
                startRelease = stepTrigger < 0;
            }
            break;

        default:   // BEAT
        {
            // When following a stopped host, b stays at moverBeat for the whole chunk. That gives
            // no beat attacks, only the half-beat release.
            const double b = clocks.follow ? clocks.moverBeat : clocks.beat + sample / clocks.samplesPerBeat;

            if (! clocks.follow)
            {
                const int64_t whole = wholeBeats (b);
                // A change in either direction starts an attack, including a backward jump of the
                // beat.
                if (whole != lastWholeBeat)
                {
                    lastWholeBeat = whole;
                    startAttack = true;
                }
            }

            // the beat's attack comes first, so a beat landing in its second half releases at once
            if (startAttack)
            {
                env.stage = attack;
                startAttack = false;
            }

            const bool sounding = env.stage == attack || env.stage == decay || env.stage == sustain;
            // A beat first seen at 3.6 starts an attack and asks for release on the same sample.
            if (sounding && fraction (b) >= 0.5)
                startRelease = true;
            break;
        }
    }

    if (startAttack)
        env.stage = attack;   // from the present level, no reset to 0
    else if (startRelease && env.stage != idle)
        env.stage = release;
}

void ZembEngine::stepEnvelope() noexcept
{
    auto& env = envelope;

    switch (env.stage)
    {
        case attack:
            env.level += env.attackStep;
            if (env.level >= 1.0f)
            {
                env.level = 1.0f;
                env.stage = decay;
            }
            break;

        case decay:
            env.level = env.sustain + (env.level - env.sustain) * env.decayCoefficient;
            // A level already at or below sustain, for example after sustain was raised, snaps to
            // sustain at once.
            if (env.level - env.sustain < 0.0001f)
            {
                env.level = env.sustain;
                env.stage = sustain;
            }
            break;

        case sustain:
            env.level = env.sustain;
            break;

        case release:
            // Falling from 1 to 0.0001 takes ln(10^4)/4.4, about 2.1 release times.
            env.level *= env.releaseCoefficient;
            if (env.level < 0.0001f)
            {
                env.level = 0.0f;
                env.stage = idle;
            }
            break;

        default:
            break;
    }

    // applyDips reads output before the next chunk, so the DIPs see the last sample of this chunk.
    env.output = env.level;
}
} // namespace vimo::zemb
