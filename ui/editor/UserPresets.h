// The user's own sounds as files in the product folder's "Presets": saved whole or not at all, and
// read back as outside input (bounded in size, read through the outside-XML reader), then applied
// as one named undo step. Message thread only.
#pragma once

#include "engine/ZembParams.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <optional>

class VimoZembProcessor;

namespace vimo::zemb::ui::userpresets
{
inline const juce::String extension { ".tambrelo" };
inline const juce::String oldExtension { ".vimozemb" };   // the earlier product's files, read the same way
inline const juce::String patterns { "*" + extension + ";*" + oldExtension };

// A preset holds some 200 short elements (about 12 KB); anything far larger is not one.
constexpr juce::int64 maxFileBytes = 1 << 20;

// productFolder() / "Presets".
juce::File folder();

// The preset files directly in the folder, by name as the USER menu shows them: case ignored,
// numbers in counting order ("Take 2" before "Take 10").
juce::Array<juce::File> list (const juce::File& presetFolder);

// The values a preset text gives, over every parameter's default: migrated to today's mix law,
// the root of `stateType` required. Nothing when the text is not such a preset.
std::optional<ParamValues> parse (const void* text, size_t size, const juce::Identifier& stateType);

// The same for a file, which must exist and be no larger than maxFileBytes.
std::optional<ParamValues> read (const juce::File& file, const juce::Identifier& stateType);

// Loads a preset file as the step "PRESET  <name>" and takes its name; false (nothing changed) when
// the file is not a readable preset.
bool load (VimoZembProcessor& processor, const juce::File& file);

// Stands in a file name for "/" and "\\", which would split a name into folders; it looks the same.
inline const juce::String separatorStandIn { juce::CharPointer_UTF8 ("\xe2\x81\x84") };   // U+2044

// A preset name as a file name that stays inside the folder it is put in: separators shown as the
// stand-in, no control characters, no leading dots or blanks, never empty.
juce::String fileNameFor (const juce::String& presetName);

// What the save dialog proposes: the folder / the current name made legal, with the extension.
juce::File proposedFile (const juce::File& presetFolder, const juce::String& presetName);

// Where a file chosen in the save dialog is written: directly in the presets folder, under the name
// as typed below that folder ("Dusk v1.2" stays "Dusk v1.2", "Bass/Sub" is listed as "Bass", the stand-in, "Sub") with
// ".tambrelo" added unless it ends so already. Refused, with the status text to show, when that
// name would be empty or hidden, or when the file was chosen outside the folder, where the USER
// menu would never find it.
struct Target
{
    juce::File file;
    juce::String refusal;
};
Target targetFor (const juce::File& presetFolder, const juce::File& chosen);

// True when the file written for `chosen` is another file that already exists, which the dialog
// never asked about.
bool needsOverwriteQuestion (const juce::File& chosen);

// Writes the current sound to `file` under the file's name: whole through a temporary file in the
// same folder, so a failure leaves any file that was there untouched. The processor takes the new
// name only when the write succeeded. Returns the status text to show, empty on success.
juce::String save (VimoZembProcessor& processor, const juce::File& file);

// What follows the save dialog: nothing for a cancelled dialog (empty path); else the target file,
// after `ask` has confirmed overwriting another existing file (ask gets the file and calls its
// continuation with the answer); `say` gets the status text of a refusal or a failure.
using Ask = std::function<void (const juce::File&, std::function<void (bool)>)>;
void afterChooser (VimoZembProcessor& processor, const juce::File& chosen, const Ask& ask,
                   const std::function<void (const juce::String&)>& say);
} // namespace vimo::zemb::ui::userpresets
