// Saved states from outside: the upgrade of states written under the older dry/wet law, and the
// reading of a state block's XML behind checks that keep a crafted block from exhausting the stack
// or the memory of the XML parser. Message thread only.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The tree upgraded to mix law 2 when it was stored under law 1 or none (wet_mix and dip16_depth
// were twice what they are now); a shared tree is copied first, never changed. Without undo.
juce::ValueTree withMixLaw (juce::ValueTree tree);

namespace vimo::zemb::stateblock
{
constexpr int maxXmlDepth = 32;   // a state nests three deep; JUCE's parser recurses per level

// The element of a block in JUCE's binary wrapping ("VC2!", 32-bit little-endian text count, text),
// read as AudioProcessor::getXmlFromBinary reads it, but only when the text is valid UTF-8 and plain
// well-formed XML of the kind JUCE writes, nesting no deeper than maxXmlDepth: JUCE's parser
// overruns, recurses without bound or loops on some malformed texts. Null otherwise.
std::unique_ptr<juce::XmlElement> readXml (const void* data, int sizeInBytes);

// The same reading of a bare XML text of `size` bytes (a file as it lies on disk), under the same
// checks. Null when the text fails them.
std::unique_ptr<juce::XmlElement> readXmlText (const void* text, size_t size);
} // namespace vimo::zemb::stateblock
