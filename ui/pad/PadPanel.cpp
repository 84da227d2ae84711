// The pad panel's keys and slider: what they say, what they do and where they sit.
#include "ui/pad/PadPanel.h"

namespace vimo::pad
{
namespace
{
// The design's own measures of the panel.
constexpr int margin = 12;
// Pixel measures used by resized(); each key's text is set from the engine in refresh().
constexpr int topStrip = 24, closeWidth = 64;
constexpr int leftColumn = 196, targetRow = 28, cornerKeyWidth = 28;
constexpr int keyRow = 26, smallKey = 49;
constexpr int rightColumn = 128;
constexpr int padGap = 10;

// For example, ("d", 2) gives "d2", the engine key of corner 2's direction.
juce::String numbered (const char* key, int i) { return key + juce::String (i); }

juce::String letterOf (bool corners, int i)
{
    return corners ? cornerLetter (i) : axisLetter (i);
}
} // namespace

Panel::Panel (Engine& padEngine, Style panelStyle, MidiLearn midiLearn, Say say)
    : engine (padEngine), style (std::move (panelStyle)), onMidiLearn (std::move (midiLearn)), onSay (std::move (say))
{
    // Seeds the generator from which RANDOM picks its targets.
    random.setSeedRandomly();

    onKey.setButtonText ("ON");
    modeKey.setButtonText ("AXES");
    holdKey.setButtonText ("HOLD");
    resetKey.setButtonText ("RESET");
    templatesKey.setButtonText ("TEMPLATES");
    randomKey.setButtonText ("RANDOM");
    closeKey.setButtonText ("CLOSE");
    driveKey.setButtonText ("DRIVE");

    for (int i = 0; i < 4; ++i)
    {
        targetKeys[(size_t) i].onClick = [this, i] { showTargetMenu (i); };
        addAndMakeVisible (targetKeys[(size_t) i]);

        auto& corner = cornerKeys[(size_t) i];
        // Ends any touch in progress before the change, then flips this corner's direction and
        // sets the engine's template entry to an empty string.
        corner.onClick = [this, i]
        {
            engine.endTouch();
            engine.set (numbered ("d", i), ! engine.cornerDown (i));
            engine.set ("template", juce::String());
            refresh();
        };
        corner.setTooltip ("+ pulls this corner's control up as the dot comes near, - pulls it down");
        addChildComponent (corner);
    }

    // Closes any touch in progress before switching, as the mode key and corner keys also do; the
    // hold key does not.
    onKey.onClick = [this]
    {
        engine.endTouch();
        engine.set ("on", ! engine.isOn());
        refresh();
    };
    onKey.setTooltip ("The pad ON / OFF (OFF: moving it changes nothing; every setting stays)");

    modeKey.onClick = [this]
    {
        engine.endTouch();
        engine.set ("corners", ! engine.isCorners());
        refresh();
    };
    modeKey.setTooltip ("AXES: X, Y, Z and W each move one control.  CORNERS: W X Y Z are four corners; the dot blends them");

    holdKey.onClick = [this]
    {
        engine.set ("hold", ! engine.isHold());
        refresh();
    };
    holdKey.setTooltip ("HOLD off: let go and the controls spring back.  On: they stay where you leave them");

    resetKey.onClick = [this] { resetPad(); };
    resetKey.setTooltip ("RESET: the dot back to the middle, Z and W to 0, DRIVE off (the targets stay; UNDO takes it back)");

    templatesKey.onClick = [this] { showTemplates(); };
    templatesKey.setTooltip ("TEMPLATES: ready-made pad setups, and yours (SAVE THIS PAD AS A TEMPLATE)");

    randomKey.onClick = [this] { randomTargets(); };
    randomKey.setTooltip ("RANDOM: four new targets for the pad (UNDO takes them back)");

    closeKey.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    closeKey.setTooltip ("Close the pad (ESC). It keeps working: MIDI and the DAW still move it");

    driveKey.onClick = [this]
    {
        engine.setDrive (! engine.isDriveOn());
        refresh();
    };
    driveKey.setTooltip ("DRIVE: the dot moves by itself in a shape, in time with the song. Touch the pad: your hand "
                         "takes over; let go and the drive carries on from there");

    shapeKey.onClick = [this] { showChoice (shapeKey, shapeMenu(), [this] (int r) { shapePicked (r); }); };
    shapeKey.setTooltip ("The shape the dot draws: CIRCLE, FIGURE 8, SWEEP, BOUNCE, SQUARE (corner to corner), DRIFT (wanders)");

    rateKey.onClick = [this] { showChoice (rateKey, rateMenu(), [this] (int r) { ratePicked (r); }); };
    rateKey.setTooltip ("How long one turn of the shape takes, in time with the tempo: 1/4 note .. 8 bars");

    sizeSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    sizeSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // A continuous range from 0.1 to 1, with no step.
    sizeSlider.setRange (0.1, 1.0, 0.0);
    sizeSlider.onValueChange = [this]
    {
        // Clamped again before it reaches the engine. Only a repaint follows, since no key text
        // depends on the size.
        engine.set ("size", juce::jlimit (0.1f, 1.0f, (float) sizeSlider.getValue()));
        repaint();
    };
    sizeSlider.setTooltip ("DRIVE SIZE: how far the shape reaches from where the dot was");

    for (auto* key : { &onKey, &modeKey, &holdKey, &resetKey, &templatesKey, &closeKey, &driveKey, &shapeKey, &rateKey })
        addAndMakeVisible (*key);
    // Always a child, but shown only when the engine allows RANDOM; resized() gives it room under
    // the same condition.
    addChildComponent (randomKey);
    randomKey.setVisible (engine.allowRandom);
    addAndMakeVisible (sizeSlider);

    // Needed for keyPressed to receive ESC.
    setWantsKeyboardFocus (true);
    // Because lastCorners starts false, an engine already in CORNERS mode makes this first refresh
    // run resized() so the corner keys get laid out.
    refresh();
    startTimer (timerMs);
}

Panel::~Panel()
{
    // Stops the timer before the hand is lifted, so no tick runs during the teardown.
    stopTimer();
    liftHand();
}

//==============================================================================
juce::String Panel::targetName (int position) const
{
    // Any position outside the engine's target list, -1 included, reads as "-".
    if (position < 0 || position >= (int) engine.targetParams.size())
        return "-";
    // The parameter's name, at most 40 characters, in capitals.
    return engine.targetParams[(size_t) position]->getName (40).toUpperCase();
}

void Panel::setText (juce::Button& key, const juce::String& text)
{
    // Skips an unchanged text, so refresh() repaints only the keys whose text moved.
    if (key.getButtonText() != text)
        key.setButtonText (text);   // repaints the key
}

void Panel::refresh()
{
    const bool corners = engine.isCorners();

    for (int i = 0; i < 4; ++i)
    {
        const auto letter = letterOf (corners, i);
        auto& key = targetKeys[(size_t) i];
        // The axis or corner letter, three blanks, then the target's name.
        setText (key, letter + "   " + targetName (engine.target (i)));
        const auto tip = "What " + letter + " moves (click to choose; MIDI LEARN is in the same menu)";
        if (key.getTooltip() != tip)
            key.setTooltip (tip);

        auto& corner = cornerKeys[(size_t) i];
        corner.setVisible (corners);
        setText (corner, engine.cornerDown (i) ? "-" : "+");
    }

    const bool on = engine.isOn();
    setText (onKey, on ? "ON" : "OFF");
    onKey.setToggleState (on, juce::dontSendNotification);
    setText (modeKey, corners ? "CORNERS" : "AXES");
    holdKey.setToggleState (engine.isHold(), juce::dontSendNotification);
    const bool driving = engine.isDriveOn();
    setText (driveKey, driving ? "DRIVE ON" : "DRIVE");
    driveKey.setToggleState (driving, juce::dontSendNotification);
    // Shape and rate indices are clamped to 0..5 before they are looked up by name.
    setText (shapeKey, driveShapeName (juce::jlimit (0, 5, engine.driveShape())));
    setText (rateKey, driveRateName (juce::jlimit (0, 5, engine.driveRate())));
    sizeSlider.setValue (engine.driveSize(), juce::dontSendNotification);

    // lastCorners records which layout resized() last made, so the keys are laid out again only
    // when the mode flips.
    if (corners != lastCorners)
    {
        lastCorners = corners;
        resized();   // the target keys narrow for the corner keys, or widen again
    }
    repaint();
}

bool Panel::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Only a plain ESC closes; with any modifier it returns false and the key goes on to other
    // handlers.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown()
        && ! mods.isAltDown() && ! mods.isCommandDown())
    {
        if (onClose)
            onClose();
        return true;
    }
    return false;
}

