// The people, groups and places the credits page thanks, in the order it shows them.
#pragma once

#include <array>

namespace vimo::thanks
{
struct Entry
{
    // 0 a group label, 1 a name, 4 the dedication heading with its note, 3 (and 2) a closing
    // heading with its note.
    int kind;
    const char* text;
    const char* note;
};

extern const std::array<Entry, 80> entries;
} // namespace vimo::thanks
