// Writing test pictures.
#include "UiPictures.h"

#ifndef VIMO_PICTURES_DIR
// Used when the build names no folder; being relative, it resolves against the current working
// directory.
#define VIMO_PICTURES_DIR "pictures"
#endif

namespace vimo::test
{
juce::File picturesFolder()
{
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (VIMO_PICTURES_DIR));
    folder.createDirectory();
    return folder;
}

juce::File writePicture (const juce::Image& image, const juce::String& name)
{
    const auto file = picturesFolder().getChildFile (name + ".png");
    // FileOutputStream writes after the end of an existing file, so the older picture is deleted
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    // If either the stream or the encoding fails, an empty juce::File comes back instead of the
    // path.
    if (! out.openedOk() || ! png.writeImageToStream (image, out))
        return {};
    return file;
}
} // namespace vimo::test
