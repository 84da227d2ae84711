/*
 * Draws the looper's overview peaks with a header line and a footer line, and turns mouse gestures
 * into changes of the section-start and section-end parameters. A timer compares a snapshot of
 * readouts and parameters (Shown) against the snapshot the last paint took, and repaints only when
 * something differs. Each paint refreshes that snapshot and lays out strip and dragArea, and the
 * mouse handlers hit-test against that last layout. A section press opens one undo transaction
 * plus change gestures on both ends; mouseUp, a double-click or the destructor closes them. xOf
 * and fractionAt map between loop fractions and strip pixels through view().
 */
#include "ui/look/LoopDisplay.h"

#include "processor/VimoZembProcessor.h"
#include "ui/look/LearnClick.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/LoopFile.h"
#include "ui/look/LoopSwitch.h"
#include "ui/look/TextColours.h"

#include <algorithm>
#include <cmath>

namespace vimo::zemb::ui
{
namespace
{
// The refresh period in milliseconds, about thirty checks a second.
constexpr int tickMs = 33;
// Indices into processor.params, read and written through plain and setPlain.
constexpr int loopPlace = 162, loopSync = 163, loopStart = 170, loopEnd = 171;
constexpr float margin = 16.0f, top = 14.0f;   // the inner area's left and top edges
// The most bar or beat lines drawn in one paint.
constexpr int maxGridLines = 128;
const char* const dragKeyText = "DRAG THE LOOP OUT";

// Puts a separator before text: three spaces, a single character, then three more spaces.
juce::String dotted (const juce::String& text)
{
    return juce::String ("   ") + juce::String (juce::CharPointer_UTF8 ("\xc2\xb7")) + "   " + text;
}

// Whole when within 0.01 of a whole number (halves away from zero), else one decimal.
juce::String barsText (double bars)
{
    // Worked examples: 2.004 gives "2", 2.5 gives "2.5" because it is 0.5 away from 3, and 1.96
    // gives "2.0".
    const double whole = std::round (bars);
    if (std::abs (bars - whole) < 0.01)
        return juce::String ((juce::int64) whole);
    return juce::String (bars, 1);
}

double barSeconds (double tempo)
{
    // Assumes four beats per bar, so 120 BPM gives 2 seconds; a tempo of 20 or less falls back to
    // 12 seconds.
    return tempo > 20.0 ? 240.0 / tempo : 12.0;
}
} // namespace

LoopDisplay::LoopDisplay (VimoZembProcessor& owner) : processor (owner)
{
    setTooltip ("The loop. Drag across it to choose the SECTION that plays (START to END, on the sixteenths when "
                "locked); drag its ends to move them; double-click: the whole loop. DRAG THE LOOP OUT (bottom "
                "right): a WAV, also kept in Music / Pellmark Kaltrow / VIMO TAMBRELO / Loops.");
    refreshWhileShowing = std::make_unique<TimerWhileShowing> (*this, static_cast<juce::Timer&> (*this), tickMs);
}

LoopDisplay::~LoopDisplay()
{
    // Gone in the middle of a section drag: the host hears the gestures end that the press began.
    if (sectionDragOn())
        endSectionGesture();
}

float LoopDisplay::plain (int index) const
{
    // Converts the parameter's normalised value back into its plain range.
    const auto* p = processor.params[(size_t) index];
    return p->convertFrom0to1 (p->getValue());
}

void LoopDisplay::setPlain (int index, float value)
{
    auto* p = processor.params[(size_t) index];
    // Each write notifies the host; during a section press the gestures that surround it come from
    // beginSectionGesture.
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

LoopDisplay::Section LoopDisplay::section() const
{
    const float start = plain (loopStart), end = plain (loopEnd);
    // start and end are kept as stored, so start may exceed end, while lo and hi are always
    // ordered.
    return { start, end, std::min (start, end), std::max (start, end) };
}

bool LoopDisplay::loopPresent() const
{
    const auto& r = processor.engine.readouts;
    // A loop counts once it has overview points and is not recording; mouseDown ignores presses
    // until then.
    return r.loopPoints.load (std::memory_order_relaxed) > 0
           && r.looperState.load (std::memory_order_relaxed) != Looper::recording;
}

std::pair<float, float> LoopDisplay::view() const
{
    if (! zoomed)
        return { 0.0f, 1.0f };
    // While a section drag is on, the zoomed view uses the section held at the press instead of
    // the live one.
    if (sectionDragOn())
        return { heldLo, heldHi };
    const auto s = section();
    return { s.lo, s.hi };
}

float LoopDisplay::xOf (float fraction) const
{
    const auto [a, b] = view();
    // Worked example with view 0.25 to 0.75, strip x 16 and width 400: fraction 0.5 maps to 16 +
    // 0.25 / 0.5 * 400 = 216. Fractions outside the view land outside the strip, and the 0.001
    // floor avoids dividing by zero when lo equals hi.
    return strip.getX() + (fraction - a) / std::max (b - a, 0.001f) * strip.getWidth();
}

float LoopDisplay::fractionAt (float x) const
{
    const auto [a, b] = view();
    // The inverse of xOf, clamped to 0 to 1; x 216 maps back to 0.5 in the same example.
    const float f = a + (x - strip.getX()) / std::max (strip.getWidth(), 1.0f) * std::max (b - a, 0.001f);
    return juce::jlimit (0.0f, 1.0f, f);
}

float LoopDisplay::snapped (float fraction) const
{
    const double beats = processor.engine.readouts.loopBeats.load (std::memory_order_relaxed);
    if (beats <= 0.0)
        return fraction;
    // In a 16-beat loop the step is 0.015625, so fraction 0.1 rounds to 6 steps, which is 0.09375.
    const double step = 0.25 / beats;   // a sixteenth note
    return juce::jlimit (0.0f, 1.0f, (float) (step * std::round ((double) fraction / step)));
}

//==============================================================================
bool LoopDisplay::Shown::operator== (const Shown& o) const
{
    // Every field is compared exactly, floats included, so any change in a readout or a parameter
    // brings a repaint.
    return state == o.state && points == o.points && layers == o.layers && blink == o.blink && locked == o.locked
           && dawStopped == o.dawStopped && hostKnown == o.hostKnown && hover == o.hover && zoomed == o.zoomed
           && position == o.position && gain == o.gain && start == o.start && end == o.end && place == o.place
           && sync == o.sync && seconds == o.seconds && beats == o.beats && tempo == o.tempo && peaks == o.peaks;
}

LoopDisplay::Shown LoopDisplay::current() const
{
    constexpr auto relaxed = std::memory_order_relaxed;
    const auto& r = processor.engine.readouts;
    Shown s;
    s.state = r.looperState.load (relaxed);
    // Clamped to the overview's size, so the peak loops here and in paintLoop never index past it.
    s.points = juce::jlimit (0, Looper::overviewPoints, r.loopPoints.load (relaxed));
    s.layers = r.loopLayers.load (relaxed);
    // The blink phase comes from the clock, so the lamp's flashing alone changes the snapshot and
    // drives repaints.
    s.blink = LoopSwitch::lampOn ((Looper::State) s.state, juce::Time::getMillisecondCounter());
    s.locked = r.loopLocked.load (relaxed);
    s.dawStopped = r.dawStopped.load (relaxed);
    s.hostKnown = r.hostPositionKnown.load (relaxed);
    // Hovering over the drag key is part of the snapshot, so the key redraws as the mouse enters
    // or leaves it.
    s.hover = overDragKey();
    s.zoomed = zoomed;
    s.position = r.loopPosition.load (relaxed);
    s.gain = r.loopGain.load (relaxed);
    s.start = plain (loopStart);
    s.end = plain (loopEnd);
    s.place = plain (loopPlace);
    s.sync = plain (loopSync);
    s.seconds = r.loopSeconds.load (relaxed);
    s.beats = r.loopBeats.load (relaxed);
    s.tempo = r.tempo.load (relaxed);
    s.peaks = 0.0;
    // Weighting by place makes a move of peaks change the sum: 0.2 at index 0 and 0.4 at index 1
    // give 1.0, and the swapped pair gives 0.8.
    for (int i = 0; i < s.points; ++i)
        s.peaks += (double) r.loopOverview[(size_t) i].load (relaxed) * (i + 1);
    return s;
}

void LoopDisplay::timerCallback()
{
    // Any peak that changed shows too: the looper rebuilds its overview over many chunks, also while
    // the loop stands still.
    if (! (current() == shown))
        repaint();
}

bool LoopDisplay::overDragKey() const
{
    // dragArea is empty until a paint lays the key out, and again whenever the key is hidden.
    return ! dragArea.isEmpty() && isMouseOver() && dragArea.contains (getMouseXYRelative().toFloat());
}

//==============================================================================
void LoopDisplay::paint (juce::Graphics& g)
{
    const auto& palette = getPalette (currentSkin());
    // Refreshing the snapshot here means the timer compares against exactly what this paint drew.
    shown = current();
    const int state = shown.state, points = shown.points;
    const auto c = LoopSwitch::stateColour ((Looper::State) state);
    const auto dimText = labelText (palette);
    const float w = (float) getWidth(), h = (float) getHeight();

    if (palette.headingFace)
    {
        LookAndFeel::drawField (g, { 0.0f, 0.0f, w, h }, false);
    }
    else
    {
        g.setColour (palette.deep);
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 8.0f);
        g.setColour (palette.line.brighter (0.1f));
        g.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), 8.0f, 1.0f);
    }

    // The inner area: a header line, the strip, a gap of up to 6 and a footer line.
    const float W = std::max (w - 32.0f, 0.0f), H = std::max (h - 28.0f, 0.0f);
    // Worked example: h = 100 gives H 72, a header of 22, a footer of 16, 34 between them and a
    // strip of 28; h = 40 gives H 12, a header of 12 and a strip of 0.
    const float hd = std::min (H, 22.0f), fh = std::min (H - hd, 16.0f);
    const float between = H - hd - fh;
    const float S = between - std::min (between, 6.0f);
    // Kept for the mouse handlers and getStrip, which see the layout of the last paint.
    strip = { margin, top + hd, W, S };

    paintHeader (g, { margin, top, W, hd }, state, c, dimText);

    if (W > 0.0f)
    {
        g.setColour (palette.track.withAlpha ((juce::uint8) 0x80));
        // Truncated to a whole pixel so the 1-pixel centre line stays sharp.
        g.fillRect (margin, std::trunc (strip.getCentreY()), W, 1.0f);
    }

    if (points > 0)
    {
        paintLoop (g, state, points, c);
    }
    else
    {
        juce::String hint;
        if (state == Looper::armed)
            hint = "it starts on the next bar line";
        else if (shown.sync >= 0.5f)
            hint = "press LOOP to record on purpose: it starts on the bar, closes on the bar";
        else
            hint = "press LOOP to record on purpose: REC, press again: PLAY";
        g.setColour (dimText);
        g.setFont (LookAndFeel::font (15.0f));
        g.drawText (hint, strip, juce::Justification::centred, true);
    }

    paintFooter (g, { margin, top + H - fh, W, fh }, state, points, dimText);
}

