/*
 * Draws the looper's footswitch and sends its presses to the audio thread. A press ORs a press bit
 * into the engine's loopRequests word. The looper's state comes back through a relaxed atomic
 * readout. paint records in shown the state, lamp phase and SYNC setting it drew. The timer
 * compares that with current() and repaints only when something differs, so the armed blink and
 * changes made elsewhere appear within one tick. The static helpers are shared by other views that
 * show looper states.
 */
#include "ui/look/LoopSwitch.h"

#include "engine/ParamIndex.h"
#include "processor/VimoZembProcessor.h"
#include "ui/look/LearnClick.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/SwitchCaption.h"
#include "ui/look/TextColours.h"

#include <algorithm>
#include <cmath>

namespace vimo::zemb::ui
{
namespace
{
// At 83 ms a tick samples each 250 ms blink phase about three times, so a blink edge shows at most
// one tick late.
constexpr int tickMs = 83;   // state changes from the audio thread, MIDI and the LOOP page show within a tick

const juce::Colour red { 0xffff4d4d }, amber { 0xffffa53e };

// The two sizes differ only in their numbers.
struct Measures
{
    float lampDiameter, lampY, glowMargin, largestSwitch, keptFree, switchTop;
    float wordHeight, captionSize, captionOffset;
};

// Values follow the field order of Measures; a small switch 100 wide and 120 high gets a body of
// min(64, 120 - 62, 100 - 16) = 58.
constexpr Measures smallSwitch { 9.0f, 12.0f, 6.0f, 64.0f, 62.0f, 32.0f, 16.0f, 11.5f, 25.0f };
constexpr Measures bigSwitch { 13.0f, 16.0f, 9.0f, 118.0f, 80.0f, 42.0f, 20.0f, 13.0f, 30.0f };
} // namespace

LoopSwitch::LoopSwitch (VimoZembProcessor& owner, bool isBig) : processor (owner), big (isBig)
{
    // The editor's learn walk reads this property when the switch itself is right-clicked.
    getProperties().set ("midiTarget", midiTarget);
    setTooltip ("LOOP: REC, then PLAY, then DUB, then PLAY ...  With SYNC it starts and closes on the bar line.");
    // The cast picks the Timer base, whose timer is started only while the switch shows.
    refreshWhileShowing = std::make_unique<TimerWhileShowing> (*this, static_cast<juce::Timer&> (*this), tickMs);
}

juce::Colour LoopSwitch::stateColour (Looper::State state)
{
    const auto& palette = getPalette (currentSkin());
    switch (state)
    {
        // Armed and recording share red; only the blinking lamp tells armed apart.
        case Looper::armed:
        case Looper::recording:   return red;
        case Looper::playing:     return palette.accent;
        case Looper::overdubbing: return amber;
        case Looper::stopped:     return palette.dim;
        case Looper::empty:
        // Empty and any unknown value take the same colour as an unlit lamp.
        default:                  return palette.track.brighter (0.2f);
    }
}

juce::String LoopSwitch::stateWord (Looper::State state)
{
    switch (state)
    {
        case Looper::empty:       return "LOOP";
        case Looper::armed:       return "ARMED";
        case Looper::recording:   return "REC";
        case Looper::playing:     return "PLAY";
        case Looper::overdubbing: return "DUB";
        case Looper::stopped:     return "STOPPED";
        // An out-of-range state draws no word.
        default:                  return {};
    }
}

juce::String LoopSwitch::caption (Looper::State state, bool sync)
{
    switch (state)
    {
        // SYNC changes the wording only where the next press waits for the bar line.
        case Looper::empty:       return sync ? "rec on the bar" : "rec";
        case Looper::armed:       return "waits for the bar";
        case Looper::recording:   return sync ? "play on the bar" : "play";
        case Looper::playing:     return "dub";
        case Looper::overdubbing:
        case Looper::stopped:     return "play";
        default:                  return {};
    }
}

bool LoopSwitch::lampOn (Looper::State state, juce::uint32 nowMs)
{
    if (state == Looper::empty)
        return false;
    if (state == Looper::armed)
        return (nowMs / (juce::uint32) blinkMs) % 2 == 0;
    return true;
}

Looper::State LoopSwitch::readState() const
{
    // Only the latest value is needed, with no ordering against other data, so a relaxed load
    // suffices.
    return (Looper::State) processor.engine.readouts.looperState.load (std::memory_order_relaxed);
}

bool LoopSwitch::syncOn() const
{
    const auto* sync = processor.params[(size_t) param::loopSync];
    // The value is taken in the parameter's own range, and anything at or above 0.5 counts as SYNC
    // on.
    return sync->convertFrom0to1 (sync->getValue()) >= 0.5f;
}

LoopSwitch::Shown LoopSwitch::current() const
{
    const auto state = readState();
    // The blink phase is part of Shown, so the timer notices a blink edge as a change and
    // repaints.
    return { (int) state, lampOn (state, juce::Time::getMillisecondCounter()), syncOn() };
}

void LoopSwitch::mouseDown (const juce::MouseEvent& e)
{
    // A learn click is left to MIDI learn and sends no press to the looper.
    if (isLearnClick (e))
        return;

    // pressed only changes how the switch is drawn; the looper is told on the way down, never on
    // release.
    pressed = true;
    // Crosses to the audio thread, which takes the whole word once per chunk.
    processor.engine.loopRequests.fetch_or (ZembEngine::press, std::memory_order_seq_cst);
    // Repainting here shows the pushed-in body at once rather than on the next tick.
    repaint();
}

void LoopSwitch::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
    repaint();
}

