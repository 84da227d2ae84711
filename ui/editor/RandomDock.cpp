/*
 * A dock of toggle chips naming what a random roll may change, quick buttons that tick sets of
 * chips, an amount slider and roll, close and original buttons. Every chip toggle re-checks the
 * roll button, which is enabled only while a chip is ticked. roll gathers the ticked keys and
 * hands them with amount / 100 to onRoll. getState and setState pack the amount and ticked keys as
 * "amount|key key". resized lays everything out with take, which never hands out more than
 * remains.
 */
#include "ui/editor/RandomDock.h"

#include "ui/look/LookAndFeel.h"
#include "ui/look/TextColours.h"

namespace vimo::zemb::ui
{
namespace
{
// Takes up to n from what remains and says how much it took.
int take (int& remaining, int n)
{
    // Never returns more than remains: from 30, taking 24 gives 24 and leaves 6, and a second take
    // of 24 gives 6, so later parts shrink to zero instead of spilling out.
    const int taken = std::min (remaining, n);
    remaining -= taken;
    return taken;
}

const char* amountWord (int v)
{
    // 0 to 24 is SUBTLE, 25 to 49 MILD, 50 to 79 BOLD, 80 and up WILD; 60 reads BOLD.
    return v < 25 ? "SUBTLE" : v < 50 ? "MILD" : v < 80 ? "BOLD" : "WILD";
}
} // namespace

RandomDock::RandomDock (std::vector<Chip> chipList, std::vector<Quick> quickList, const juce::StringArray& on,
                        Words dockWords)
    : words (std::move (dockWords))
{
    // Needed so Return and Escape reach keyPressed.
    setWantsKeyboardFocus (true);

    for (const auto& chip : chipList)
    {
        auto button = std::make_unique<ChipButton> (chip.key);
        button->getProperties().set ("style", "pill");
        button->setTooltip (chip.description);
        button->setClickingTogglesState (true);
        // Each toggle re-evaluates whether roll is allowed.
        button->onClick = [this] { updateRollButton(); repaint(); };
        addAndMakeVisible (*button);
        chips.push_back (std::move (button));
    }

    for (const auto& quick : quickList)
    {
        auto button = std::make_unique<juce::TextButton> (quick.label);
        button->getProperties().set ("style", "pill");
        // "everything" is chosen by count alone: a quick with as many keys as there are chips.
        button->setTooltip ("Tick " + ((size_t) quick.keys.size() == chips.size() ? juce::String ("everything")
                                                                                 : quick.keys.joinIntoString (", ")));
        // The keys are copied into the closure because quickList is a parameter gone after
        // construction.
        const auto keys = quick.keys;
        button->onClick = [this, keys] { pick (keys); };
        addAndMakeVisible (*button);
        quicks.emplace_back (std::move (button), quick.keys);
    }

    amount.setSliderStyle (juce::Slider::LinearHorizontal);
    amount.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    amount.setRange (0, 100, 1);
    // 60 is both the starting amount and the double-click value.
    amount.setValue (60, juce::dontSendNotification);
    amount.setDoubleClickReturnValue (true, 60);
    amount.setTooltip ("AMOUNT: subtle (a nudge from where it is) .. wild (anything goes). Double-click = 60%");
    amount.onValueChange = [this] { repaint(); };
    // Added hidden, then shown only when the words ask for the amount.
    addChildComponent (amount);
    amount.setVisible (words.showAmount);

    for (auto* button : { &rollButton, &closeButton, &originalButton })
        button->getProperties().set ("style", "pill");

    rollButton.setButtonText (words.rollText);
    rollButton.setTooltip (words.rollTip);
    // Drawn lit always; whether it can be clicked follows the chips through updateRollButton.
    rollButton.setToggleState (true, juce::dontSendNotification); // always drawn lit
    rollButton.onClick = [this] { roll(); };
    addAndMakeVisible (rollButton);

    closeButton.setButtonText (words.closeText);
    closeButton.setTooltip (words.closeTip);
    closeButton.onClick = [this] { if (onClose) onClose(); };
    addAndMakeVisible (closeButton);

    originalButton.onClick = [this] { if (onOriginal) onOriginal(); };
    addChildComponent (originalButton);

    setOriginal (false, false);
    // Ticks the initial keys and sets the roll button's enabled state to match.
    pick (on);
}

RandomDock::~RandomDock() = default;

void RandomDock::updateRollButton()
{
    bool any = false;
    for (const auto& chip : chips)
        any = any || chip->getToggleState();
    rollButton.setEnabled (any);
}

void RandomDock::roll()
{
    juce::StringArray keys;
    for (const auto& chip : chips)
        if (chip->getToggleState())
            keys.add (chip->key);

    // Nothing rolls without a ticked key or a callback; an amount of 60 is passed as 0.6.
    if (! keys.isEmpty() && onRoll)
        onRoll (keys, (float) amount.getValue() / 100.0f);
}

void RandomDock::pick (const juce::StringArray& keys)
{
    for (auto& chip : chips)
        chip->setToggleState (keys.contains (chip->key), juce::dontSendNotification);
    updateRollButton();
    repaint();
}

void RandomDock::setOriginal (bool visible, bool backToRandom)
{
    // Packs both flags into one code (visible 2, back to random 1, both 3) so repeated calls with
    // the same flags return early.
    const int code = (visible ? 2 : 0) + (backToRandom ? 1 : 0);
    if (code == originalMode)
        return;
    originalMode = code;

    originalButton.setVisible (visible);
    originalButton.setButtonText (backToRandom ? "BACK TO RANDOM" : "ORIGINAL");
    originalButton.setToggleState (backToRandom, juce::dontSendNotification);
    originalButton.setTooltip (backToRandom ? "BACK TO RANDOM: the last roll again (one undo step)"
                                            : "ORIGINAL: the sound you had before you rolled (one undo step). "
                                              "Click again: back to the roll");
    // Relaid out because the original button's width depends on its toggle state.
    resized();
    repaint();
}

juce::String RandomDock::getState() const
{
    juce::StringArray keys;
    for (const auto& chip : chips)
        if (chip->getToggleState())
            keys.add (chip->key);
    // Amount 60 with chips A and B ticked gives "60|A B".
    return juce::String ((int) amount.getValue()) + "|" + keys.joinIntoString (" ");
}

void RandomDock::setState (const juce::String& state)
{
    // A state without the separator is ignored entirely, leaving amount and chips as they are.
    if (! state.containsChar ('|'))
        return;

    const int value = state.upToFirstOccurrenceOf ("|", false, false).getIntValue();
    // Clamped to 0..100; text before the separator that is not a number reads as 0.
    amount.setValue (juce::jlimit (0, 100, value), juce::dontSendNotification);
    // An empty list after the separator unticks every chip.
    pick (juce::StringArray::fromTokens (state.fromFirstOccurrenceOf ("|", false, false), " ", {}));
}

bool RandomDock::keyPressed (const juce::KeyPress& key)
{
    // Keys with modifiers are left for other components.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        roll();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        if (onClose)
            onClose();
        return true;
    }
    return false;
}

