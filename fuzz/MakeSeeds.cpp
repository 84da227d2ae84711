// Writes real state blocks into the folder given as the first argument, as the fuzzer's seeds: a
// fresh instance's, one with a locked loop, one from before the mix law, and one with another root.
// With a second folder, user preset files for the preset fuzzer too: a saved one and an old one.
#include "processor/VimoZembProcessor.h"
#include "ui/editor/UserPresets.h"

#include <cmath>
#include <iostream>

namespace
{
void write (const juce::File& folder, const char* name, const juce::MemoryBlock& block)
{
    folder.getChildFile (name).replaceWithData (block.getData(), block.getSize());
}

juce::MemoryBlock blockOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), block);
    return block;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: state_seeds <folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    VimoZembProcessor processor;
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    write (folder, "fresh.state", block);

    // A short locked loop of a sine, at 48000 Hz.
    auto loop = std::make_unique<VimoZembProcessor::KeptLoop>();
    loop->rate = 48000.0;
    loop->buffer.setSize (2, 1200);
    for (int i = 0; i < 1200; ++i)
        for (int ch = 0; ch < 2; ++ch)
            loop->buffer.setSample (ch, i, 0.5f * (float) std::sin (0.05 * i * (ch + 1)));
    loop->snapshot = { vimo::zemb::Looper::playing, true, 4.0, 8.0, 300.0, 2 };
    processor.keptLoop = std::move (loop);
    processor.midiMap->links[(size_t) vimo::MidiMap::slotOf (1, 74)] = 174;
    processor.getStateInformation (block);
    write (folder, "with-loop.state", block);

    auto tree = juce::ValueTree::fromXml (*juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()));
    auto old = tree.createCopy();
    old.removeProperty ("mixLaw", nullptr);
    write (folder, "before-mix-law.state", blockOf (old));

    juce::ValueTree foreign ("OTHER");
    for (const auto* part : { "MIDI_MAP", "MIDI_SETTINGS", "LOOP", "BAND" })
        foreign.appendChild (tree.getChildWithName (part).createCopy(), nullptr);
    write (folder, "foreign-root.state", blockOf (foreign));

    if (argc > 2)
    {
        const juce::File presets (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
        presets.createDirectory();
        processor.loadFactoryPreset (17);
        if (vimo::zemb::ui::userpresets::save (processor, presets.getChildFile ("saved.tambrelo")).isNotEmpty())
            return 1;
        if (auto xml = old.createXml())
            presets.getChildFile ("before-mix-law.vimozemb").replaceWithText (xml->toString());
    }
    return 0;
}
