/*
 * Keeps one chip, of either kind, in step with the processor's band state and lets the user change
 * it. A timer, run only while the chip shows, re-reads the text and colour the chip should show
 * and repaints only when either has changed. A click on FROM builds a menu from a copy of the
 * band's members and shows it; the pick comes back later to handleBandMenu, which sets the
 * processor's sourceId. A click on THIS TRACK opens a rename dialog whose confirmed text goes
 * through applyRename into the processor and, when joined, into the band. Both paths call
 * timerCallback themselves so a change shows at once rather than on the next tick.
 */
#include "ui/look/BandChip.h"

#include "processor/Band.h"
#include "processor/VimoZembProcessor.h"
#include "ui/look/LearnClick.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/TextColours.h"
#include "ui/look/MenuPick.h"

#include <algorithm>
#include <vector>

namespace vimo::zemb::ui
{
namespace
{
// Refresh period in ms: a member renamed or gone from the band shows on the chip within a quarter
// second while it is on screen.
constexpr int pollMs = 250;

// The members as they stand, copied under the band's lock so that nothing else waits on it while a
// menu is built or shown.
std::vector<Band::Member> copyMembers()
{
    auto& band = Band::get();
    const juce::ScopedLock hold (band.lock);
    return band.members;
}
} // namespace

BandChip::BandChip (VimoZembProcessor& owner, Kind chipKind) : processor (owner), kind (chipKind)
{
    setTooltip (kind == from
                    ? "FROM: whose memory the vimo reads. Any track with VIMO TAMBRELO on it is here, by name: play "
                      "the vocal's past through the drums."
                    : "THIS TRACK: its name in the band (the DAW's track name). Click to rename.");
    refreshWhileShowing = std::make_unique<TimerWhileShowing> (*this, static_cast<juce::Timer&> (*this), pollMs);
}

void BandChip::mouseEnter (const juce::MouseEvent&) { repaint(); }
void BandChip::mouseExit (const juce::MouseEvent&) { repaint(); }

// A learn click is taken by the caller's learn handling, so the chip opens neither menu nor
// dialog.
void BandChip::mouseDown (const juce::MouseEvent& e)
{
    if (isLearnClick (e))
        return;

    if (kind == thisTrack)
        rename();
    else
        showBandMenu();
}

// FROM with an empty sourceId means the vimo reads this track's own memory, shown as "THIS TRACK".
// Otherwise the name is looked up under the band's lock. An id with no member, or a member with an
// empty name, shows "A TRACK NOT HERE".
juce::String BandChip::textToShow() const
{
    if (kind == thisTrack)
        return processor.bandName;

    if (processor.sourceId.isEmpty())
        return "THIS TRACK";

    juce::String name;
    {
        auto& band = Band::get();
        const juce::ScopedLock hold (band.lock);
        for (const auto& member : band.members)
        {
            if (member.id == processor.sourceId)
            {
                name = member.name;
                break;
            }
        }
    }
    return name.isNotEmpty() ? name : juce::String ("A TRACK NOT HERE");
}

// Only FROM with a chosen source gets a colour: 1 while the processor holds that source's store, 2
// while sourceStore is null.
int BandChip::valueTone() const
{
    if (kind != from || processor.sourceId.isEmpty())
        return 0;
    return processor.sourceStore == nullptr ? 2 : 1;
}

// Also called directly after a menu pick or a rename, so the change shows without waiting up to
// pollMs.
void BandChip::timerCallback()
{
    // The store can come back under an unchanged name, so the colour is compared too.
    auto text = textToShow();
    const int tone = valueTone();
    if (text != shown || tone != shownTone)
    {
        shown = std::move (text);
        shownTone = tone;
        repaint();
    }
}

BandChip::BandMenu BandChip::buildBandMenu() const
{
    // The menu is built from the copy, so the band's lock is not held while items are added.
    const auto members = copyMembers();
    BandMenu result;
    auto& menu = result.menu;

    menu.addSectionHeader ("THE BAND  |  THE VIMO READS THE MEMORY OF");
    menu.addItem (ownItem, "THIS TRACK  (" + processor.bandName + ")", true, processor.sourceId.isEmpty());

    for (const auto& member : members)
    {
        // This instance's own entry is skipped; reading its own memory is the ownItem entry,
        // ticked while sourceId is empty.
        if (member.id == processor.bandId)
            continue;
        // ids.size() before the add gives consecutive ids. With members {self, B, C}, B gets 100
        // and C gets 101, and ids reads {B, C}. A member without a store is listed greyed out but
        // is still ticked when chosen.
        menu.addItem (firstMemberItem + result.ids.size(), member.name, member.store != nullptr,
                      member.id == processor.sourceId);
        result.ids.add (member.id);
    }

    // The hint's id of -1 is disabled and lies below firstMemberItem, so handleBandMenu would
    // ignore it anyway.
    if (result.ids.isEmpty())
        menu.addItem (hintItem, "(put VIMO TAMBRELO on another track: it shows up here)", false, false);

    menu.addSeparator();
    menu.addItem (renameItem, "RENAME THIS TRACK...");
    return result;
}

void BandChip::handleBandMenu (int result, const juce::StringArray& ids)
{
    // 0 is a dismissed menu; nothing changes and no refresh is needed.
    if (result == 0)
        return;

    if (result == renameItem)
        rename();
    else if (result == ownItem)
        processor.setSourceId ({});
    else if (result >= firstMemberItem && result - firstMemberItem < ids.size())
        processor.setSourceId (ids[result - firstMemberItem]);

    timerCallback();
}

void BandChip::showBandMenu()
{
    // The ids are copied into the callback, so a pick is matched to the menu as it was shown even
    // if the band changes while it is open. SafePointer drops the pick if the chip is deleted
    // first.
    auto built = buildBandMenu();
    showPickMenu (built.menu, juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth()),
                  [safe = juce::Component::SafePointer<BandChip> (this), ids = built.ids] (int result)
                  {
                      if (safe != nullptr)
                          safe->handleBandMenu (result, ids);
                  });
}