void LoopDisplay::paintHeader (juce::Graphics& g, juce::Rectangle<float> header, int state, juce::Colour c,
                               juce::Colour dimText)
{
    juce::String line;
    auto colour = c;
    if (state == Looper::empty)
    {
        line = "EMPTY";
        colour = dimText;
    }
    else if (state == Looper::armed)
    {
        line = shown.dawStopped ? "WAITING FOR THE DAW TO PLAY" : "WAITING FOR THE BAR";
        // While armed, the line blinks between the state colour and the dim colour.
        colour = shown.blink ? c : dimText;
    }
    else
    {
        line = LoopSwitch::stateWord ((Looper::State) state);
        if (shown.dawStopped)
            line += dotted ("THE DAW IS STOPPED");
        if (state == Looper::recording)
            line += "   " + juce::String (shown.seconds, 1) + " S";
    }
    g.setColour (colour);
    g.setFont (LookAndFeel::heading (15.0f));
    g.drawText (line, header, juce::Justification::centredLeft, true);

    // An armed loop, or one with no length yet, gets no right-hand info.
    if (state == Looper::armed || shown.seconds <= 0.0)
        return;

    // Bars come from beats at four per bar, or else from seconds and tempo: 6 seconds at 120 BPM
    // gives 3 bars.
    const double bars = shown.beats > 0.0 ? shown.beats / 4.0 : shown.seconds / barSeconds (shown.tempo);
    juce::String info = juce::String (shown.seconds, 2) + " s" + dotted (barsText (bars))
                        + (std::abs (bars - 1.0) < 0.01 ? " BAR" : " BARS");
    const int layers = shown.layers;
    if (layers > 0)
        info += dotted (juce::String (layers)) + (layers == 1 ? " LAYER" : " LAYERS");
    g.setColour (dimText);
    g.setFont (LookAndFeel::font (14.0f));
    g.drawText (info, header, juce::Justification::centredRight, true);
}

