/*
 * Provides parameter-list helpers and the Section panel, which owns its knobs and header controls
 * and lays them out in resized. When setModule names a module parameter, a ParameterAttachment
 * keeps moduleOn in step and dims every child while the module is off. A click in the top
 * headerHeight strip either toggles the module through the light or opens the module menu.
 * handleModuleMenu then applies the chosen item through the processor's parameters and undo
 * manager. processor stays null until setModule runs, and until then the mouse, tooltip and menu
 * do nothing.
 */
#include "ui/pages/Section.h"

#include "engine/ZembParams.h"
#include "processor/UndoStepNames.h"
#include "processor/VimoZembProcessor.h"
#include "ui/look/LearnClick.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/MenuPick.h"

#include <cmath>

namespace vimo::zemb::ui
{

// Returns an empty list when a > b.
std::vector<int> range (int a, int b)
{
    std::vector<int> indices;
    for (int i = a; i <= b; ++i)
        indices.push_back (i);
    return indices;
}

std::vector<int> vimoParams()
{
    // Gives 15 indices: 0 through 11, then 167, 168 and 169.
    auto indices = range (0, 11);
    indices.insert (indices.end(), { 167, 168, 169 });
    return indices;
}

void setAlphaIfChanged (juce::Component& component, float alpha)
{
    // Both alphas are compared as bytes. For example, 0.75 and 0.7505 both round to 191, so no
    // setAlpha call and no repaint happen on that tick.
    if (juce::roundToInt (component.getAlpha() * 255.0f) != juce::roundToInt (alpha * 255.0f))
        component.setAlpha (alpha);
}

namespace
{
constexpr float dimmedAlpha = 0.75f;   // the children of a module that is switched off

// Where the panel painter draws the ON/OFF key, and the larger area that answers a click on it.
const juce::Rectangle<float> powerKeyArea { 16.0f, 12.0f, 34.0f, 18.0f };
const juce::Rectangle<int> lightClickArea { 12, 8, 42, 26 };   // x 12..53, y 8..33

float plainValue (const juce::RangedAudioParameter& p) { return p.convertFrom0to1 (p.getValue()); }

juce::String valueText (const juce::RangedAudioParameter& p, float plain)
{
    // The text is capped at 24 characters and trimmed before it goes into an undo label.
    return p.getText (p.convertTo0to1 (plain), 24).trim();
}

// A change chosen from a menu arrives after the editor has named the click that opened the menu, so
// it names its own step, the way the editor names a one-parameter change.
juce::String oneChangeLabel (const juce::RangedAudioParameter& p, int index, float before, float after)
{
    // Produces labels of the form "NAME  before > after", with two spaces after the name.
    return getParamSpec (index).name.toUpperCase() + "  " + valueText (p, before) + " > " + valueText (p, after);
}
} // namespace

Section::Section (const juce::String& titleToUse) : title (titleToUse) {}

Section::~Section()
{
    // The attachment stops listening before anything it calls back into goes.
    moduleAttachment.reset();
}

Knob* Section::addKnob (VimoZembProcessor& processorToUse, int index, const juce::String& label)
{
    // Each knob lives in its own heap allocation, so the returned pointer stays valid as the
    // vector grows.
    knobs.push_back (std::make_unique<Knob> (processorToUse, index, label));
    auto* knob = knobs.back().get();
    addAndMakeVisible (knob);
    return knob;
}

void Section::setModule (VimoZembProcessor& processorToUse, int module, std::vector<int> resetParams,
                         std::vector<std::pair<juce::String, int>> quickActions)
{
    processor = &processorToUse;
    moduleParam = module;
    params = std::move (resetParams);
    quick = std::move (quickActions);

    // A repeated setModule drops the old attachment before binding to the new parameter.
    moduleAttachment.reset();
    if (moduleParam >= 0)
    {
        moduleAttachment = std::make_unique<juce::ParameterAttachment> (
            *processor->params[(size_t) moduleParam], [this] (float value) { moduleChanged (value); },
            &processor->undoManager);
        // The initial update runs moduleChanged with the current value, so moduleOn and the
        // dimming are right before any change arrives.
        moduleAttachment->sendInitialUpdate();
    }
}

void Section::moduleChanged (float value)
{
    moduleOn = value >= 0.5f;
    const float alpha = moduleOn ? 1.0f : dimmedAlpha;
    // This covers every child, including knobs, header controls and the side component.
    for (auto* child : getChildren())
        setAlphaIfChanged (*child, alpha);
    repaint();
}

juce::String Section::shortTitle() const
{
    // "01 THE MIRAGE" has a digit first and a space at index 2, so shortTitle gives "THE MIRAGE".
    const bool numbered = title.length() >= 4 && juce::CharacterFunctions::isDigit (title[0]) && title[2] == ' ';
    return numbered ? title.substring (3) : title;
}

void Section::paint (juce::Graphics& g)
{
    // drawPanel gets -1 for no module, and otherwise 1 for on or 0 for off.
    const int power = moduleParam < 0 ? -1 : (moduleOn ? 1 : 0);
    LookAndFeel::drawPanel (g, getLocalBounds().toFloat(), 10.0f, title, power);
}

void Section::resized()
{
    // Header controls from the right edge leftwards, the last added outermost.
    int x = getWidth() - 12;
    for (auto it = headers.rbegin(); it != headers.rend(); ++it)
    {
        auto& control = **it;
        // A header with no width yet gets 56. A text button is sized to its text instead, at least
        // 22 plus 22 of padding, so a 10-pixel label gets 44.
        int w = control.getWidth() > 0 ? control.getWidth() : 56;
        if (auto* button = dynamic_cast<juce::TextButton*> (&control))
        {
            w = (int) LookAndFeel::font (12.5f).getStringWidthFloat (button->getButtonText());
            if (w < 23)
                w = 22;
            w += 22;
        }
        control.setBounds (x - w, 10, w, 22);
        x -= w + 6;
    }

    // The body starts below the 50-pixel header and is inset 8 on each side and 10 at the bottom,
    // clamped at zero.
    juce::Rectangle<int> body (8, 50, std::max (getWidth() - 16, 0), std::max (getHeight() - 60, 0));

    if (side != nullptr)
    {
        // The side component takes up to sideWidth from the left of the body and is drawn 12
        // narrower from x 14.
        const int s = std::min (body.getWidth(), sideWidth);
        side->setBounds (14, 50, std::max (s - 12, 0), body.getHeight());
        body = body.withTrimmedLeft (s);
    }

    if (knobs.empty() || rows < 1)
        return;

    const int n = (int) knobs.size();
    // Knobs fill rows in order. For example, 5 knobs in 2 rows give 3 per row, so knobs 0 to 2 go
    // in row 0 and knobs 3 and 4 go in row 1, each a third of the width.
    const int perRow = (n + rows - 1) / rows;
    const int rowHeight = body.getHeight() / rows;
    const int cellWidth = body.getWidth() / perRow;
    for (int r = 0; r < rows; ++r)
    {
        auto strip = body.removeFromTop (rowHeight);
        for (int k = r * perRow; k < std::min ((r + 1) * perRow, n); ++k)
            knobs[(size_t) k]->setBounds (strip.removeFromLeft (cellWidth));
    }
}

bool Section::onModuleLight (juce::Point<int> p) const
{
    return moduleParam >= 0 && lightClickArea.contains (p);
}

void Section::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (processor == nullptr || p.x < 0 || p.x >= getWidth() || p.y < 0 || p.y >= headerHeight)
        return;

