// The editor's own drawing under its controls: the ground (a dusk sky with a faint grid and a fixed
// field of stars in SPACE), the product word and the deciphering title, the IN and OUT meters, the
// field behind the preset keys and the status line with the HOLDING line.
#include "ui/editor/VimoZembEditor.h"

#include "processor/VimoZembProcessor.h"
#include "ui/look/TextColours.h"

#include <cmath>

namespace
{
using vimo::zemb::LookAndFeel;

const vimo::zemb::Palette& palette() { return vimo::zemb::getPalette (vimo::zemb::currentSkin()); }

// How many meter steps (0..10) a level lights: ten steps over 60 dB.
int meterSteps (float level)
{
    const float dB = level > 0.0f ? std::max (-60.0f, 20.0f * std::log10 (level)) : -60.0f;
    const float v = juce::jlimit (0.0f, 10.0f, (dB + 60.0f) / 60.0f * 10.0f);
    return (int) std::ceil (v);
}

// The step count each of the eight segments needs: the last two share the top of the scale.
constexpr int segmentThreshold[] = { 1, 2, 3, 4, 6, 7, 8, 9 };
} // namespace

void VimoZembEditor::paint (juce::Graphics& g) { g.fillAll (palette().background); }

void VimoZembEditor::paintContent (juce::Graphics& g)
{
    const auto& p = palette();
    paintGround (g);

    g.setFont (LookAndFeel::heading (10.5f));
    g.setColour (p.text.withAlpha ((juce::uint8) 0xbf));
    g.drawText ("VIMO", juce::Rectangle<float> (25, 10, 120, 14), juce::Justification::centredLeft, true);

    paintTitle (g);
    paintMeters (g);

    const auto labelColour = vimo::zemb::labelText (p);
    if (status.isNotEmpty())
    {
        const bool learning = proc.midiMap->learnTarget.load() >= 0;
        g.setColour (learning ? p.accent : labelColour);
        g.setFont (LookAndFeel::font (11.5f));
        g.drawFittedText (status, { 24, 619, 476, 18 }, juce::Justification::centredLeft, 1, 0.8f);
    }
    if (holdingText.isNotEmpty())
    {
        g.setColour (p.acid);
        g.setFont (LookAndFeel::font (11.5f));
        g.drawFittedText (holdingText, { 500, 619, 476, 18 }, juce::Justification::centredRight, 1, 0.8f);
    }

    paintPresetField (g);
}

// The ground changes only with the skin and the window's size, so it is drawn once into an image at
// the display's pixel scale and copied on every paint after that: a repaint of the scene or a meter
// then costs a copy, not two gradients, a grid and 110 stars.
void VimoZembEditor::paintGround (juce::Graphics& g)
{
    const auto& p = palette();
    const float s = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int pw = std::max (1, juce::roundToInt ((float) content.getWidth() * s));
    const int ph = std::max (1, juce::roundToInt ((float) content.getHeight() * s));
    const auto key = juce::String ((int) vimo::zemb::currentSkin()) + "|" + juce::String (pw) + "x" + juce::String (ph);
    if (key != groundKey || ! groundImage.isValid())
    {
        groundImage = juce::Image (juce::Image::RGB, pw, ph, false);
        juce::Graphics ig (groundImage);
        ig.addTransform (juce::AffineTransform::scale ((float) pw / (float) content.getWidth(),
                                                       (float) ph / (float) content.getHeight()));
        ig.fillAll (p.background);
        if (p.headingFace)
            paintSky (ig);
        groundKey = key;
    }
    g.drawImage (groundImage, content.getLocalBounds().toFloat());
}

void VimoZembEditor::paintSky (juce::Graphics& g)
{
    const auto& p = palette();
    const float w = (float) content.getWidth(), h = (float) content.getHeight();

    g.setGradientFill ({ juce::Colour (0xb2120c22), 0.5f * w, 0, p.background.withAlpha ((juce::uint8) 0), 0.5f * w,
                         0.6f * h, false });
    g.fillAll();
    g.setGradientFill ({ juce::Colour (0x8c4a1f14), 0.4f * w, h + 40, juce::Colour (0x002a1022), 0.4f * w, 0.35f * h,
                         true });
    g.fillAll();

    g.setColour (p.accent.withAlpha ((juce::uint8) 0x1a));
    g.fillRect (0.0f, h - 2, w, 2.0f);

    g.setColour (p.accent.withAlpha ((juce::uint8) 0x06));
    for (float x = 0; x < w; x += 40)
        g.fillRect (x, 0.0f, 1.0f, h);
    for (float y = 0; y < h; y += 40)
        g.fillRect (0.0f, y, w, 1.0f);

    // The same stars on every paint: crowded towards the top, fading towards the horizon.
    juce::Random stars (2026);
    for (int i = 0; i < 110; ++i)
    {
        const float u1 = std::min (1.0f, stars.nextFloat());
        const float u2 = std::min (1.0f, stars.nextFloat());
        const float u3 = std::min (1.0f, stars.nextFloat());
        const float u4 = std::min (1.0f, stars.nextFloat());
        const float size = u3 < 0.1f ? 1.6f : 1.0f;
        const float strength = (1 - u2) * (0.06f + 0.25f * u4);
        const int alpha = strength <= 0 ? 0 : strength >= 1 ? 255 : (int) std::round (255.0f * strength);
        g.setColour (p.text.withAlpha ((juce::uint8) alpha));
        g.fillEllipse (u1 * w, u2 * u2 * h * 0.8f, size, size);
    }
}