void RandomDock::resized()
{
    const int W = getWidth(), H = std::max (getHeight(), 0);
    // A 16 pixel margin on each side.
    const int w = std::max (W - 32, 0);
    const int top = std::min (H, 38);
    int r = H - top;

    // The chip grid: as many columns of at least 72 (plus a 6 gap) as fit.
    const int count = (int) chips.size();
    // Columns of 72 plus a 6 gap: width 400 gives 406 / 78 = 5 columns of (406 - 30) / 5 = 75,
    // never more than there are chips and at least 1.
    const int columns = std::min (std::max ((w + 6) / 78, 1), count);
    const int rows = (count + columns - 1) / columns;
    const int cw = (w + 6 - 6 * columns) / columns;
    int y = top;
    for (int row = 0; row < rows; ++row)
    {
        // Each row takes 24 from the height left, so in a short dock later rows get zero height.
        const int rh = take (r, 24);
        int x = 16, remaining = w;
        for (int column = 0; column < columns; ++column)
        {
            const int index = row * columns + column;
            if (index < count)
            {
                const int width = take (remaining, cw);
                chips[(size_t) index]->setBounds (x, y, width, rh);
                x += width;
            }
            // A gap follows every column, also the last and empty ones, drawn from the same
            // remaining width.
            x += take (remaining, 6);
        }
        y += rh + take (r, 6);
    }

    // The quick row, with the slider after it.
    y += take (r, 4);
    const int qh = take (r, 24);
    // Wide docks give quick buttons a larger minimum and get the AMOUNT label painted.
    wide = W >= 540;
    int x = 16, remaining = w;
    for (auto& [button, keys] : quicks)
    {
        const int textWidth = (int) LookAndFeel::font (12.5f).getStringWidthFloat (button->getButtonText());
        // Text width plus 22 padding, but at least 66 when wide or 56 otherwise.
        const int width = take (remaining, std::max (textWidth + 22, wide ? 66 : 56));
        button->setBounds (x, y, width, qh);
        x += width + take (remaining, 6);
    }
    // The 70 pixels leave room for the AMOUNT label painted 64 pixels left of the slider.
    const int sliderX = x + (wide ? 70 : 4);
    // At most 160 wide, keeping 96 pixels on the right for the word and percentage painted after
    // it.
    amount.setBounds (sliderX, y, std::min (W - sliderX - 96, 160), qh);

    // The bottom row, from the right.
    const int bh = std::min (H, 36);
    const int by = H - bh;
    // Buttons are 12 shorter than the row: a 36 row gives 24.
    const int height = std::max (bh, 12) - 12;
    remaining = w;
    const int rollWidth = take (remaining, 88);
    // Placed from the right: with w = 500, roll takes 88 and sits at 16 + 412 = 428.
    rollButton.setBounds (16 + remaining, by, rollWidth, height);
    take (remaining, 6);
    const int closeWidth = take (remaining, 76);
    closeButton.setBounds (16 + remaining, by, closeWidth, height);
    take (remaining, 6);
    // 128 wide when toggled, for the longer BACK TO RANDOM text.
    const int originalWidth = take (remaining, originalButton.getToggleState() ? 128 : 92);
    originalButton.setBounds (16 + remaining, by, originalWidth, height);
}