void LoopDisplay::paintLoop (juce::Graphics& g, int state, int n, juce::Colour c)
{
    const auto& palette = getPalette (currentSkin());
    const auto& r = processor.engine.readouts;
    const float W = strip.getWidth(), S = strip.getHeight(), y0 = strip.getY(), cy = strip.getCentreY();
    const float right = margin + W;
    // Clamps the index to the last overview slot.
    const auto peak = [&r] (int i) { return r.loopOverview[(size_t) std::min (i, Looper::overviewPoints - 1)].load (std::memory_order_relaxed); };

    if (state == Looper::recording)
    {
        // The take grows from the left at a fixed scale until it fills the strip.
        const float step = W / (float) std::max (n, 160);
        // Bars wider than 3 pixels keep a 1-pixel gap, and every bar is at least 1 pixel wide.
        const float bw = std::max (step - (step > 3.0f ? 1.0f : 0.0f), 1.0f);
        g.setColour (c.withAlpha ((juce::uint8) 0xe6));
        for (int i = 0; i < n; ++i)
        {
            // The square root lifts quiet peaks; the peak is clamped to 1, so a bar reaches at
            // most half the strip on each side of centre, and at least 1 pixel.
            const float a = std::max (std::sqrt (std::min (peak (i), 1.0f)) * S * 0.5f, 1.0f);
            g.fillRect (margin + (float) i * step, cy - a, bw, 2.0f * a);
        }
        return;
    }

    const auto s = section();
    if (! s.whole())
    {
        const float x0 = std::max (xOf (s.lo), margin);
        g.setColour (c.withAlpha ((juce::uint8) 0x14));
        g.fillRect (x0, y0, std::min (xOf (s.hi), right) - x0, S);
    }

    // Peaks: dim outside the section, bright ahead of the play position, the state colour behind it.
    const float position = shown.position, gain = shown.gain;
    // A stopped loop draws its peaks fainter.
    const auto alpha = (juce::uint8) (state == Looper::stopped ? 0x66 : 0xe6);
    for (int i = 0; i < n; ++i)
    {
        const float f0 = (float) i / (float) n, f1 = (float) (i + 1) / (float) n;
        const float x0 = xOf (f0), x1 = xOf (f1);
        // Skips bins that fall off the strip when zoomed.
        if (x1 < margin || x0 > right)
            continue;

        juce::Colour colour;
        // Bins outside the section are dim. Bins inside it that start before lo or lie ahead of
        // the play position use the text colour, and those already played use the state colour.
        if (f0 >= s.hi || f1 <= s.lo)
            colour = palette.dim;
        else if (f0 < s.lo || f0 > position)
            colour = palette.text;
        else
            colour = c;

        // The loop's gain scales each peak before the square root, so a quieter loop draws shorter
        // bars.
        const float a = std::max (std::sqrt (std::min (gain * peak (i), 1.0f)) * S * 0.5f, 1.0f);
        const float x = std::max (x0, margin);
        const float span = std::min (x1, right) - x;
        g.setColour (colour.withAlpha (alpha));
        g.fillRect (x, cy - a, std::max (span - (span > 3.0f ? 1.0f : 0.0f), 1.0f), 2.0f * a);
    }

    // Bars, and beats when zoomed into a section of at most two bars.
    const double B = shown.beats > 0.0 ? shown.beats : shown.seconds / barSeconds (shown.tempo) * 4.0;
    // Beat lines appear when zoomed on at most 8 beats, otherwise bar lines: in a 16-beat loop a
    // section from 0.25 to 0.5 spans 4 beats, so it gets beat lines.
    const double step = zoomed && (double) (s.hi - s.lo) * B <= 8.0 ? 1.0 : 4.0;
    // Draws at most maxGridLines lines, and only when at least one line falls inside the loop.
    if (B >= 1.0 && B / step <= (double) maxGridLines && B - 0.01 > step)
    {
        for (double b = step; b < B - 0.01; b += step)
        {
            const float x = xOf ((float) (b / B));
            if (x <= margin || x >= right)
                continue;
            // Lines that fall on a whole bar are drawn brighter than beat lines.
            const bool barLine = std::fmod (b, 4.0) < 0.01;
            g.setColour (palette.dim.withAlpha ((juce::uint8) (barLine ? 0x66 : 0x33)));
            g.fillRect (std::trunc (x), y0, 1.0f, S);
        }
    }

    if (! s.whole())
    {
        g.setColour (c);
        for (const float x : { xOf (s.lo), xOf (s.hi) })
        {
            // Allows 1 pixel of slack so a handle on the strip's edge still shows.
            if (x < margin - 1.0f || x > right + 1.0f)
                continue;
            g.fillRect (x - 1.0f, y0, 2.0f, S);
            g.fillRoundedRectangle (x - 5.0f, y0 - 2.0f, 10.0f, 8.0f, 2.0f);
        }
    }

    // The playhead is a faint 5-pixel band with a 1.5-pixel line over it.
    const float px = xOf (position);
    if (px >= margin && px <= right)
    {
        g.setColour (c.withAlpha ((juce::uint8) 0x4c));
        g.fillRect (px - 2.0f, y0, 5.0f, S);
        g.setColour (palette.text);
        g.fillRect (px - 0.5f, y0, 1.5f, S);
    }
}

