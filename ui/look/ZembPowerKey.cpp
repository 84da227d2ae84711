/*
 * Drives the on/off parameter through a parameter attachment. The attachment's callback keeps
 * `bypassed` and the painting in step with the parameter, from whatever source it changes. A click
 * sends the opposite value.
 */
#include "ui/look/ZembPowerKey.h"

#include "ui/look/LearnClick.h"
#include "ui/look/LookAndFeel.h"

#include <algorithm>

ZembPowerKey::ZembPowerKey (juce::RangedAudioParameter& parameter)
    : juce::Button ("on / off"),
      attachment (parameter,
                  [this] (float value)
                  {
                      // A parameter value of 0.5 or more reads as bypassed.
                      bypassed = value >= 0.5f;
                      repaint();
                  },
                  nullptr)
{
    setTooltip ("ON / OFF: the whole of TAMBRELO. OFF = only your dry sound; the echoes and reverb ring out "
                "for a moment and stop. Every setting stays. (The same switch as the BYPASS footswitch.)");
    // Sends the opposite of what the key shows, as a single begin/set/end gesture.
    onClick = [this] { attachment.setValueAsCompleteGesture (bypassed ? 0.0f : 1.0f); };
    // Sets `bypassed` from the parameter's present value before the first paint.
    attachment.sendInitialUpdate();
}

void ZembPowerKey::mouseDown (const juce::MouseEvent& e)
{
    // The button sees the press only when `press` accepts it, and the release only when `press`
    // ends one, so a refused press never reaches onClick.
    if (press.begin (e))
        juce::Button::mouseDown (e);
}

void ZembPowerKey::mouseUp (const juce::MouseEvent& e)
{
    if (press.end())
        juce::Button::mouseUp (e);
}

void ZembPowerKey::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    // Drawn 2 in from every edge, with sizes held at zero or more on a tiny key.
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The key reads ON while the effect runs.
    vimo::zemb::LookAndFeel::drawPowerKey (g, { 2.0f, 2.0f, std::max (w - 4.0f, 0.0f), std::max (h - 4.0f, 0.0f) },
                                           ! bypassed, highlighted);
}
