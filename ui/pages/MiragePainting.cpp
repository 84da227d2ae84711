// How the scene is drawn, back to front: sky, glow and ground, the rings, the sun with its bands and
// rays, the shimmering mirage on the horizon, the road, a line for each of the last 36 bars, the lit
// window, the grains and the haze; then the tear of a sudden input, the text plates and the frame. The
// picture is painted into an image at the display's pixel scale so that the tear can shift strips of it.
#include "ui/pages/MirageView.h"

#include "ui/look/LookAndFeel.h"
#include "ui/look/Palette.h"
#include "ui/look/TextColours.h"

#include <cmath>
#include <utility>

namespace vimo::zemb::ui
{
namespace
{
// The text between the parts of a plate.
const juce::String& dot()
{
    static const juce::String separator (juce::CharPointer_UTF8 ("  \xc2\xb7  "));
    return separator;
}

// The scatter constants, one per use, so each use draws its own independent values.
constexpr std::uint32_t rayPace = 0xd3002cd9, rayPhase = 0x8356567b, rayLength = 0x33ac801d;
constexpr std::uint32_t mirageFirst = 0xa9728941, mirageSecond = 0xd1477470;
constexpr std::uint32_t wispDistance = 0xdd1f095e, wispSide = 0x04f3f48d, wispRise = 0x2cc8dfbc,
                        wispColour = 0x549dcaeb, wispPhase = 0x7c72b61a, wispAlpha = 0xa447a149;

// How far inside the scene's edge the window's tag stays.
constexpr float tagInset = 2.0f;

const juce::Colour warmWhite (0xfffff0d8), cyanFringe (0xff5adce6), redFringe (0xffff3c3c);

// A colour at a computed alpha, which may fall outside 0..1.
juce::Colour at (juce::Colour c, float alpha) { return c.withAlpha (juce::jlimit (0.0f, 1.0f, alpha)); }

float logPosition (float hz) { return std::log (juce::jlimit (20.0f, 20000.0f, hz) / 20.0f) / std::log (1000.0f); }

// A plate's size around the box of its text's glyphs.
std::pair<float, float> plateSize (juce::Rectangle<float> box, const juce::Font& font)
{
    return { box.getWidth() + 12.0f, font.getHeight() + 6.0f };
}
} // namespace

float MirageView::sceneHash (std::uint32_t i, std::uint32_t c) noexcept
{
    const std::uint32_t n = i * 0x165667b1u + c;
    const std::uint32_t m = n ^ (n >> 13);
    const std::uint32_t p = m * 0x4bf19f61u;
    const std::uint32_t q = (p & 0xffffffu) ^ (p >> 16);
    return (float) q / 16777216.0f;
}

void MirageView::plate (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                        juce::Justification justification, juce::Colour colour, juce::Font font)
{
    if (text.isEmpty())
        return;

    auto glyphs = vimo::descifre::setLine (text, font);
    const auto box = glyphs.getBoundingBox (0, -1, true);
    const auto [pw, ph] = plateSize (box, font);

    const int flags = justification.getFlags();
    const float x = (flags & juce::Justification::left) != 0    ? area.getX()
                    : (flags & juce::Justification::right) != 0 ? area.getRight() - pw
                                                                : area.getCentreX() - pw / 2.0f;
    const float y = (flags & juce::Justification::top) != 0      ? area.getY()
                    : (flags & juce::Justification::bottom) != 0 ? area.getBottom() - ph
                                                                 : area.getCentreY() - ph / 2.0f;
    const juce::Rectangle<float> r (x, y, pw, ph);

    g.setColour (getPalette (currentSkin()).deep.withAlpha ((juce::uint8) 0xbf));
    g.fillRoundedRectangle (r, 2.0f);

    // Centred as one line of text: the glyphs' box across, the font's height down.
    g.setColour (colour);
    glyphs.draw (g, juce::AffineTransform::translation (r.getCentreX() - box.getWidth() / 2.0f - box.getX(),
                                                         r.getY() + (ph - font.getHeight()) / 2.0f + font.getAscent()));
}

//==============================================================================
juce::String MirageView::windowTag() const
{
    const auto& r = reading;
    juce::String tag;
    if (r.songBar > 0)
        tag << "BAR " << windowSongBar() << dot();
    if (r.reach == 0)
        tag << juce::String (r.windowFar * r.secondsPerBar, 1) << " S BACK";
    else if (r.reach == 2 && r.songBar > 0)
        tag << r.songBar - windowSongBar() << " BARS AGO";   // whole bars, as the bar playing now is shown
    else
        tag << juce::roundToInt (r.windowFar) << " BARS AGO";
    return tag;
}

void MirageView::paint (juce::Graphics& g)
{
    const double t0 = juce::Time::getMillisecondCounterHiRes();
    if (! isTimerRunning())
        read();

    const float w = (float) getWidth(), h = (float) getHeight();
    const float s = juce::jlimit (1.0f, 2.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    pixelScale = s;
    const int pw = std::max (1, juce::roundToInt (w * s)), ph = std::max (1, juce::roundToInt (h * s));

    // Every pixel is opaque, so the image carries no alpha channel and copying it never blends. Cleared
    // when made: at a fractional scale the backdrop's last row may not cover the image's.
    if (! sceneImage.isValid() || sceneImage.getWidth() != pw || sceneImage.getHeight() != ph)
        sceneImage = juce::Image (juce::Image::RGB, pw, ph, true);
    {
        juce::Graphics ig (sceneImage);
        ig.addTransform (juce::AffineTransform::scale (s));
        paintScene (ig, { 0.0f, 0.0f, w, h });
    }

    const auto& palette = getPalette (currentSkin());
    juce::Graphics::ScopedSaveState saved (g);
    juce::Path corners;
    corners.addRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);
    g.reduceClipRegion (corners);
    g.drawImage (sceneImage, { 0.0f, 0.0f, w, h });

    // The tear: a band cut into twelve strips, shifted sideways along half a sine.
    if (flash > 0.02f)
    {
        const float fy = flashHeight * h, top = (h - fy) * flashX;
        const float amp = flash * flash * (3.0f - 2.0f * flash);
        for (int i = 1; i <= 12; ++i)
        {
            const float a = (float) (i - 1) / 12.0f, b = (float) i / 12.0f;
            g.setOpacity (1.0f);
            const int shift = (int) (flashSign * 18.0f * amp * std::sin (juce::MathConstants<float>::pi * (a + b) / 2.0f));
            g.drawImage (sceneImage, shift, (int) (top + fy * a), (int) w, (int) (fy / 12.0f),
                         0, juce::roundToInt (s * (top + fy * a)), pw, std::max (1, juce::roundToInt (s * fy / 12.0f)), false);
        }
    }

    const juce::Rectangle<float> area (10.0f, 8.0f, std::max (0.0f, w - 20.0f), std::max (0.0f, h - 16.0f));
    const auto& r = reading;
    plate (g, caption(), area, juce::Justification::topLeft, labelText (palette), LookAndFeel::font (14.0f));

    juce::String now ("NOW");
    if (r.songBar > 0)
        now << dot() << "BAR " << r.songBar;
    plate (g, now, area, juce::Justification::bottomLeft, palette.text, LookAndFeel::font (14.0f));

    if (hudLabel.isNotEmpty())
    {
        plate (g, hudTitle.shown (juce::Time::getMillisecondCounterHiRes()) + "  " + hudValue, area,
               juce::Justification::bottomRight, palette.text, LookAndFeel::font (15.0f));
    }
    else
    {
        juce::String hint;
        if (hover == window)
            hint << "DRAG THE WINDOW ALONG THE ROAD: " << (r.reach == 0 ? "FOCUS" : r.reach == 2 ? "THE BAR" : "BARS AGO")
                 << dot() << "SIDEWAYS: LENGTH";
        else if (hover == haze)
            hint << "RAISE THE HAZE OFF THE ROAD: BLUR";
        else if (hover == mirage)
            hint << "BRIGHTEN THE MIRAGE: VIMO MIX";
        else if (hover == sun)
            hint << "RAISE THE SUN: CUTOFF" << (r.filterActive ? "" : " (THE FILTER IS OFF)");
        if (hint.isNotEmpty())
            hint << dot() << "DOUBLE-CLICK: CAPTURE";
        plate (g, hint, area, juce::Justification::bottomRight, mutedText (palette), LookAndFeel::font (14.0f));
    }

    if (r.capturing)
        plate (g, "CAPTURE", area, juce::Justification::topRight, palette.text, LookAndFeel::font (15.0f));

    // The tag beside the window: 20 units above its middle, three quarters of a road half-width right,
    // moved in where that would put its plate past the scene's edge.
    const float farEnd = r.windowFar, length = r.windowLength;
    const auto tag = windowTag();
    const auto tagFont = LookAndFeel::font (14.0f);
    const auto [tagWidth, tagHeight] = plateSize (vimo::descifre::setLine (tag, tagFont).getBoundingBox (0, -1, true), tagFont);
    const float tagX = 0.5f * w + 0.75f * 0.62f * w / (1.0f + 0.32f * std::max (0.0f, farEnd));
    const float tagY = 0.42f * h + 0.62f * h / (1.0f + 0.32f * std::max (0.0f, farEnd - length / 2.0f)) - 20.0f + 9.0f - tagHeight / 2.0f;
    const juce::Rectangle<float> tagPlate (juce::jlimit (tagInset, std::max (tagInset, w - tagInset - tagWidth), tagX),
                                           juce::jlimit (tagInset, std::max (tagInset, h - tagInset - tagHeight), tagY),
                                           tagWidth, tagHeight);
    plate (g, tag, tagPlate, juce::Justification::topLeft, palette.accent, tagFont);

    g.setColour (palette.headingFace ? palette.line.brighter (0.1f) : palette.line);
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f), 4.0f, 1.0f);

    paintEnd = juce::Time::getMillisecondCounterHiRes();
    paintMs = paintEnd - t0;
}

