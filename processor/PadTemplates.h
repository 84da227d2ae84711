// Pad templates: ready-made pad set-ups (mode, the four controls moved, which corners pull down),
// the twelve built-in ones and the user's "Pad Templates.xml". Templates carry parameter IDs, so a
// saved one stays valid whatever the table order. Message thread only: the file is read anew on
// every call, never cached.
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace vimo::pad
{
struct Template
{
    juce::String name;
    bool corners = false;                       // true: CORNERS mode, false: AXES mode
    std::array<juce::String, 4> axisTargets;    // parameter IDs moved by X, Y, Z, W; empty = none
    std::array<juce::String, 4> cornerTargets;  // parameter IDs moved by the corners W, X, Y, Z
    std::array<bool, 4> cornerDown {};          // corner W, X, Y, Z pulls toward 0 instead of 1
};

/** The twelve built-in templates, "THE VIMO" first (the default set-up of a new pad). */
std::vector<Template> padTemplates();

/** The templates of a "Pad Templates.xml": every child of the root in document order, whatever
    its tag. Empty when the file is missing or is not XML. */
std::vector<Template> readTemplatesFile (const juce::File& file);

/** Replaces the file with `list` (root "PADTEMPLATES", one "TEMPLATE" each), creating its folder.
    A file that exists but cannot be parsed is first moved aside under a free name, so the user's
    data is never overwritten; when that move fails nothing is written. Returns true when written. */
bool writeTemplatesFile (const juce::File& file, const std::vector<Template>& list);

/** Where an unreadable templates file is kept: "<name> (unreadable).xml" beside it, or
    "<name> (unreadable 2).xml" and so on when that is taken. */
juce::File unreadableSibling (const juce::File& file);
} // namespace vimo::pad
