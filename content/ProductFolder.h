// The per-user folder for everything the product keeps (presets, loops, MIDI map, templates), and the
// one-time carry-over of the earlier product's folder into it. It never creates the folder itself:
// each writer does when it writes. Message thread only.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vimo::zemb
{

enum class CarryOver
{
    notNeeded,   // the folder exists already, or there is no earlier folder
    copied,      // the earlier folder was copied in whole
    failed       // the copy did not complete; nothing was left behind, so a later run tries again
};

/** Music / "Pellmark Kaltrow" / "VIMO TAMBRELO". The first call in a run carries the earlier
    product's folder over when that applies. */
juce::File productFolder();

/** What the first call of productFolder() did about the earlier folder (notNeeded before it ran). */
CarryOver productFolderCarryOver();

/** The carry-over for a given Music folder, without the once-per-run flag. The copy is made
    under a scratch name beside the target and renamed into place only when it is whole.
    copyFolder defaults to juce::File::copyDirectoryTo. */
using FolderCopier = std::function<bool (const juce::File& from, const juce::File& to)>;
CarryOver carryOverEarlierFolder (const juce::File& musicFolder, const FolderCopier& copyFolder = {});

/** The product folder under a given Music folder. */
juce::File productFolderIn (const juce::File& musicFolder);

} // namespace vimo::zemb