void Panel::resized()
{
    auto area = getLocalBounds().reduced (margin);

    auto top = area.removeFromTop (topStrip);   // the title and the hint are painted in the rest
    closeKey.setBounds (top.removeFromRight (closeWidth).reduced (0, 1));
    area.removeFromTop (6);

    auto left = area.removeFromLeft (leftColumn);
    for (int i = 0; i < 4; ++i)
    {
        auto row = left.removeFromTop (targetRow);
        // In CORNERS mode the rightmost 28 of each row go to the corner key, with 3 trimmed on its
        // left as a gap.
        if (lastCorners)
            cornerKeys[(size_t) i].setBounds (row.removeFromRight (cornerKeyWidth).withTrimmedLeft (3).reduced (0, 2));
        targetKeys[(size_t) i].setBounds (row.reduced (0, 2));
    }
    left.removeFromTop (8);

    auto keys = left.removeFromTop (keyRow);
    // Three keys of 49 take 147 of the 196-wide column, so RESET gets the last 49.
    for (auto* key : { &onKey, &modeKey, &holdKey })
        key->setBounds (keys.removeFromLeft (smallKey).reduced (1, 2));
    resetKey.setBounds (keys.reduced (1, 2));

    keys = left.removeFromTop (keyRow);
    if (engine.allowRandom)
    {
        // With RANDOM shown, TEMPLATES and RANDOM split the row 98 and 98; without it, TEMPLATES
        // takes the whole row.
        templatesKey.setBounds (keys.removeFromLeft (leftColumn / 2).reduced (1, 2));
        randomKey.setBounds (keys.reduced (1, 2));
    }
    else
    {
        templatesKey.setBounds (keys.reduced (1, 2));
    }

    auto right = area.removeFromRight (rightColumn);
    driveKey.setBounds (right.removeFromTop (30));
    right.removeFromTop (6);
    shapeKey.setBounds (right.removeFromTop (24));
    right.removeFromTop (4);
    rateKey.setBounds (right.removeFromTop (24));
    right.removeFromTop (22);   // the DRIVE SIZE label is painted here
    sizeSlider.setBounds (right.removeFromTop (22));

    // The pad gets whatever lies between the two columns, 10 in from each side; paintPad and
    // innerSquare work from it.
    padBounds = area.reduced (padGap, 0);
}
} // namespace vimo::pad
