// A monkey at the real window: thousands of seeded random presses, drags, double-clicks, right-clicks,
// wheel turns and keys anywhere on the editor, on every page and on whatever overlay is open, plus
// random choices fed to the menus of the parts that have one, while audio renders on its own thread.
// After every event each parameter must be finite and in its range and the history may have grown
// by one step per press at most; after each segment, undoing everything must give the segment's
// first values back and redoing everything its last ones, to the float step. A failure names its
// seed: set VIMO_MONKEY_SEED to run that stream again, VIMO_MONKEY_EVENTS to change its length,
// VIMO_MONKEY_TRACE to print every event.
#include "tests/ui/editor/EditorRig.h"

#include "tests/support/UiDesktop.h"
#include "tests/support/UiMenus.h"
#include "tests/support/UiMouse.h"
#include "ui/editor/ViewMenu.h"
#include "ui/look/Chip.h"
#include "ui/pages/DipsPage.h"
#include "ui/pages/Section.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

namespace
{
using vimo::test::WindowMouse;
using vimo::zemb::numParams;

// A segment ends early once the history holds this many units, well inside the undo manager's
// 30000 before it starts forgetting the oldest steps, so undoing the segment reaches its start.
constexpr int historyUnitsPerSegment = 15000;
constexpr int eventsPerSegment = 120;

int envInt (const char* name, int fallback)
{
    const auto text = juce::SystemStats::getEnvironmentVariable (name, {});
    return text.isEmpty() ? fallback : text.getIntValue();
}

// Blocks of a quiet chord through processBlock, paced near real time, until stopped.
class AudioThread
{
public:
    explicit AudioThread (VimoZembProcessor& p) : processor (p)
    {
        const int channels = juce::jmax (2, p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
        buffer.setSize (channels, blockSize);
        worker = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        stop = true;
        worker.join();
    }

    static constexpr int blockSize = 256;
    std::atomic<int> blocks { 0 };

private:
    void run()
    {
        double phase = 0.0;
        while (! stop)
        {
            for (int i = 0; i < blockSize; ++i, phase += 1.0 / 48000.0)
            {
                const auto s = (float) (0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * phase)
                                        + 0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 331.0 * phase));
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    buffer.setSample (c, i, s);
            }
            midi.clear();
            processor.processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));   // a device's pace, not a wait
        }
    }

    VimoZembProcessor& processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::atomic<bool> stop { false };
    std::thread worker;
};

std::vector<int> menuIds (const std::vector<vimo::test::MenuEntry>& entries)
{
    std::vector<int> ids;
    for (const auto& entry : entries)
    {
        if (! entry.submenu.empty())
        {
            const auto inner = menuIds (entry.submenu);
            ids.insert (ids.end(), inner.begin(), inner.end());
        }
        else if (entry.id != 0 && entry.enabled)
            ids.push_back (entry.id);
    }
    return ids;
}

// A place for a debugger to stop just before the event VIMO_MONKEY_BREAK names, to trace one failure.
__attribute__ ((noinline)) void monkeyBreakHere() { asm volatile (""); }

class Monkey
{
public:
    Monkey (VimoZembEditor& e, VimoZembProcessor& p, juce::int64 seed)
        : editor (e), processor (p), mouse (e), rng (seed), seedUsed (seed)
    {
    }

    // Runs up to `events` events in segments; false after the first broken rule.
    bool run (int events)
    {
        int done = 0;
        while (done < events && ok)
        {
            startSegment();
            int inSegment = 0;
            while (inSegment < eventsPerSegment && done < events && ok
                   && processor.undoManager.getNumberOfUnitsTakenUpByStoredCommands() < historyUnitsPerSegment)
            {
                oneEvent();
                ++inSegment;
                ++done;
            }
            if (ok)
                endSegment();
            ++segments;
        }
        return ok;
    }

    int segments = 0, stepsUndone = 0, menuChoices = 0;

private:
    // The values every parameter holds, as the host sees them.
    std::array<float, numParams> values() const
    {
        std::array<float, numParams> v {};
        for (int i = 0; i < numParams; ++i)
            v[(size_t) i] = processor.params[(size_t) i]->getValue();
        return v;
    }

