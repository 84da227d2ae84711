// The echo and reverb kinds pack: seven ECHO sounds for the DIGITAL, BUCKET and REVERSE echoes and
// ten SPACE sounds for the ROOM, PLATE, SPRING, SHIMMER and CLOUD reverbs. Appended once while the
// factory list is built.
#include "content/PresetBlocks.h"

namespace vimo::zemb::packs
{

// Appends seven ECHO presets, then ten SPACE presets, in the order written.
void addKindsPack (std::vector<FactoryPreset>& list)
{
    // Puts set(p::echoType, kind) ahead of the given pairs, so each ECHO preset carries its echo
    // kind as the enum's value cast to float.
    auto addEcho = [&list] (const char* name, EchoKind kind, const Pairs& pairs)
    { list.push_back ({ name, "ECHO", join ({ set (p::echoType, (float) kind), pairs }) }); };
    // Same as addEcho, but tags the entry SPACE and writes the kind to p::spaceType.
    auto addSpace = [&list] (const char* name, SpaceKind kind, const Pairs& pairs)
    { list.push_back ({ name, "SPACE", join ({ set (p::spaceType, (float) kind), pairs }) }); };

    addEcho ("Clean Repeats", DIGITAL, join ({ echo (0.45f, s1_8D, 0.45f, 0.9f), set (p::echoWow, 0) }));
    addEcho ("Digital Ping Pong", DIGITAL, join ({ echo (0.55f, s1_8D, 0.55f, 0.8f), set (p::echoPingPong, 1),
                                                   set (p::echoWow, 0.15f) }));
    addEcho ("Bucket Dub", BUCKET, join ({ echo (0.55f, s1_4, 0.72f, 0.5f), set (p::echoWow, 0.35f),
                                           space (0.25f, 0.6f, 3, 0.4f) }));
    addEcho ("Bucket Chorus Echo", BUCKET, join ({ echo (0.4f, s1_16, 0.35f, 0.6f), set (p::echoWow, 0.85f) }));
    // The only echo here whose third argument is above 1, paired with an output gain of -4.
    addEcho ("Runaway Chip", BUCKET, join ({ echo (0.5f, s1_8D, 1.05f, 0.55f), set (p::echoWow, 0.4f),
                                             set (p::outputGain, -4) }));
    // echo(...) already yields Pairs, so a preset with a single block is passed without join.
    addEcho ("Backwards Answer", REVERSE, echo (0.5f, s1_4, 0.35f, 0.7f));
    // addEcho writes only echoType; the reverb kind of this preset comes from the
    // set(p::spaceType, CLOUD) inside its pairs.
    addEcho ("Backwards Cloud", REVERSE, join ({ echo (0.55f, s1_2, 0.5f, 0.6f), space (0.4f, 0.85f, 8, 0.4f),
                                                 set (p::spaceType, CLOUD) }));

    addSpace ("Close Walls", ROOM, space (0.35f, 0.3f, 0.8f, 0.5f));
    addSpace ("Drum Room", ROOM, join ({ space (0.45f, 0.6f, 1.3f, 0.35f), set (p::spacePre, 5) }));
    addSpace ("Bright Plate", PLATE, space (0.45f, 0.6f, 2.2f, 0.15f));
    addSpace ("Vocal Plate", PLATE, join ({ space (0.35f, 0.45f, 1.6f, 0.3f), set (p::spacePre, 30) }));
    addSpace ("Amp Spring", SPRING, space (0.45f, 0.4f, 2, 0.4f));
    // The reverse of Backwards Cloud: addSpace writes the reverb kind, and the echo kind comes
    // from set(p::echoType, BUCKET) in the pairs.
    addSpace ("Surf Spring", SPRING, join ({ space (0.6f, 0.75f, 3, 0.25f), echo (0.2f, s1_8, 0.3f, 0.7f),
                                             set (p::echoType, BUCKET) }));
    addSpace ("Shimmer Halo", SHIMMER, join ({ space (0.5f, 0.8f, 8, 0.35f), set (p::spacePre, 40) }));
    addSpace ("Heaven Octave", SHIMMER, join ({ space (0.65f, 1, 14, 0.3f), set (p::wetMix, 0.6f) }));
    addSpace ("Cloud Wash", CLOUD, space (0.6f, 0.9f, 12, 0.45f));
    // The only SPACE preset that adds age(...).
    addSpace ("Fog Bank", CLOUD, join ({ space (0.5f, 0.7f, 9, 0.65f), age (0.2f, 0.05f, 0.1f, 0.45f, 0) }));
}

} // namespace vimo::zemb::packs
