// Writes a file the user owns whole and checked before it replaces the old one: the bytes go to a
// temporary file in the same folder, every byte is checked to have arrived (each write, the size on
// disk, and the text read back), the file is synced, and only then renamed over the old file. On any
// failure the old file stays byte for byte and the temporary file is removed. Message thread only.
#pragma once

#include <juce_core/juce_core.h>

namespace vimo::zemb
{
// True when `target` now holds exactly `size` bytes of `data`. The folder must exist.
bool writeUserFile (const juce::File& target, const void* data, size_t size);

// The element in JUCE's default XML text form (what XmlElement::writeTo writes), checked also to
// read back through xml::read as the same element.
bool writeUserXmlFile (const juce::File& target, const juce::XmlElement& element);
} // namespace vimo::zemb