// Hover changes the rim colour of an unlit switch.
void LoopSwitch::mouseEnter (const juce::MouseEvent&) { repaint(); }
void LoopSwitch::mouseExit (const juce::MouseEvent&) { repaint(); }

void LoopSwitch::timerCallback()
{
    // Shown defines only operator==, hence the negation.
    if (! (current() == shown))
        repaint();
}

void LoopSwitch::paint (juce::Graphics& g)
{
    const auto& palette = getPalette (currentSkin());
    const auto& m = big ? bigSwitch : smallSwitch;
    const auto w = (float) getWidth(), h = (float) getHeight();
    const float cx = w / 2.0f;

    // shown is written while drawing, so the timer compares against what is actually on screen.
    shown = current();
    const auto state = (Looper::State) shown.state;
    const bool lamp = shown.lamp;
    const auto c = stateColour (state);

    // Lamp, with its glow while lit.
    const float d = m.lampDiameter, r = d / 2.0f;
    if (lamp)
    {
        g.setColour (c.withAlpha ((juce::uint8) 0x4c));
        // The glow reaches glowMargin past the lamp on every side: the small lamp of 9 becomes 9 +
        // 2 × 6 = 21 across.
        g.fillEllipse (cx - r - m.glowMargin, m.lampY - r - m.glowMargin, d + 2.0f * m.glowMargin, d + 2.0f * m.glowMargin);
    }
    g.setColour (lamp ? c : palette.track.brighter (0.2f));
    g.fillEllipse (cx - r, m.lampY - r, d, d);

    // The switch: pushed in while pressed.
    const float D = std::min ({ m.largestSwitch, h - m.keptFree, w - 16.0f });
    // Pressed, the body loses 1.5 px on each side around the same centre; max keeps a tiny body
    // from going negative.
    auto square = pressed ? juce::Rectangle<float> (cx - D / 2.0f + 1.5f, m.switchTop + 1.5f, std::max (D - 3.0f, 0.0f), std::max (D - 3.0f, 0.0f))
                          : juce::Rectangle<float> (cx - D / 2.0f, m.switchTop, D, D);
    const float side = square.getWidth(), bottom = square.getBottom();

    // With no room for a body the word and caption are still drawn below bottom.
    if (side > 0.0f)
    {
        g.setGradientFill ({ palette.bevel.withAlpha ((juce::uint8) 0xe6), square.getX(), square.getY(),
                             palette.deep, square.getX(), square.getBottom(), false });
        g.fillEllipse (square);

        // The rim is inset half a pixel so the stroke stays crisp within the body.
        const juce::Rectangle<float> rim (square.getX() + 0.5f, square.getY() + 0.5f, std::max (side - 1.0f, 0.0f), std::max (side - 1.0f, 0.0f));
        if (lamp)
            g.setColour (c.withAlpha ((juce::uint8) 0xd9));
        else if (isMouseOver())
            g.setColour (palette.accent.withAlpha ((juce::uint8) 0xcc));
        else
            g.setColour (palette.line.brighter (0.3f));
        g.drawEllipse (rim, lamp ? 2.0f : 1.2f);

        // The inset uses D, not side, so the face shrinks with the body: with D 64 the face is
        // 38.4 up and 35.4 pressed.
        const float inset = 0.2f * D;
        const float faceSide = std::max (side - 2.0f * inset, 0.0f);
        const juce::Rectangle<float> face (square.getX() + inset, square.getY() + inset, faceSide, faceSide);
        g.setGradientFill ({ palette.raised.brighter (0.25f), face.getX(), face.getY(),
                             palette.deep.brighter (0.1f), face.getRight(), face.getBottom(), false });
        g.fillEllipse (face);
        g.setColour (palette.line);
        g.drawEllipse (face, 1.0f);
    }

    g.setColour (lamp ? palette.text : labelText (palette));
    g.setFont (big ? LookAndFeel::heading (15.0f) : LookAndFeel::heading (w < 80.0f ? 10.5f : 12.5f));
    // One line, 8 px under the body with 4 px margins, squeezed down to 0.6 of its width before
    // being cut.
    g.drawFittedText (stateWord (state), 4, juce::roundToInt (bottom + 8.0f), juce::roundToInt (std::max (w - 8.0f, 0.0f)),
                      (int) m.wordHeight, juce::Justification::centred, 1, 0.6f);

    g.setColour (mutedText (palette));
    // The caption starts on a whole pixel and gets whatever height is left under it.
    const float captionTop = (float) juce::roundToInt (bottom + m.captionOffset);
    drawSwitchCaption (g, caption (state, shown.sync), LookAndFeel::font (m.captionSize),
                       { 0.0f, captionTop, (float) juce::roundToInt (w), std::max ((float) getHeight() - captionTop, 0.0f) });
}
} // namespace vimo::zemb::ui
