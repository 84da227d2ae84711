// Hands arbitrary bytes to the user preset reader as the text of a preset file, as a file copied in
// by hand or damaged on disk can be, applies what it gives and plays a little. Nothing may crash,
// hang, allocate without bound or let a value that is not a finite number reach the sound.
#include "processor/VimoZembProcessor.h"
#include "ui/editor/UserPresets.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
struct Rig
{
    Rig()
    {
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
    // The file reader refuses anything larger before it reads it.
    if ((juce::int64) size > vimo::zemb::ui::userpresets::maxFileBytes)
        return 0;

    const auto values = vimo::zemb::ui::userpresets::parse (data, size, r.processor.apvts.state.getType());
    if (! values)
        return 0;

    r.processor.setValues (*values, "PRESET");
    r.processor.undoManager.clearUndoHistory();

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
    return 0;
}
