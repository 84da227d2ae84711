/*
 * Drives the LOOP page against the fixture's processor: each test builds a page at 952 by 552,
 * sets looper readouts or parameter values, then works the page through its timer callback, button
 * clicks or real mouse clicks on the desktop. It then checks the request bits the engine receives,
 * which keys are enabled, where components sit and which parameters move. Transport keys OR their
 * bits into the engine's loopRequests, which takeRequests reads and clears. Clicks arrive as
 * posted messages, so every check first pumps the message queue until the click has landed.
 */
#include "ControlProbe.h"
#include "PageFixture.h"

#include "tests/support/UiDesktop.h"
#include "tests/support/UiMessages.h"
#include "tests/support/UiMouse.h"
#include "ui/look/LookAndFeel.h"
#include "ui/pages/LoopPage.h"

using vimo::test::parametersMovedBy;
using vimo::test::pumpMessagesUntil;
using vimo::test::pumpPostedMessages;
using vimo::zemb::Looper;
using vimo::zemb::ZembEngine;
using vimo::zemb::ui::LearnableButton;
using vimo::zemb::ui::LoopPage;

namespace
{
// Plain-value parameter indices of the LOOPER section, the only two it binds as the binding test
// checks.
constexpr int loopStart = 170, loopEnd = 171;

struct LoopPageTest : vimo::test::PageFixture
{
    // The layout test's expected rectangles are measured against this size, so changing it changes
    // every place there.
    LoopPageTest() { page.setBounds (0, 0, 952, 552); }

    // The readouts of a looper in a state, and the page's keys brought up to date.
    void show (int state, bool canUndo = false, bool canRedo = false)
    {
        // show stores the readouts and then calls timerCallback directly, so the keys update at
        // once without the page being on screen or its timer running.
        auto& r = processor.engine.readouts;
        r.looperState.store (state);
        r.canUndo.store (canUndo);
        r.canRedo.store (canRedo);
        page.timerCallback();
    }

    // exchange(0) returns the pending bits and clears them, so each call sees only what was posted
    // since the previous call.
    int takeRequests() { return processor.engine.loopRequests.exchange (0); }

    LoopPage page { processor };
};
} // namespace

TEST_F (LoopPageTest, EachTransportKeyPostsItsOwnRequestBit)
{
    const struct
    {
        // A pointer to member lets one loop check all four keys on the same page.
        LearnableButton LoopPage::*key;
        const char* text;
        int bits, midiTarget;
    } keys[] = {
        { &LoopPage::stopKey, "STOP", ZembEngine::stop, 100006 },
        { &LoopPage::undoKey, "UNDO", ZembEngine::undo, 100007 },
        { &LoopPage::redoKey, "REDO", ZembEngine::redo, 100008 },
        { &LoopPage::clearKey, "CLEAR", ZembEngine::clear, 100009 },
    };
    // Playing with both undo and redo available enables all four keys, per the enabling table in
    // the next test.
    show (Looper::playing, true, true);

    for (const auto& k : keys)
    {
        auto& key = page.*(k.key);
        SCOPED_TRACE (k.text);
        EXPECT_EQ (key.getButtonText(), k.text);
        EXPECT_EQ ((int) key.getProperties()["midiTarget"], k.midiTarget);
        EXPECT_EQ (key.getProperties()["style"].toString(), "pill");
        EXPECT_EQ (key.getParentComponent(), &page.transport);

        // Drops anything left by the previous key so the next read holds only this click's bit.
        takeRequests();
        key.triggerClick();
        EXPECT_TRUE (pumpPostedMessages());   // the click has landed
        EXPECT_EQ (takeRequests(), k.bits);

        // ORed in: a request already waiting for the next chunk stays.
        processor.engine.loopRequests.store (ZembEngine::press);
        key.triggerClick();
        EXPECT_TRUE (pumpPostedMessages());   // the click has landed
        EXPECT_EQ (takeRequests(), ZembEngine::press | k.bits);
    }
    // undoSteps stays 0 because loopRequests is an atomic, not a parameter, and records nothing in
    // the undo manager.
    EXPECT_EQ (undoSteps(), 0);   // the transport touches no parameter
}

