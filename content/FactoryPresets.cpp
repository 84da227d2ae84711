// The factory preset list: the builder's own two dozen sounds, then the five packs, then the level
// trims that even out the presets' loudness, the mix-law halving and a stable sort by category.
// Built once on first use (message thread); read-only afterwards, from any thread.
#include "content/FactoryPresets.h"
#include "content/PresetBlocks.h"

#include <algorithm>
#include <map>

namespace vimo::zemb
{
namespace
{
using namespace packs;

// Writes the builder's 24 presets as literal pair lists instead of through the pack blocks. Their
// wetMix values are still in the old mix law and are halved later, so a 0.5 written here ends up
// as 0.25.
void addOwnPresets (std::vector<FactoryPreset>& list)
{
    // Each call appends one FactoryPreset: the const char* name and category become juce::String,
    // and the pairs are moved in. The order of the calls is the order within a category after the
    // stable sort.
    auto add = [&list] (const char* name, const char* category, Pairs pairs)
    { list.push_back ({ name, category, std::move (pairs) }); };

    // INIT has no pairs, so every parameter keeps its default. Trimming and halving only touch
    // written pairs, and INIT has no trim entry, so it stays empty. Its category is first in the
    // sort order, so it becomes program 0 unless some preset has a category outside that list.
    add ("INIT", "INIT", {});
    // The same three pairs, in the same order, that repeat (bar1, 0.5f) produces. Enum choices
    // such as bar1 are stored as their list position as a plain float; bar1 is 11.
    add ("Retro Loop", "REPEAT", { { p::vimoMode, 1 }, { p::vimoLength, bar1 }, { p::wetMix, 0.5f } });
    // Has a 2.9 dB trim and no outputGain pair, so applyLoudnessTrims appends (outputGain, 2.9) at
    // the end of this list.
    add ("Half Speed Tape", "REPEAT",
         { { p::vimoMode, 1 }, { p::vimoLength, bar1 }, { p::vimoSpeed, 0.5f }, { p::ageWow, 0.3f },
           { p::ageSaturate, 0.3f }, { p::ageLoss, 0.25f }, { p::wetMix, 0.55f } });
    // Integer literals such as spaceDecay 5 and vimoReverse 1 are stored as 5.0f and 1.0f in the
    // float half of the pair.
    add ("Reverse Swell", "REPEAT",
         { { p::vimoMode, 1 }, { p::vimoLength, s1_2 }, { p::vimoReverse, 1 }, { p::motionType, CHORUS },
           { p::motionA, 0.3f }, { p::motionB, 0.5f }, { p::motionMix, 0.4f }, { p::spaceLevel, 0.35f },
           { p::spaceSize, 0.8f }, { p::spaceDecay, 5 }, { p::wetMix, 0.5f } });
    // echoDiv s1_8D is Sync position 6. vimoMix is a separate parameter from wetMix, so the later
    // halving leaves this 0.7 unchanged.
    add ("Fog Collector", "REPEAT",
         { { p::vimoMode, 1 }, { p::vimoLength, bars2 }, { p::vimoRegen, 0.55f }, { p::vimoMix, 0.7f },
           { p::echoLevel, 0.25f }, { p::echoDiv, s1_8D }, { p::echoFeedback, 0.5f }, { p::echoTone, 0.45f },
           { p::ageLoss, 0.3f }, { p::ageWow, 0.15f }, { p::wetMix, 0.5f } });
    // The depth of DIP 2 is negative. Only wetMix and the depth of DIP 16 are halved later, so
    // this -0.45 is kept as written, while wetMix 0.55 becomes 0.275.
    add ("Tensor Bend", "REPEAT",
         { { p::vimoMode, 1 }, { p::vimoLength, bar1 }, { p::vimoSpeed, 1 }, { p::colorType, DRIVE },
           { p::colorA, 0.25f }, { p::colorB, 0.55f }, { p::colorMix, 0.6f }, { p::rampShape, BOUNCE },
           { p::rampRate, rBars2 }, { p::wetMix, 0.55f }, { p::dipOn (2), 1 }, { p::dipDepth (2), -0.45f } });
    // Mode 2 as in grain(), but written by hand, with the space pairs mixed into the list.
    add ("Particle Cloud", "GRAIN",
         { { p::vimoMode, 2 }, { p::vimoLength, bar1 }, { p::vimoSize, 180 }, { p::vimoDensity, 0.6f },
           { p::vimoBlur, 0.5f }, { p::spaceLevel, 0.4f }, { p::spaceSize, 0.7f }, { p::spaceDecay, 4.5f },
           { p::wetMix, 0.5f } });
    // vimoPitch 12 here matches the pitch that the pack presets call an octave up.
    add ("Octave Shimmer", "GRAIN",
         { { p::vimoMode, 2 }, { p::vimoLength, bar1 }, { p::vimoPitch, 12 }, { p::vimoSize, 300 },
           { p::vimoDensity, 0.7f }, { p::vimoBlur, 0.6f }, { p::vimoRegen, 0.3f }, { p::spaceLevel, 0.6f },
           { p::spaceSize, 0.9f }, { p::spaceDecay, 8 }, { p::spaceDamp, 0.25f }, { p::wetMix, 0.45f } });
    // vimoSpeed 0, the same setting that Freeze Frame and Vocal Freeze Pad use in the main pack.
    add ("Frozen Moment", "GRAIN",
         { { p::vimoMode, 2 }, { p::vimoLength, bar1 }, { p::vimoSpeed, 0 }, { p::vimoSize, 420 },
           { p::vimoDensity, 0.8f }, { p::vimoBlur, 0.3f }, { p::spaceLevel, 0.45f }, { p::spaceSize, 0.85f },
           { p::spaceDecay, 7 }, { p::wetMix, 0.6f } });
    // vimoPitch -12 together with a DRIVE colour; the 2.9 dB trim is appended as outputGain.
    add ("Down Under", "GRAIN",
         { { p::vimoMode, 2 }, { p::vimoLength, s1_2 }, { p::vimoPitch, -12 }, { p::vimoSize, 250 },
           { p::vimoDensity, 0.55f }, { p::vimoBlur, 0.35f }, { p::colorType, DRIVE }, { p::colorA, 0.35f },
           { p::colorB, 0.3f }, { p::colorMix, 0.7f }, { p::wetMix, 0.5f } });
    // One SINE ramp at rBars8 drives two DIPs, 1 and 4. The trim table gives this preset 4.0 dB.
    add ("Scan Drift", "GRAIN",
         { { p::vimoMode, 2 }, { p::vimoLength, bars2 }, { p::vimoSpeed, 0.25f }, { p::vimoSize, 220 },
           { p::vimoDensity, 0.65f }, { p::vimoBlur, 0.4f }, { p::vimoFocus, 0.5f }, { p::spaceLevel, 0.35f },
           { p::spaceSize, 0.75f }, { p::rampShape, SINE }, { p::rampRate, rBars8 }, { p::wetMix, 0.5f },
           { p::dipOn (1), 1 }, { p::dipDepth (1), 0.6f }, { p::dipOn (4), 1 }, { p::dipDepth (4), 0.4f } });
    // The same pairs, in the same order, that pulse (s1_16, 0.85f, 0.5f, 160, 0.5f) would produce.
    add ("Slice Shuffle", "PULSE",
         { { p::vimoMode, 3 }, { p::vimoLength, s1_16 }, { p::vimoDensity, 0.85f }, { p::vimoBlur, 0.5f },
           { p::vimoSize, 160 }, { p::wetMix, 0.5f } });
    // colorType LOFI is Kind position 3; the 4.1 dB trim is the largest among these own presets
    // after Warped VHS.
    add ("Glitch Mosaic", "PULSE",
         { { p::vimoMode, 3 }, { p::vimoLength, s1_16 }, { p::vimoDensity, 0.7f }, { p::vimoBlur, 0.85f },
           { p::vimoSize, 90 }, { p::colorType, LOFI }, { p::colorA, 0.55f }, { p::colorB, 0.45f },
           { p::colorMix, 0.5f }, { p::echoLevel, 0.2f }, { p::echoDiv, s1_16D }, { p::echoFeedback, 0.35f },
           { p::wetMix, 0.55f } });
    // echoDiv s1_4T is Sync position 7, and the slices use s1_8T, position 4.
    add ("Triplet Rain", "PULSE",
         { { p::vimoMode, 3 }, { p::vimoLength, s1_8T }, { p::vimoDensity, 0.6f }, { p::vimoBlur, 0.3f },
           { p::vimoSize, 200 }, { p::echoLevel, 0.3f }, { p::echoDiv, s1_4T }, { p::echoFeedback, 0.45f },
           { p::echoPingPong, 1 }, { p::spaceLevel, 0.25f }, { p::wetMix, 0.5f } });
    // wetMix 1 becomes 0.5 after halving. There is no trim entry for this name, so no outputGain
    // pair is added.
    add ("Generation Loss", "TAPE",
         { { p::ageWow, 0.35f }, { p::ageFlutter, 0.3f }, { p::ageSaturate, 0.35f }, { p::ageLoss, 0.5f },
           { p::ageDropout, 0.2f }, { p::wetMix, 1 } });
    // The 5.3 dB trim is appended as a new outputGain pair, because none is written here.
    add ("Warped VHS", "TAPE",
         { { p::ageWow, 0.6f }, { p::ageFlutter, 0.2f }, { p::ageSaturate, 0.2f }, { p::ageLoss, 0.7f },
           { p::motionType, CHORUS }, { p::motionA, 0.2f }, { p::motionB, 0.4f }, { p::motionMix, 0.35f },
           { p::wetMix, 1 } });
    // This preset has no trim entry and no outputGain pair, so its output gain stays at the
    // default.
    add ("Cassette Dropouts", "TAPE",
         { { p::ageDropout, 0.6f }, { p::ageLoss, 0.35f }, { p::ageSaturate, 0.3f }, { p::ageFlutter, 0.15f },
           { p::wetMix, 1 } });
    // The depth of DIP 15 is not halved; only DIP 16 is treated as the mix target. spacePre 30
    // comes after the four space values.
    add ("Bloom Verb", "SPACE",
         { { p::spaceLevel, 0.55f }, { p::spaceSize, 0.9f }, { p::spaceDecay, 9 }, { p::spaceDamp, 0.3f },
           { p::spacePre, 30 }, { p::motionType, CHORUS }, { p::motionA, 0.15f }, { p::motionB, 0.3f },
           { p::motionMix, 0.3f }, { p::rampShape, BOUNCE }, { p::rampRate, rBars4 }, { p::wetMix, 0.5f },
           { p::dipOn (15), 1 }, { p::dipDepth (15), 0.35f } });
    // Sorted under SPACE; none of the presets in this list uses the ECHO category.
    add ("Ping Pong Tape", "SPACE",
         { { p::echoLevel, 0.5f }, { p::echoDiv, s1_8D }, { p::echoFeedback, 0.55f }, { p::echoTone, 0.5f },
           { p::echoPingPong, 1 }, { p::ageWow, 0.2f }, { p::ageLoss, 0.2f }, { p::wetMix, 0.5f } });
    // colorMix 1 is the insert's own mix, not wetMix, so halving leaves it at 1. Two DIPs, 8 and
    // 14, follow the one ramp.
    add ("Motorik Fog Chords", "SPACE",
         { { p::echoLevel, 0.45f }, { p::echoDiv, s1_4D }, { p::echoFeedback, 0.65f }, { p::echoTone, 0.4f },
           { p::spaceLevel, 0.3f }, { p::spaceSize, 0.7f }, { p::spaceDecay, 4 }, { p::colorType, FILTER },
           { p::colorA, 0.45f }, { p::colorB, 0.45f }, { p::colorMix, 1 }, { p::rampShape, SINE },
           { p::rampRate, rBars4 }, { p::wetMix, 0.5f }, { p::dipOn (8), 1 }, { p::dipDepth (8), 0.4f },
           { p::dipOn (14), 1 }, { p::dipDepth (14), 0.2f } });
    // The Filter Ramp row: DIP 8 at 0.6 on a BOUNCE ramp over two bars (rBars2), with wetMix 1
    // halved to 0.5.
    add ("Filter Ramp", "MOTION",
         { { p::colorType, FILTER }, { p::colorA, 0.3f }, { p::colorB, 0.55f }, { p::colorMix, 1 },
           { p::rampShape, BOUNCE }, { p::rampRate, rBars2 }, { p::wetMix, 1 }, { p::dipOn (8), 1 },
           { p::dipDepth (8), 0.6f } });
    // RISE is RampShape position 2 and rBars4 is Rate position 8.
    add ("Phaser Rise", "MOTION",
         { { p::motionType, PHASER }, { p::motionA, 0.2f }, { p::motionB, 0.6f }, { p::motionMix, 0.6f },
           { p::rampShape, RISE }, { p::rampRate, rBars4 }, { p::wetMix, 1 }, { p::dipOn (10), 1 },
           { p::dipDepth (10), 0.6f }, { p::dipOn (11), 1 }, { p::dipDepth (11), 0.25f } });
    // FREQ_SHIFT sits in the motion slot, and DIP 10 uses a negative depth.
    add ("Frequency Spiral", "MOTION",
         { { p::motionType, FREQ_SHIFT }, { p::motionA, 0.55f }, { p::motionB, 0.6f }, { p::motionMix, 0.5f },
           { p::echoLevel, 0.3f }, { p::echoDiv, s1_8 }, { p::echoFeedback, 0.5f }, { p::rampShape, SINE },
           { p::rampRate, rBars8 }, { p::wetMix, 0.6f }, { p::dipOn (10), 1 }, { p::dipDepth (10), -0.3f } });
    // The last own preset. After sorting, the MOTION presets from the packs follow it.
    add ("Stutter Throw", "MOTION",
         { { p::colorType, STUTTER }, { p::colorA, 0.35f }, { p::colorB, 0.6f }, { p::colorMix, 1 },
           { p::echoLevel, 0.25f }, { p::echoDiv, s1_16D }, { p::wetMix, 1 } });
}

// Level trims in dB that bring each preset to a common loudness.
const std::map<juce::String, float>& loudnessTrim()
{
    // A function-local static map, built on the first call. std::map compares juce::String keys,
    // so a trim applies only to a preset whose name matches exactly, letter case included. Keys
    // that match no preset do nothing. Negative entries turn the level down, for example Quack by
    // 12.6 dB.
    static const std::map<juce::String, float> trims {
        { "Half Speed Tape", 2.9f }, { "Reverse Swell", 3.0f }, { "Fog Collector", 2.7f },
        { "Tensor Bend", 2.4f }, { "Tape Stop Loop", 2.2f }, { "Habit Collector", 2.6f },
        { "Wobble Tape Loop", 2.2f }, { "Particle Cloud", 2.6f }, { "Octave Shimmer", 2.2f },
        { "Frozen Moment", 2.6f }, { "Down Under", 2.9f }, { "Scan Drift", 4.0f }, { "Grain Choir", 3.5f },
        { "Dust Cloud", 3.4f }, { "Micro Glitter", 2.1f }, { "Stretched Time", 2.7f },
        { "Reverse Grains", 2.8f }, { "Fifth Cloud", 2.7f }, { "Sub Grains", 2.6f }, { "Granular Wash", 2.9f },
        { "Scatter Pan", 3.2f }, { "Freeze Frame", 2.5f }, { "Spectral Smear", 6.5f },
        { "Particle Delay", 3.3f }, { "Grain Rise", 2.8f }, { "Breathing Cloud", 2.9f },
        { "Octave Rain", 3.1f }, { "Slice Shuffle", 2.3f }, { "Glitch Mosaic", 4.1f }, { "Triplet Rain", 2.4f },
        { "Sixteenth Chop", 3.3f }, { "Triplet Chop", 3.1f }, { "Stutter Gate", 3.6f },
        { "Random Slicer", 3.4f }, { "Octave Jumper", 3.6f }, { "Backwards Slices", 3.0f },
        { "Half Speed Slices", 3.1f }, { "Glitch Kit", 3.7f }, { "Pitch Up Pulse", 3.5f },
        { "Dotted Pulse", 3.5f }, { "Sparse Pulse", 4.1f }, { "Pulse Ramp", 3.2f }, { "Ring Mod Chop", 4.2f },
        { "Filtered Mosaic", 3.0f }, { "Warped VHS", 5.3f }, { "Dictaphone", 5.2f }, { "Old Radio", 5.0f },
        { "Hot Tape", 2.7f }, { "Degrading Loop", 3.5f }, { "Slow Decay", 2.4f }, { "Endless Hall", -3.7f },
        { "Dark Tunnel", -2.8f }, { "Slow Chorus", 2.2f }, { "Ring Bell", 3.0f }, { "Tide Sweep", 2.2f },
        { "Break Chopper", 3.0f }, { "Snare Rush", 2.4f }, { "Roll Repeat", 2.5f }, { "Hats Glitter", 2.3f },
        { "Vocal Stutter", 3.2f }, { "Formant Ghost", 2.2f }, { "Radio Voice", 2.3f }, { "Swell Pad", 2.4f },
        { "Black Hole", 5.5f }, { "Time Smear", 3.8f }, { "Data Corruption", 4.3f }, { "Alien Radio", 3.2f },
        { "Planet Rings", 3.8f }, { "Robot Choir", 3.8f }, { "Feedback Garden", 2.1f }, { "Fractured", 4.1f },
        { "Static Storm", 4.8f }, { "Riser Grains", 2.4f }, { "Everything Moves", 3.5f },
        { "Robot Voice", 2.7f }, { "Stepped Grains", 2.5f }, { "Stutter Robot", 3.0f }, { "Ring Arp", 2.9f },
        { "Robot 64", 2.8f }, { "Glitch Sequencer", 3.7f }, { "Grain the Loop", 3.0f },
        { "One Bar Slicer", 3.6f }, { "Loop Robot", 2.8f }, { "Reverse Grain Loop", 2.1f },
        { "Envelope Filter", -7.2f }, { "Hit Wah", -9.4f }, { "Quack", -12.6f }, { "Beat Pump Filter", -6.6f },
        { "Step Filter Gate", -4.3f }, { "Thin Air", 2.4f }, { "Phone Line", -1.9f },
        { "Singing Resonance", -3.4f },
    };
    // Returns a reference to the static map, which stays valid for the rest of the run.
    return trims;
}

// Shifts every preset that has a trim entry. Each outputGain pair it already has is moved by the
// trim and clamped. A preset without such a pair gets the bare trim appended as a new pair.
void applyLoudnessTrims (std::vector<FactoryPreset>& list)
{
    const auto& trims = loudnessTrim();
    for (auto& preset : list)
    {
        // Looks up by name. Presets with no entry, such as "INIT" or "Retro Loop", are skipped
        // unchanged; if two presets share a name, both get the same trim.
        const auto found = trims.find (preset.name);
        if (found == trims.end())
            continue;

        const float trim = found->second;
        bool hasOutputGain = false;
        // Goes through all pairs rather than stopping at the first, so a preset that writes
        // outputGain twice has both pairs trimmed.
        for (auto& [index, value] : preset.values)
        {
            if (index == p::outputGain)
            {
                // Adds in dB and clamps to -24..12. Dark Tunnel writes 5 and has a -2.8 trim,
                // giving 2.2; Alien Radio gives 5 + 3.2 = 8.2; a written 10 with a 3.0 trim would
                // clamp to 12.
                value = std::clamp (value + trim, -24.0f, 12.0f);
                hasOutputGain = true;
            }
        }
        // The appended pair holds the trim itself, unclamped. Every trim in the table lies between
        // -12.6 and 6.5, inside the clamp range anyway.
        if (! hasOutputGain)
            preset.values.emplace_back (p::outputGain, trim);
    }
}

// The list is stored in mix law 2: the wet mix and the depth of DIP 16 (whose target is the mix)
// were written in the old law and count half.
void halveMixValues (std::vector<FactoryPreset>& list)
{
    // Halves each wetMix pair and each DIP 16 depth pair wherever it appears, duplicates included.
    // Parameters left at their defaults are not touched. Running this twice would quarter the
    // values, so build calls it once.
    for (auto& preset : list)
        for (auto& [index, value] : preset.values)
            if (index == p::wetMix || index == p::dipDepth (16))
                value *= 0.5f;
}

// Orders the list by the position of each preset's category in a fixed list, keeping the build
// order within each category.
void sortByCategory (std::vector<FactoryPreset>& list)
{
    // An index in this array is the sort key: INIT is 0, REPEAT 1, GRAIN 2 and so on up to FILTER
    // at 15.
    static const char* const order[] = { "INIT",  "REPEAT", "GRAIN",  "PULSE",         "TAPE",         "ECHO",
                                         "SPACE", "MOTION", "DRUMS",  "VOCALS",        "KEYS & GUITAR", "EXPERIMENTAL",
                                         "PERFORMANCE", "ROBOT", "LOOPER", "FILTER" };
    // std::size (order) is 16, so all sixteen names go into the StringArray.
    const juce::StringArray categories (order, (int) std::size (order));

    // An unknown category has position -1 and so sorts first.
    auto position = [&categories] (const FactoryPreset& preset) { return categories.indexOf (preset.category); };
    // stable_sort keeps equal keys in insertion order, so within REPEAT the builder's presets stay
    // ahead of the pack presets. indexOf does a linear search of the 16 names on every comparison.
    std::stable_sort (list.begin(), list.end(), [&position] (const FactoryPreset& a, const FactoryPreset& b)
                      { return position (a) < position (b); });
}

// Assembles the list in three phases: append every source, adjust levels and mix law, then sort.
// The sort must come last so the final positions are the program numbers.
std::vector<FactoryPreset> build()
{
    std::vector<FactoryPreset> list;
    // The builder's presets go first; with the stable sort, they lead each category they share
    // with the packs.
    addOwnPresets (list);
    // The packs are called in a fixed order, and that order decides tie order within a category,
    // and so the program numbers.
    addPack2 (list);
    addRobotPack (list);
    addLooperPack (list);
    addFilterPack (list);
    addKindsPack (list);
    // Runs after every pack has appended, so pack presets get their trims too. It matches by name,
    // so running it before the sort does not change the result.
    applyLoudnessTrims (list);
    // Touches only wetMix and the depth of DIP 16, never outputGain, so its place relative to the
    // trims does not matter. It must run exactly once.
    halveMixValues (list);
    sortByCategory (list);
    return list;
}
} // namespace

// Every caller gets the same vector by reference; a preset's index in it is its program number.
const std::vector<FactoryPreset>& getFactoryPresets()
{
    // Built under the static guard; an exception leaves it unbuilt so the next call starts again.
    static const std::vector<FactoryPreset> presets = build();
    return presets;
}

} // namespace vimo::zemb
