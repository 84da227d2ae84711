/*
 * Builds the looper page's three sections and connects their controls to the processor. The
 * transport keys set request bits that the audio thread collects. WHOLE LOOP resets the section
 * through parameter changes, and ZOOM switches the tape display's view. A 125 ms timer, running
 * only while the page shows, enables UNDO and REDO from the engine's readouts and enables STOP and
 * CLEAR only while a loop exists. resized places the sections first, then the switch and keys
 * inside TRANSPORT, then the side controls inside PLAYBACK.
 */
#include "ui/pages/LoopPage.h"

#include "engine/ParamIndex.h"
#include "processor/VimoZembProcessor.h"
#include "ui/look/Chip.h"

#include <algorithm>

namespace vimo::zemb::ui
{
using namespace vimo::zemb::param;

namespace
{
// Raw parameter indices: loopLevel through loopTempo is the range handed to PLAYBACK's setModule,
// and loopStart and loopEnd are the pair handed to LOOPER's.
constexpr int loopLevel = 158, loopTempo = 166, loopStart = 170, loopEnd = 171;
constexpr int sideWidth = 170;
constexpr int keyHeight = 34;

// Ties one transport key member to its tooltip, its MIDI learn target and the request bit its
// click sets.
struct TransportKey
{
    LearnableButton LoopPage::*key;
    const char* tooltip;
    int midiTarget;
    int bits;
};

const TransportKey transportKeys[] = {
    { &LoopPage::stopKey, "STOP: the loop stops (LOOP plays it again from the top)", 100006, ZembEngine::stop },
    { &LoopPage::undoKey, "UNDO: take back the last DUB", 100007, ZembEngine::undo },
    { &LoopPage::redoKey, "REDO: the DUB comes back", 100008, ZembEngine::redo },
    { &LoopPage::clearKey, "CLEAR: the loop is gone", 100009, ZembEngine::clear },
};
} // namespace

LoopPage::LoopPage (VimoZembProcessor& owner)
    : processor (owner),
      display (owner),
      loopSwitch (owner, true),
      speedChoice (owner, loopSpeed, 150),
      tempoChoice (owner, loopTempo, 150),
      reverseKey (owner, loopReverse, "REVERSE", false)
{
    looper.addAndMakeVisible (display);

    auto& zoom = looper.addHeader<juce::TextButton> ("ZOOM");
    zoom.setClickingTogglesState (true);
    zoom.setTooltip ("ZOOM: the tape shows only the SECTION (START to END), to place it finely");
    zoom.onClick = [this]
    {
        display.zoomed = zoomButton->getToggleState();
        display.repaint();
    };
    zoomButton = &zoom;

    auto& whole = looper.addHeader<juce::TextButton> ("WHOLE LOOP");
    whole.setTooltip ("WHOLE LOOP: the section is the whole loop again");
    whole.onClick = [this] { wholeLoop(); };

    transport.addAndMakeVisible (loopSwitch);
    for (const auto& k : transportKeys)
    {
        // The pointer to member lets this one loop style, place and wire all four keys.
        auto& key = this->*(k.key);
        key.getProperties().set ("style", "pill");
        key.getProperties().set ("midiTarget", k.midiTarget);
        transport.addAndMakeVisible (key);
        key.setTooltip (k.tooltip);
        // The bits are captured by value, so each key's click sends only its own request.
        key.onClick = [this, bits = k.bits] { request (bits); };
    }

    playback.addHeader<Segmented> (processor, loopPlace, 176);
    playback.addHeader<Pill> (processor, loopSync, "SYNC", false);
    playback.addHeader<Chip> (processor, loopBars, 90);

    playbackSide.addAndMakeVisible (speedChoice);
    playbackSide.addAndMakeVisible (reverseKey);
    playbackSide.addAndMakeVisible (tempoChoice);
    playback.side = &playbackSide;
    playback.sideWidth = sideWidth;
    playback.addAndMakeVisible (playbackSide);

    playback.addKnob (processor, loopPitch, "PITCH");
    playback.addKnob (processor, loopLevel, "LEVEL");
    playback.addKnob (processor, loopFade, "FADE");

    looper.setModule (processor, -1, { loopStart, loopEnd }, {});
    playback.setModule (processor, -1, range (loopLevel, loopTempo), {});

    addAndMakeVisible (looper);
    addAndMakeVisible (transport);
    addAndMakeVisible (playback);

    // Run once here so the keys' enabled states are right before the timer first fires.
    timerCallback();
    refreshWhileShowing = std::make_unique<TimerWhileShowing> (*this, static_cast<juce::Timer&> (*this), timerMs);
}

LoopPage::~LoopPage()
{
    // Stopped first so no callback reaches members that are already being destroyed.
    stopTimer();
}

// fetch_or adds the bit to the word, so several clicks within one chunk accumulate instead of
// overwriting each other.
void LoopPage::request (int bits)
{
    // Crosses to the audio thread, which takes the whole word once per chunk.
    processor.engine.loopRequests.fetch_or (bits, std::memory_order_seq_cst);
}

void LoopPage::wholeLoop()
{
    // A fresh transaction keeps these two writes apart from whatever change came before.
    processor.undoManager.beginNewTransaction();
    for (const auto& [index, value] : { std::pair { loopStart, 0.0f }, std::pair { loopEnd, 1.0f } })
    {
        auto* p = processor.params[(size_t) index];
        p->beginChangeGesture();
        // The values are plain positions, START at 0 and END at 1, converted to the parameter's
        // normalised range.
        p->setValueNotifyingHost (p->convertTo0to1 (value));
        p->endChangeGesture();
    }
    display.zoomed = false;
    display.repaint();
    // dontSendNotification keeps ZOOM's onClick from running again, since the display has already
    // been reset above.
    zoomButton->setToggleState (false, juce::dontSendNotification);
}

bool LoopPage::leaveZoom()
{
    if (! display.zoomed)
        return false;
    display.zoomed = false;
    display.repaint();
    if (zoomButton != nullptr)
        zoomButton->setToggleState (false, juce::dontSendNotification);
    return true;
}

void LoopPage::resized()
{
    const int W = getWidth(), H = getHeight();

    // LOOPER is at most 262 px tall; the display sits 12 px in from each side and below the 50 px
    // header, clamped at zero.
    const int th = std::min (H, 262);
    looper.setBounds (0, 0, W, th);
    display.setBounds (12, 50, std::max (W - 24, 0), std::max (th - 60, 0));

    const int rest = H - th;
    const int gap = std::min (rest, 12);
    const int y = th + gap, rh = rest - gap;
    // TRANSPORT gets half of the width left after a 12 px gap; for W = 1000 it is 494 px, and
    // PLAYBACK starts at 506 with the same width.
    const int tw = std::min (W, (W - 12) / 2);
    transport.setBounds (0, y, tw, rh);
    playback.setBounds (tw + 12, y, std::max (W - 12 - tw, 0), rh);

    // The big switch at the left of TRANSPORT, the four keys in two rows beside it.
    const int bw = std::max (transport.getWidth() - 24, 0);
    const int bh = transport.getHeight() - 40 < 13 ? 12 : transport.getHeight() - 40;
    const int switchWidth = std::min (bw, 200);
    loopSwitch.setBounds (12, 46, switchWidth, bh - 12);
    int rem = bw - switchWidth;
    const int g = std::min (rem, 12);
    const int x0 = switchWidth + g + 12;
    rem -= g;
    // The two key columns split what is left around a 10 px gap; for rem = 201, kw is 95 and kw2
    // is 96; for rem = 5, both clamp to 0.
    const int kw = std::max (std::min (rem, (rem - 10) / 2), 0);
    const int kw2 = std::max (rem - 10 - kw, 0);
    // Centres the two key rows in the space below the 46 px header, with the second row 48 px
    // lower.
    const int y1 = (bh - 94) / 2 + 46;
    stopKey.setBounds (x0, y1, kw, keyHeight);
    clearKey.setBounds (x0 + kw + 10, y1, kw2, keyHeight);
    undoKey.setBounds (x0, y1 + 48, kw, keyHeight);
    redoKey.setBounds (x0 + kw + 10, y1 + 48, kw2, keyHeight);

    layOutPlaybackSide();
}

void LoopPage::layOutPlaybackSide()
{
    // The section has placed the side view; its three controls stack in its middle.
    const int w3 = playbackSide.getWidth(), h3 = playbackSide.getHeight();
    // Centres a 94 px block, with speed at its top, reverse 36 px down and tempo 72 px down.
    const int y0 = (h3 - 94) / 2;
    speedChoice.setBounds (0, y0, w3, Segmented::height);
    reverseKey.setBounds ((w3 - 110) / 2, y0 + 36, 110, 22);
    tempoChoice.setBounds (0, y0 + 72, w3, Segmented::height);
}

void LoopPage::timerCallback()
{
    constexpr auto relaxed = std::memory_order_relaxed;
    const auto& r = processor.engine.readouts;
    const bool hasLoop = r.looperState.load (relaxed) != Looper::empty;
    undoKey.setEnabled (r.canUndo.load (relaxed));
    redoKey.setEnabled (r.canRedo.load (relaxed));
    stopKey.setEnabled (hasLoop);
    clearKey.setEnabled (hasLoop);
}
} // namespace vimo::zemb::ui
