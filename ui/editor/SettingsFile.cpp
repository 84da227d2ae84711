#include "ui/editor/SettingsFile.h"

#include "content/UserFileWriter.h"
#include "content/XmlReader.h"

namespace vimo::zemb::ui
{
namespace
{
const juce::String fileTag ("PROPERTIES"), valueTag ("VALUE"), nameAttribute ("name"), valueAttribute ("val");

// JUCE's own file object never writes: it is given no file at all.
juce::PropertiesFile::Options withoutSaving (juce::PropertiesFile::Options o)
{
    o.doNotSave = true;
    return o;
}

std::unique_ptr<juce::XmlElement> asXml (const juce::String& text)
{
    return xml::read (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String asText (const juce::XmlElement& element)
{
    return element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}
} // namespace

SettingsFile::SettingsFile (const Options& settingsOptions)
    : juce::PropertiesFile (juce::File(), withoutSaving (settingsOptions)),
      file (settingsOptions.getDefaultFile()),
      delayBeforeSaving (settingsOptions.millisecondsBeforeSaving),
      doNotSave (settingsOptions.doNotSave)
{
    load();
}

SettingsFile::~SettingsFile()
{
    saveIfNeeded();
}

void SettingsFile::load()
{
    const auto doc = xml::readFile (file);
    if (doc == nullptr || ! doc->hasTagName (fileTag))
        return;

    const juce::ScopedLock held (getLock());
    for (auto* e : doc->getChildWithTagNameIterator (valueTag))
    {
        const auto name = e->getStringAttribute (nameAttribute);
        if (name.isEmpty())
            continue;

        auto value = e->getFirstChildElement() != nullptr ? asText (*e->getFirstChildElement())
                                                          : e->getStringAttribute (valueAttribute);
        // A value in markup is read later by getXmlValue, through JUCE's parser: it is kept only as
        // the text JUCE itself writes for what the reader makes of it.
        if (value.trimStart().startsWithChar ('<'))
        {
            const auto element = asXml (value);
            if (element == nullptr)
                continue;
            value = asText (*element);
        }
        getAllProperties().set (name, value);
    }
}

void SettingsFile::propertyChanged()
{
    changed = true;
    if (delayBeforeSaving > 0)
        saveTimer.startTimer (delayBeforeSaving);
}

bool SettingsFile::saveIfNeeded()
{
    return ! changed || save();
}

bool SettingsFile::save()
{
    saveTimer.stopTimer();
    if (doNotSave || file == juce::File() || file.isDirectory() || ! file.getParentDirectory().createDirectory())
        return false;

    juce::XmlElement doc (fileTag);
    {
        const juce::ScopedLock held (getLock());
        const auto& values = getAllProperties();
        for (int i = 0; i < values.size(); ++i)
        {
            auto* e = doc.createNewChildElement (valueTag);
            e->setAttribute (nameAttribute, values.getAllKeys()[i]);

            // A value that is XML is stored as XML, as JUCE's own properties file does.
            if (auto element = asXml (values.getAllValues()[i]))
                e->addChildElement (element.release());
            else
                e->setAttribute (valueAttribute, values.getAllValues()[i]);
        }
    }

    if (! writeUserXmlFile (file, doc))
        return false;
    changed = false;
    return true;
}
} // namespace vimo::zemb::ui
