/*
 * Shows a credits overlay that covers its parent. `build` turns the entries into positioned
 * `Item`s, `paint` draws them with a timed fade-in and a drifting glow, and the mouse and key
 * handlers scroll, highlight or close the page. `showOver` attaches the page and starts it, and
 * each resize runs `build` again. `elapsed`, advanced by the timer, drives both the fade of each
 * item (by its build `order`) and the glow's position. `scroll` is subtracted from item y values
 * both when drawing and when hit-testing, and `hover` carries the index of the name under the
 * pointer from `mouseMove` to `paint`.
 */
#include "ui/editor/CreditsPage.h"

#include "ui/editor/CreditsEntries.h"

#include <cmath>

namespace vimo::thanks
{
namespace
{
// The colours are ARGB; the glow's edge has zero alpha, so the radial gradient fades to nothing.
const juce::Colour plateTop { 0xff161615 }, plateBottom { 0xff0c0c0b };
const juce::Colour glowCentre { 0x12fff4dc }, glowEdge { 0x00fff4dc };
const juce::Colour seamDark { 0x59000000 }, seamLight { 0x06ffffff };
const juce::Colour noteInk { 0xff8a877e }, labelInk { 0xff56544e }, nameInk { 0xffdcd8cc };
} // namespace

Page::Page (const juce::String& product) : productName (product)
{
    // Without focus `keyPressed` would never see Escape or the scroll keys; `showOver` grabs it.
    setWantsKeyboardFocus (true);
}

juce::Font Page::engraved (float height, float kerning)
{
    return juce::Font (height, juce::Font::plain).withExtraKerningFactor (kerning);
}

void Page::showOver (juce::Component& over)
{
    // Repeated calls reuse the same parent; `addChildComponent` adds the page hidden until
    // `setVisible` below.
    if (getParentComponent() != &over)
        over.addChildComponent (this);

    // A caller's own `onClose` is kept; otherwise closing just stops the timer and hides the page.
    if (! onClose)
        onClose = [this] { stopTimer(); setVisible (false); };

    // When this changes the size, `resized` runs and so `build`.
    setBounds (0, 0, over.getWidth(), over.getHeight());
    setVisible (true);
    // Every opening replays the fade from the first line at the top.
    scroll = 0;
    elapsed = 0;
    startTimer (fastMs);
    toFront (true);
    grabKeyboardFocus();
}

void Page::resized() { build ((float) getWidth(), (float) getHeight()); }

void Page::build (float W, float H)
{
    // A zero-sized page builds nothing and keeps its old items.
    if (W <= 0 || H <= 0)
        return;

    // The 30 px kept off the bottom matches `viewHeight` and holds the hint line. The column is at
    // most 1100 px with a 40 px margin each side: W = 900 gives cw = 820 and cl = 40.
    const float vh = H - 30;
    const float cw = std::min (1100.0f, W - 80);
    const float cl = (W - cw) / 2;

    // Names shrink half a point at a time until everything fits, but never below 11.
    for (float s = 17;; s -= 0.5f)
    {
        // Each attempt at a smaller size starts again from no items.
        items.clear();
        // Vertical gaps scale with the name size: k is 1 at 17 and about 0.65 at 11.
        const float k = s / 17;
        float y = 34 * k;
        float order = 0;

        auto addLine = [&] (const juce::String& text, juce::Font font, Style style, float height, float w)
        {
            // A requested width is used only if it fits the column; a 600 px note in an 500 px
            // column gets 500.
            const float width = (w > 0 && w <= cw) ? w : cw;
            items.push_back ({ text, font, (W - width) / 2, y, width, height, style, order++ });
            y += height;
        };

        addLine ("THANK YOU", engraved (12, 0.5f), label, 18, 0);
        addLine (productName + " exists because of these people.", engraved (11.5f, 0.05f), note, 18, 0);
        y += 22 * k;

        const auto nf = engraved (s, 0.1f);
        const float gap = 30 * k;
        // Row height follows the name size: 17 gives 29.75 px.
        const float rh = 1.75f * s;
        juce::StringArray row;
        std::vector<float> widths;
        float rw = 0;

        auto flush = [&]
        {
            if (row.isEmpty())
                return;
            // The row is centred in the column: two names of 100 and 150 px with a 30 px gap make
            // 280, so x starts at cl + (cw - 280) / 2.
            float total = gap * (float) (row.size() - 1);
            for (auto tw : widths)
                total += tw;
            float x = cl + (cw - total) / 2;
            for (int i = 0; i < row.size(); ++i)
            {
                // Each box is 2 px wider on both sides than the measured text, so the fitted draw
                // does not squeeze it.
                items.push_back ({ row[i], nf, x - 2, y, widths[(size_t) i] + 4, rh, name, order++ });
                x += widths[(size_t) i] + gap;
            }
            y += rh;
            row.clear();
            widths.clear();
        };

        for (const auto& entry : entries)
        {
            const juce::String text (juce::CharPointer_UTF8 (entry.text));
            const juce::String noteText (juce::CharPointer_UTF8 (entry.note));

            // Names are packed into rows. `rw` is the current row's width, gaps included, and a
            // name that would push it past `cw` starts a new row.
            if (entry.kind == 1)
            {
                const auto upper = text.toUpperCase();
                const float tw = nf.getStringWidthFloat (upper);
                // A name wider than the column on its own still goes alone on a row, because an
                // empty row never flushes.
                if (! row.isEmpty() && cw < rw + gap + tw)
                {
                    flush();
                    rw = 0;
                }
                rw += tw + (row.isEmpty() ? 0 : gap);
                row.add (upper);
                widths.push_back (tw);
                continue;
            }

            // Any non-name entry first places the names still waiting in the row.
            flush();
            if (entry.kind == 0)
            {
                y += 18 * k;
                addLine (text, engraved (10.5f, 0.6f), label, 20, 0);
                y += 8 * k;
            }
            else if (entry.kind == 4)
            {
                addLine (text.toUpperCase(), engraved (2.1f * s, 0.22f), heading, 2.6f * s, 0);
                // Notes of 91 characters or more get a 38 px box, room for a second line.
                addLine (noteText, engraved (13, 0), note, noteText.length() >= 91 ? 38.0f : 20.0f, 600);
            }
            else
            {
                y += 34 * k;
                addLine (text.toUpperCase(), engraved (1.15f * s, 0.16f), heading, 1.9f * s, 0);
                addLine (noteText, engraved (13, 0), note, 20, 600);
            }
            // The row was flushed above, so the next name starts a fresh width.
            rw = 0;
        }
        flush();
        contentHeight = y + 24 * k;

        // The loop ends at the first size that fits, or at 11 at most 13 passes in, where longer
        // content is left to scroll.
        if (s <= 11 || contentHeight <= vh)
            break;
    }

    // Content shorter than the view is centred by moving every item down by half the spare height.
    if (contentHeight < vh)
        for (auto& item : items)
            item.y += (vh - contentHeight) / 2;

    // After a resize the old scroll is clamped into the new range.
    scroll = juce::jlimit (0.0f, std::max (contentHeight - vh, 0.0f), scroll);
}

void Page::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    const float t = elapsed;

