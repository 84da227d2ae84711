// PNG pictures of what interface tests render, for people to look at: written into the build
// folder's "pictures" folder. Nothing is compared against them.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vimo::test
{
// The folder the pictures go to, created when missing.
juce::File picturesFolder();

// Writes `image` as <pictures folder>/<name>.png, replacing an older one; returns the file.
juce::File writePicture (const juce::Image& image, const juce::String& name);
} // namespace vimo::test
