// Which of the two looks the interface wears: VIMO (rounded pills on filled grounds) or SPACE
// (squared frames, accent tints and a display face for headings). Every painter reads the current
// skin at the start of every paint, so a change shows at each view's next repaint.
#pragma once

namespace vimo::zemb
{
enum class Skin : int
{
    vimo = 0,
    space = 1
};

// The one process-wide skin, SPACE until the editor says otherwise. Only the editor writes it.
Skin& currentSkin();
} // namespace vimo::zemb