void LoopDisplay::paintFooter (juce::Graphics& g, juce::Rectangle<float> footer, int state, int points,
                               juce::Colour dimText)
{
    const auto& palette = getPalette (currentSkin());
    // The place value is rounded, so 0 gives the through-effects text and any value that rounds to
    // nonzero gives the on-top text.
    juce::String text = std::round (shown.place) == 0.0f
                            ? "THROUGH FX: the loop plays back through the vimo and every effect"
                            : "ON TOP: the loop is the finished sound (effects changed now don't touch it)";
    if (shown.locked)
        text += dotted ("LOCKED TO THE ") + (shown.hostKnown ? "DAW'S BARS" : "BAR");
    const auto font = LookAndFeel::font (12.0f);
    g.setColour (mutedText (palette));
    g.setFont (font);
    g.drawText (text, footer, juce::Justification::centredLeft, true);

    // Cleared on every paint, so while recording or with no points there is no key for the mouse
    // handlers to hit.
    dragArea = {};
    if (state == Looper::recording || points <= 0)
        return;

    const float W = footer.getWidth(), right = footer.getRight();
    // The key is as wide as its text plus 18 pixels, but never wider than the footer.
    const float kb = std::min (W, font.getStringWidthFloat (dragKeyText) + 18.0f);
    // The key extends 3 pixels above and below the footer line.
    dragArea = { right - kb, footer.getY() - 3.0f, std::max (kb, 0.0f), std::max (footer.getHeight() + 6.0f, 0.0f) };
    LookAndFeel::drawField (g, dragArea, overDragKey());
    g.setColour (palette.text.withAlpha ((juce::uint8) 0xd9));
    g.drawText (dragKeyText, dragArea, juce::Justification::centred, true);

    const auto s = section();
    if (s.whole())
        return;
    // For example lo 0.25 and hi 0.5 give "SECTION 25-50 %".
    const auto label = "SECTION " + juce::String ((int) std::round (100.0f * s.lo)) + "-"
                       + juce::String ((int) std::round (100.0f * s.hi)) + " %   ";
    g.setColour (dimText);
    // Right-aligned in the footer area left of the key, so the label ends beside it.
    g.drawText (label, footer.withWidth (W - kb), juce::Justification::centredRight, true);
}