    // A learn click opens the menu. A plain click on the light toggles the module as one complete
    // gesture, which the attachment records with the undo manager.
    if (isLearnClick (e))
        showModuleMenu();
    else if (onModuleLight (p))
        moduleAttachment->setValueAsCompleteGesture (moduleOn ? 0.0f : 1.0f);
}

juce::String Section::getTooltip()
{
    if (processor == nullptr)
        return {};

    const auto p = getMouseXYRelative();
    if (p.x < 0 || p.x >= getWidth() || p.y < 0 || p.y >= headerHeight)
        return {};

    const auto name = shortTitle();
    juce::String text;
    if (moduleParam >= 0)
        text << name << ": click the light to switch it " << (moduleOn ? "OFF" : "ON") << " (every setting stays). ";
    text << "Right-click here: " << (moduleParam >= 0 ? "ON / OFF, " : "") << "RESET " << name << ".";
    return text;
}

juce::PopupMenu Section::buildModuleMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (shortTitle());

    if (moduleParam >= 0)
        menu.addItem (switchModule, moduleOn ? "TURN OFF  (every setting stays)" : "TURN ON");

    for (size_t j = 0; j < quick.size(); ++j)
    {
        const auto* p = processor != nullptr ? processor->params[(size_t) quick[j].second] : nullptr;
        // The third argument is isEnabled, so a quick action can be picked only while its switch
        // reads on.
        menu.addItem (quickBase + (int) j, quick[j].first, p != nullptr && plainValue (*p) >= 0.5f, false);
    }

    if (! params.empty())
        menu.addItem (resetModule, "RESET " + shortTitle() + "  (its settings back to the start; UNDO takes it back)");

    if (moduleParam >= 0)
    {
        menu.addSeparator();
        menu.addItem (learnModule, "MIDI LEARN  ON / OFF");
    }
    return menu;
}

