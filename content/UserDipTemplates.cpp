/*
 * Reads and writes the user's DIP templates as XML. `toElement` turns a template into a TEMPLATE
 * element, with number lists as space-separated text and the DIP sources as one digit per DIP.
 * `fromElement` reads one back and clamps every value into range. `readDipTemplatesFile` parses
 * first and moves an unparseable file aside. `writeDipTemplatesFile` makes the folder, sets aside
 * or keeps an unreadable old file, and only then writes through `writeUserXmlFile`. Each step's
 * outcome goes into a TemplatesFileReport, which `message()` turns into status text.
 */
#include "content/UserDipTemplates.h"

#include "content/ProductFolder.h"
#include "content/UserFileWriter.h"
#include "content/XmlReader.h"

#include <cmath>
#include <limits>

namespace vimo::zemb
{
namespace
{
    constexpr const char* fileName = "DIP Templates.xml";
    constexpr const char* rootTag = "VIMO_ZEMB_DIP_TEMPLATES";
    constexpr const char* templateTag = "TEMPLATE";

    // When an attribute is missing. The RAMP rate falls back to "1/4", not the record's "4 BARS".
    constexpr int missingShape = 1;
    constexpr int missingRate = 4;
    constexpr int missingStepLength = 16;
    constexpr int missingStepRate = 2;

    //==============================================================================
    juce::String joined (const float* values, int count, int decimals)
    {
        juce::StringArray pieces;
        for (int i = 0; i < count; ++i)
            pieces.add (juce::String (values[i], decimals));
        return pieces.joinIntoString (" ");
    }

    std::unique_ptr<juce::XmlElement> toElement (const DipTemplate& t)
    {
        auto e = std::make_unique<juce::XmlElement> (templateTag);
        e->setAttribute ("name", t.name);
        e->setAttribute ("shape", t.shape);
        e->setAttribute ("rate", t.rate);
        // Depths are written with three decimals, so a saved and reloaded template can differ
        // slightly from the one in memory.
        e->setAttribute ("dips", joined (t.dips.data(), numDips, 3));

        juce::String sources;
        for (int i = 0; i < numDips; ++i)
            sources << (t.srcEnv[(size_t) i] ? "2" : t.srcSteps[(size_t) i] ? "1" : "0");
        e->setAttribute ("src", sources);

        e->setAttribute ("hasSteps", t.hasSteps ? 1 : 0);
        e->setAttribute ("steps", joined (t.steps.data(), numSteps, 3));
        e->setAttribute ("stepLength", t.stepLength);
        e->setAttribute ("stepRate", t.stepRate);
        e->setAttribute ("stepGlide", (double) t.stepGlide);
        e->setAttribute ("stepGate", (double) t.stepGate);

        juce::StringArray tokens;
        for (auto& [index, value] : t.wake)
            tokens.add (getParamSpec (juce::jlimit (0, numParams - 1, index)).id + "=" + juce::String (value, 4));
        e->setAttribute ("wake", tokens.joinIntoString (" "));

        return e;
    }

    //==============================================================================
    // Reading: hand-edited files are expected, so every number is checked and kept in range.

    // Leading blanks and a sign, then digits; no digits give 0. Saturates instead of overflowing.
    int readInteger (const juce::String& text)
    {
        // For example, " -42x" gives -42, "abc" gives 0, and "99999999999" gives the largest int
        // (its negative when signed "-").
        auto p = text.getCharPointer();
        while (juce::CharacterFunctions::isWhitespace (*p))
            ++p;

        bool negative = false;
        if (*p == '-' || *p == '+')
            negative = (p.getAndAdvance() == '-');

        juce::int64 n = 0;
        while (juce::CharacterFunctions::isDigit (*p))
        {
            // Capping n at the int maximum on every digit keeps n * 10 well inside int64.
            n = juce::jmin<juce::int64> (n * 10 + (p.getAndAdvance() - '0'), std::numeric_limits<int>::max());
        }

        return (int) (negative ? -n : n);
    }

    // A decimal or exponent number from the start of the text; no number gives 0. A value that is
    // not finite as a float (overflow, "inf", "nan") gives the fallback.
    float readNumber (const juce::String& text, float fallback)
    {
        // The value is narrowed to float before the check, so a double such as 1e300 becomes
        // infinite and gives the fallback.
        const auto v = (float) text.getDoubleValue();
        return std::isfinite (v) ? v : fallback;
    }