//==============================================================================
void LoopDisplay::mouseMove (const juce::MouseEvent& e)
{
    // The cursor shows what a press here would do, using the same tests as mouseDown.
    const auto s = section();
    const float x = e.position.x;
    if (dragArea.contains (e.position))
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    else if (std::abs (x - xOf (s.start)) < handleReach || std::abs (x - xOf (s.end)) < handleReach)
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    else
        setMouseCursor (juce::MouseCursor::IBeamCursor);
    // Repaints so the drag key's hover look follows the mouse.
    repaint();
}

void LoopDisplay::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void LoopDisplay::beginSectionGesture()
{
    processor.params[(size_t) loopStart]->beginChangeGesture();
    processor.params[(size_t) loopEnd]->beginChangeGesture();
}

void LoopDisplay::endSectionGesture()
{
    processor.params[(size_t) loopStart]->endChangeGesture();
    processor.params[(size_t) loopEnd]->endChangeGesture();
}

void LoopDisplay::mouseDown (const juce::MouseEvent& e)
{
    // Reset on every press, so a learn click or a press without a loop leaves dragMode at nothing,
    // and the drag and up handlers then ignore it.
    dragDone = false;
    dragMode = nothing;
    if (isLearnClick (e) || ! loopPresent())
        return;

    if (dragArea.contains (e.position))
    {
        dragMode = dragOut;
        return;
    }

    // One undo step for the whole press, whatever the drag does to the two ends.
    processor.undoManager.beginNewTransaction();
    beginSectionGesture();

    const auto s = section();
    // Freezes the zoomed view for the length of the drag.
    heldLo = s.lo;
    heldHi = s.hi;
    const float x = e.position.x;
    // The start is tested first, so when both ends are within reach, as in a very short section,
    // the press grabs the start.
    if (std::abs (x - xOf (s.start)) < handleReach)
        dragMode = moveStart;
    else if (std::abs (x - xOf (s.end)) < handleReach)
        dragMode = moveEnd;
    else
    {
        dragMode = newSection;
        // The press point, snapped, is where a new section drag is anchored.
        anchor = snapped (fractionAt (x));
    }
}

void LoopDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMode == dragOut)
    {
        if (! dragDone && e.getDistanceFromDragStart() >= dragOutThreshold)
        {
            dragDone = true;   // at most one file per press, whatever follows
            startDragOut();
        }
        return;
    }
    if (dragMode == nothing)
        return;

    // Each drag event writes both ends, and all of these writes fall in the undo transaction the
    // press opened.
    const float f = snapped (fractionAt (e.position.x));
    const auto s = section();
    float start = s.start, end = s.end;
    if (dragMode == moveStart)
    {
        // Keeps start at least minimumSection below end: with end 0.5 and f 0.6, start becomes
        // 0.49.
        start = std::min (s.end - minimumSection, f);
    }
    else if (dragMode == moveEnd)
    {
        end = std::max (s.start + minimumSection, f);
    }
    else
    {
        // Small movements are ignored so a plain click sets no section, although the press has
        // already opened its gestures.
        if (e.getDistanceFromDragStart() < sectionThreshold)
            return;
        start = std::min (f, anchor);
        // Worked example: anchor 0.5 and f 0.3 give start 0.3 and end 0.5; when f equals the
        // anchor, end becomes start + 0.01.
        end = std::max (std::max (f, anchor), start + minimumSection);
    }
    setPlain (loopStart, start);
    setPlain (loopEnd, end);
    repaint();
}

void LoopDisplay::mouseUp (const juce::MouseEvent&)
{
    if (sectionDragOn())
        endSectionGesture();
    dragMode = nothing;
    repaint();   // a zoomed view follows the section now
}

void LoopDisplay::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isLearnClick (e) || dragArea.contains (e.position))
        return;

    // The second press opened its gestures already; close them so each end's gesture stays single.
    if (sectionDragOn())
        endSectionGesture();
    dragMode = nothing;

    processor.undoManager.beginNewTransaction();
    // Resets to the whole loop, with each end written inside its own gesture and both in one new
    // undo transaction.
    for (const auto& [index, value] : { std::pair { loopStart, 0.0f }, std::pair { loopEnd, 1.0f } })
    {
        auto* p = processor.params[(size_t) index];
        p->beginChangeGesture();
        p->setValueNotifyingHost (p->convertTo0to1 (value));
        p->endChangeGesture();
    }
    // The section is now the whole loop, so zooming is turned off.
    zoomed = false;
    repaint();
}

//==============================================================================
void LoopDisplay::startDragOut()
{
    // The drag is offered only when the saved file exists on disk.
    const auto file = saveLoopFile (processor.engine.looper);
    if (file.existsAsFile())
        offerFile (file);
}

void LoopDisplay::offerFile (const juce::File& file)
{
    // Passing false lets the drop target copy the file but not move it.
    juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, false, this);
}
} // namespace vimo::zemb::ui