TEST_F (LoopPageTest, ALearnClickOnAKeyPostsNothing)
{
    show (Looper::playing, true, true);
    vimo::zemb::LookAndFeel look;
    // A real look and feel and a desktop window are needed because these clicks go through the
    // window's mouse events and open a popup menu.
    page.setLookAndFeel (&look);
    vimo::test::putOnDesktop (page);

    for (auto* key : { &page.stopKey, &page.undoKey, &page.redoKey, &page.clearKey })
    {
        const auto centre = page.getLocalPoint (key, key->getLocalBounds().getCentre()).toFloat();
        vimo::test::WindowMouse mouse (page);
        takeRequests();
        // A right-click and a ctrl+left-click are both learn gestures; neither may post a request.
        mouse.click (centre, juce::ModifierKeys::rightButtonModifier);
        mouse.click (centre, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
        EXPECT_TRUE (pumpPostedMessages());   // what the clicks posted has landed
        // Closes the learn menu the clicks opened before the plain click below.
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_EQ (takeRequests(), 0) << key->getButtonText();
        // a loaded machine can take a while to close the learn menu, which would take the next click
        vimo::test::pumpMessagesUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 10000);

        // A plain left click must then post a request; the loop ORs each read in because
        // takeRequests clears the bits it returns.
        mouse.click (centre);
        int requests = 0;
        vimo::test::pumpMessagesUntil ([&] { requests |= takeRequests(); return requests != 0; }, 3000);
        EXPECT_NE (requests, 0) << key->getButtonText();
    }
    page.removeFromDesktop();
    page.setLookAndFeel (nullptr);
}

TEST_F (LoopPageTest, TheKeysAreEnabledByWhatTheLooperCanDo)
{
    const struct
    {
        int state;
        bool canUndo, canRedo;
        // Expected enabled states; clear is checked against the stop column.
        bool stop, undo, redo;   // stop and clear go together
    } cases[] = {
        { Looper::empty, false, false, false, false, false },
        { Looper::armed, false, false, true, false, false },
        { Looper::recording, false, false, true, false, false },
        { Looper::playing, true, false, true, true, false },
        { Looper::overdubbing, false, false, true, false, false },
        { Looper::stopped, false, true, true, false, true },
        { Looper::empty, true, true, false, true, true },
    };
    // Stop and clear are enabled in every state but empty, while undo and redo follow canUndo and
    // canRedo alone, even when empty, as the last row shows.
    for (const auto& c : cases)
    {
        show (c.state, c.canUndo, c.canRedo);
        SCOPED_TRACE (c.state);
        EXPECT_EQ (page.stopKey.isEnabled(), c.stop);
        EXPECT_EQ (page.clearKey.isEnabled(), c.stop);
        EXPECT_EQ (page.undoKey.isEnabled(), c.undo);
        EXPECT_EQ (page.redoKey.isEnabled(), c.redo);
    }

    // Arming the looper shows within one tick of the page's own timer.
    // Arming shows by the page's own timer, which runs while the page is on screen.
    show (Looper::empty);
    // Putting the page on the desktop starts its own timer, so the armed state below arrives
    // without a direct timerCallback call.
    vimo::test::putOnDesktop (page);
    processor.engine.readouts.looperState.store (Looper::armed);
    EXPECT_TRUE (vimo::test::pumpMessagesUntil ([&] { return page.stopKey.isEnabled(); }, 5000));

    // Behind another tab the timer rests, and coming back to the front shows the state at once.
    page.setVisible (false);
    // Changed while hidden: the key must keep showing the old armed state.
    processor.engine.readouts.looperState.store (Looper::empty);
    vimo::test::pumpMessages (LoopPage::timerMs * 3);   // proves nothing updates while the page is hidden
    EXPECT_TRUE (page.stopKey.isEnabled());
    // Becoming visible again updates the keys in this call, with no messages pumped in between.
    page.setVisible (true);
    EXPECT_FALSE (page.stopKey.isEnabled());
    page.removeFromDesktop();
}

