// Pictures of the header keys, the loop switch in every looper state and the band chips, in both skins,
// written into the build folder's "pictures" to be looked at. The probes check only that each picture
// holds what it should; whether it reads well is for the eye.
#include "KeysRig.h"
#include "tests/support/UiPictures.h"

#include "processor/Band.h"
#include "ui/look/BandChip.h"
#include "ui/look/IconKey.h"
#include "ui/look/LoopSwitch.h"
#include "ui/look/ZembPowerKey.h"
#include "ui/look/ZembSkinButton.h"

#include "engine/ParamIndex.h"

using namespace vimo::test;
using namespace vimo::test::keys;
using vimo::zemb::Looper;
using vimo::zemb::Skin;
using vimo::zemb::ui::BandChip;
using vimo::zemb::ui::IconKey;
using vimo::zemb::ui::LoopSwitch;

namespace
{
// Paints a component at a place of the sheet, as its parent would.
void place (juce::Graphics& g, juce::Component& c, int x, int y)
{
    juce::Graphics::ScopedSaveState saved (g);
    g.setOrigin (x, y);
    g.reduceClipRegion (c.getLocalBounds());
    c.paintEntireComponent (g, true);
}

void caption (juce::Graphics& g, const juce::String& text, int x, int y, int w)
{
    g.setColour (vimo::zemb::getPalette (vimo::zemb::currentSkin()).dim);
    g.setFont (vimo::zemb::LookAndFeel::font (12.0f));
    g.drawText (text, x, y, w, 14, juce::Justification::centred, true);
}

using KeysPictures = LookFixture;
} // namespace

TEST_F (KeysPictures, HeaderKeysLoopSwitchesAndBandChipsInBothSkins)
{
    VimoZembProcessor processor;
    processor.bandName = "DRUMS";
    processor.engine.prepare (8000.0, 512);
    processor.joinBand();
    auto other = std::make_unique<VimoZembProcessor>();
    other->bandName = "LEAD VOCAL";
    other->engine.prepare (8000.0, 512);
    other->joinBand();

    for (auto skin : { Skin::vimo, Skin::space })
    {
        useSkin (skin);
        look.applyColours();
        const auto& p = palette();
        juce::Image sheet (juce::Image::ARGB, 1000, 640, true);
        juce::Graphics g (sheet);
        g.fillAll (p.background);
        g.setColour (p.panel);
        g.fillRect (10, 10, 980, 620);

        // The header keys: power off and on, the seven icons idle, hovered, toggled and disabled, the skin key.
        ZembPowerKey power (*processor.params[vimo::zemb::param::bypass]);
        power.setSize (44, 26);
        for (int on = 0; on < 2; ++on)
        {
            processor.setParameterPlain (vimo::zemb::param::bypass, on == 0 ? 1.0f : 0.0f);
            place (g, power, 30 + 60 * on, 30);
            caption (g, on == 0 ? "bypassed" : "running", 20 + 60 * on, 60, 64);
        }

        const char* states[] = { "idle", "hover", "on", "pressed", "disabled" };
        // The icons again, four times as large, to judge their drawing.
        juce::Image zoomed (juce::Image::ARGB, 4 * 260, 4 * 160, true);
        juce::Graphics zg (zoomed);
        zg.fillAll (p.panel);
        zg.addTransform (juce::AffineTransform::scale (4.0f));
        for (int kind = 0; kind <= 6; ++kind)
        {
            for (int s = 0; s < 5; ++s)
            {
                juce::Component parent;
                IconKey key ("KEY", kind);
                parent.addAndMakeVisible (key);
                parent.setSize (30, 26);
                key.setBounds (0, 0, 30, 26);
                key.setToggleState (s == 2, juce::dontSendNotification);
                key.setState (s == 1 ? juce::Button::buttonOver : s == 3 ? juce::Button::buttonDown : juce::Button::buttonNormal);
                parent.setEnabled (s != 4);
                place (g, key, 200 + 36 * kind, 30 + 30 * s);
                place (zg, key, 5 + 36 * kind, 5 + 30 * s);
            }
        }
        writePicture (zoomed, juce::String ("keys-icons-") + (skin == Skin::space ? "space" : "vimo"));
        for (int s = 0; s < 5; ++s)
            caption (g, states[s], 454, 36 + 30 * s, 60);

        ZembSkinButton skinKey;
        skinKey.setSize (30, 26);
        place (g, skinKey, 540, 30);
        skinKey.setState (juce::Button::buttonOver);
        place (g, skinKey, 540, 60);

        // The loop switch, small and large, in every state; the armed lamp once lit and once dark.
        const int looperStates[] = { Looper::empty, Looper::armed, Looper::recording, Looper::playing, Looper::overdubbing, Looper::stopped };
        LoopSwitch small (processor, false), big (processor, true), narrow (processor, false);
        small.setSize (100, 140);
        narrow.setSize (70, 140);
        big.setSize (170, 220);
        const auto showState = [&] (int state, bool lit)
        {
            processor.engine.readouts.looperState.store (state);
            if (state == Looper::armed)
                while (LoopSwitch::lampOn (Looper::armed, juce::Time::getMillisecondCounter()) != lit)
                    juce::Thread::sleep (5);
        };
        for (int i = 0; i < 6; ++i)
        {
            processor.setParameterPlain (vimo::zemb::param::loopSync, i % 2 == 0 ? 1.0f : 0.0f);
            showState (looperStates[i], true);
            place (g, small, 30 + 105 * i, 200);
            if (i < 4)
            {
                showState (looperStates[i], false);
                place (g, narrow, 670 + 75 * i, 200);
            }
            if (i >= 2)
                place (g, big, 20 + 175 * (i - 2), 360);
        }

        // The band chips: FROM its own memory, another track's, a track no longer here; THIS TRACK.
        BandChip from (processor, BandChip::from), name (processor, BandChip::thisTrack);
        from.setSize (200, 24);
        name.setSize (200, 24);
        const juce::String sources[] = { {}, other->bandId, "GONE" };
        for (int i = 0; i < 3; ++i)
        {
            processor.setSourceId (sources[i]);
            from.timerCallback();
            place (g, from, 760, 400 + 34 * i);
        }
        name.timerCallback();
        place (g, name, 760, 502);
        processor.setSourceId ({});

        writePicture (sheet, juce::String ("keys-") + (skin == Skin::space ? "space" : "vimo"));
        EXPECT_TRUE (colourNear (sheet.getPixelAt (15, 15), p.panel));
    }
    processor.leaveBand();
    other->leaveBand();
}