void BandChip::rename()
{
    // Made with new and handed over by the last argument of enterModalState, which asks for
    // deletion on dismissal.
    auto* window = new juce::AlertWindow ("Rename this track", "Its name in the band (other tracks see it under FROM):",
                                          juce::MessageBoxIconType::NoIcon);
    window->addTextEditor ("name", processor.bandName);
    // Return answers 1 (RENAME) and Escape answers 0 (CANCEL); only 1 applies the text.
    window->addButton ("RENAME", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The window is deleted after this callback has run.
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [safe = juce::Component::SafePointer<BandChip> (this), window] (int result)
                                 {
                                     // The window is still alive inside this callback, so its
                                     // editor's text can be read here.
                                     if (result == 1 && safe != nullptr)
                                         safe->applyRename (window->getTextEditorContents ("name"));
                                 }),
                             true);
}

void BandChip::applyRename (const juce::String& typed)
{
    // trimmed, upper case, cut to 16 characters; a blank name keeps the old one
    const auto name = VimoZembProcessor::bandNameFrom (typed);
    if (name.isNotEmpty())
    {
        processor.bandName = name;
        processor.userNamed = true;   // host track names no longer replace it
        // Only a joined instance has an entry in the band to update; otherwise only the
        // processor's name changes.
        if (processor.bandJoined)
            Band::get().update (processor.bandId, name, processor.engine.ownStore);
    }
    // Refreshes even when the name was blank and nothing changed, which is harmless.
    timerCallback();
}

void BandChip::paint (juce::Graphics& g)
{
    const auto& palette = getPalette (currentSkin());
    const int w = getWidth(), h = getHeight();

    LookAndFeel::drawField (g, { 0.5f, 0.5f, (float) std::max (w - 1, 0), (float) std::max (h - 1, 0) }, isMouseOver());

    const juce::String captionText = kind == from ? "FROM" : "THIS TRACK";
    const auto captionFont = LookAndFeel::font (11.5f);
    // Caption width is its text width plus 8, capped at w - 20. The value starts at cw + 10 and
    // spans (w - 20) - cw, less 12 on FROM to clear the triangle. For w = 200 and a caption 30 px
    // wide, cw = 38, so the value runs from 48 and is 130 px wide.
    const int cw = std::min ((int) captionFont.getStringWidthFloat (captionText) + 8, std::max (w - 20, 0));
    g.setColour (labelText (palette));
    g.setFont (captionFont);
    g.drawText (captionText, 10, 0, cw, std::max (h, 0), juce::Justification::centredLeft, true);

    const int tone = valueTone();
    g.setColour (tone == 0 ? palette.text : tone == 1 ? palette.accent : palette.acid);
    g.setFont (LookAndFeel::heading (11.0f));
    // One line, squeezed horizontally down to 0.7 of its width before it is cut.
    g.drawFittedText (shown, cw + 10, 0, std::max (std::max (w - 20, 0) - cw - (kind == from ? 12 : 0), 0), std::max (h, 0),
                      juce::Justification::centredLeft, 1, 0.7f);

    if (kind == from)
    {
        // The triangle's centre sits 14 px from the right edge, at the field's vertical middle.
        const float x = (float) w - 14.0f, cy = 0.5f * (float) std::max (h - 1, 0) + 0.5f;
        juce::Path mark;
        mark.addTriangle (x - 3.5f, cy - 1.5f, x + 3.5f, cy - 1.5f, x, cy + 2.5f);
        g.setColour (palette.dim);
        g.fillPath (mark);
    }
}
} // namespace vimo::zemb::ui