    // Steps to undo and to redo: a jump through the history moves steps from one to the other, and
    // only a new step adds to the sum.
    int stepsHeld() const
    {
        return processor.undoManager.getUndoDescriptions().size() + processor.undoManager.getRedoDescriptions().size();
    }

    juce::String where() const
    {
        return "seed " + juce::String (seedUsed) + ", event " + juce::String (eventIndex) + " (" + lastEvent
               + ") on page " + juce::String (editor.page);
    }

    void fail (const juce::String& what)
    {
        ADD_FAILURE() << what << " after " << where();
        ok = false;
    }

    // Lets pending changes reach the parameter tree, so they land in the step that made them.
    void settle()
    {
        // A modal dialog or menu left open would take every later event away from the window.
        if (auto* modal = juce::ModalComponentManager::getInstance(); modal->getNumModalComponents() > 0)
            modal->cancelAllModalComponents();
        juce::PopupMenu::dismissAllActiveMenus();
        processor.apvts.copyState();
        // A key may click a button through a posted message: it lands within its own event.
        EXPECT_TRUE (vimo::test::pumpPostedMessages());
        processor.apvts.copyState();
    }

    void startSegment()
    {
        settle();
        processor.undoManager.clearUndoHistory();
        processor.undoManager.beginNewTransaction();
        start = values();
        startPlays = processor.padEngine->plays;
    }

    void endSegment()
    {
        settle();
        const auto last = values();

        int undone = 0;
        while (processor.undoManager.canUndo() && undone < 100000)
        {
            processor.undoManager.undo();
            ++undone;
        }
        processor.apvts.copyState();
        compare (start, "undoing every step of the segment");

        for (int i = 0; i < undone; ++i)
            processor.undoManager.redo();
        processor.apvts.copyState();
        compare (last, "redoing every step of the segment");
        stepsUndone += undone;
    }

    void compare (const std::array<float, numParams>& wanted, const char* what)
    {
        const auto now = values();
        // The history keeps plain values and the parameter turns them back into its 0..1 value, a
        // round trip that may land one float step away: anything more is a value not given back.
        constexpr float floatSteps = 2.5e-7f;
        for (int i = 0; i < numParams && ok; ++i)
            // The pad's DRIVE plays, as a host's automation does: what it moved is in no step.
            if (! processor.padEngine->playedSince (*processor.params[(size_t) i], startPlays)
                && std::abs (now[(size_t) i] - wanted[(size_t) i]) > floatSteps)
                fail (juce::String (what) + " left " + processor.params[(size_t) i]->getName (40) + " at "
                      + juce::String (now[(size_t) i], 9) + " instead of " + juce::String (wanted[(size_t) i], 9));
    }

    void checkValues()
    {
        for (int i = 0; i < numParams && ok; ++i)
        {
            auto* p = processor.params[(size_t) i];
            const float normal = p->getValue();
            const float plain = processor.rawValues[(size_t) i]->load();
            const auto& range = p->getNormalisableRange();
            if (! std::isfinite (normal) || normal < 0.0f || normal > 1.0f || ! std::isfinite (plain)
                || plain < range.start - 1.0e-4f * std::abs (range.end - range.start)
                || plain > range.end + 1.0e-4f * std::abs (range.end - range.start))
                fail (p->getName (40) + " holds " + juce::String (plain) + " (" + juce::String (normal) + ")");
        }
    }

    juce::Rectangle<float> inEditor (juce::Component& c) const
    {
        return editor.getLocalArea (&c, c.getLocalBounds()).toFloat();
    }

    juce::Point<float> pointIn (juce::Rectangle<float> area)
    {
        return { area.getX() + rng.nextFloat() * area.getWidth(), area.getY() + rng.nextFloat() * area.getHeight() };
    }

    // Anywhere on the window, more often on an open overlay or the header's small keys.
    juce::Point<float> somewhere()
    {
        std::vector<juce::Component*> overlays;
        for (juce::Component* c : { (juce::Component*) editor.randomDock.get(), (juce::Component*) editor.resetPanel.get(),
                                    (juce::Component*) editor.historyPanel.get(), (juce::Component*) editor.padPanel.get(),
                                    (juce::Component*) &editor.credits })
            if (c != nullptr && c->isShowing())
                overlays.push_back (c);

        const int pick = rng.nextInt (10);
        if (pick < 4 && ! overlays.empty())
            return pointIn (inEditor (*overlays[(size_t) rng.nextInt ((int) overlays.size())]));
        if (pick < 6)
            return pointIn (editor.getLocalBounds().toFloat().withHeight (editor.getHeight() * 0.1f));
        return pointIn (editor.getLocalBounds().toFloat());
    }

