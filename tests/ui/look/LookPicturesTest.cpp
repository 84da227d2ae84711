// Pictures of every painter of the look and feel, a slider of each style and a tooltip, in both
// skins at the smallest-but-one and the largest window scale, for people to look at (build folder,
// "pictures"). The test only checks that each picture was written.
#include "tests/support/UiPictures.h"
#include "tests/support/UiPixels.h"
#include "tests/ui/look/LookFixture.h"

using namespace vimo;

namespace
{
using Look = zemb::LookAndFeel;

// One sheet: every painter in its states, laid out on the window background.
void paintSheet (juce::Graphics& g, Look& look, const zemb::Palette& p)
{
    // Buttons: rows of styles, columns of states.
    const char* styles[] = { "pill", "acid", "tab", "preset", "icon" };
    // Row 3 is the preset style, and its long name is why that row gets a wider button further
    // down.
    const char* texts[] = { "DRIVE", "FREEZE", "PLAY", "DUSTY TAPE HALL", "<" };
    struct State
    {
        bool on, hover, down;
    };
    // The five columns are off, hover, on, on with hover, and pressed (down with hover while off).
    const State states[] = { { false, false, false }, { false, true, false }, { true, false, false },
                             { true, true, false }, { false, true, true } };
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col)
        {
            juce::TextButton b (texts[row]);
            // Every column in a row shares the same "style" property, so a row varies only in its
            // state.
            b.getProperties().set ("style", styles[row]);
            b.setToggleState (states[col].on, juce::dontSendNotification);
            // The preset row is 130 px wide so "DUSTY TAPE HALL" has room, and every other button
            // is 84 by 26.
            b.setBounds (0, 0, row == 3 ? 130 : 84, 26);
            // The saved state restores the origin after each cell; cells step 140 px across and 36
            // px down, so row 2, column 3 starts at (436, 88).
            juce::Graphics::ScopedSaveState save (g);
            g.setOrigin (16 + col * 140, 16 + row * 36);
            look.drawButtonBackground (g, b, {}, states[col].hover, states[col].down);
            look.drawButtonText (g, b, states[col].hover, states[col].down);
        }

    // Fields and power keys.
    Look::drawField (g, { 16.0f, 200.0f, 120.0f, 24.0f }, false);
    // The two fields differ only in their last flag.
    Look::drawField (g, { 150.0f, 200.0f, 120.0f, 24.0f }, true);
    // The three power keys cover the flag pairs (true, false), (false, false) and (false, true).
    Look::drawPowerKey (g, { 290.0f, 203.0f, 34.0f, 18.0f }, true, false);
    Look::drawPowerKey (g, { 340.0f, 203.0f, 34.0f, 18.0f }, false, false);
    Look::drawPowerKey (g, { 390.0f, 203.0f, 34.0f, 18.0f }, false, true);
    g.setColour (p.text);
    g.setFont (Look::heading (15.0f));
    g.drawText ("HEADING 15", juce::Rectangle<float> (440.0f, 200.0f, 150.0f, 24.0f), juce::Justification::centredLeft);
    g.setFont (Look::font (13.5f));
    g.drawText ("font 13.5 reads at 14", juce::Rectangle<float> (590.0f, 200.0f, 150.0f, 24.0f),
                juce::Justification::centredLeft);

    // Panels: on with badge, off with badge, no key, no key with badge, key without badge, empty.
    const std::pair<const char*, int> panels[] = { { "01 THE MIRAGE", 1 }, { "02 TAPE ECHO", 0 }, { "MIXER", -1 },
                                                   { "03 SPACE", -1 },     { "DRIVE", 1 },        { "", 1 } };
    // Two rows of three panels: i % 3 picks the column on a 236 px step and i / 3 the row on a 96
    // px step, so i = 4 sits at (252, 336).
    for (int i = 0; i < 6; ++i)
        Look::drawPanel (g, { 16.0f + (float) (i % 3) * 236.0f, 240.0f + (float) (i / 3) * 96.0f, 224.0f, 84.0f }, 8.0f,
                         panels[i].first, panels[i].second);
    // A zero corner radius with a title much wider than 330 px shows how the square panel handles
    // overflow.
    Look::drawPanel (g, { 16.0f, 432.0f, 330.0f, 60.0f }, 0.0f, "SQUARE CORNERS, A VERY LONG TITLE THAT DOES NOT FIT", 1);

    // A popup menu's ground.
    {
        juce::Graphics::ScopedSaveState save (g);
        g.setOrigin (370, 432);
        g.reduceClipRegion (0, 0, 120, 60); // a menu fills its whole window
        // The look is asked to paint exactly the 120 by 60 area that the clip allows.
        look.drawPopupMenuBackground (g, 120, 60);
        g.setColour (p.text);
        g.setFont (look.getPopupMenuFont());
        g.drawText ("MENU ITEM", juce::Rectangle<float> (12.0f, 6.0f, 100.0f, 22.0f), juce::Justification::centredLeft);
    }
}