TEST_F (LoopPageTest, ZoomThenWholeLoopGivesTheWholeLoopBackInOneUndoStep)
{
    // Start 0.2 and end 0.6 are plain values, read back below through plain().
    preset ({ { loopStart, 0.2f }, { loopEnd, 0.6f } });
    auto* zoom = page.zoomButton;
    ASSERT_NE (zoom, nullptr);
    EXPECT_EQ (zoom->getButtonText(), "ZOOM");
    // leaveZoom answers false when the page is not zoomed.
    EXPECT_FALSE (page.leaveZoom());

    zoom->triggerClick();
    EXPECT_TRUE (pumpPostedMessages());   // the click has landed
    EXPECT_TRUE (zoom->getToggleState());
    EXPECT_TRUE (page.display.zoomed);

    // headers[0] is the zoom key, as the binding test checks; headers[1] is expected to be the
    // WHOLE LOOP text button.
    auto* whole = dynamic_cast<juce::TextButton*> (page.looper.headers[1].get());
    ASSERT_NE (whole, nullptr);
    EXPECT_EQ (whole->getButtonText(), "WHOLE LOOP");
    whole->triggerClick();
    EXPECT_TRUE (pumpPostedMessages());   // the click has landed
    // WHOLE LOOP sets start 0 and end 1, leaves the zoom and turns the zoom key off.
    EXPECT_EQ (plain (loopStart), 0.0f);
    EXPECT_EQ (plain (loopEnd), 1.0f);
    EXPECT_FALSE (page.display.zoomed);
    EXPECT_FALSE (zoom->getToggleState());
    juce::ignoreUnused (processor.apvts.copyState());
    // Both parameter moves form a single step, so one undo below restores both 0.2 and 0.6.
    EXPECT_EQ (undoSteps(), 1);

    processor.undoManager.undo();
    EXPECT_NEAR (plain (loopStart), 0.2f, 1e-6);
    EXPECT_NEAR (plain (loopEnd), 0.6f, 1e-6);

    // Leaving the zoom answers true once, and turns the key off.
    zoom->triggerClick();
    EXPECT_TRUE (pumpPostedMessages());   // the click has landed
    // leaveZoom reports true only when it actually left a zoom; the second call on 273 finds none.
    EXPECT_TRUE (page.leaveZoom());
    EXPECT_FALSE (page.display.zoomed);
    EXPECT_FALSE (zoom->getToggleState());
    EXPECT_FALSE (page.leaveZoom());
}

TEST_F (LoopPageTest, EverySectionBindsExactlyItsOwnParameters)
{
    EXPECT_EQ (page.looper.title, "LOOPER");
    EXPECT_EQ (page.looper.moduleParam, -1);
    EXPECT_EQ (page.looper.params, (std::vector<int> { 170, 171 }));
    EXPECT_EQ (page.display.getParentComponent(), &page.looper);
    ASSERT_EQ (page.looper.headers.size(), 2u);
    EXPECT_EQ (page.looper.headers[0].get(), page.zoomButton);

    EXPECT_EQ (page.transport.title, "TRANSPORT");
    EXPECT_EQ (page.transport.processor, nullptr);   // no menu and no tooltip
    EXPECT_TRUE (page.transport.headers.empty());
    EXPECT_EQ (page.loopSwitch.getParentComponent(), &page.transport);

    EXPECT_EQ (page.playback.title, "PLAYBACK");
    EXPECT_EQ (page.playback.moduleParam, -1);
    // The headers, knobs and side controls checked below move 162-164, 165/158/159 and 160/161/166
    // between them, each index from exactly one control.
    EXPECT_EQ (page.playback.params, vimo::zemb::ui::range (158, 166));
    EXPECT_EQ (page.playback.side, &page.playbackSide);
    EXPECT_EQ (page.playback.sideWidth, 170);

    const std::vector<int> headers { 162, 163, 164 };
    ASSERT_EQ (page.playback.headers.size(), headers.size());
    for (size_t i = 0; i < headers.size(); ++i)
        EXPECT_EQ (parametersMovedBy (processor, *page.playback.headers[i]), std::vector<int> { headers[i] }) << i;

    const std::vector<int> knobs { 165, 158, 159 };
    const char* labels[] = { "PITCH", "LEVEL", "FADE" };
    ASSERT_EQ (page.playback.knobs.size(), knobs.size());
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        // The knobs are listed in PITCH, LEVEL, FADE order, which is not index order: 165 comes
        // first.
        EXPECT_EQ (page.playback.knobs[i]->param->getParameterID(), vimo::zemb::getParamSpec (knobs[i]).id);
        EXPECT_EQ (page.playback.knobs[i]->getLabel(), labels[i]);
        EXPECT_EQ (parametersMovedBy (processor, *page.playback.knobs[i]), std::vector<int> { knobs[i] }) << i;
    }

    const std::pair<juce::Component*, int> side[] = { { &page.speedChoice, 160 }, { &page.reverseKey, 161 }, { &page.tempoChoice, 166 } };
    for (const auto& [control, index] : side)
    {
        EXPECT_EQ (control->getParentComponent(), &page.playbackSide);
        EXPECT_EQ (parametersMovedBy (processor, *control), std::vector<int> { index });
    }
    EXPECT_EQ (page.reverseKey.getButtonText(), "REVERSE");
}