    // A file chooser would take the window away from the monkey for good: its key is left alone.
    juce::Point<float> avoidingFileDialogs (juce::Point<float> at) const
    {
        return inEditor (editor.saveKey).expanded (2.0f).contains (at) ? juce::Point<float> (2.0f, 2.0f) : at;
    }

    // Every visible part of the editor that has a menu of its own, with its build and handle halves.
    struct MenuOwner
    {
        std::function<juce::PopupMenu()> build;
        std::function<void (int)> handle;
    };

    void collectMenus (juce::Component& c, std::vector<MenuOwner>& owners)
    {
        if (! c.isShowing())
            return;
        if (auto* section = dynamic_cast<vimo::zemb::ui::Section*> (&c))
            owners.push_back ({ [section] { return section->buildModuleMenu(); },
                                [section] (int id) { section->handleModuleMenu (id); } });
        if (auto* chip = dynamic_cast<vimo::zemb::ui::Chip*> (&c))
            owners.push_back ({ [chip] { return chip->buildMenu(); }, [chip] (int id) { chip->handleMenuResult (id); } });
        if (auto* dips = dynamic_cast<vimo::zemb::ui::DipsPage*> (&c))
        {
            owners.push_back ({ [dips] { return dips->buildTemplatesMenu(); },
                                [dips] (int id) { dips->handleTemplatesMenu (id); } });
            owners.push_back ({ [dips] { return dips->buildPatternsMenu(); },
                                [dips] (int id) { dips->handlePatternsMenu (id); } });
        }
        for (auto* child : c.getChildren())
            collectMenus (*child, owners);
    }

    void chooseFromAMenu()
    {
        std::vector<MenuOwner> owners;
        collectMenus (editor, owners);
        namespace view = vimo::zemb::ui::viewMenu;
        owners.push_back ({ [this] { return view::build (editor); }, [this] (int id) { view::handle (editor, id); } });
        if (owners.empty())
            return;
        auto& owner = owners[(size_t) rng.nextInt ((int) owners.size())];
        const auto ids = menuIds (vimo::test::menuEntries (owner.build()));
        // Now and then the menu is dismissed: the handler hears 0.
        const int id = ids.empty() || rng.nextInt (8) == 0 ? 0 : ids[(size_t) rng.nextInt ((int) ids.size())];
        lastEvent << " " << id;
        owner.handle (id);
    }

    void pressKey()
    {
        using K = juce::KeyPress;
        const auto ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier;
        const K keys[] = {
            K (K::escapeKey), K ('z', ctrl, 0), K ('z', ctrl | shift, 0), K ('y', ctrl, 0), K (K::spaceKey),
            K (K::returnKey), K (K::tabKey), K (K::leftKey), K (K::rightKey), K (K::upKey), K (K::downKey),
            K (K::deleteKey), K (K::backspaceKey), K ('r', 0, 'r'), K ('1', 0, '1'), K ('a', ctrl, 0),
        };
        const auto& key = keys[rng.nextInt ((int) std::size (keys))];
        lastEvent << " " << key.getTextDescription();
        if (auto* peer = editor.getPeer())
            peer->handleKeyPress (key);
    }

