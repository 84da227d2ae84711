// Saved states from outside: the upgrade of states written under the older dry/wet law, and the
// reading of a state block's XML through the one outside-XML reader (content/XmlReader.h). Message
// thread only.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The tree upgraded to mix law 2 when it was stored under law 1 or none (wet_mix and dip16_depth
// were twice what they are now); a shared tree is copied first, never changed. Without undo.
juce::ValueTree withMixLaw (juce::ValueTree tree);

namespace vimo::zemb::stateblock
{
// The element of a block in JUCE's binary wrapping ("VC2!", 32-bit little-endian text count, text),
// read as AudioProcessor::getXmlFromBinary reads it, but through xml::read: JUCE's parser overruns,
// recurses without bound or loops for ever on some malformed texts. Null when xml::read refuses it
// or when it holds text, which no value tree has.
std::unique_ptr<juce::XmlElement> readXml (const void* data, int sizeInBytes);

// The same reading of a bare XML text of `size` bytes (a file as it lies on disk).
std::unique_ptr<juce::XmlElement> readXmlText (const void* text, size_t size);
} // namespace vimo::zemb::stateblock