    g.setGradientFill ({ plateTop, 0, 0, plateBottom, 0, H, false });
    g.fillAll();

    // The glow swings between 0.08 W and 0.92 W, one full cycle about every 90 s.
    const float gx = (0.5f + 0.42f * std::sin (0.07f * t)) * W;
    g.setGradientFill ({ glowCentre, gx, 0.35f * H, glowEdge, gx + 0.55f * W, 0.35f * H, true });
    g.fillAll();

    // Each seam is a dark pixel column with a faint light one to its right.
    for (float at : { W / 4, W / 2, 3 * W / 4 })
    {
        const int x = (int) std::round (at);
        g.setColour (seamDark);
        g.fillRect (x, 0, 1, getHeight());
        g.setColour (seamLight);
        g.fillRect (x + 1, 0, 1, getHeight());
    }

    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        const float y = item.y - scroll;
        // Items wholly above or below the view are skipped.
        if (y + item.height < 0 || y > H)
            continue;
        // Each item starts 18 ms after the one before, from 0.25 s, and takes 0.6 s to reach full
        // alpha: order 50 starts at 1.15 s and is full at 1.75 s.
        const float a = juce::jlimit (0.0f, 1.0f, (t - 0.25f - 0.018f * item.order) / 0.6f);
        if (a <= 0)
            continue;

        // Headings share the name ink.
        const auto base = item.style == note ? noteInk : item.style == label ? labelInk : nameInk;
        float factor;
        // A hovered name is brightened by 1.25. Every other item ranges from 0.86 to 1.06 by its
        // distance from the glow centre, reaching 0.86 at half the width away.
        if (item.style == name && (int) i == hover)
            factor = 1.25f;
        else
            factor = 0.86f + 0.2f * juce::jlimit (0.0f, 1.0f, 1 - std::abs (item.x + item.width / 2 - gx) / (0.5f * W));
        const juce::Colour ink (base.getHue(), base.getSaturation(), std::min (1.0f, base.getBrightness() * factor), a);

