// The one reader of XML that comes from outside (saved states, preset and template files, the MIDI
// map, the editor's settings). It runs the bytes through expat, which ends on any input in time
// linear in its size, with no DTD, no entity declarations and no external entities, and builds the
// juce::XmlElement the rest of the program reads. Message thread or any one thread at a time.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace vimo::zemb::xml
{
constexpr int maxDepth = 32;         // a state nests three deep; JUCE's element tree is freed recursively
constexpr int maxAttributes = 256;   // per element; keeps building the element tree linear in the text

// The document element of `size` bytes of UTF-8 XML text, or null when the text is not well-formed
// XML, is not valid UTF-8, declares a DTD, nests deeper than maxDepth or gives an element more than
// maxAttributes attributes. What follows the document element's end is not read. Whitespace-only
// text between elements is dropped, as JUCE's own parser does.
std::unique_ptr<juce::XmlElement> read (const void* text, size_t size);

// The same for a whole file; null when the file cannot be read.
std::unique_ptr<juce::XmlElement> readFile (const juce::File& file);
} // namespace vimo::zemb::xml
