/*
 * Builds the play page from four Sections: the mirage section holds the scene, the mode and reach
 * chips and the vimo knobs, and the haze, footswitch and output sections sit in a column to its
 * right. resized gives the mirage section up to 600 pixels of width on the left and stacks the
 * other three in the remaining width. timerCallback reads plain parameter values once from the
 * constructor and then on each timer tick. It uses them to pick the visible reach knob, rename
 * three knobs after the mode, and set each knob's alpha and the SIZE tooltip. sizeKnob and
 * densityKnob point into haze.knobs so the timer can reach them.
 */
#include "ui/pages/PlayPage.h"

#include "engine/ParamIndex.h"
#include "processor/VimoZembProcessor.h"

#include <algorithm>
#include <cmath>

namespace vimo::zemb::ui
{
using namespace vimo::zemb::param;

namespace
{
// These parameter indices are used by number here; they are the same three that vimoParams() adds
// after 0..11.
constexpr int vimoReach = 167, vimoBarsAgo = 168, vimoSongBar = 169;
constexpr int chipWidth = 112;
constexpr float idleAlpha = 0.62f;     // a knob that does nothing in the current mode
constexpr float dimmedAlpha = 0.75f;   // a knob of a module that is switched off

// timerCallback shows the long text when mode > 1 or DENSITY is past 0.5, and the short text
// otherwise.
const char* const longSizeHelp = "SIZE: how long each grain is (GRAIN); GATE: how long each slice sounds (PULSE); HIT: "
                                 "how long each stutter hit sounds (REPEAT, DENSITY past the middle).";
const char* const shortSizeHelp = "HIT: how long each stutter hit sounds (REPEAT). Turn DENSITY past the middle to stutter.";
} // namespace

PlayPage::PlayPage (VimoZembProcessor& owner)
    : processor (owner),
      scene (owner),
      modeChip (owner, vimoMode, chipWidth),
      reachChip (owner, vimoReach, chipWidth),
      captureSwitch (owner, vimoCapture, "CAPTURE", "freeze the memory", true),
      reverseSwitch (owner, vimoReverse, "REVERSE", "vimo backwards", false),
      freezeSwitch (owner, spaceFreeze, "FREEZE", "hold the space", false),
      bypassSwitch (owner, bypass, "BYPASS", "with trails", false),
      loopSwitch (owner, false),
      fromChip (owner, BandChip::from),
      trackChip (owner, BandChip::thisTrack)
{
    mirage.addAndMakeVisible (scene);
    mirage.addAndMakeVisible (modeChip);
    mirage.addAndMakeVisible (reachChip);

    focusKnob = std::make_unique<Knob> (processor, vimoFocus, "FOCUS");
    barsAgoKnob = std::make_unique<Knob> (processor, vimoBarsAgo, "BARS AGO");
    songBarKnob = std::make_unique<Knob> (processor, vimoSongBar, "BAR");
    lengthKnob = std::make_unique<Knob> (processor, vimoLength, "LENGTH");
    speedKnob = std::make_unique<Knob> (processor, vimoSpeed, "SPEED");
    pitchKnob = std::make_unique<Knob> (processor, vimoPitch, "PITCH");
    blurKnob = std::make_unique<Knob> (processor, vimoBlur, "BLUR");
    mixKnob = std::make_unique<Knob> (processor, vimoMix, "VIMO MIX");
    // The reach knobs wait for the timer, which shows the one that applies.
    for (auto* knob : { focusKnob.get(), barsAgoKnob.get(), songBarKnob.get() })
        mirage.addChildComponent (*knob);
    for (auto* knob : { lengthKnob.get(), speedKnob.get(), pitchKnob.get(), blurKnob.get(), mixKnob.get() })
        mirage.addAndMakeVisible (*knob);
    mirage.addAndMakeVisible (fromChip);
    mirage.addAndMakeVisible (trackChip);

    // addKnob returns a raw pointer into haze.knobs, so sizeKnob and densityKnob stay valid only
    // while haze owns them.
    sizeKnob = haze.addKnob (processor, vimoSize, "SIZE");
    densityKnob = haze.addKnob (processor, vimoDensity, "DENSITY");
    // REGEN keeps no pointer of its own; the timer reaches it as haze.knobs[2].
    haze.addKnob (processor, vimoRegen, "REGEN");

    for (auto* control : std::initializer_list<juce::Component*> { &captureSwitch, &reverseSwitch, &freezeSwitch,
                                                                   &bypassSwitch, &loopSwitch })
        footswitches.addAndMakeVisible (*control);

    output.addKnob (processor, wetMix, "MIX");
    output.addKnob (processor, outputGain, "OUTPUT");

    // Both mirage and haze follow vimoOn and reset the same vimoParams() list, so switching either
    // one dims both and either RESET puts back the same settings.
    mirage.setModule (processor, vimoOn, vimoParams(), { { "LET GO OF CAPTURE", vimoCapture }, { "REVERSE OFF", vimoReverse } });
    haze.setModule (processor, vimoOn, vimoParams(), {});
    // A module index of -1 gives no light and no ON/OFF item, so these two sections offer only
    // their quick actions and a RESET of the listed parameters.
    footswitches.setModule (processor, -1, { vimoCapture, vimoReverse, spaceFreeze, bypass },
                            { { "LET GO OF CAPTURE", vimoCapture }, { "REVERSE OFF", vimoReverse },
                              { "LET GO OF FREEZE", spaceFreeze }, { "BYPASS OFF", bypass } });
    output.setModule (processor, -1, { wetMix, outputGain, bypass }, { { "BYPASS OFF", bypass } });

    for (auto* section : { &mirage, &haze, &footswitches, &output })
        addAndMakeVisible (section);

    timerCallback();   // the reach knob that applies shows from the start
    // The Timer base is private, so it is handed over explicitly as a juce::Timer reference.
    refreshWhileShowing = std::make_unique<TimerWhileShowing> (*this, static_cast<juce::Timer&> (*this), timerMs);
}

PlayPage::~PlayPage()
{
    // Stops ticks before the members go, because the Timer base outlives them and a late tick
    // would touch destroyed knobs.
    stopTimer();
}

// Maps the parameter's 0..1 value back to its own range; the index is not checked.
float PlayPage::plain (int index) const
{
    const auto* p = processor.params[(size_t) index];
    return p->convertFrom0to1 (p->getValue());
}

void PlayPage::resized()
{
    const int W = getWidth(), H = getHeight();

    // The scene's section on the left, at most 600 wide.
    const int L = std::min (W, 600);
    mirage.setBounds (0, 0, L, H);

    // Below 454 high the scene and the knob row keep the places they have at 454.
    const int h2 = std::max (H, 454);
    const int iw = L - 24;
    // At H = 454 the scene is 260 high, from y 40 to 300.
    scene.setBounds (12, 40, iw, h2 - 194);

    const int cw = std::min (iw, 118);
    // The chip is centred in a column at most 118 wide; with cw 118 and chipWidth 112, chipX = 15.
    const int chipX = 12 + (cw - chipWidth) / 2;
    modeChip.setBounds (chipX, h2 - 131, chipWidth, Chip::height);
    reachChip.setBounds (chipX, h2 - 79, chipWidth, Chip::height);

    // The width to the right of the chips is cut into six slots of rem/6, each clamped to what is
    // left. For example, L 600 gives iw 576 and rem 458, so u is 76. That makes six slots of 76
    // starting at x 130, with 2 pixels spare.
    int rem = iw - cw;
    const int u = rem / 6;
    int x = cw + 12;
    const auto slot = [&]
    {
        const int w = std::max (std::min (u, rem), 0);
        const juce::Rectangle<int> r (x, h2 - 146, w, 104);
        x += w;
        rem -= w;
        return r;
    };
    // The first slot is shared by the three reach knobs, since the timer shows at most one of
    // them.
    const auto reachSlot = slot();
    for (auto* knob : { focusKnob.get(), barsAgoKnob.get(), songBarKnob.get() })
        knob->setBounds (reachSlot);
    for (auto* knob : { lengthKnob.get(), speedKnob.get(), pitchKnob.get(), blurKnob.get(), mixKnob.get() })
        knob->setBounds (slot());

    // The band chips follow the real height H, not h2, so they stay on the bottom edge. trackChip
    // ends 12 pixels short of L.
    fromChip.setBounds (12, H - 34, 220, 24);
    trackChip.setBounds (L - 232, H - 34, 220, 24);

    // The right column: haze on top, output at the bottom, the footswitches between.
    const int R = W - L;
    // The gap is clamped so that a column narrower than 12 gets zero width rather than a negative
    // one.
    const int gap = std::min (R, 12);
    juce::Rectangle<int> column (L + gap, 0, R - gap, H);
    // With H 600, haze and output each get 192, the two gaps take 12 each, and the footswitches
    // get the middle 192. The clamps keep every height at zero or above when H is small.
    const int rh = (H - 24) / 3;
    haze.setBounds (column.removeFromTop (std::max (std::min (rh, H), 0)));
    column.removeFromTop (std::min (column.getHeight(), 12));
    output.setBounds (column.removeFromBottom (std::max (std::min (rh, column.getHeight()), 0)));
    column.removeFromBottom (std::min (column.getHeight(), 12));
    footswitches.setBounds (column);

    // The five switches split the section's width less 12 evenly from x 6, below the 36-pixel
    // header area. For example, width 300 gives five switches of 57.
    const int fw = std::max (footswitches.getWidth() - 12, 0);
    const int fh = std::max (footswitches.getHeight() - 40, 0);
    const int sw = fw / 5;
    int left = fw, fx = 6;
    for (auto* control : std::initializer_list<juce::Component*> { &captureSwitch, &reverseSwitch, &freezeSwitch,
                                                                   &bypassSwitch, &loopSwitch })
    {
        const int w = std::min (sw, left);
        control->setBounds (fx, 36, w, fh);
        fx += w;
        left -= w;
    }
}

void PlayPage::timerCallback()
{
    // The reach value is rounded, so exactly one knob shows for 0, 1 or 2, and none shows for any
    // other value.
    const int reach = (int) std::lround (plain (vimoReach));
    focusKnob->setVisible (reach == 0);
    barsAgoKnob->setVisible (reach == 1);
    songBarKnob->setVisible (reach == 2);

    // 0 off, 1 REPEAT, 2 GRAIN, 3 PULSE: three knobs are named after what they do in the mode.
    const int mode = (int) std::lround (plain (vimoMode));
    speedKnob->setLabel (mode == 2 ? "SCAN" : "SPEED");
    sizeKnob->setLabel (mode == 1 ? "HIT" : mode == 3 ? "GATE" : "SIZE");
    densityKnob->setLabel (mode == 3 ? "CHANCE" : "DENSITY");

    // In REPEAT the hit length only matters once DENSITY stutters.
    const float density = plain (vimoDensity);
    // The engine's capture flag is read with a relaxed load, which is enough for a display
    // refreshed every tick.
    const bool active = mode != 0 || processor.engine.readouts.captureHeld.load (std::memory_order_relaxed);
    const float moduleAlpha = plain (vimoOn) >= 0.5f ? 1.0f : dimmedAlpha;
    // SIZE does nothing when the mode is off, or when the mode is REPEAT with DENSITY at 0.5 or
    // below.
    const bool sizeIdle = mode <= 1 && density <= 0.5f;
    for (auto* knob : { focusKnob.get(), barsAgoKnob.get(), songBarKnob.get(), lengthKnob.get(), speedKnob.get(),
                        pitchKnob.get(), blurKnob.get(), mixKnob.get(), haze.knobs[0].get(), haze.knobs[1].get(),
                        haze.knobs[2].get() })
    {
        // For example, mode 1 with density 0.3 dims SIZE to 0.62 while the other knobs take
        // moduleAlpha. Mode 0 with no capture held dims every knob to 0.62.
        const bool idle = ! active || (knob == sizeKnob && sizeIdle);
        setAlphaIfChanged (*knob, idle ? idleAlpha : moduleAlpha);
    }

    const juce::String help = mode > 1 || density > 0.5f ? longSizeHelp : shortSizeHelp;
    // The tooltip is set only when its text differs, so an unchanged tick does nothing.
    if (sizeKnob->slider.getTooltip() != help)
        sizeKnob->slider.setTooltip (help);
}
} // namespace vimo::zemb::ui