void Section::switchModuleAsOneStep()
{
    auto& p = *processor->params[(size_t) moduleParam];
    // The value before the toggle is captured so the undo step can name the before and after
    // values.
    const float before = plainValue (p);
    moduleAttachment->setValueAsCompleteGesture (moduleOn ? 0.0f : 1.0f);
    // Flushing puts the change into the transaction the attachment has just opened; then it is named.
    juce::ignoreUnused (processor->apvts.copyState());
    processor->undoManager.setCurrentTransactionName (
        undostep::name (oneChangeLabel (p, moduleParam, before, plainValue (p))));
}

void Section::handleModuleMenu (int result)
{
    // A result of 0 means the menu was dismissed with nothing picked.
    if (processor == nullptr || result == 0)
        return;

    if (result == switchModule && moduleParam >= 0)
    {
        switchModuleAsOneStep();
    }
    else if (result == resetModule && ! params.empty())
    {
        // Only the listed indices go back to their defaults. Every other value is passed through
        // unchanged in a single setValues call.
        auto values = processor->currentValues();
        for (const int index : params)
            values[(size_t) index] = getParamSpec (index).defaultValue;
        processor->setValues (values, "RESET " + shortTitle());
    }
    else if (result == learnModule && moduleParam >= 0)
    {
        processor->midiMap->learn (moduleParam);
    }
    else if (result >= quickBase && result - quickBase < (int) quick.size())
    {
        const int index = quick[(size_t) (result - quickBase)].second;
        auto& p = *processor->params[(size_t) index];
        // The transaction is opened and named before the change, with 0 as the value after, so
        // that the change lands under this label.
        processor->undoManager.beginNewTransaction (undostep::name (oneChangeLabel (p, index, plainValue (p), 0.0f)));
        processor->setParameterPlain (index, 0.0f);
        juce::ignoreUnused (processor->apvts.copyState());
    }
}

void Section::showModuleMenu()
{
    // The SafePointer makes a menu result that arrives after this section is deleted do nothing.
    juce::Component::SafePointer<Section> safe (this);
    showPickMenu (buildModuleMenu(), juce::PopupMenu::Options().withTargetComponent (this),
                  [safe] (int result)
                  {
                      if (safe != nullptr)
                          safe->handleModuleMenu (result);
                  });
}

} // namespace vimo::zemb::ui
