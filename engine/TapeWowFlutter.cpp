// The flutter's step for the rate, and the sines worked out afresh from the phases.
#include "engine/TapeWowFlutter.h"

#include "engine/DspMath.h"

namespace vimo::zemb
{
void TapeWowFlutter::prepare (double sampleRate) noexcept
{
    // A rate of zero or less falls back to 48000 Hz, so the step never divides by zero.
    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    // The flutter runs at 7.3 Hz: at 48000 Hz the step is about 0.000152 cycles a sample.
    flutterStep = 7.3 * (1.0 / rate);
    const double c = std::cos (6.283185307179586 * flutterStep), s = std::sin (6.283185307179586 * flutterStep);
    flutterTurnCosine = Double2 { c, c };
    // The negated sine sits in lane 0, so turned() yields cos(x+y) there and sin(x+y) in lane 1.
    flutterTurnSine = Double2 { -s, s };
    const double offC = std::cos (11.498229112138644 * flutterStep), offS = std::sin (11.498229112138644 * flutterStep);
    offFlutterTurnCosine = Double2 { offC, offC };
    offFlutterTurnSine = Double2 { -offS, offS };
    // The phases carry over, and the sines are rebuilt from them, dropping any rounding the turns
    // had gathered.
    startFromPhases();
}

void TapeWowFlutter::startFromPhases() noexcept
{
    const auto at = [] (double cycles) {
        const auto sc = dsp::sineCosineOfCycle (cycles);
        // Lane 1 holds the sine, which wowShape and flutterShape read.
        return Double2 { sc.cosine, sc.sine };
    };
    wow = at (wowPhase);
    flutter = at (flutterPhase);
    offFlutter = at (1.83 * flutterPhase);   // 11.498229112138644 = 2π × 1.83
}
} // namespace vimo::zemb