    void oneEvent()
    {
        ++eventIndex;
        if (const char* b = std::getenv ("VIMO_MONKEY_BREAK"); b != nullptr && eventIndex == std::atoi (b))
            monkeyBreakHere();
        const int before = stepsHeld();
        const auto valuesBefore = values();
        const auto at = avoidingFileDialogs (somewhere());
        const auto to = avoidingFileDialogs (rng.nextInt (3) == 0 ? somewhere()
                                                                  : at + juce::Point<float> (rng.nextFloat() * 80 - 40,
                                                                                             rng.nextFloat() * 160 - 80));
        const auto left = juce::ModifierKeys::leftButtonModifier;
        const int kind = rng.nextInt (100);
        int presses = 1;
        lastEvent = juce::String (kind) + " at " + at.toString();
        if (kind < 22)
            mouse.click (at);
        else if (kind < 44)
            mouse.dragBetween (at, to, 1 + rng.nextInt (12),
                               rng.nextInt (6) == 0 ? juce::ModifierKeys (left | juce::ModifierKeys::shiftModifier) : left);
        else if (kind < 52)
        {
            mouse.doubleClick (at);
            presses = 2;
        }
        else if (kind < 58)
            mouse.click (at, juce::ModifierKeys::rightButtonModifier);
        else if (kind < 61)
            mouse.click (at, juce::ModifierKeys (left | juce::ModifierKeys::ctrlModifier));
        else if (kind < 70)
            mouse.wheel (at, (rng.nextFloat() - 0.5f) * 0.6f, rng.nextInt (4) == 0 ? rng.nextFloat() * 0.2f : 0.0f);
        else if (kind < 73)
        {
            // A press held across a few timer ticks, released elsewhere.
            mouse.down (at);
            for (int tick = 0; tick < 2; ++tick)
            {
                const double last = editor.lastTickMs;
                EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&] { return editor.lastTickMs != last; }, 5000));
            }
            mouse.drag (to);
            mouse.up (to);
        }
        else if (kind < 82)
            pressKey();
        else if (kind < 85)
        {
            auto& tab = editor.tabs[(size_t) rng.nextInt ((int) editor.tabs.size())];
            mouse.click (pointIn (inEditor (tab)));
        }
        else if (kind < 88)
        {
            // The keys that open and close the overlays.
            juce::Component* keys[] = { &editor.randomIcon, &editor.resetIcon, &editor.historyIcon, &editor.padIcon };
            mouse.click (pointIn (inEditor (*keys[rng.nextInt ((int) std::size (keys))])));
        }
        else if (kind < 96)
            chooseFromAMenu();
        else
            mouse.move (at);

        settle();
        checkValues();
        const int after = stepsHeld();
        if (std::getenv ("VIMO_MONKEY_TRACE") != nullptr)
            std::cout << where() << " steps " << before << " -> " << after << std::endl;
        if (after > before + presses)
        {
            juce::StringArray moved;
            const auto valuesAfter = values();
            for (int i = 0; i < numParams; ++i)
                if (valuesAfter[(size_t) i] != valuesBefore[(size_t) i])
                    moved.add (processor.params[(size_t) i]->getName (40));
            fail ("one event added " + juce::String (after - before) + " undo steps (newest first: "
                  + processor.undoManager.getUndoDescriptions().joinIntoString (" | ") + "), moving "
                  + moved.joinIntoString (", "));
        }
    }

    VimoZembEditor& editor;
    VimoZembProcessor& processor;
    WindowMouse mouse;
    juce::Random rng;
    const juce::int64 seedUsed;
    std::array<float, numParams> start {};
    juce::uint64 startPlays = 0;
    int eventIndex = 0;
    juce::String lastEvent;
    bool ok = true;
};
} // namespace

using MonkeyRun = vimo::test::EditorRig;

TEST_F (MonkeyRun, AMonkeyAtTheWindowLeavesEveryValueInRangeAndEverySegmentUndoable)
{
    // Shorter under the sanitizers, where every event costs many times more.
    const int events = envInt ("VIMO_MONKEY_EVENTS", sanitized ? 150 : 2000);
    const auto seed = (juce::int64) envInt ("VIMO_MONKEY_SEED", (int) (juce::Time::currentTimeMillis() % 1000000));
    std::cout << "monkey seed " << seed << ", " << events << " events" << std::endl;

    processor.prepareToPlay (48000.0, AudioThread::blockSize);
    AudioThread audio (processor);

    auto& e = open();
    vimo::test::putOnDesktop (e);
    e.grabKeyboardFocus();

    Monkey monkey (e, processor, seed);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const bool held = monkey.run (events);
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (vimo::test::pumpPostedMessages());
    editor.reset();

    EXPECT_TRUE (held) << "seed " << seed;
    EXPECT_GT (audio.blocks.load(), 0);
    std::cout << "monkey: " << monkey.segments << " segments, " << monkey.stepsUndone << " steps undone and redone, "
              << audio.blocks.load() << " audio blocks in " << seconds << " s" << std::endl;
}