TEST_F (LoopPageTest, SectionsAndControlsSitWhereTheDesignPutsThem)
{
    using R = juce::Rectangle<int>;
    // Bounds are relative to each parent: stopKey at (224, 118) lies inside transport at (0, 274).
    // The two lower sections fill the width as 470 + 12 + 470 = 952.
    const std::pair<juce::Component*, R> places[] = {
        { &page.looper, { 0, 0, 952, 262 } },        { &page.display, { 12, 50, 928, 202 } },
        { &page.transport, { 0, 274, 470, 278 } },   { &page.playback, { 482, 274, 470, 278 } },
        { &page.loopSwitch, { 12, 46, 200, 226 } },  { &page.stopKey, { 224, 118, 112, 34 } },
        { &page.clearKey, { 346, 118, 112, 34 } },   { &page.undoKey, { 224, 166, 112, 34 } },
        { &page.redoKey, { 346, 166, 112, 34 } },    { &page.playbackSide, { 14, 50, 158, 218 } },
        { &page.speedChoice, { 0, 62, 158, 22 } },   { &page.reverseKey, { 24, 98, 110, 22 } },
        { &page.tempoChoice, { 0, 134, 158, 22 } },
    };
    for (const auto& [component, bounds] : places)
        EXPECT_EQ (component->getBounds(), bounds) << component->getBounds().toString();

    // The three knobs share what the side view leaves of the body.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (page.playback.knobs[(size_t) i]->getBounds(), R (178 + 94 * i, 50, 94, 218)) << i;

    // A low page keeps LOOPER whole; the lower sections get what is left below a 12-pixel gap, and
    // nothing in them takes a negative size.
    page.setBounds (0, 0, 952, 300);
    EXPECT_EQ (page.looper.getBounds(), R (0, 0, 952, 262));
    EXPECT_EQ (page.transport.getBounds(), R (0, 274, 470, 26));
    EXPECT_EQ (page.playback.getBounds(), R (482, 274, 470, 26));
    for (auto* c : std::initializer_list<juce::Component*> { &page.loopSwitch, &page.stopKey, &page.clearKey, &page.undoKey,
                                                            &page.redoKey, &page.playbackSide, &page.speedChoice })
    {
        EXPECT_GE (c->getWidth(), 0);
        EXPECT_GE (c->getHeight(), 0);
    }
    // Far smaller than any section needs; the check is only that no child gets a negative width or
    // height.
    page.setBounds (0, 0, 40, 40);
    for (auto* c : std::initializer_list<juce::Component*> { &page.loopSwitch, &page.stopKey, &page.clearKey, &page.undoKey,
                                                            &page.redoKey, &page.display })
    {
        EXPECT_GE (c->getWidth(), 0);
        EXPECT_GE (c->getHeight(), 0);
    }
}

TEST_F (LoopPageTest, LooperResetsTheSectionAsOneNamedStepAndTransportHasNoMenu)
{
    preset ({ { loopStart, 0.3f }, { loopEnd, 0.5f }, { 158, 0.4f } });
    // The reset touches only LOOPER's own parameters: 170 and 171 go back to 0 and 1, while 158
    // keeps 0.4.
    page.looper.handleModuleMenu (vimo::zemb::ui::Section::resetModule);
    EXPECT_EQ (plain (loopStart), 0.0f);
    EXPECT_EQ (plain (loopEnd), 1.0f);
    EXPECT_NEAR (plain (158), 0.4f, 1e-6);   // LEVEL is PLAYBACK's
    juce::ignoreUnused (processor.apvts.copyState());
    EXPECT_EQ (undoSteps(), 1);
    // The whole reset is recorded as a single step under this description.
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "RESET LOOPER");

    // A right-click on each header: LOOPER opens its menu, TRANSPORT nothing.
    vimo::zemb::LookAndFeel look;
    page.setLookAndFeel (&look);
    vimo::test::putOnDesktop (page);
    vimo::test::WindowMouse mouse (page);
    // y 20 falls in LOOPER's header row; y 294 below is 20 pixels into TRANSPORT, which starts at
    // 274.
    mouse.click ({ 200.0f, 20.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (pumpMessagesUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }, 5000));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    mouse.click ({ 200.0f, 294.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (pumpPostedMessages());   // whatever the click posted has landed
    // dismissAllActiveMenus answers false here because the TRANSPORT click opened no menu.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    page.removeFromDesktop();
    page.setLookAndFeel (nullptr);
}
