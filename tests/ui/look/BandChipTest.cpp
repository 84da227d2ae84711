#include "KeysRig.h"
#include "tests/support/UiMenus.h"

#include "processor/Band.h"
#include "ui/look/BandChip.h"
#include "ui/look/TextColours.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace vimo::test;
using namespace vimo::test::keys;
using vimo::zemb::Band;
using vimo::zemb::MemoryStore;
using vimo::zemb::Skin;
using vimo::zemb::ui::BandChip;

namespace
{
constexpr double bandRate = 8000.0;   // a small three-minute memory keeps the instances light

// An instance as a host has it running: prepared, in the band under its track name.
std::unique_ptr<VimoZembProcessor> instance (const juce::String& name, const juce::String& id = {})
{
    auto p = std::make_unique<VimoZembProcessor>();
    p->bandName = name;
    if (id.isNotEmpty())
        p->takeBandId (id);
    p->letGoOfSource();
    p->engine.prepare (bandRate, 512);
    p->joinBand();
    p->refreshSource();
    return p;
}

std::vector<Band::Member> bandMembers()
{
    auto& band = Band::get();
    const juce::ScopedLock hold (band.lock);
    return band.members;
}

void expectEntry (const MenuEntry& e, int id, const juce::String& text, bool enabled, bool ticked)
{
    EXPECT_FALSE (e.separator || e.header) << text;
    EXPECT_EQ (e.id, id) << text;
    EXPECT_EQ (e.text, text);
    EXPECT_EQ (e.enabled, enabled) << text;
    EXPECT_EQ (e.ticked, ticked) << text;
}

// The band outlives every test: each starts and must end with nobody in it.
class BandChipTest : public LookFixture
{
protected:
    void SetUp() override { ASSERT_TRUE (bandMembers().empty()); }
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (pumpPostedMessages());
        EXPECT_TRUE (bandMembers().empty());
    }
};
} // namespace

TEST_F (BandChipTest, AloneTheMenuOffersOnlyThisTrackAndTheHint)
{
    auto self = instance ("DRUMS");
    BandChip chip (*self, BandChip::from);
    const auto built = chip.buildBandMenu();
    const auto entries = menuEntries (built.menu);

    ASSERT_EQ (entries.size(), 5u);
    EXPECT_TRUE (entries[0].header);
    EXPECT_EQ (entries[0].text, "THE BAND  |  THE VIMO READS THE MEMORY OF");
    expectEntry (entries[1], 1, "THIS TRACK  (DRUMS)", true, true);
    expectEntry (entries[2], -1, "(put VIMO TAMBRELO on another track: it shows up here)", false, false);
    EXPECT_TRUE (entries[3].separator);
    expectEntry (entries[4], 2, "RENAME THIS TRACK...", true, false);
    EXPECT_TRUE (built.ids.isEmpty());
}