    // Pieces separated by any run of blanks, so doubled spaces in a hand-edited list do not shift
    // every later value by one place.
    juce::StringArray pieces (const juce::String& text)
    {
        auto list = juce::StringArray::fromTokens (text, " \t\r\n", "");
        // An empty source text gives an empty list, so none of the loops below run.
        list.removeEmptyStrings (true);
        return list;
    }

    bool readsAsTrue (const juce::String& text)
    {
        // An empty or missing attribute gives a zero character and reads as false. "1", "true" and
        // "yes" read as true.
        const auto first = text.trimStart()[0];
        return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
    }

    DipTemplate fromElement (const juce::XmlElement& e)
    {
        DipTemplate t;
        t.name = e.getStringAttribute ("name");

        // Only a missing attribute takes the default. A present but non-numeric one reads as 0
        // before clamping, so rate="" gives 0, not 4.
        const auto intOr = [&e] (const char* name, int missing)
        {
            return e.hasAttribute (name) ? readInteger (e.getStringAttribute (name)) : missing;
        };

        t.shape = juce::jlimit (0, 5, intOr ("shape", missingShape));
        t.rate = juce::jlimit (0, 10, intOr ("rate", missingRate));

        const auto depths = pieces (e.getStringAttribute ("dips"));
        // Missing depths keep the DipTemplate defaults and extra ones are ignored. Unparseable
        // pieces give 0.
        for (int i = 0; i < numDips && i < depths.size(); ++i)
            t.dips[(size_t) i] = juce::jlimit (-1.0f, 1.0f, readNumber (depths[i], 0.0f));

        const auto sources = e.getStringAttribute ("src");
        for (int i = 0; i < numDips && i < sources.length(); ++i)
        {
            // Any character other than '1' or '2' clears both flags for that DIP. DIPs past the
            // string's end keep their defaults.
            t.srcSteps[(size_t) i] = sources[i] == '1';
            t.srcEnv[(size_t) i] = sources[i] == '2';
        }

        t.hasSteps = readsAsTrue (e.getStringAttribute ("hasSteps"));

        const auto stepValues = pieces (e.getStringAttribute ("steps"));
        for (int k = 0; k < numSteps && k < stepValues.size(); ++k)
            t.steps[(size_t) k] = juce::jlimit (0.0f, 1.0f, readNumber (stepValues[k], 0.0f));

        t.stepLength = juce::jlimit (1, numSteps, intOr ("stepLength", missingStepLength));
        t.stepRate = juce::jlimit (0, 10, intOr ("stepRate", missingStepRate));
        // A missing glide or gate reads as an empty string and so gives 0.
        t.stepGlide = juce::jlimit (0.0f, 1.0f, readNumber (e.getStringAttribute ("stepGlide"), 0.0f));
        t.stepGate = juce::jlimit (0.0f, 1.0f, readNumber (e.getStringAttribute ("stepGate"), 0.0f));

        for (auto& token : pieces (e.getStringAttribute ("wake")))
        {
            // Tokens whose id matches no parameter are skipped.
            const int index = indexOf (token.upToFirstOccurrenceOf ("=", false, false));
            if (index < 0)
                continue;

            const auto& row = getParamSpec (index);
            // A bare id with no '=' gives 0. An unparseable value such as "x=abc" also gives 0;
            // only a non-finite value takes the default. Either result is then clamped to the
            // parameter's range.
            const auto value = token.containsChar ('=')
                                 ? readNumber (token.fromFirstOccurrenceOf ("=", false, false), row.defaultValue)
                                 : 0.0f;
            t.wake.emplace_back (index, juce::jlimit (row.min, row.max, value));
        }

        return t;
    }

    //==============================================================================
    std::unique_ptr<juce::XmlElement> parse (const juce::File& file)
    {
        return xml::readFile (file);
    }

