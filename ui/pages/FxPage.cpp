/*
 * Builds the FX page's seven Sections: FILTER, ENV with its meter, COLOR, MOTION, AGE, ECHO and
 * SPACE. Each is bound to its on switch and the parameters its reset covers, and they are laid out
 * as two rows of pairs above a row of three. A timer, running only while the page shows, reads
 * plain parameter values. It keeps several things in step with the current state: the ENV key's
 * text, toggle and tooltip, the dimming of the filter's ENV and THRESH knobs, and the COLOR and
 * MOTION knob labels. The ENV key switches an existing route from the ENV to the filter, or sets
 * one up when none exists, each as one named undo step.
 */
#include "ui/pages/FxPage.h"

#include "engine/InsertFx.h"
#include "engine/ParamIndex.h"
#include "processor/UndoStepNames.h"
#include "processor/VimoZembProcessor.h"
#include "ui/look/Chip.h"
#include "ui/look/Pill.h"

#include <cmath>

namespace vimo::zemb::ui
{
using namespace vimo::zemb::param;

namespace
{
constexpr float offEnvAmount = 0.001f;   // an ENV amount at or below this moves no cutoff
constexpr float idleAlpha = 0.62f;       // a control that does nothing in the current state
constexpr float dimmedAlpha = 0.75f;     // a control of a module that is switched off
constexpr int envSourceEnv = 2;          // a DIP's source choice that follows the ENV

// Compares first, so a tick with nothing new leaves the tooltip alone.
void setTooltipIfChanged (Knob& knob, const juce::String& text)
{
    if (knob.slider.getTooltip() != text)
        knob.slider.setTooltip (text);
}
} // namespace

FxPage::FxPage (VimoZembProcessor& processorToUse) : processor (processorToUse), envMeter (processorToUse)
{
    filter.addHeader<Chip> (processor, filterType, 96);
    filter.addKnob (processor, filterCutoff, "CUTOFF");
    filter.addKnob (processor, filterReso, "RESO");
    filter.addKnob (processor, filterDrive, "DRIVE");
    // filterEnvKnob and threshKnob are kept so the timer can dim them and change their tooltips.
    filterEnvKnob = filter.addKnob (processor, filterEnv, "ENV");

    // The key starts without text, which never equals any computed text, so the first tick names
    // it.
    envKey = &env.addHeader<juce::TextButton>();
    envKey->onClick = [this] { envKeyClicked(); };
    env.addHeader<Chip> (processor, envTrigger, 90);
    env.addAndMakeVisible (envMeter);
    // The meter becomes the section's side component, 34 wide.
    env.side = &envMeter;
    env.sideWidth = 34;
    env.addKnob (processor, envAttack, "ATTACK");
    env.addKnob (processor, envDecay, "DECAY");
    env.addKnob (processor, envSustain, "SUSTAIN");
    env.addKnob (processor, envRelease, "RELEASE");
    threshKnob = env.addKnob (processor, envThreshold, "THRESH");

    color.addHeader<Chip> (processor, colorType, 132);
    color.addKnob (processor, colorA, "A");
    color.addKnob (processor, colorB, "B");
    color.addKnob (processor, colorMix, "MIX");

    motion.addHeader<Chip> (processor, motionType, 132);
    motion.addKnob (processor, motionA, "A");
    motion.addKnob (processor, motionB, "B");
    motion.addKnob (processor, motionMix, "MIX");

    age.addKnob (processor, ageWow, "WOW");
    age.addKnob (processor, ageFlutter, "FLUTTER");
    age.addKnob (processor, ageSaturate, "SATURATE");
    age.addKnob (processor, ageLoss, "LOSS");
    age.addKnob (processor, ageDropout, "DROPOUT");

    echo.addHeader<Chip> (processor, echoType, 80);
    echo.addHeader<Chip> (processor, echoDiv, 60);
    echo.addHeader<Pill> (processor, echoPingPong, "PING PONG", false);
    echo.addKnob (processor, echoLevel, "LEVEL");
    echo.addKnob (processor, echoFeedback, "FEEDBACK");
    echo.addKnob (processor, echoTone, "TONE");
    echo.addKnob (processor, echoWow, "WOW");

    space.addHeader<Chip> (processor, spaceType, 92);
    space.addHeader<Pill> (processor, spaceFreeze, "FREEZE", true);
    space.addKnob (processor, spaceLevel, "LEVEL");
    space.addKnob (processor, spaceSize, "SIZE");
    space.addKnob (processor, spaceDecay, "DECAY");
    space.addKnob (processor, spaceDamp, "DAMP");
    space.addKnob (processor, spacePre, "PRE");

    // ENV, ECHO and SPACE each add one index outside their contiguous run; SPACE also gets a LET
    // GO OF FREEZE entry bound to spaceFreeze.
    filter.setModule (processor, filterOn, range (filterType, filterEnv), {});
    auto envReset = range (envAttack, envThreshold);
    envReset.push_back (envToFilter);
    env.setModule (processor, envOn, envReset, {});
    color.setModule (processor, colorOn, range (colorType, colorMix), {});
    motion.setModule (processor, motionOn, range (motionType, motionMix), {});
    age.setModule (processor, ageOn, range (ageWow, ageDropout), {});
    auto echoReset = range (echoLevel, echoPingPong);
    echoReset.push_back (echoType);
    echo.setModule (processor, echoOn, echoReset, {});
    auto spaceReset = range (spaceLevel, spaceFreeze);
    spaceReset.push_back (spaceType);
    space.setModule (processor, spaceOn, spaceReset, { { "LET GO OF FREEZE", spaceFreeze } });

    for (auto* section : { &filter, &env, &color, &motion, &age, &echo, &space })
        addAndMakeVisible (section);

    // The page's own juce::Timer is handed over, so timerCallback runs every timerMs.
    refreshWhileShowing = std::make_unique<TimerWhileShowing> (*this, static_cast<juce::Timer&> (*this), timerMs);
}

FxPage::~FxPage()
{
    // Stops callbacks before the members they read are torn down.
    stopTimer();
}

void FxPage::resized()
{
    const int W = getWidth(), H = getHeight();
    // Three rows share the height less two 12-pixel gaps, and the left column takes half the width
    // less one gap. At 1000 × 700: rh 225, cw 494, rw 494.
    const int rh = std::max ((H - 24) / 3, 0);
    const int cw = std::min (W, (W - 12) / 2);
    const int rw = std::max (W - 12 - cw, 0);
    constexpr int gap = 12;

    auto area = getLocalBounds();
    auto row = area.removeFromTop (rh);
    filter.setBounds (row.getX(), row.getY(), cw, row.getHeight());
    env.setBounds (cw + gap, row.getY(), rw, row.getHeight());

    area.removeFromTop (gap);
    row = area.removeFromTop (rh);
    color.setBounds (row.getX(), row.getY(), cw, row.getHeight());
    motion.setBounds (cw + gap, row.getY(), rw, row.getHeight());

    area.removeFromTop (gap);
    // The bottom row starts from thirds of the width less two gaps; AGE gives up 56 and ECHO takes
    // 46 more, and SPACE gets the rest. At W 1000: t 325, AGE 269, ECHO 371, SPACE 336.
    const int t = (W - 24) / 3;
    age.setBounds (area.removeFromLeft (std::max (std::min (W, t - 56), 0)));
    area.removeFromLeft (gap);
    echo.setBounds (area.removeFromLeft (t + 46));
    area.removeFromLeft (gap);
    space.setBounds (area);
}

// The parameter's normalised value mapped back through its range, so comparisons below use choice
// numbers and real amounts.
float FxPage::plain (int index) const
{
    const auto* p = processor.params[(size_t) index];
    return p->convertFrom0to1 (p->getValue());
}

bool FxPage::filterRoute() const
{
    return plain (filterType) >= 0.5f && plain (filterOn) >= 0.5f && std::abs (plain (filterEnv)) > offEnvAmount;
}

void FxPage::timerCallback()
{
    // Three route states (on, switched off, none), each with or without a DIP on ENV, give the six
    // key texts below.
    const bool route = filterRoute();
    const bool toFilter = plain (envToFilter) >= 0.5f;
    const bool routeOn = route && toFilter;
    const bool routeOff = route && ! toFilter;
    bool dipsOnEnv = false;
    // dipOnIndex and dipSourceIndex take DIPs counted from 1. Once one DIP that is on follows the
    // ENV, the || stops further reads.
    for (int dip = 1; dip <= numDips; ++dip)
        dipsOnEnv = dipsOnEnv
                    || (plain (dipOnIndex (dip)) >= 0.5f && (int) std::lround (plain (dipSourceIndex (dip))) == envSourceEnv);

    const juce::String keyText = routeOn ? (dipsOnEnv ? "TO FILTER + DIPS" : "TO FILTER")
                                 : routeOff ? (dipsOnEnv ? juce::String (juce::CharPointer_UTF8 ("TO DIPS \xc2\xb7 FILTER OFF"))
                                                         : juce::String ("TO FILTER: OFF"))
                                            : (dipsOnEnv ? "TO DIPS" : "SEND TO FILTER");

    // Toggle, tooltip and relayout are redone only when the text changes; the six texts are
    // distinct, one per state, so no state change is missed.
    if (envKey->getButtonText() != keyText)
    {
        envKey->setButtonText (keyText);
        // Lit while the ENV moves anything.
        envKey->setToggleState (routeOn || dipsOnEnv, juce::dontSendNotification);

        juce::String tip;
        if (routeOn || dipsOnEnv)
        {
            tip << "Where the ENV goes: ";
            if (routeOn)
                tip << "the FILTER's cutoff (FILTER > ENV sets how far)";
            if (routeOn && dipsOnEnv)
                tip << ", and ";
            if (dipsOnEnv)
                tip << "the DIPs set to ENV";
            tip << ".";
            if (routeOn)
                tip << " Click: the route to the FILTER off (FILTER > ENV keeps its amount; click again and it is back as it was).";
            else if (routeOff)
                tip << " The route to the FILTER is off: click to bring it back as it was.";
        }
        else
        {
            tip = routeOff ? "The route to the FILTER is off (FILTER > ENV keeps its amount). Click: back on, as it was."
                           : "The ENV moves nothing yet: it moves the FILTER's cutoff (FILTER > ENV) or a DIP set to ENV. "
                             "Click: FILTER LP 24 with ENV +50 % (UNDO takes it back).";
        }
        envKey->setTooltip (tip);
        env.resized();   // the key's width follows its text
    }

    // At 0.62 while the route is off, since the amount then moves nothing; otherwise 0.75 with
    // FILTER off, full with it on.
    setAlphaIfChanged (*filterEnvKnob, routeOff ? idleAlpha : (plain (filterOn) >= 0.5f ? 1.0f : dimmedAlpha));
    setTooltipIfChanged (*filterEnvKnob,
                         routeOff ? "ENV: kept, but the ENV's route to the FILTER is off (FX > ENV header: TO FILTER: OFF, click it to bring it back)."
                                  : "ENV: how far the envelope moves the cutoff, up (+) or down (-), up to 6 octaves. The classic envelope filter.");

    // Going by the tooltips, choice 0 is INPUT, the only one that reads THRESH; any other leaves
    // it idle.
    if ((int) std::lround (plain (envTrigger)) != 0)
    {
        setAlphaIfChanged (*threshKnob, idleAlpha);
        setTooltipIfChanged (*threshKnob, "THRESH: how loud the input has to be to start the ENV. Set TRIGGER to INPUT to use it.");
    }
    else
    {
        setAlphaIfChanged (*threshKnob, plain (envOn) >= 0.5f ? 1.0f : dimmedAlpha);
        setTooltipIfChanged (*threshKnob, "THRESH: how loud a hit has to be to start the envelope (TRIGGER INPUT).");
    }

    // COLOR and MOTION name their first two knobs after the insert effect their type chip selects,
    // read afresh each tick.
    const std::pair<Section*, int> slots[] = { { &color, colorType }, { &motion, motionType } };
    for (const auto& [section, kindIndex] : slots)
    {
        const int kind = (int) std::lround (plain (kindIndex));
        const auto prefix = section->title + " ";
        for (int k = 0; k < 2; ++k)
        {
            auto& knob = *section->knobs[(size_t) k];
            const auto name = vimo::getInsertParamName (kind, k);
            knob.setLabel (name);   // repaints only when it changes
            setTooltipIfChanged (knob, prefix + name + (k == 0 ? ": the effect's first control." : ": the effect's second control."));
        }
    }
}

void FxPage::envKeyClicked()
{
    // With a route, only envToFilter flips, so FILTER > ENV keeps its amount and a second click
    // restores the first. Without one, each missing piece (route, filter type, FILTER, ENV,
    // amount) is switched on, and anything already in place is left alone.
    auto& undo = processor.undoManager;
    // Changes still waiting from before belong to the step they were made in.
    juce::ignoreUnused (processor.apvts.copyState());

    if (filterRoute())
    {
        const bool on = plain (envToFilter) >= 0.5f;
        undo.beginNewTransaction (undostep::name (on ? "ENV > FILTER OFF" : "ENV > FILTER ON"));
        // Flipping just this switch is what lets one click undo the other.
        processor.setParameterPlain (envToFilter, on ? 0.0f : 1.0f);
    }
    else
    {
        undo.beginNewTransaction (undostep::name ("ENV > FILTER"));
        if (plain (envToFilter) < 0.5f)
            processor.setParameterPlain (envToFilter, 1.0f);
        if (plain (filterType) < 0.5f)
            processor.setParameterPlain (filterType, 1.0f);   // the first filter type, LP 24
        if (plain (filterOn) < 0.5f)
            processor.setParameterPlain (filterOn, 1.0f);
        if (plain (envOn) < 0.5f)
            processor.setParameterPlain (envOn, 1.0f);
        // An amount already beyond 0.001 either way is kept; only a dead one becomes 0.5, the +50
        // % the key's tooltip names.
        if (std::abs (plain (filterEnv)) <= offEnvAmount)
            processor.setParameterPlain (filterEnv, 0.5f);
    }

    // Into the tree now, so every change lands in the step just named.
    juce::ignoreUnused (processor.apvts.copyState());
}

} // namespace vimo::zemb::ui
