// The painters pages and overlays call directly: the rounded field, the module panel with its
// ON/OFF key, number badge and title, and the ON/OFF key itself.
#include "ui/look/LookAndFeel.h"

#include "ui/look/TextColours.h"

#include <algorithm>

namespace vimo::zemb
{
namespace
{
juce::Colour alpha (juce::Colour c, int a) { return c.withAlpha ((juce::uint8) a); }

// Moves each edge half a pixel in so a one-pixel stroke stays inside: (10, 20, 100, 40) becomes
// (10.5, 20.5, 99, 39); sizes under one pixel clamp to zero.
juce::Rectangle<float> insetByHalf (juce::Rectangle<float> r)
{
    return { r.getX() + 0.5f, r.getY() + 0.5f, std::max (r.getWidth() - 1.0f, 0.0f),
             std::max (r.getHeight() - 1.0f, 0.0f) };
}

// "01 THE MIRAGE": two digits and a space, then at least one more character.
bool hasNumberBadge (const juce::String& title)
{
    // Needing four characters leaves at least one after the space, so the text after the badge is
    // never empty; "12 " alone gets no badge.
    return title.length() >= 4 && juce::CharacterFunctions::isDigit (title[0])
        && juce::CharacterFunctions::isDigit (title[1]) && title[2] == ' ';
}

// Moves the left edge right by amount and keeps the right edge: a 260-wide box less 42 is 218 wide
// at x + 42.
juce::Rectangle<float> lessOnTheLeft (juce::Rectangle<float> r, float amount)
{
    return { r.getX() + amount, r.getY(), std::max (r.getWidth() - amount, 0.0f), r.getHeight() };
}

// Open L shapes with legs of 12 at the four corners of the frame.
juce::Path cornerMarks (juce::Rectangle<float> i)
{
    constexpr float leg = 12.0f;
    const float l = i.getX(), t = i.getY(), r = i.getRight(), b = i.getBottom();
    // Four separate subpaths, each from a vertical leg through its corner to a horizontal one, so
    // no line joins two corners; a frame under 24 pixels makes the legs overlap.
    juce::Path marks;
    marks.startNewSubPath (l, t + leg);
    marks.lineTo (l, t);
    marks.lineTo (l + leg, t);
    marks.startNewSubPath (r - leg, t);
    marks.lineTo (r, t);
    marks.lineTo (r, t + leg);
    marks.startNewSubPath (l, b - leg);
    marks.lineTo (l, b);
    marks.lineTo (l + leg, b);
    marks.startNewSubPath (r - leg, b);
    marks.lineTo (r, b);
    marks.lineTo (r, b - leg);
    return marks;
}
} // namespace

void LookAndFeel::drawField (juce::Graphics& g, juce::Rectangle<float> area, bool hover)
{
    const auto& p = getPalette (currentSkin());
    // The display-face skin draws a translucent box with 3-pixel corners whose ground and accent
    // outline grow more opaque under the mouse (about 70 to 95 and 25 to 50 per cent); the other
    // draws an opaque capsule.
    if (p.headingFace)
    {
        g.setColour (alpha (p.deep, hover ? 0xf2 : 0xb2));
        g.fillRoundedRectangle (area, 3.0f);
        g.setColour (alpha (p.accent, hover ? 0x80 : 0x40));
        g.drawRoundedRectangle (area, 3.0f, 1.0f);
    }
    else
    {
        const float r = area.getHeight() / 2.0f;
        g.setColour (hover ? p.raised.brighter (0.08f) : p.raised);
        g.fillRoundedRectangle (area, r);
        g.setColour (p.line.brighter (0.1f));
        g.drawRoundedRectangle (area, r, 1.0f);
    }
}

void LookAndFeel::drawPanel (juce::Graphics& g, juce::Rectangle<float> area, float corner,
                             const juce::String& title, int power)
{
    const auto& p = getPalette (currentSkin());
    const float x = area.getX(), y = area.getY();
    const auto frame = insetByHalf (area);

    if (p.headingFace)
    {
        g.setGradientFill (juce::ColourGradient::vertical (alpha (p.panel.brighter (0.06f), 0xeb), y,
                                                           alpha (p.deep, 0xeb), y + area.getHeight()));
        g.fillRoundedRectangle (area, 3.0f);
        g.setColour (alpha (p.accent, 0x24));
        g.drawRoundedRectangle (frame, 3.0f, 1.0f);
        g.setColour (alpha (p.accent, 0xa6));
        // Mitered joins and butt caps keep each corner point sharp and end each leg square,
        // exactly 12 pixels long.
        g.strokePath (cornerMarks (frame),
                      juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    else
    {
        g.setColour (p.panel);
        g.fillRoundedRectangle (area, corner);
        g.setColour (p.line);
        g.drawRoundedRectangle (frame, corner, 1.0f);
    }

    if (title.isEmpty())
        return;

    const bool hasKey = power >= 0;
    // The title row is 260 by 22 from 16, 10 inside the panel; the 18-high key drawn from y + 12
    // shares its centre line at y + 21.
    juce::Rectangle<float> box (x + 16.0f, y + 10.0f, 260.0f, 22.0f);
    if (hasKey)
    {
        drawPowerKey (g, { x + 16.0f, y + 12.0f, 34.0f, 18.0f }, power != 0, false);
        // Both skins start the text at the same place: with a key and a badge it begins at x + 86,
        // as 16 + 42 + 28 here, or 16 + 31 + 28 + 11 with the display face, whose badge sits 11
        // further right.
        box = lessOnTheLeft (box, p.headingFace ? 31.0f : 42.0f);
    }

    auto text = title;
    const bool badge = hasNumberBadge (title);
    if (badge)
    {
        const juce::Rectangle<float> b (box.getX() + (p.headingFace ? 11.0f : 0.0f),
                                        box.getY() + box.getHeight() / 2.0f - 8.0f, 22.0f, 16.0f);
        // A module that is off dims the badge to about 35 per cent, else 85; no key (power below
        // 0) counts as on.
        g.setColour (alpha (p.text, power == 0 ? 0x59 : 0xd9));
        g.fillRoundedRectangle (b, 2.0f);
        g.setColour (p.deep);
        g.setFont (font (14.0f));
        g.drawText (title.substring (0, 2), b, juce::Justification::centred, true);
        // The two digits go in the badge; the title text resumes after the space.
        text = title.substring (3);
        box = lessOnTheLeft (box, 28.0f);
    }

    if (p.headingFace)
    {
        // A small accent square stands before a title that has neither key nor badge, in the 11
        // pixels the shift below frees.
        if (! hasKey && ! badge)
        {
            g.setColour (p.accent);
            g.fillRect (box.getX(), box.getY() + box.getHeight() / 2.0f - 2.0f, 4.0f, 4.0f);
        }
        g.setColour (alpha (p.text, power == 0 ? 0x66 : 0xbf));
        g.setFont (heading (11.0f));
        box = lessOnTheLeft (box, 11.0f);
    }
    else
    {
        g.setColour (power == 0 ? mutedText (p) : labelText (p));
        g.setFont (font (13.5f));
    }
    g.drawText (text, box, juce::Justification::centredLeft, true);
}

void LookAndFeel::drawPowerKey (juce::Graphics& g, juce::Rectangle<float> area, bool on, bool hover)
{
    const auto& p = getPalette (currentSkin());
    // The display face gives the key 3-pixel corners; otherwise it is a capsule.
    const float r = p.headingFace ? 3.0f : area.getHeight() / 2.0f;

    juce::Colour label;
    if (on)
    {
        // A halo 2 pixels wider on each side with a 2-pixel larger radius keeps its corners
        // concentric with the key's.
        g.setColour (alpha (p.accent, 0x40));
        g.fillRoundedRectangle (area.getX() - 2.0f, area.getY() - 2.0f, std::max (area.getWidth() + 4.0f, 0.0f),
                                std::max (area.getHeight() + 4.0f, 0.0f), r + 2.0f);
        g.setColour (p.accent);
        g.fillRoundedRectangle (area, r);
        label = p.deep;
    }
    else
    {
        g.setColour (p.deep);
        g.fillRoundedRectangle (area, r);
        // An off key draws its outline and label in one colour, lifted to the text colour on
        // hover.
        label = hover ? p.text : labelText (p);
        g.setColour (label);
        g.drawRoundedRectangle (insetByHalf (area), r, 1.2f);
    }

    g.setColour (label);
    // For the panel's 18-high key, heading gets 10.44 and raises it to its 8.66 floor, since 0.72
    // of 10.44 is 7.52; font gets 12.96 and lifts it to 14.
    g.setFont (p.headingFace ? heading (std::min (0.58f * area.getHeight(), 10.5f))
                             : font (std::min (0.72f * area.getHeight(), 14.0f)));
    g.drawText (on ? "ON" : "OFF", area, juce::Justification::centred, true);
}
} // namespace vimo::zemb

namespace vimo::zemb
{
void LookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                juce::TextLayout& textLayout)
{
    constexpr float corner = 4.0f;
    constexpr int iconColumn = 80;   // what the alert window's layout keeps left of its text
    constexpr float iconSize = 40.0f, textTop = 30.0f;

    // The 2-pixel outline is stroked on the box edge; the fill is clipped one pixel in, so it
    // leaves the outline's inner half visible.
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), corner, 2.0f);
    const auto bounds = alert.getLocalBounds().reduced (1);
    g.reduceClipRegion (bounds);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), corner);

    int textLeft = bounds.getX();
    const auto type = alert.getAlertType();
    if (type != juce::MessageBoxIconType::NoIcon)
    {
        // The 40-pixel icon is centred in the 80-pixel column, 20 from its left, its top level
        // with the text at 30.
        const juce::Rectangle<float> box ((float) bounds.getX() + ((float) iconColumn - iconSize) / 2.0f, textTop,
                                          iconSize, iconSize);
        juce::Path icon;
        juce::Rectangle<float> glyphArea = box;
        juce::Colour colour;
        juce::juce_wchar glyph;
        if (type == juce::MessageBoxIconType::WarningIcon)
        {
            icon.addTriangle (box.getCentreX(), box.getY(), box.getRight(), box.getBottom(), box.getX(), box.getBottom());
            icon = icon.createPathWithRoundedCorners (3.0f);
            glyphArea = box.withTrimmedTop (iconSize * 0.3f);
            colour = juce::Colour (0x66ff2a00);
            glyph = '!';
        }
        else
        {
            icon.addEllipse (box);
            colour = juce::Colour (0xff00b0b9).withAlpha (0.4f);
            glyph = type == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
        }
        juce::GlyphArrangement marks;
        marks.addFittedText ({ iconSize * 0.55f, juce::Font::bold }, juce::String::charToString (glyph), glyphArea.getX(),
                             glyphArea.getY(), glyphArea.getWidth(), glyphArea.getHeight(), juce::Justification::centred,
                             1);
        marks.createPath (icon);
        // Even-odd filling turns the glyph outline, added to the same path, into a hole through
        // the shape.
        icon.setUsingNonZeroWinding (false);
        g.setColour (colour);
        g.fillPath (icon);
        textLeft += iconColumn;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, juce::Rectangle<int> (textLeft, (int) textTop, bounds.getWidth(),
                                              bounds.getHeight() - getAlertWindowButtonHeight() - 20)
                            .toFloat());
}
} // namespace vimo::zemb