void VimoZembEditor::paintTitle (juce::Graphics& g)
{
    const auto& p = palette();
    const auto font = LookAndFeel::heading (22.0f);
    const int tw = titleWidth();
    g.setColour (p.accent);
    g.setFont (font);

    const double now = juce::Time::getMillisecondCounterHiRes();
    const auto& cells = titleText.getCells();
    if (cells.empty() || titleText.getEnd() <= now)
    {
        g.drawText (titleText.getTarget(), juce::Rectangle<float> (24, 22, (float) tw + 8, 26),
                    juce::Justification::centredLeft, false);
        return;
    }

    // Glyph by glyph, each in the width of the character it lands on, on the still title's baseline.
    const auto kana = vimo::descifre::kanaTypeface();
    const float baseline = 35.0f + (std::round (font.getAscent()) - std::round (font.getDescent())) / 2.0f;
    float x = 24;
    for (const auto& cell : cells)
    {
        const float cellWidth = font.getStringWidthFloat (juce::String::charToString (cell.character));
        if (! cell.glyphs.isEmpty())
        {
            const int index = now < cell.start ? 0
                                               : juce::jlimit (0, cell.glyphs.size() - 1,
                                                               (int) std::floor ((now - cell.start) / vimo::descifre::Text::glyphMs));
            const auto glyph = cell.glyphs[index];
            const bool isKana = vimo::descifre::isKana (glyph) && kana != nullptr;
            const auto glyphFont = isKana ? juce::Font (kana).withHeight (1.3f * font.getHeight()) : font;
            const auto text = juce::String::charToString (glyph);
            const float glyphWidth = glyphFont.getStringWidthFloat (text);
            juce::GlyphArrangement arrangement;
            arrangement.addLineOfText (glyphFont, text, x + (cellWidth - glyphWidth) / 2, baseline);
            arrangement.draw (g);
        }
        x += cellWidth;
    }
}

void VimoZembEditor::paintMeters (juce::Graphics& g)
{
    const auto& p = palette();
    const int tw = titleWidth();

    g.setFont (LookAndFeel::font (10.5f));
    g.setColour (vimo::zemb::labelText (p));
    g.drawText ("IN", tw + 40, 17, 22, 9, juce::Justification::centredLeft, true);
    g.drawText ("OUT", tw + 40, 27, 22, 9, juce::Justification::centredLeft, true);

    const int steps[] = { meterSteps (shownIn), meterSteps (shownOut) };
    for (int m = 0; m < 2; ++m)
        for (int i = 0; i < 8; ++i)
        {
            const bool lit = steps[m] >= segmentThreshold[i];
            g.setColour (! lit ? p.track : i == 7 ? p.acid : p.accent);
            g.fillRect (tw + 62 + 5 * i, m == 0 ? 19 : 29, 3, 5);
        }
}

void VimoZembEditor::paintPresetField (juce::Graphics& g)
{
    const auto& p = palette();
    const auto area = juce::Rectangle<int> (presetKey.getX() - 34, presetKey.getY(), presetKey.getWidth() + 68,
                                            presetKey.getHeight())
                          .toFloat();
    if (p.headingFace)
    {
        LookAndFeel::drawField (g, area, false);
        return;
    }

    const float corner = area.getHeight() / 2;
    g.setColour (p.deep);
    g.fillRoundedRectangle (area, corner);
    const auto rim = juce::Rectangle<float> (area.getX() + 0.5f, area.getY() + 0.5f, std::max (area.getWidth() - 1, 0.0f),
                                             std::max (area.getHeight() - 1, 0.0f));
    g.setColour (p.line);
    g.drawRoundedRectangle (rim, corner, 1.0f);
}
