// The process-wide current skin.
#include "ui/look/Skin.h"

namespace vimo::zemb
{
Skin& currentSkin()
{
    static Skin skin = Skin::space;
    return skin;
}
} // namespace vimo::zemb