        const auto box = juce::Rectangle<float> (item.x, y, item.width, item.height).toNearestInt();
        g.setFont (item.font);
        // A dark copy 1 px up and a faint light copy 1 px down give the engraved look under the
        // inked text.
        g.setColour (juce::Colours::black.withAlpha (0.75f * a));
        g.drawFittedText (item.text, box.translated (0, -1), juce::Justification::centred, 3, 0.9f);
        g.setColour (juce::Colours::white.withAlpha (0.05f * a));
        g.drawFittedText (item.text, box.translated (0, 1), juce::Justification::centred, 3, 0.9f);
        g.setColour (ink);
        g.drawFittedText (item.text, box, juce::Justification::centred, 3, 0.9f);

        if (item.style == label)
        {
            // Side rules 18 px clear of the text on either side.
            const float centre = item.x + item.width / 2;
            const float half = item.font.getStringWidthFloat (item.text) / 2;
            const float ruleY = y + item.height / 2;
            g.setColour (labelInk.withAlpha (0.6f * a));
            // Each side rule is 56 px long and 18 px from the text: the left one ends at centre -
            // half - 18.
            g.fillRect (centre - half - 74, ruleY, 56.0f, 1.0f);
            g.fillRect (centre + half + 18, ruleY, 56.0f, 1.0f);
        }
    }

    g.setFont (juce::Font (10.0f));
    // The hint fades in from 1.5 s and stops at 0.8 alpha, at 2.3 s.
    g.setColour (labelInk.withAlpha (juce::jlimit (0.0f, 0.8f, t - 1.5f)));
    // The scroll hint appears only when the content is taller than the view.
    g.drawText (contentHeight - (H - 30) > 0 ? "SCROLL = MOVE   CLICK OR ESC = CLOSE" : "CLICK OR ESC = CLOSE",
                juce::Rectangle<float> (0, H - 24, W, 16), juce::Justification::centred, false);
}

void Page::scrollBy (float delta)
{
    scroll = juce::jlimit (0.0f, std::max (contentHeight - viewHeight(), 0.0f), scroll + delta);
    repaint();
}

void Page::close()
{
    stopTimer();
    if (onClose)
        onClose();
}

void Page::mouseUp (const juce::MouseEvent&) { close(); }

void Page::visibilityChanged()
{
    if (! isVisible())
        stopTimer();
}

void Page::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A wheel turned up (positive deltaY) moves toward the top, 160 px per unit.
    scrollBy (-160.0f * wheel.deltaY);
}

bool Page::keyPressed (const juce::KeyPress& key)
{
    // Returning false lets modified keys go on to other listeners.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey || code == juce::KeyPress::escapeKey || code == juce::KeyPress::spaceKey)
    {
        close();
        return true;
    }

    float delta = 0;
    if (code == juce::KeyPress::upKey)            delta = -120;
    else if (code == juce::KeyPress::downKey)     delta = 120;
    else if (code == juce::KeyPress::pageUpKey)   delta = -500;
    else if (code == juce::KeyPress::pageDownKey) delta = 500;
    else return false;

    scrollBy (delta);
    return true;
}

void Page::mouseMove (const juce::MouseEvent& e)
{
    // The test uses the same scrolled boxes as `paint`; if boxes overlapped, the last matching one
    // would win.
    int found = -1;
    const auto p = e.position;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        if (item.style == name && juce::Rectangle<float> (item.x, item.y - scroll, item.width, item.height).contains (p))
            found = (int) i;
    }
    // Repainting happens only when the hovered name changes.
    if (found != hover)
    {
        hover = found;
        repaint();
    }
}

void Page::mouseExit (const juce::MouseEvent&)
{
    if (hover != -1)
    {
        hover = -1;
        repaint();
    }
}

void Page::timerCallback()
{
    // `elapsed` counts timer intervals, not wall time. Past 3 s the rate halves, which still keeps
    // the glow moving; checking for `fastMs` makes that switch happen once.
    elapsed += (float) getTimerInterval() / 1000.0f;
    if (elapsed > 3.0f && getTimerInterval() == fastMs)
        startTimer (slowMs);
    repaint();
}
} // namespace vimo::thanks
