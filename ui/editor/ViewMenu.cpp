/*
 * Builds the view popup menu from the editor's current state and acts on the id picked from it.
 * build ticks the current skin, the size nearest the editor's width ratio, the drawing rate
 * MirageView holds and the stored deciphering choice. handle sends skin, size and licence ids to
 * the editor. The drawing ids instead write the settings file, work out vimo::descifre::enabled()
 * again from the rate and the stored choice, save the file and report on the status line.
 */
#include "ui/editor/ViewMenu.h"

#include "ui/editor/EditorSettings.h"
#include "ui/editor/FontLicences.h"
#include "ui/editor/VimoZembEditor.h"
#include "ui/pages/MirageView.h"

#include <cmath>

namespace vimo::zemb::ui::viewMenu
{
namespace
{
// Indexed by the drawing rate 0..2, which is the menu id minus rate30.
const char* const rateNames[] = { "30 FPS", "15 FPS", "STILL" };

// The stored deciphering choice; on when there is no file to ask.
bool storedDescifre (const VimoZembEditor& editor)
{
    return editor.settingsFile == nullptr || editorSettings::descifre (*editor.settingsFile);
}
} // namespace

const std::array<float, 7>& sizes()
{
    // The ends match the editor's minScale and maxScale; applySize may still shrink the larger
    // sizes to what fits the screen.
    static const std::array<float, 7> table { 0.7f, 0.85f, 1.0f, 1.15f, 1.3f, 1.5f, 1.75f };
    return table;
}

juce::PopupMenu build (const VimoZembEditor& editor)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("SKIN");
    menu.addItem (space, "SPACE  (the dusk)", true, currentSkin() == Skin::space);
    menu.addItem (vimo, "VIMO", true, currentSkin() == Skin::vimo);

    menu.addSectionHeader ("SIZE  (or drag the bottom-right corner)");
    // A size is ticked only when the width ratio is within 0.02 of it: an 1150-pixel-wide editor
    // gives 1.15 and ticks 115 %, but a corner drag to 1100 ticks none.
    const float scale = (float) editor.getWidth() / (float) VimoZembEditor::designWidth;
    for (size_t i = 0; i < sizes().size(); ++i)
        menu.addItem (firstSize + (int) i, juce::String ((int) std::round (sizes()[i] * 100)) + " %", true,
                      std::abs (scale - sizes()[i]) < 0.02f);

    const int rate = MirageView::viewRate();
    menu.addSectionHeader (juce::String (juce::CharPointer_UTF8 ("DRAWING (\xc3\x81NIMA)")));
    menu.addItem (rate30, "30 FPS", true, rate == 0);
    menu.addItem (rate15, "15 FPS  (lighter)", true, rate == 1);
    menu.addItem (still, "STILL  (a frame when something changes)", true, rate == 2);
    // Greyed out under STILL, where handle and the editor keep deciphering off whatever is stored.
    menu.addItem (descifre, "DESCIFRE  (names decipher as they arrive)", rate != 2, storedDescifre (editor));

    menu.addSectionHeader ("LICENCE");
    menu.addItem (fontLicences, "FONT LICENCES...");
    return menu;
}

void handle (VimoZembEditor& editor, int id)
{
    if (id == space || id == vimo)
    {
        editor.applySkin (id == space ? Skin::space : Skin::vimo);
        return;
    }
    // Ids 10..16 index sizes(): 13 gives sizes()[3], 1.15.
    if (id >= firstSize && id < firstSize + (int) sizes().size())
    {
        editor.applySize (sizes()[(size_t) (id - firstSize)]);
        return;
    }
    if (id == fontLicences)
    {
        showFontLicences (editor);
        return;
    }
    // Only rate30..descifre are left, and they need the settings file; without one, they and
    // unknown ids do nothing.
    if (id < rate30 || id > descifre || editor.settingsFile == nullptr)
        return;

    auto& file = *editor.settingsFile;
    if (id == descifre)
    {
        file.setValue ("descifre", ! editorSettings::descifre (file));
    }
    else
    {
        // The live rate and the stored one are both id - rate30: 40 gives 0, 42 gives 2 (STILL).
        MirageView::viewRate() = id - rate30;
        file.setValue ("animaRate", id - rate30);
    }

    const int rate = MirageView::viewRate();
    // STILL turns deciphering off, but the stored choice stays for when a moving rate returns.
    vimo::descifre::enabled() = rate != 2 && editorSettings::descifre (file);
    file.saveIfNeeded();
    // jlimit keeps the index inside rateNames whatever viewRate holds.
    editor.say ("DRAWING  |  " + juce::String (rateNames[juce::jlimit (0, 2, rate)])
                + (vimo::descifre::enabled() ? "  |  DESCIFRE ON" : "  |  DESCIFRE OFF"));
}
} // namespace vimo::zemb::ui::viewMenu
