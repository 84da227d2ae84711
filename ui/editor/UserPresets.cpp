#include "ui/editor/UserPresets.h"

#include "content/ProductFolder.h"
#include "content/UserFileWriter.h"
#include "processor/StateBlock.h"
#include "processor/VimoZembProcessor.h"
#include "ui/editor/HistoryPanel.h"

namespace vimo::zemb::ui::userpresets
{
juce::File folder()
{
    return productFolder().getChildFile ("Presets");
}

juce::Array<juce::File> list (const juce::File& presetFolder)
{
    return presetFolder.findChildFiles (juce::File::findFiles, false, patterns);
}

std::optional<ParamValues> parse (const void* text, size_t size, const juce::Identifier& stateType)
{
    const auto xml = stateblock::readXmlText (text, size);
    if (xml == nullptr)
        return std::nullopt;

    const auto tree = withMixLaw (juce::ValueTree::fromXml (*xml));
    if (! tree.hasType (stateType))
        return std::nullopt;

    ParamValues values {};
    for (int i = 0; i < numParams; ++i)
        values[(size_t) i] = getParamSpec (i).defaultValue;

    // Values as written: the parameters limit them to their ranges, and setValues skips what is
    // not a finite number.
    for (const auto& child : tree)
        if (child.hasProperty ("id") && child.hasProperty ("value"))
            if (const int index = indexOf (child["id"].toString()); index >= 0)
                values[(size_t) index] = (float) (double) child["value"];

    return values;
}

std::optional<ParamValues> read (const juce::File& file, const juce::Identifier& stateType)
{
    const auto size = file.getSize();
    if (! file.existsAsFile() || size <= 0 || size > maxFileBytes)
        return std::nullopt;

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes) || (juce::int64) bytes.getSize() > maxFileBytes)
        return std::nullopt;   // it grew between the look and the read

    return parse (bytes.getData(), bytes.getSize(), stateType);
}

bool load (VimoZembProcessor& processor, const juce::File& file)
{
    const auto values = read (file, processor.apvts.state.getType());
    if (! values)
        return false;

    processor.presetName = file.getFileNameWithoutExtension();
    processor.setValues (*values, HistoryPanel::name ("PRESET  " + processor.presetName));
    processor.hasPreRoll = false;
    processor.showingPreRoll = false;
    return true;
}

juce::String fileNameFor (const juce::String& presetName)
{
    // Control characters and separators of every system go; the rest is what a name may hold.
    juce::String name;
    for (auto p = presetName.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); c >= 32 && c != 127)
            name += juce::String::charToString (c);

    name = juce::File::createLegalFileName (name).trim();
    // ".." or ".hidden" would name the parent or a hidden file.
    while (name.startsWithChar ('.'))
        name = name.substring (1).trimStart();

    return name.isEmpty() ? juce::String ("PRESET") : name;
}

juce::File proposedFile (const juce::File& presetFolder, const juce::String& presetName)
{
    return presetFolder.getChildFile (fileNameFor (presetName) + extension);
}

juce::File forcedFile (const juce::File& chosen)
{
    return chosen.withFileExtension (extension);
}

bool needsOverwriteQuestion (const juce::File& chosen)
{
    const auto file = forcedFile (chosen);
    return file != chosen && file.exists();
}

juce::String save (VimoZembProcessor& processor, const juce::File& file)
{
    const auto name = file.getFileNameWithoutExtension();
    const auto failed = "PRESET NOT SAVED  |  COULD NOT WRITE " + file.getFileName().toUpperCase();

    // The file carries the new name; the processor takes it only once the file is there.
    auto tree = processor.makeStateTree();
    if (! tree.isValid())
        return failed;
    tree.setProperty ("presetName", name, nullptr);

    const auto xml = tree.createXml();
    if (xml == nullptr || file.isDirectory() || file.getParentDirectory().createDirectory().failed())
        return failed;

    if (! writeUserXmlFile (file, *xml))
        return failed;

    processor.presetName = name;
    return {};
}

void afterChooser (VimoZembProcessor& processor, const juce::File& chosen, const Ask& ask,
                   const std::function<void (const juce::String&)>& say)
{
    if (chosen.getFullPathName().isEmpty())
        return;

    const auto file = forcedFile (chosen);
    auto write = [&processor, file, say]
    {
        if (const auto text = save (processor, file); text.isNotEmpty() && say)
            say (text);
    };

    if (! needsOverwriteQuestion (chosen))
        write();
    else if (ask)
        ask (file, [write] (bool yes) { if (yes) write(); });
}
} // namespace vimo::zemb::ui::userpresets