    // An existing file that does not parse is moved aside under a free name, so that nothing the
    // user made is lost to the next save.
    TemplatesFileReport setAsideIfUnreadable (const juce::File& file, const juce::XmlElement* parsed)
    {
        TemplatesFileReport report;
        // A missing file is not an error, and a parsed one needs nothing done, so both give an ok
        // report.
        if (! file.existsAsFile() || parsed != nullptr)
            return report;

        // For example, "DIP Templates (unreadable).xml". If that name is taken,
        // getNonexistentSibling picks a free variant, so an earlier set-aside copy is never
        // overwritten.
        const auto aside = file.getSiblingFile (file.getFileNameWithoutExtension() + " (unreadable)"
                                                + file.getFileExtension()).getNonexistentSibling();

        if (file.moveFileTo (aside))
        {
            report.outcome = TemplatesFileReport::Outcome::unreadableSetAside;
            report.setAsideAs = aside;
        }
        else
        {
            report.outcome = TemplatesFileReport::Outcome::unreadableKept;
        }

        return report;
    }
}

//==============================================================================
juce::String TemplatesFileReport::message() const
{
    switch (outcome)
    {
        case Outcome::ok:                 return {};
        case Outcome::unreadableSetAside: return "DIP TEMPLATES FILE UNREADABLE  |  KEPT AS \"" + setAsideAs.getFileName() + "\"";
        case Outcome::unreadableKept:     return "DIP TEMPLATES FILE UNREADABLE  |  LEFT UNTOUCHED, NOT SAVED";
        case Outcome::folderNotCreated:   return "DIP TEMPLATES NOT SAVED  |  FOLDER COULD NOT BE MADE";
        // setAsideAs is set only when the unreadable old file was moved away before the write
        // failed, so the message can name where it went.
        case Outcome::writeFailed:        return setAsideAs == juce::File() ? "DIP TEMPLATES NOT SAVED"
                                                 : "DIP TEMPLATES NOT SAVED  |  UNREADABLE FILE KEPT AS \"" + setAsideAs.getFileName() + "\"";
    }
    return {};
}

std::unique_ptr<juce::XmlElement> dipTemplatesToXml (const std::vector<DipTemplate>& templates)
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    for (auto& t : templates)
        root->addChildElement (toElement (t).release());
    return root;
}

std::vector<DipTemplate> dipTemplatesFromXml (const juce::XmlElement& root)
{
    // The root's name is not checked: any TEMPLATE child, in any case, counts.
    std::vector<DipTemplate> list;
    for (auto* child : root.getChildIterator())
    {
        // Other elements and text between templates are ignored.
        if (! child->getTagName().equalsIgnoreCase (templateTag))
            continue;

        auto t = fromElement (*child);
        // Templates with no name are dropped.
        if (t.name.isNotEmpty())
            list.push_back (std::move (t));
    }
    return list;
}

std::vector<DipTemplate> readDipTemplatesFile (const juce::File& file, TemplatesFileReport& report)
{
    const auto root = parse (file);
    // A missing file gives a null root and an ok report, so it reads as an empty list.
    report = setAsideIfUnreadable (file, root.get());
    return root != nullptr ? dipTemplatesFromXml (*root) : std::vector<DipTemplate> {};
}

TemplatesFileReport writeDipTemplatesFile (const juce::File& file, const std::vector<DipTemplate>& templates)
{
    // Nothing is parsed or moved when the folder cannot be made.
    if (! file.getParentDirectory().createDirectory())
        return { TemplatesFileReport::Outcome::folderNotCreated, {} };

    // A file this reader cannot parse is never replaced: it goes aside first, or stays and we stop.
    auto report = file.existsAsFile() ? setAsideIfUnreadable (file, parse (file).get()) : TemplatesFileReport {};
    // Stopping here keeps an unparseable file that could not be moved from being overwritten.
    if (report.outcome == TemplatesFileReport::Outcome::unreadableKept)
        return report;

    if (! writeUserXmlFile (file, *dipTemplatesToXml (templates)))
        report.outcome = TemplatesFileReport::Outcome::writeFailed;

    return report;
}

juce::File userDipTemplatesFile()
{
    return productFolder().getChildFile (fileName);
}

std::vector<DipTemplate> loadUserDipTemplates (TemplatesFileReport& report)
{
    return readDipTemplatesFile (userDipTemplatesFile(), report);
}

std::vector<DipTemplate> loadUserDipTemplates()
{
    // For callers that need no status; the outcome is discarded.
    TemplatesFileReport ignored;
    return loadUserDipTemplates (ignored);
}

TemplatesFileReport saveUserDipTemplates (const std::vector<DipTemplate>& templates)
{
    return writeDipTemplatesFile (userDipTemplatesFile(), templates);
}

} // namespace vimo::zemb