//==============================================================================
void MirageView::strokeLine (juce::Graphics& g, float x1, float y1, float x2, float y2, float thickness)
{
    // A level or upright stroke is a rectangle, which fills far faster than the same outline as a path.
    const float half = 0.5f * thickness;
    if (y1 == y2)
    {
        g.fillRect (juce::Rectangle<float> (std::min (x1, x2), y1 - half, std::abs (x2 - x1), thickness));
        return;
    }
    if (x1 == x2)
    {
        g.fillRect (juce::Rectangle<float> (x1 - half, std::min (y1, y2), thickness, std::abs (y2 - y1)));
        return;
    }

    scratch.clear();
    scratch.addLineSegment ({ x1, y1, x2, y2 }, thickness);
    g.fillPath (scratch);
}

void MirageView::strokeScratch (juce::Graphics& g)
{
    juce::PathStrokeType (0.6f).createStrokedPath (stroked, scratch);
    g.fillPath (stroked);
}

void MirageView::paintScene (juce::Graphics& g, juce::Rectangle<float> area)
{
    using std::sin;
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    const auto& palette = getPalette (currentSkin());
    const auto& r = reading;
    const float x0 = area.getX(), y0 = area.getY(), w = area.getWidth(), h = area.getHeight();
    const float cx = x0 + 0.5f * w, hz = y0 + 0.42f * h, bottom = y0 + h;
    const auto Y = [&] (float d) { return hz + 0.62f * h / (1.0f + 0.32f * d); };
    const auto HW = [&] (float d) { return 0.62f * w / (1.0f + 0.32f * d); };

    const float o = juce::jlimit (0.0f, 1.0f, 5.0f * r.outLevel);
    const float env = outEnvelope;
    const bool live = r.vimoOn && (r.mode != 0 || r.capturing);

    const auto sunColour = palette.accent.interpolatedWith (palette.text, 0.55f * fade);
    const auto hazeBase = palette.headingFace ? palette.acid : palette.accent.interpolatedWith (palette.dim, 0.45f);
    const auto hazeColour = hazeBase.interpolatedWith (palette.text, 0.5f * fade);

    // The sun stands by the cutoff while the filter works, else where 2000 Hz would put it.
    const float strength = r.filterActive ? logPosition (r.cutoff) : 0.75f;
    const float height = r.filterActive ? logPosition (r.cutoff) : logPosition (2000.0f);
    const float sunY = hz - 0.072f * h - 0.22f * h * height;

    // 1. Backdrop: sky, glow and ground, rendered again only when what they depend on changes.
    {
        const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
        juce::String key;
        key << juce::String (strength, 2) << "|" << juce::String ((double) sunY) << "|" << juce::String (fade, 1) << "|"
            << (palette.headingFace ? "1" : "0") << "||" << juce::String ((double) w) << "x" << juce::String ((double) h)
            << "|" << juce::String (s, 1);

        if (! backdrop.isValid() || key != backdropKey)
        {
            backdropKey = key;
            backdrop = juce::Image (juce::Image::RGB, std::max (1, juce::roundToInt (w * s)), std::max (1, juce::roundToInt (h * s)), true);
            juce::Graphics bg (backdrop);
            const auto toPixels = juce::AffineTransform::translation (-x0, -y0).scaled (s);

            // Each gradient fills only where it shows: the ground covers the sky below the horizon, and
            // the glow is clear beyond its radius. The glow is laid out in pixels: under a scaling
            // transform a radial gradient works out the transform at every pixel as well.
            {
                juce::Graphics::ScopedSaveState scaled (bg);
                bg.addTransform (toPixels);
                bg.setGradientFill ({ palette.deep.darker (0.4f), 0.0f, y0, palette.deep.brighter (0.05f), 0.0f, hz, false });
                bg.fillRect (area.withBottom (std::min (bottom, hz + 2.0f)));
            }
            const float glow = 0.8f * h;
            const auto centre = juce::Point<float> (cx, sunY).transformedBy (toPixels);
            bg.setGradientFill ({ at (sunColour, 0.1f + 0.16f * strength), centre, at (sunColour, 0.0f),
                                  centre + juce::Point<float> (glow * s, 0.0f), true });
            bg.fillRect (area.getIntersection ({ cx - glow, sunY - glow, 2.0f * glow, 2.0f * glow }).transformedBy (toPixels));
            bg.addTransform (toPixels);
            bg.setGradientFill ({ palette.deep.darker (0.1f), 0.0f, hz, palette.deep.darker (0.6f), 0.0f, bottom, false });
            bg.fillRect (juce::Rectangle<float> (x0, hz, w, std::max (0.0f, bottom - hz)));
        }
        g.drawImage (backdrop, area);
    }

    // 2. The sun breathes with the clock and swells with the output.
    const float R = 0.1f * h * (1.0f + 0.035f * sin (0.9f * clock) + 0.07f * env);
    const float sx = cx + 0.005f * h * sin (0.23f * clock), sy = sunY + 0.007f * h * sin (0.37f * clock + 1.1f);

    // 3. Rings from sudden loud output: start at the disc, spread to 3.5 R as they fade and thin.
    for (const float age : ripples)
    {
        if (age < 0.0f)
            continue;
        const float k = 1.0f - age, radius = R * (1.1f + 2.4f * (1.0f - k * k));
        g.setColour (at (warmWhite, 0.45f * k * k));
        g.drawEllipse (sx - radius, sy - radius, 2.0f * radius, 2.0f * radius, 0.6f * (1.0f + k));
    }

    // 4. The disc, paler when the filter is off.
    const float hf = hover == sun ? 1.0f : 0.85f;
    const juce::Rectangle<float> disc (sx - R, sy - R, 2.0f * R, 2.0f * R);
    g.setGradientFill ({ at (warmWhite, std::min (1.0f, (0.92f + 0.08f * env) * hf * (r.filterActive ? 1.0f : 0.45f))), sx, sy - R,
                         at (sunColour, hf * (r.filterActive ? 1.0f : 0.35f)), sx, sy + R, false });
    g.fillEllipse (disc);

    // 5. Dark bands drifting down the disc, thicker toward its bottom.
    {
        juce::Graphics::ScopedSaveState clipped (g);
        scratch.clear();
        scratch.addEllipse (disc);
        g.reduceClipRegion (scratch);
        g.setColour (palette.deep.brighter (0.04f));
        const float sp = 0.15f * R, offset = std::fmod (3.0f * travel + (2.0f + 10.0f * env) * clock, sp);
        const float A = 0.04f + 0.08f * env;
        for (int k = 0; k <= 6; ++k)
        {
            const float y = sy + 0.05f * R + (float) k * sp + offset;
            if (y > sy + R)
                continue;
            g.fillRect (juce::Rectangle<float> (sx - R + sin (2.1f * clock + 1.3f * (float) k) * R * A, y, 2.0f * R,
                                                (0.6f + 0.5f * (float) k) * (1.0f + 0.25f * sin (1.7f * clock + (float) k))));
        }
    }

    // 6. Rays.
    for (std::uint32_t i = 0; i < 44; ++i)
    {
        const float hA = sceneHash (i, rayPace), hB = sceneHash (i, rayPhase), hC = sceneHash (i, rayLength);
        const float theta = twoPi * (float) i / 44.0f + 0.06f * clock + 0.03f * sin ((float) i + travel);
        const float f = 0.5f + 0.5f * sin ((0.6f + 0.5f * hA) * clock + 6.28f * hB);
        const float L = 1.2f + 0.9f * hC * (0.7f + 0.3f * f), b = 0.4f + 0.6f * f;
        const float c = std::cos (theta), sn = sin (theta);
        const float inner = 1.08f * R, outer = R * (L + 1.5f * env * b);
        g.setColour (at (warmWhite, (0.65f + 0.35f * f) * (0.07f + 0.09f * strength) * (1.0f + 0.5f * env)));
        strokeLine (g, sx + inner * c, sy + inner * sn, sx + outer * c, sy + outer * sn);
    }

    // 7. The mirage: 72 columns over the window's loudness, each with a wavering reflection.
    {
        const float B = (0.12f + 0.75f * r.mix) * (live ? 1.0f : 0.45f) * (hover == mirage ? 1.3f : 1.0f);
        const float Aw = (1.0f - fade) * (0.3f + 6.0f * r.blur);
        for (int i = 0; i < 72; ++i)
        {
            const float t = (float) i / 71.0f;
            const float x = cx - 0.31f * w + 0.62f * w * t;
            const float H = 0.114f * h * (0.04f + 0.96f * r.windowPeaks[(size_t) i]);
            const bool inWindow = t > 1.0f / 6.0f && t < 5.0f / 6.0f;
            const auto colour = inWindow ? sunColour : hazeColour;
            const float k = inWindow ? 0.32f : 0.14f;
            const float j1 = 0.85f + 0.15f * sceneHash ((std::uint32_t) i, mirageFirst);
            const float j2 = 0.85f + 0.15f * sceneHash ((std::uint32_t) i, mirageSecond);

            g.setColour (at (colour, 1.2f * k * B));
            strokeLine (g, x, hz, x, hz - H * j1);
            strokeLine (g, x + 1.6f, hz, x + 1.6f, hz - H * j2);

            const auto reflection = [&] (float shift)
            {
                scratch.clear();
                for (int q = 0; q <= 5; ++q)
                {
                    const float sq = (float) q / 5.0f;
                    const juce::Point<float> point (x + shift + 0.8f + Aw * sq * sin (2.2f * travel + 0.7f * (float) i + 1.8f * (float) q),
                                                    hz + 0.9f * H * sq);
                    if (q == 0)
                        scratch.startNewSubPath (point);
                    else
                        scratch.lineTo (point);
                }
                strokeScratch (g);
            };
            g.setColour (at (colour, 1.3f * k * B));
            reflection (0.0f);
            if (fade < 0.5f && i % 2 == 0)
            {
                g.setColour (at (cyanFringe, 0.22f * k * B));
                reflection (2.0f);
                g.setColour (at (redFringe, 0.22f * k * B));
                reflection (-2.0f);
            }
        }
    }

    // 8. The road: 29 lines fanning out from just short of the vanishing point.
    for (int k = -14; k <= 14; ++k)
    {
        const float spread = (float) k * 0.62f * w / 7.0f;
        g.setColour (std::abs (k) <= 1 ? sunColour.withAlpha ((juce::uint8) 0x38) : hazeColour.withAlpha ((juce::uint8) 0x1a));
        strokeLine (g, cx + spread, bottom + 2.0f, cx + 0.004f * spread, hz);
    }

    // 9. One line across for each of the last 36 bars, every fourth marked, loud bars glowing.
    for (int j = 0; j < 36; ++j)
    {
        const float d = (float) j;
        g.setColour (at (hazeColour, 0.35f * r.farPeaks[(size_t) j] + (j % 4 == 0 ? 0.12f : 0.05f)));
        strokeLine (g, cx - 2.0f * HW (d), Y (d), cx + 2.0f * HW (d), Y (d));
    }

    // 10. The window: nine rungs across, 25 rails along.
    const float nearEnd = juce::jlimit (0.0f, 36.0f, r.windowFar - r.windowLength);
    const float farEnd = juce::jlimit (0.0f, 36.0f, r.windowFar);
    {
        const float bw = (live ? 0.3f + 0.45f * o : 0.14f) * (hover == window ? 1.4f : 1.0f);
        for (int m = 0; m <= 8; ++m)
        {
            const float d = nearEnd + (farEnd - nearEnd) * (float) m / 8.0f;
            g.setColour (m == 0 || m == 8 ? at (warmWhite, 0.55f + 0.4f * bw) : at (sunColour, bw));
            strokeLine (g, cx - 0.9f * HW (d), Y (d), cx + 0.9f * HW (d), Y (d));
        }
        g.setColour (at (sunColour, 0.8f * bw));
        for (int m = -12; m <= 12; ++m)
        {
            const float f = 0.9f * (float) m / 12.0f;
            strokeLine (g, cx + f * HW (nearEnd), Y (nearEnd), cx + f * HW (farEnd), Y (farEnd));
        }
    }

    // 11. Grains: short strands rising where the vimo sounds, taller when loud, smaller far away.
    g.setColour (at (warmWhite, 0.5f + 0.4f * o));
    for (const float d : r.grainDistances)
    {
        if (! (d >= nearEnd && d <= farEnd))
            continue;
        for (int m = -2; m <= 2; ++m)
        {
            // A two-point path stroked with flat ends: the same outline as a line segment.
            const float x = cx + 0.18f * (float) m * HW (d);
            strokeLine (g, x, Y (d), x + 1.5f * sin (3.0f * travel + (float) m + 2.0f), Y (d) - 2.0f * (6.0f + 18.0f * o) / (1.0f + 0.32f * d));
        }
    }

    // 12. Haze: wisps rising off the road, most of them near the listener, more with more blur.
    {
        const int count = 30 + (int) (130.0f * r.blur);
        const float hb = 0.35f + 0.65f * juce::jlimit (0.0f, 1.0f, 5.0f * r.inLevel);
        const float sA = (0.1f + 0.1f * r.blur) * (hover == haze ? 1.5f : 1.0f);
        for (std::uint32_t n = 0; n < (std::uint32_t) count; ++n)
        {
            const float d = 9.0f * std::pow (sceneHash (n, wispDistance), 1.6f);
            const float x = cx + (2.0f * sceneHash (n, wispSide) - 1.0f) * HW (d), y = Y (d);
            const float rise = -(40.0f + 120.0f * sceneHash (n, wispRise)) * hb * (h / 290.0f) / (1.0f + 0.25f * d);
            const float phi = 6.28f * sceneHash (n, wispPhase);
            const float aK = 0.6f + 0.6f * sceneHash (n, wispAlpha);
            const auto colour = sceneHash (n, wispColour) < 0.4f ? sunColour : hazeColour;

            for (int j = 0; j < 3; ++j)
            {
                scratch.clear();
                for (int q = 0; q <= 3; ++q)
                {
                    const float sq = (float) j / 3.0f + (float) q / 9.0f;
                    const juce::Point<float> point (x + 1.2f * sin (23.0f * sq + phi) + 5.0f * sq * sin (2.0f * travel + 7.0f * sq + phi),
                                                    y + sq * rise);
                    if (q == 0)
                        scratch.startNewSubPath (point);
                    else
                        scratch.lineTo (point);
                }
                g.setColour (at (colour, (1.0f - 0.35f * (float) j) * sA * aK));
                strokeScratch (g);
            }
        }
    }
}
} // namespace vimo::zemb::ui
