/*
 * Lists, reads, loads and saves preset files in the Presets folder. list sorts with numbers
 * compared by value. read caps the file size and hands the bytes to parse, which starts from
 * defaults. load sends the values as one named undo step. Saving runs from afterChooser through
 * targetFor, which keeps the file directly in the folder and refuses empty or dot names, then an
 * optional overwrite question, then save. save writes the state tree with the new name and only
 * then gives that name to the processor.
 */
#include "ui/editor/UserPresets.h"

#include "content/ProductFolder.h"
#include "content/UserFileWriter.h"
#include "processor/StateBlock.h"
#include "processor/VimoZembProcessor.h"
#include "ui/editor/HistoryPanel.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vimo::zemb::ui::userpresets
{
juce::File folder()
{
    return productFolder().getChildFile ("Presets");
}

namespace
{
// The name with every run of digits widened to one length, so comparing texts counts numbers.
juce::String sortKey (const juce::File& file)
{
    // "Pad 9" keys as "Pad " plus 9 padded to 24 digits, and "Pad 10" as 10 padded to 24 digits,
    // so 9 sorts before 10.
    const auto name = file.getFileNameWithoutExtension();
    juce::String key, digits;
    for (auto p = name.getCharPointer();; )
    {
        const auto c = p.getAndAdvance();
        if (c >= '0' && c <= '9')
        {
            digits += juce::String::charToString (c);
            continue;
        }
        // Pending digits are flushed before the terminating 0 is checked, so a number at the end
        // of the name is padded too.
        if (digits.isNotEmpty())
            key += digits.paddedLeft ('0', 24);
        digits.clear();
        if (c == 0)
            return key;
        key += juce::String::charToString (c);
    }
}
} // namespace

juce::Array<juce::File> list (const juce::File& presetFolder)
{
    auto files = presetFolder.findChildFiles (juce::File::findFiles, false, patterns);
    std::vector<std::pair<juce::String, juce::File>> keyed;
    for (const auto& file : files)
        keyed.emplace_back (sortKey (file), file);

    // Names equal but for case, or an old and a new file of one name, still in one fixed order.
    std::sort (keyed.begin(), keyed.end(), [] (const auto& a, const auto& b)
    {
        // Case is ignored first; the exact file name breaks ties, so the order never depends on
        // the folder listing.
        if (const int order = a.first.compareIgnoreCase (b.first); order != 0)
            return order < 0;
        return a.second.getFileName() < b.second.getFileName();
    });

    files.clearQuick();
    for (const auto& [key, file] : keyed)
        files.add (file);
    return files;
}

std::optional<ParamValues> parse (const void* text, size_t size, const juce::Identifier& stateType)
{
    const auto xml = stateblock::readXmlText (text, size);
    if (xml == nullptr)
        return std::nullopt;

    // Only a tree of the processor's state type is accepted; any other XML reads as no preset.
    const auto tree = withMixLaw (juce::ValueTree::fromXml (*xml));
    if (! tree.hasType (stateType))
        return std::nullopt;

    // Parameters the file does not mention get their defaults, not their current values, so a
    // preset always sets every parameter.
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
    // The size is checked before reading, so a missing, empty or oversized file is never loaded.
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

    const auto name = file.getFileNameWithoutExtension();
    // The file name becomes both the undo step's label and the preset name.
    processor.setValues (*values, HistoryPanel::name ("PRESET  " + name), name, processor.currentProgram);
    processor.hasPreRoll = false;
    processor.showingPreRoll = false;
    return true;
}

namespace
{
// Control characters dropped (a character 31 would cut the name in the history), separators shown
// as the stand-in.
juce::String fileSafe (const juce::String& name)
{
    juce::String result;
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '/' || c == '\\')
            result += separatorStandIn;
        else if (c >= 32 && c != 127)
            result += juce::String::charToString (c);
    }
    return result;
}

bool endsWithExtension (const juce::String& name, const juce::String& ext)
{
    // The name must be longer than the extension, so a name that is only the extension is not cut
    // down to nothing.
    return name.length() > ext.length() && name.endsWithIgnoreCase (ext);
}
} // namespace

juce::String fileNameFor (const juce::String& presetName)
{
    auto name = fileSafe (presetName).trim();
    // ".." or ".hidden" would name the parent or a hidden file.
    while (name.startsWithChar ('.') || name.startsWith (separatorStandIn))
        name = name.substring (1).trimStart();

    return name.isEmpty() ? juce::String ("PRESET") : name;
}

juce::File proposedFile (const juce::File& presetFolder, const juce::String& presetName)
{
    return presetFolder.getChildFile (fileNameFor (presetName) + extension);
}

Target targetFor (const juce::File& presetFolder, const juce::File& chosen)
{
    // isAChildOf accepts any depth below the folder; deeper paths are flattened below.
    if (! chosen.isAChildOf (presetFolder))
        return { {}, "PRESET NOT SAVED  |  ONLY THE PRESETS FOLDER IS LISTED UNDER USER: SAVE IT THERE" };

    // What was typed below the folder, "/" and all; an old preset's extension counts as this one's.
    auto name = fileSafe (chosen.getRelativePathFrom (presetFolder));
    // The current extension is stripped first, then the old one, so "x" plus either extension
    // gives "x".
    for (const auto& ext : { extension, oldExtension })
        if (endsWithExtension (name, ext))
            name = name.dropLastCharacters (ext.length());

    if (name.trim().isEmpty())
        return { {}, "PRESET NOT SAVED  |  THE NAME IS EMPTY" };
    // Unlike fileNameFor, which strips leading dots, a typed leading dot is refused with a
    // message.
    if (name.startsWithChar ('.'))
        return { {}, "PRESET NOT SAVED  |  A NAME STARTING WITH A DOT WOULD BE A HIDDEN FILE" };

    return { presetFolder.getChildFile (name + extension), {} };
}

bool needsOverwriteQuestion (const juce::File& chosen)
{
    const auto file = targetFor (folder(), chosen).file;
    // The question is asked only when the renamed target differs from the chosen file and already
    // exists, for example when an old-extension file was chosen and the new-extension file exists.
    return file != juce::File() && file != chosen && file.exists();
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
    // The parent folder is created if missing; failing to create it fails the save.
    if (xml == nullptr || file.isDirectory() || file.getParentDirectory().createDirectory().failed())
        return failed;

    if (! writeUserXmlFile (file, *xml))
        return failed;

    // The name changes only after the write succeeded, so a failed save keeps the old name.
    processor.presetName = name;
    return {};
}

void afterChooser (VimoZembProcessor& processor, const juce::File& chosen, const Ask& ask,
                   const std::function<void (const juce::String&)>& say)
{
    // An empty path returns quietly, with nothing saved or said.
    if (chosen.getFullPathName().isEmpty())
        return;

    const auto [file, refusal] = targetFor (folder(), chosen);
    if (refusal.isNotEmpty())
    {
        if (say)
            say (refusal);
        return;
    }

    // The lambda copies file and say but holds processor by reference, so processor must outlive
    // any delayed call through ask.
    auto write = [&processor, file = file, say]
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
