// Keeps the loop as a WAV file in the product folder's "Loops", so it can be dragged out of the
// program and is still there afterwards. Message thread only: it copies the loop through the
// looper's snapshot, which never blocks the audio thread.
#pragma once

#include "engine/Looper.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace vimo::zemb::ui
{
// "VIMO TAMBRELO LOOP " and the local time as "%Y-%m-%d %H-%M-%S".
juce::String loopFileName (juce::Time when);

// Writes two channels of audio as a 24-bit WAV at the given rate into a new file of `folder` named
// for `when` (with JUCE's bracketed number when the name is taken), creating the folder when
// missing. Returns the file, or an empty File when anything failed; a failed write leaves no file.
juce::File writeLoopFile (const juce::AudioBuffer<float>& audio, double sampleRate, const juce::File& folder,
                          juce::Time when);

// The product folder's "Loops".
juce::File loopsFolder();

// The looper's loop as it stood at one instant, at the rate it was recorded at, written into
// loopsFolder(); an empty File when there is no loop (empty or recording) or the write failed.
juce::File saveLoopFile (const Looper& looper);
} // namespace vimo::zemb::ui