// Knobs of both sizes in their states, and linear sliders, as real sliders paint themselves.
void paintSliders (juce::Graphics& g, Look& look)
{
    struct Knob
    {
        int size;
        double value;
        bool bipolar, enabled;
    };
    // The entries are size in pixels, value on a 0 to 1 range, the "bipolar" property and the
    // enabled state.
    const Knob knobs[] = { { 56, 0.0, false, true }, { 56, 0.7, false, true }, { 56, 0.7, false, false },
                           { 56, 0.5, true, true },  { 56, 0.2, true, true },  { 84, 0.35, false, true },
                           { 84, 1.0, false, true }, { 84, 0.8, true, true },  { 84, 0.6, false, false } };
    // x advances by size + 12, so the last knob starts at 644 and ends at 728, inside the 760 px
    // sheet.
    int x = 16;
    for (const auto& k : knobs)
    {
        juce::Slider s (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        // The look is set only for this paint and cleared again before s goes out of scope.
        s.setLookAndFeel (&look);
        s.setRange (0.0, 1.0);
        s.setValue (k.value, juce::dontSendNotification);
        s.getProperties().set ("bipolar", k.bipolar);
        s.setEnabled (k.enabled);
        s.setBounds (0, 0, k.size, k.size);
        juce::Graphics::ScopedSaveState save (g);
        g.setOrigin (x, 16);
        // Painting through the component, rather than calling the look's slider painter directly,
        // draws the knob as a real slider would.
        s.paintEntireComponent (g, false);
        s.setLookAndFeel (nullptr);
        x += k.size + 12;
    }

    // One unipolar slider at 0.3, then two on -1 to 1, one at the centre and one left of it at
    // -0.6.
    const std::pair<double, double> ranges[] = { { 0.0, 1.0 }, { -1.0, 1.0 }, { -1.0, 1.0 } };
    const double values[] = { 0.3, 0.5, -0.6 };
    for (int i = 0; i < 3; ++i)
    {
        juce::Slider s (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        s.setLookAndFeel (&look);
        s.setRange (ranges[i].first, ranges[i].second);
        s.setValue (values[i], juce::dontSendNotification);
        s.setBounds (0, 0, 220, 24);
        juce::Graphics::ScopedSaveState save (g);
        // The sliders start at x 16, 256 and 496, and at y 116, below the tallest knob's bottom
        // edge at 100.
        g.setOrigin (16 + i * 240, 116);
        s.paintEntireComponent (g, false);
        s.setLookAndFeel (nullptr);
    }
}

void paintTooltip (juce::Graphics& g, Look& look)
{
    const juce::String tip ("TIME sets how far apart the echoes fall, from a slapback to a long trail; "
                            "hold SHIFT while turning for fine steps.");
    // The look chooses the tooltip's size and place from the text, the point (30, 20) and a 760 by
    // 300 parent area; the result becomes the origin.
    const auto bounds = look.getTooltipBounds (tip, { 30, 20 }, { 0, 0, 760, 300 });
    juce::Graphics::ScopedSaveState save (g);
    g.setOrigin (bounds.getPosition());
    look.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
}

class LookPictures : public test::LookInEachSkin
{
protected:
    void picture (const juce::String& name, int w, int h, const std::function<void (juce::Graphics&)>& paint)
    {
        // The skin's name comes from the palette, where a set headingFace means space.
        const juce::String skin = p.headingFace ? "space" : "vimo";
        for (float scale : { 1.0f, 1.75f })
        {
            const auto image = test::paintImage (w, h, paint, p.background, scale);
            // A file name reads, for example, "look-painters-space-175" for the painters sheet in
            // the space skin at scale 1.75.
            const auto file = test::writePicture (image, "look-" + name + "-" + skin + (scale > 1.0f ? "-175" : "-100"));
            EXPECT_TRUE (file.existsAsFile()) << name;
        }
    }
};
} // namespace

// Three pictures at two scales give six files per skin.
TEST_P (LookPictures, PaintersSlidersAndTooltip)
{
    picture ("painters", 760, 510, [&] (juce::Graphics& g) { paintSheet (g, look, p); });
    picture ("sliders", 760, 150, [&] (juce::Graphics& g) { paintSliders (g, look); });
    picture ("tooltip", 400, 140, [&] (juce::Graphics& g) { paintTooltip (g, look); });
}

// skinName names the two instances "Vimo" and "Space".
INSTANTIATE_TEST_SUITE_P (Skins, LookPictures, ::testing::Values (zemb::Skin::vimo, zemb::Skin::space), test::skinName);
