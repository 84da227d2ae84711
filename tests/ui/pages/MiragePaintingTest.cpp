// How the scene paints: through one image at the display's pixel scale, over a backdrop rendered
// again only when what it shows changes, the same scatter every frame, the tear confined to its
// band, and plates and frame in the palette's colours. Pictures of it, still and moving, in both
// skins go to the build folder's pictures.
#include <gtest/gtest.h>

#include "engine/ParamIndex.h"
#include "processor/VimoZembProcessor.h"
#include "tests/support/UiMessages.h"
#include "tests/support/UiMouse.h"
#include "tests/support/UiPictures.h"
#include "tests/support/UiPixels.h"
#include "tests/ui/look/LookFixture.h"
#include "ui/pages/MirageView.h"

#include <cmath>

using namespace vimo;
using zemb::ui::MirageView;
namespace param = zemb::param;

namespace
{
constexpr int W = 576, H = 358;   // the scene as the PLAY page lays it out

struct MiragePainting : ::testing::Test, test::LookFixture
{
    MiragePainting() { view.setSize (W, H); }

    juce::Image paint (float scale = 1.0f)
    {
        return test::paintImage (view.getWidth(), view.getHeight(), [this] (juce::Graphics& g) { view.paint (g); },
                                 juce::Colours::black, scale);
    }
    void setPlain (int index, float value)
    {
        proc.params[(size_t) index]->setValueNotifyingHost (proc.params[(size_t) index]->convertTo0to1 (value));
    }
    static bool samePixels (const juce::Image& a, const juce::Image& b, int fromRow = 0, int toRow = -1)
    {
        if (toRow < 0)
            toRow = a.getHeight();
        for (int y = std::max (0, fromRow); y < std::min (toRow, a.getHeight()); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    VimoZembProcessor proc;
    MirageView view { proc };
};
} // namespace

TEST_F (MiragePainting, PaintsThroughAnImageAtTheDisplaysPixelScale)
{
    struct Case { int w, h; float scale; int pw, ph; float pixelScale; };
    const Case cases[] = {
        { 576, 358, 1.0f, 576, 358, 1.0f },   { 576, 358, 1.5f, 864, 537, 1.5f },
        { 576, 358, 2.0f, 1152, 716, 2.0f },  { 576, 358, 3.0f, 1152, 716, 2.0f },   // 3 is treated as 2
        { 576, 358, 0.5f, 576, 358, 1.0f },                                         // below 1 as 1
        { 575, 357, 1.5f, 862, 536, 1.5f },   // 862.5 and 535.5: halves to the even neighbour
        { 0, 0, 1.0f, 1, 1, 1.0f },
    };
    for (const auto& c : cases)
    {
        view.setSize (c.w, c.h);
        paint (c.scale);
        EXPECT_EQ (view.sceneImage.getWidth(), c.pw) << c.w << " at " << c.scale;
        EXPECT_EQ (view.sceneImage.getHeight(), c.ph) << c.w << " at " << c.scale;
        EXPECT_EQ (view.pixelScale, c.pixelScale) << c.w << " at " << c.scale;
        EXPECT_EQ (view.backdrop.getBounds(), view.sceneImage.getBounds());
    }
}

TEST_F (MiragePainting, BackdropIsRenderedAgainOnlyWhenWhatItShowsChanges)
{
    struct Case { const char* change; std::function<void()> apply; bool rendersAgain; };
    const Case cases[] = {
        { "vimo mix", [&] { setPlain (param::vimoMix, 0.3f); }, false },
        { "blur", [&] { setPlain (param::vimoBlur, 0.9f); }, false },
        { "levels", [&] { proc.engine.readouts.inLevel.store (0.4f); proc.engine.readouts.outLevel.store (0.3f); }, false },
        { "window", [&] { setPlain (168, 12.0f); }, false },
        { "hover", [&] { view.hover = MirageView::sun; }, false },
        { "animation", [&] { view.clock += 1.0f; view.travel += 0.5f; }, false },
        { "cutoff, filter off", [&] { setPlain (param::filterCutoff, 300.0f); }, false },
        { "filter type on", [&] { setPlain (param::filterType, 1.0f); }, true },
        { "cutoff, filter on", [&] { setPlain (param::filterCutoff, 5000.0f); }, true },
        { "filter switched off", [&] { setPlain (param::filterOn, 0.0f); }, true },
        { "fade by less than a step", [&] { view.fade = 0.04f; }, false },
        { "fade by a step", [&] { view.fade = 0.5f; }, true },
        { "skin", [&] { wear (zemb::currentSkin() == zemb::Skin::space ? zemb::Skin::vimo : zemb::Skin::space); }, true },
        { "size", [&] { view.setSize (W, H + 10); }, true },
    };

    paint();
    for (const auto& c : cases)
    {
        const auto* before = view.backdrop.getPixelData();
        c.apply();
        paint();
        EXPECT_EQ (view.backdrop.getPixelData() != before, c.rendersAgain) << c.change;
    }

    const auto* before = view.backdrop.getPixelData();
    paint (2.0f);
    EXPECT_NE (view.backdrop.getPixelData(), before) << "pixel scale";
}

TEST_F (MiragePainting, TheSameMomentPaintsTheSamePicture)
{
    setPlain (param::vimoBlur, 1.0f);   // the most wisps
    view.clock = 2.0f;
    view.travel = 0.7f;
    const auto first = paint();
    const auto second = paint();
    EXPECT_TRUE (samePixels (first, second));

    view.clock += 0.1f;
    EXPECT_FALSE (samePixels (first, paint()));

    // The scatter is a pure function of element and use, spread over 0..1.
    float low = 1.0f, high = 0.0f, sum = 0.0f;
    for (std::uint32_t i = 0; i < 1000; ++i)
    {
        const float v = MirageView::sceneHash (i, 0xdd1f095e);
        EXPECT_EQ (v, MirageView::sceneHash (i, 0xdd1f095e));
        low = std::min (low, v);
        high = std::max (high, v);
        sum += v;
    }
    EXPECT_GE (low, 0.0f);
    EXPECT_LT (high, 1.0f);
    EXPECT_NEAR (sum / 1000.0f, 0.5f, 0.05f);
    EXPECT_NE (MirageView::sceneHash (5, 0xdd1f095e), MirageView::sceneHash (5, 0x04f3f48d));
}

TEST_F (MiragePainting, TheTearShiftsOnlyTheRowsOfItsBand)
{
    const auto calm = paint();

    view.flash = 0.02f;
    EXPECT_TRUE (samePixels (calm, paint())) << "a flash of 0.02 draws no strip";

    view.flash = 1.0f;
    view.flashSign = -1.0f;
    view.flashX = 0.5f;
    view.flashHeight = 0.1f;
    const auto torn = paint();
    const float fy = 0.1f * H, top = (H - fy) * 0.5f;
    EXPECT_TRUE (samePixels (calm, torn, 0, (int) top - 1));
    EXPECT_TRUE (samePixels (calm, torn, (int) (top + fy) + 2));
    EXPECT_FALSE (samePixels (calm, torn, (int) top, (int) (top + fy)));

    // The middle strips move furthest: 17 units left at full flash. A strip reads its rows again (at
    // their own height), so compare whole rows by how far the torn one lies from the calm one shifted.
    const int row = (int) (top + fy * 0.5f);
    const auto distanceShifted = [&] (int shift)
    {
        int sum = 0;
        for (int x = 40; x < W - 40; ++x)
            sum += test::channelDistance (torn.getPixelAt (x, row), calm.getPixelAt (x + shift, row));
        return sum;
    };
    EXPECT_LT (distanceShifted (17), distanceShifted (0) / 2);
    EXPECT_LT (distanceShifted (17), distanceShifted (-17) / 2);
}

TEST_F (MiragePainting, FrameAndPlatesTakeTheSkinsColours)
{
    for (const auto skin : { zemb::Skin::vimo, zemb::Skin::space })
    {
        const auto& p = wear (skin);
        const auto image = paint();
        const auto frame = p.headingFace ? p.line.brighter (0.1f) : p.line;
        EXPECT_TRUE (test::colourNear (image.getPixelAt (W / 2, 0), frame, 2));
        EXPECT_TRUE (test::colourNear (image.getPixelAt (0, H / 2), frame, 2));

        // A plate on a plain ground: the deep colour at 0xbf, at the justified corner of the area.
        const auto ground = p.panel;
        const juce::Rectangle<float> area (10.0f, 8.0f, 300.0f, 100.0f);
        const auto plate = test::paintImage (320, 120, [&] (juce::Graphics& g)
        { MirageView::plate (g, "NOW", area, juce::Justification::bottomLeft, p.text, zemb::LookAndFeel::font (14.0f)); }, ground);
        const auto plateGround = ground.overlaidWith (p.deep.withAlpha ((juce::uint8) 0xbf));
        EXPECT_TRUE (test::colourNear (plate.getPixelAt (13, 104), plateGround, 2));   // 20 high: 14 + 6
        EXPECT_TRUE (test::colourNear (plate.getPixelAt (13, 86), ground, 0));
        EXPECT_TRUE (test::colourNear (plate.getPixelAt (8, 104), ground, 0));
        EXPECT_TRUE (test::colourNear (test::strongestInk (plate, { 10, 88, 60, 20 }, plateGround), p.text, 40));

        const auto empty = test::paintImage (320, 120, [&] (juce::Graphics& g)
        { MirageView::plate (g, "", area, juce::Justification::bottomLeft, p.text, zemb::LookAndFeel::font (14.0f)); }, ground);
        EXPECT_TRUE (test::isPlain (empty, empty.getBounds(), ground));
    }
}

TEST_F (MiragePainting, TheWindowsTagStaysInsideTheScene)
{
    // The window just behind now, so its tag starts nine tenths of the way across; a known song bar
    // makes the tag long: "BAR 12  ·  1.0 S BACK".
    setPlain (167, 0.0f);
    setPlain (param::vimoFocus, 0.0f);
    proc.engine.readouts.sourceSongBar.store (12);
    for (const auto skin : { zemb::Skin::vimo, zemb::Skin::space })
    {
        const auto& p = wear (skin);
        const auto image = paint();
        ASSERT_FLOAT_EQ (view.reading.windowFar, 0.5f);

        // The last units before the frame hold the plate's padding, never its text.
        for (int y = H / 2; y < H - 1; ++y)
            for (int x = W - 8; x < W - 2; ++x)
                ASSERT_FALSE (test::colourNear (image.getPixelAt (x, y), p.accent, 60)) << x << ", " << y;
        // The text is there, inside.
        EXPECT_TRUE (test::colourNear (test::strongestInk (image, { W / 2, H / 2, W / 2 - 8, H / 2 - 1 }, juce::Colours::black),
                                       p.accent, 60));
    }
}

//==============================================================================
namespace
{
// A scene with something to show: a few bars of beats in the memory, the vimo playing grains from
// two bars back, the filter open.
void playBeats (VimoZembProcessor& proc, double seconds)
{
    constexpr int block = 480;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    juce::Random random (3);
    const int blocks = (int) (seconds * 100.0);
    for (int n = 0; n < blocks; ++n)
    {
        // A hit every 0.25 s, louder on the beat, decaying over the next blocks.
        const int sinceHit = n % 25;
        const float accent = (n / 25) % 4 == 0 ? 0.6f : 0.25f;
        const float level = accent * std::exp (-0.35f * (float) sinceHit);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                buffer.setSample (ch, i, level * (random.nextFloat() * 2.0f - 1.0f));
        proc.processBlock (buffer, midi);
    }
}
} // namespace

TEST_F (MiragePainting, PicturesStillAndMovingInBothSkins)
{
    setPlain (param::vimoMode, 2.0f);   // GRAIN
    setPlain (167, 1.0f);               // BARS AGO
    setPlain (168, 2.0f);
    setPlain (param::vimoLength, 11.0f);
    setPlain (param::filterType, 1.0f);
    setPlain (param::filterCutoff, 3500.0f);
    setPlain (param::vimoBlur, 0.45f);
    proc.prepareToPlay (48000.0, 480);
    playBeats (proc, 24.0);
    view.read();

    for (const auto skin : { zemb::Skin::vimo, zemb::Skin::space })
    {
        wear (skin);
        const juce::String name = skin == zemb::Skin::space ? "space" : "vimo";
        view.hover = MirageView::none;
        view.fade = 0.0f;
        view.flash = 0.0f;
        view.ripples = { -1.0f, -1.0f, -1.0f, -1.0f };
        view.clock = 0.0f;
        view.travel = 0.0f;
        view.outEnvelope = 0.0f;
        for (const float scale : { 1.0f, 2.0f })
            EXPECT_TRUE (test::writePicture (paint (scale), "mirage-still-" + name + (scale > 1.0f ? "-200" : "-100")).existsAsFile());

        // The longest hint: the pointer over the window.
        view.hover = MirageView::window;
        EXPECT_TRUE (test::writePicture (paint(), "mirage-hover-window-" + name + "-100").existsAsFile());
        view.hover = MirageView::none;

        // Moving: the window dragged up the road, its title half deciphered, rings off the sun, a tear.
        test::Mouse mouse (view);
        const juce::Point<float> onWindow ((float) W / 2.0f, 0.42f * H + 0.62f * H / (1.0f + 0.32f * 1.5f));
        mouse.down (onWindow);
        mouse.drag (onWindow + juce::Point<float> (0.0f, -6.0f));
        // The title halfway through its deciphering, as if it had started 0.8 s ago: however slow the
        // machine, the picture is taken now.
        view.hudTitle.set (view.hudTitle.getTarget(), juce::Time::getMillisecondCounterHiRes() - 800.0);
        view.clock = 3.7f;
        view.travel = 1.3f;
        view.outEnvelope = 0.6f;
        view.ripples = { 0.25f, 0.6f, -1.0f, -1.0f };
        view.flash = 0.8f;
        view.flashX = 0.3f;
        view.flashHeight = 0.09f;
        EXPECT_TRUE (view.hudLabel.isNotEmpty());
        EXPECT_TRUE (test::writePicture (paint(), "mirage-moving-" + name + "-100").existsAsFile());
        mouse.up();

        // Hovering the sun with the memory captured: the hint and the CAPTURE plate.
        proc.engine.readouts.captureHeld.store (true);
        view.read();
        view.fade = 0.7f;
        view.flash = 0.0f;
        view.ripples = { -1.0f, -1.0f, -1.0f, -1.0f };
        view.hover = MirageView::sun;
        EXPECT_TRUE (test::writePicture (paint(), "mirage-captured-" + name + "-100").existsAsFile());
        proc.engine.readouts.captureHeld.store (false);
        view.read();
    }
}
