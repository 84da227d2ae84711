// Hands arbitrary bytes to the processor as a saved state block, as a host or a hand-loaded state
// file can, then plays a little and saves again. Nothing may crash, hang, allocate without bound or
// let a value that is not a finite number reach the sound.
#include "processor/VimoZembProcessor.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
struct Rig
{
    Rig()
    {
        // 44100 Hz, so that loops saved at 48000 Hz go through the resampler on their way back.
        processor.setRateAndBufferSizeDetails (44100.0, 256);
        processor.prepareToPlay (44100.0, 256);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    VimoZembProcessor processor;
    juce::AudioBuffer<float> block { 2, 256 };
    juce::MidiBuffer midi;
};

// Built once and never torn down: libFuzzer leaves without running static destructors in order.
Rig& rig()
{
    static auto* instance = new Rig();
    return *instance;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& r = rig();
    r.processor.setStateInformation (data, (int) std::min<std::size_t> (size, INT_MAX));

    // Two blocks of quiet input: the loop given back is taken and played with what was loaded.
    for (int pass = 0; pass < 2; ++pass)
    {
        r.block.clear();
        r.block.setSample (0, 0, 0.25f);
        r.midi.clear();
        r.processor.processBlock (r.block, r.midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < r.block.getNumSamples(); ++i)
                if (! std::isfinite (r.block.getSample (ch, i)))
                    std::abort();
    }

    juce::MemoryBlock saved;
    r.processor.getStateInformation (saved);
    return 0;
}
