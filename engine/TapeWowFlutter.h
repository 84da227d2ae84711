// AGE's wow and flutter: two phases and the shapes that steer the tape delay from them, the wow
// 0.5 + 0.5 sin(2π w) and the flutter 0.5 + 0.35 sin(2π f) + 0.15 sin(11.498229112138644 f).
// Three sine calls a sample cost more than the rest of AGE's pitch bend, so the sines are carried
// from one sample to the next by the angle-sum rule, turned through the angle of the sample's step,
// and worked out afresh from the phases whenever one wraps (the flutter's second sine jumps there,
// 11.498229112138644 being 1.83 cycles, not whole). Between two fresh starts lie at most
// rate / 7.3 + 1 turns, each adding at most about 3e-16 of rounding (and, for the wow's changing
// step, 2e-14 of series at 1 kHz, falling as the fifth power of the rate); a fresh start is within
// 1e-11. So at any rate from 1 kHz to 768 kHz both shapes stay within errorBound of their formulas
// worked in double on the same phases. advance() runs on the audio thread: no allocation, no lock,
// no library call.
#pragma once

#include <cmath>

namespace vimo::zemb
{
class TapeWowFlutter
{
public:
    static constexpr double errorBound = 1.0e-10;

    TapeWowFlutter() noexcept { prepare (48000.0); }

    // Sets the flutter's step for the rate; both phases run on from where they were.
    void prepare (double sampleRate) noexcept;

    // One sample on: the wow phase advances by wowStep (cycles, at most 0.75 / rate), the flutter
    // phase by 7.3 / rate, each kept in 0..1.
    void advance (double wowStep) noexcept
    {
        const double nextWow = wowPhase + wowStep;
        const double nextFlutter = flutterPhase + flutterStep;
        if (nextWow >= 0.0 && nextWow < 1.0 && nextFlutter >= 0.0 && nextFlutter < 1.0)
        {
            wowPhase = nextWow;
            flutterPhase = nextFlutter;

            // sin a ≈ a − a³/6, cos a ≈ 1 − a²/2 + a⁴/24 for the wow's small step a
            const double a = 6.283185307179586 * wowStep, a2 = a * a;
            const double sine = a * (1.0 - a2 * (1.0 / 6.0)), cosine = 1.0 - a2 * (0.5 - a2 * (1.0 / 24.0));
            wow = turned (wow, Double2 { cosine, cosine }, Double2 { -sine, sine });
            flutter = turned (flutter, flutterTurnCosine, flutterTurnSine);
            offFlutter = turned (offFlutter, offFlutterTurnCosine, offFlutterTurnSine);
        }
        else
        {
            wowPhase = nextWow - std::floor (nextWow);
            flutterPhase = nextFlutter - std::floor (nextFlutter);
            startFromPhases();
        }
    }

    double wowShape() const noexcept { return 0.5 + 0.5 * wow[1]; }
    double flutterShape() const noexcept { return 0.5 + 0.35 * flutter[1] + 0.15 * offFlutter[1]; }
    double currentWowPhase() const noexcept { return wowPhase; }
    double currentFlutterPhase() const noexcept { return flutterPhase; }

    // The shapes' formulas themselves, in double.
    static double wowFormula (double phase) noexcept { return 0.5 + 0.5 * std::sin (6.283185307179586 * phase); }
    static double flutterFormula (double phase) noexcept
    {
        return 0.5 + 0.35 * std::sin (6.283185307179586 * phase) + 0.15 * std::sin (11.498229112138644 * phase);
    }

private:
    // (cos, sin) in two lanes, so a turn is two vector multiplies and an add (SSE2 on x86-64)
    using Double2 = double __attribute__ ((vector_size (16)));

    // (cos, sin) of x + y from those of x and (cos y, cos y) and (−sin y, sin y): the lanes work
    // cos x cos y − sin x sin y and sin x cos y + cos x sin y
    static Double2 turned (Double2 at, Double2 turnCosine, Double2 turnSine) noexcept
    {
        return at * turnCosine + __builtin_shufflevector (at, at, 1, 0) * turnSine;
    }

    void startFromPhases() noexcept;

    double wowPhase = 0.0, flutterPhase = 0.0;
    double flutterStep = 0.0;
    Double2 wow {}, flutter {}, offFlutter {};   // of 2π w, 2π f and 11.498229112138644 f
    Double2 flutterTurnCosine {}, flutterTurnSine {}, offFlutterTurnCosine {}, offFlutterTurnSine {};   // for one step
};
} // namespace vimo::zemb