TEST_F (BandChipTest, ListsTheOtherMembersInBandOrderAndSwitchesTheSource)
{
    auto vox = instance ("VOX");
    auto drums = instance ("DRUMS");
    auto keys = instance ("KEYS");
    {
        auto& band = Band::get();
        const juce::ScopedLock hold (band.lock);
        band.members.push_back ({ "GHOST-ID", "GHOST", nullptr });   // a member with no memory yet
    }

    BandChip from (*drums, BandChip::from), name (*drums, BandChip::thisTrack);
    from.timerCallback();
    name.timerCallback();
    EXPECT_EQ (from.getShown(), "THIS TRACK");
    EXPECT_EQ (name.getShown(), "DRUMS");

    auto built = from.buildBandMenu();
    auto entries = menuEntries (built.menu);
    ASSERT_EQ (entries.size(), 7u);
    expectEntry (entries[1], 1, "THIS TRACK  (DRUMS)", true, true);
    expectEntry (entries[2], 100, "VOX", true, false);
    expectEntry (entries[3], 101, "KEYS", true, false);
    expectEntry (entries[4], 102, "GHOST", false, false);
    EXPECT_TRUE (entries[5].separator);
    expectEntry (entries[6], 2, "RENAME THIS TRACK...", true, false);
    EXPECT_EQ (built.ids, juce::StringArray (vox->bandId, keys->bandId, juce::String ("GHOST-ID")));

    // KEYS: the source, its memory, and the chip says so at once.
    from.handleBandMenu (101, built.ids);
    EXPECT_EQ (drums->sourceId, keys->bandId);
    EXPECT_EQ (drums->sourceStore, keys->engine.ownStore);
    EXPECT_EQ (from.getShown(), "KEYS");

    entries = menuEntries (from.buildBandMenu().menu);
    EXPECT_FALSE (entries[1].ticked);
    EXPECT_TRUE (entries[3].ticked);

    // Dismissed, or an item that is not in the list: the source stays.
    for (int result : { 0, 103, 99, -1 })
    {
        from.handleBandMenu (result, built.ids);
        EXPECT_EQ (drums->sourceId, keys->bandId) << result;
    }

    // Back to its own memory.
    from.handleBandMenu (1, built.ids);
    EXPECT_TRUE (drums->sourceId.isEmpty());
    EXPECT_EQ (drums->sourceStore, nullptr);
    EXPECT_EQ (from.getShown(), "THIS TRACK");

    Band::get().leave ("GHOST-ID");
}

TEST_F (BandChipTest, AMemberThatLeavesWhileTheMenuIsOpenIsStillChosenAndShowsAsNotHere)
{
    auto vox = instance ("VOX");
    auto drums = instance ("DRUMS");
    BandChip from (*drums, BandChip::from);
    from.setSize (220, 24);

    const auto built = from.buildBandMenu();
    const auto voxId = vox->bandId;
    vox.reset();   // the track is deleted while the menu is open

    from.handleBandMenu (100, built.ids);
    EXPECT_EQ (drums->sourceId, voxId);
    EXPECT_EQ (drums->sourceStore, nullptr);
    EXPECT_EQ (from.getShown(), "A TRACK NOT HERE");

    const juce::Rectangle<int> value (36, 0, 160, 24);
    for (auto skin : { Skin::vimo, Skin::space })
    {
        useSkin (skin);
        EXPECT_GT (pixelsNear (renderOnPanel (from), value, palette().acid, 12), 3);
        EXPECT_EQ (pixelsNear (renderOnPanel (from), value, palette().accent, 12), 0);
    }

    // The track comes back (its song reloaded under the same id): the chip follows within a tick.
    auto back = instance ("VOX AGAIN", voxId);
    ASSERT_EQ (back->bandId, voxId);
    drums->refreshSource();
    from.timerCallback();
    EXPECT_EQ (from.getShown(), "VOX AGAIN");
    EXPECT_EQ (drums->sourceStore, back->engine.ownStore);
    for (auto skin : { Skin::vimo, Skin::space })
    {
        useSkin (skin);
        EXPECT_GT (pixelsNear (renderOnPanel (from), value, palette().accent, 12), 3);
        EXPECT_EQ (pixelsNear (renderOnPanel (from), value, palette().acid, 12), 0);
    }
}

