// The ON/OFF key of the editor's header: one click switches the whole effect on or off.
#pragma once

#include "ui/look/LearnClick.h"

#include <juce_audio_processors/juce_audio_processors.h>

class ZembPowerKey : public juce::Button
{
public:
    // Bound to the on/off parameter; a click is one complete gesture of that parameter. The key makes
    // no undo transaction of its own: the editor's press has opened one.
    explicit ZembPowerKey (juce::RangedAudioParameter& parameter);

    // The learn click (right or ctrl) leaves the key alone, so the editor's MIDI menu opens over it.
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    bool isBypassed() const noexcept { return bypassed; }

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::ParameterAttachment attachment;
    bool bypassed = false;
    vimo::zemb::ui::PlainPress press;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZembPowerKey)
};
