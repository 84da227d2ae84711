// The user's own DIP templates in "DIP Templates.xml" in the product folder: read whole, written whole.
// A file that exists but cannot be parsed is never taken for an empty list and overwritten: it is
// moved aside under a free name and the caller is told. Message thread only.
#pragma once

#include "content/DipTemplates.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace vimo::zemb
{

/** What happened to the templates file, for the status line. */
struct TemplatesFileReport
{
    enum class Outcome
    {
        ok,                 // read or written as asked (a missing file reads as an empty list)
        unreadableSetAside, // the file could not be parsed and was moved to setAsideAs
        unreadableKept,     // the file could not be parsed nor moved: left untouched, not overwritten
        folderNotCreated,   // the product folder could not be made: nothing written
        writeFailed         // writing the file failed; the old file is unchanged
    };

    Outcome outcome = Outcome::ok;
    juce::File setAsideAs;

    bool ok() const noexcept { return outcome == Outcome::ok; }

    /** A status line text, empty when all went well. */
    juce::String message() const;
};

/** productFolder() / "DIP Templates.xml". */
juce::File userDipTemplatesFile();

/** The templates of "DIP Templates.xml" in file order; empty when missing or unreadable. */
std::vector<DipTemplate> loadUserDipTemplates();
std::vector<DipTemplate> loadUserDipTemplates (TemplatesFileReport& report);

/** Writes all templates, replacing the file (an unreadable old file is moved aside first). */
TemplatesFileReport saveUserDipTemplates (const std::vector<DipTemplate>& templates);

/** The same for a given file: the product functions above call these. */
std::vector<DipTemplate> readDipTemplatesFile (const juce::File& file, TemplatesFileReport& report);
TemplatesFileReport writeDipTemplatesFile (const juce::File& file, const std::vector<DipTemplate>& templates);

/** The document and one element in the file's text form. */
std::unique_ptr<juce::XmlElement> dipTemplatesToXml (const std::vector<DipTemplate>& templates);
std::vector<DipTemplate> dipTemplatesFromXml (const juce::XmlElement& root);

} // namespace vimo::zemb
