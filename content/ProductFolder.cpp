/*
 * Finds the per-user product folder under the Music folder and, once per run, copies the earlier
 * product's folder there when the new one is missing. carryOverEarlierFolder copies into a scratch
 * sibling and renames it into place only when whole. productFolder guards that with an atomic flag
 * so only the first call tries, and keeps the result for productFolderCarryOver.
 */
#include "content/ProductFolder.h"

#include <atomic>

namespace vimo::zemb
{
namespace
{
    constexpr const char* makerName = "Pellmark Kaltrow";
    constexpr const char* productName = "VIMO TAMBRELO";
    constexpr const char* earlierProductName = "VIMO ZEMB";
    constexpr const char* scratchName = "VIMO TAMBRELO (carrying over)";

    // The exchange(true) in productFolder flips this flag once; firstCarryOver stays notNeeded
    // until that first call stores its result.
    std::atomic<bool> carryOverTried { false };
    std::atomic<int> firstCarryOver { (int) CarryOver::notNeeded };
}

juce::File productFolderIn (const juce::File& musicFolder)
{
    return musicFolder.getChildFile (makerName).getChildFile (productName);
}

CarryOver carryOverEarlierFolder (const juce::File& musicFolder, const FolderCopier& copyFolder)
{
    const auto maker = musicFolder.getChildFile (makerName);
    const auto target = maker.getChildFile (productName);
    const auto earlier = maker.getChildFile (earlierProductName);

    if (target.exists() || ! earlier.isDirectory())
        return CarryOver::notNeeded;

    // Copy under a scratch name first: a copy that stops half way must not leave a half-made
    // product folder, which would look finished and block the carry-over for good.
    const auto scratch = maker.getChildFile (scratchName);
    // A scratch folder left by an interrupted run is cleared first; if it cannot be deleted,
    // nothing is copied.
    if (scratch.exists() && ! scratch.deleteRecursively())
        return CarryOver::failed;

    // An empty copier falls back to copyDirectoryTo.
    const bool copied = copyFolder ? copyFolder (earlier, scratch) : earlier.copyDirectoryTo (scratch);

    if (copied && scratch.isDirectory() && scratch.moveFileTo (target))
        return CarryOver::copied;

    scratch.deleteRecursively();
    return CarryOver::failed;
}

juce::File productFolder()
{
    const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);

    // exchange returns the old value, so only the first caller in the run ever gets false and runs
    // the carry-over.
    if (! carryOverTried.exchange (true))
        firstCarryOver = (int) carryOverEarlierFolder (music);

    return productFolderIn (music);
}

CarryOver productFolderCarryOver()
{
    return (CarryOver) firstCarryOver.load();
}

} // namespace vimo::zemb
