// The flutter's step for the rate, and the sines worked out afresh from the phases.
#include "engine/TapeWowFlutter.h"

namespace vimo::zemb
{
void TapeWowFlutter::prepare (double sampleRate) noexcept
{
    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    flutterStep = 7.3 * (1.0 / rate);
    flutterTurn = { std::sin (6.283185307179586 * flutterStep), std::cos (6.283185307179586 * flutterStep) };
    offFlutterTurn = { std::sin (11.498229112138644 * flutterStep), std::cos (11.498229112138644 * flutterStep) };
    startFromPhases();
}

void TapeWowFlutter::startFromPhases() noexcept
{
    wow = dsp::sineCosineOfCycle (wowPhase);
    flutter = dsp::sineCosineOfCycle (flutterPhase);
    offFlutter = dsp::sineCosineOfCycle (1.83 * flutterPhase);   // 11.498229112138644 = 2π × 1.83
}
} // namespace vimo::zemb