TEST_F (BandChipTest, MembersComingAndGoingWhileMenusAreBuiltAndShown)
{
    auto drums = instance ("DRUMS");
    auto vox = instance ("VOX");
    drums->setSourceId (vox->bandId);

    // Other instances join and leave on their own while this one builds menus and polls.
    std::atomic<bool> running { true };
    std::thread others ([&running]
    {
        auto& band = Band::get();
        int n = 0;
        while (running.load())
        {
            const auto id = "OTHER-" + juce::String (n % 7);
            {
                const juce::ScopedLock hold (band.lock);
                band.members.push_back ({ id, "OTHER " + juce::String (n), std::make_shared<const MemoryStore> (bandRate, 256) });
            }
            {
                const juce::ScopedLock hold (band.lock);
                if (band.members.size() > 8)
                    band.members.erase (band.members.begin() + 2, band.members.end());
            }
            ++n;
        }
        const juce::ScopedLock hold (band.lock);
        band.members.erase (std::remove_if (band.members.begin(), band.members.end(),
                                            [] (const Band::Member& m) { return m.id.startsWith ("OTHER-"); }),
                            band.members.end());
    });

    BandChip from (*drums, BandChip::from);
    from.setSize (220, 24);
    putOnDesktop (from);

    juce::Random random (7);
    const auto until = juce::Time::getMillisecondCounter() + 1500;
    int menus = 0;
    while (juce::Time::getMillisecondCounter() < until)
    {
        auto built = from.buildBandMenu();
        EXPECT_GE (menuEntries (built.menu).size(), 5u);
        from.timerCallback();
        // Pick any listed member, or one that may have left meanwhile.
        if (built.ids.size() > 0)
            from.handleBandMenu (100 + random.nextInt (built.ids.size() + 1), built.ids);
        juce::ignoreUnused (renderOnPanel (from));

        // The real menu, open while the band changes under it, then dismissed: nothing changes.
        if (++menus % 20 == 0)
        {
            const auto source = drums->sourceId;
            // (A bare test display gives the menu no keyboard focus, and JUCE closes such a menu
            // within a few milliseconds: it is dismissed here before the loop runs again.)
            clickCentre (from, leftClick());
            EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
            EXPECT_TRUE (pumpPostedMessages());   // the dismissal has reached the chip
            EXPECT_EQ (drums->sourceId, source);
        }
    }
    running = false;
    others.join();
    EXPECT_GT (menus, 20);

    // A menu whose chip is gone by the time it closes does nothing.
    {
        auto chip = std::make_unique<BandChip> (*drums, BandChip::from);
        chip->setSize (220, 24);
        putOnDesktop (*chip);
        clickCentre (*chip, leftClick());
        chip.reset();
    }
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE (pumpPostedMessages());   // the dismissal finds no chip
}

TEST_F (BandChipTest, TheLearnClickOpensNothingOnEitherChip)
{
    auto drums = instance ("DRUMS");
    for (auto kind : { BandChip::from, BandChip::thisTrack })
    {
        BandChip chip (*drums, kind);
        chip.setSize (220, 24);
        putOnDesktop (chip);
        for (auto mods : { rightClick(), ctrlClick() })
        {
            clickCentre (chip, mods);
            EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << kind;
            EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << kind;
        }

        clickCentre (chip, leftClick());
        // FROM opens its menu, THIS TRACK the rename dialog.
        if (kind == BandChip::from)
            EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        else
        {
            ASSERT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
            juce::ModalComponentManager::getInstance()->getModalComponent (0)->exitModalState (0);
        }
        EXPECT_TRUE (pumpPostedMessages());
    }
}

TEST_F (BandChipTest, RenameStoresATrimmedUpperCaseNameAndPublishesItWhenJoined)
{
    auto drums = instance ("DRUMS");
    BandChip name (*drums, BandChip::thisTrack);

    const struct
    {
        const char *typed, *stored;
    } cases[] = {
        { "  bass gtr  ", "BASS GTR" },
        { "a name of twenty chr", "A NAME OF TWENTY" },
        { "   ", "A NAME OF TWENTY" },   // blank: the old name stays
        { "", "A NAME OF TWENTY" },
        { "Vox", "VOX" },
    };
    for (const auto& c : cases)
    {
        name.applyRename (c.typed);
        EXPECT_EQ (drums->bandName, c.stored) << c.typed;
        EXPECT_EQ (name.getShown(), c.stored) << c.typed;
        EXPECT_EQ (bandMembers().at (0).name, c.stored) << c.typed;
        EXPECT_EQ (bandMembers().at (0).store, drums->engine.ownStore);
    }
    EXPECT_TRUE (drums->userNamed);

    // Not in the band yet: the name is kept, nothing is published; joining registers it.
    VimoZembProcessor later;
    BandChip laterName (later, BandChip::thisTrack);
    laterName.applyRename ("keys");
    EXPECT_EQ (later.bandName, "KEYS");
    EXPECT_TRUE (later.userNamed);
    EXPECT_EQ (bandMembers().size(), 1u);
    later.engine.prepare (bandRate, 512);
    later.joinBand();
    EXPECT_EQ (bandMembers().at (1).name, "KEYS");
    later.leaveBand();
}