juce::Rectangle<int> RandomDock::lineBox() const
{
    // The line ends 12 pixels before the leftmost bottom button, which is the original button only
    // while it shows.
    const int end = originalButton.isVisible() ? originalButton.getX() : closeButton.getX();
    return { 16, getHeight() - 36, end - 28, 24 };
}

void RandomDock::paint (juce::Graphics& g)
{
    const auto& p = getPalette (currentSkin());
    const auto bounds = getLocalBounds().toFloat();

    // Background nearly opaque so controls behind the dock barely show through.
    g.setColour (p.background.withAlpha ((juce::uint8) 0xf0));
    g.fillRoundedRectangle (bounds, 3.0f);
    LookAndFeel::drawPanel (g, bounds, 3.0f, words.title, -1);

    if (words.showAmount)
    {
        g.setFont (LookAndFeel::font (12.5f));
        const auto s = amount.getBounds();
        if (wide)
        {
            g.setColour (labelText (p));
            g.drawText ("AMOUNT", s.getX() - 64, s.getY(), 58, s.getHeight(), juce::Justification::centredRight, true);
        }
        const int v = (int) amount.getValue();
        g.setColour (p.text);
        g.drawText (juce::String (amountWord (v)) + "  " + juce::String (v) + "%", s.getRight() + 8, s.getY(), 90,
                    s.getHeight(), juce::Justification::centredLeft, false);
    }

    g.setFont (LookAndFeel::font (13.0f));
    // A set status line is drawn in text colour; otherwise the hint is drawn in label colour.
    g.setColour (lineText.isNotEmpty() ? p.text.withAlpha ((juce::uint8) 0xcc) : labelText (p));
    g.drawText (lineText.isNotEmpty() ? lineText : words.hint, lineBox(), juce::Justification::centredLeft, true);
}
} // namespace vimo::zemb::ui