TEST_F (BandChipTest, TheRenameDialogHandsItsTextOverOnRenameOnly)
{
    auto drums = instance ("DRUMS");
    auto chip = std::make_unique<BandChip> (*drums, BandChip::thisTrack);
    auto* modal = juce::ModalComponentManager::getInstance();

    const auto openDialog = [&]
    {
        chip->rename();
        pumpMessagesUntil ([modal] { return dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (0)) != nullptr; }, 5000);
        auto* window = dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (0));
        EXPECT_NE (window, nullptr);
        return window;
    };

    auto* window = openDialog();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Rename this track");
    EXPECT_EQ (window->getTextEditorContents ("name"), "DRUMS");
    EXPECT_EQ (window->getNumButtons(), 2);
    window->getTextEditor ("name")->setText ("  snare  ");
    window->exitModalState (0);   // CANCEL
    EXPECT_TRUE (pumpPostedMessages());   // the answer has reached the chip
    EXPECT_EQ (drums->bandName, "DRUMS");
    EXPECT_FALSE (drums->userNamed);

    window = openDialog();
    ASSERT_NE (window, nullptr);
    window->getTextEditor ("name")->setText ("  snare  ");
    window->exitModalState (1);   // RENAME
    EXPECT_TRUE (pumpMessagesUntil ([&] { return drums->bandName == "SNARE"; }, 5000));
    EXPECT_EQ (drums->bandName, "SNARE");
    EXPECT_EQ (chip->getShown(), "SNARE");
    EXPECT_EQ (modal->getNumModalComponents(), 0);

    // The chip's page closed while the dialog was open: RENAME then does nothing.
    window = openDialog();
    ASSERT_NE (window, nullptr);
    window->getTextEditor ("name")->setText ("toms");
    chip.reset();
    window->exitModalState (1);
    EXPECT_TRUE (pumpPostedMessages());   // the answer finds no chip
    EXPECT_EQ (drums->bandName, "SNARE");
}

TEST_F (BandChipTest, PaintsCaptionValueAndMenuMarkInBothSkins)
{
    auto drums = instance ("DRUMS");
    auto vox = instance ("VOX");
    BandChip from (*drums, BandChip::from), name (*drums, BandChip::thisTrack);
    from.setSize (220, 24);
    name.setSize (220, 24);

    for (auto skin : { Skin::vimo, Skin::space })
    {
        useSkin (skin);
        const auto& p = palette();
        drums->setSourceId ({});
        from.timerCallback();
        name.timerCallback();

        const juce::Rectangle<int> value (36, 0, 160, 24), caption (10, 0, 24, 24);
        auto image = renderOnPanel (from);
        EXPECT_GT (pixelsNear (image, value, p.text, 12), 3);
        EXPECT_GT (pixelsNear (image, caption, vimo::zemb::labelText (p), 12), 3);
        // The menu mark, filled in dim, right of the value.
        EXPECT_TRUE (colourNear (image.getPixelAt (220 - 14, 12), p.dim, 4)) << image.getPixelAt (206, 12).toString();
        EXPECT_FALSE (colourNear (renderOnPanel (name).getPixelAt (220 - 14, 12), p.dim, 4));
        EXPECT_GT (pixelsNear (renderOnPanel (name), { 80, 0, 120, 24 }, p.text, 12), 3);

        drums->setSourceId (vox->bandId);
        from.timerCallback();
        image = renderOnPanel (from);
        EXPECT_GT (pixelsNear (image, value, p.accent, 12), 3);
        EXPECT_EQ (pixelsNear (image, value, p.text, 12), 0);
    }
}
