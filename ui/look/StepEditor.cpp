#include "ui/look/StepEditor.h"

#include "engine/ParamIndex.h"
#include "processor/VimoZembProcessor.h"
#include "ui/look/LearnClick.h"
#include "ui/look/DisplayGround.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/TextColours.h"

#include <algorithm>
#include <cmath>

namespace vimo::zemb::ui
{
namespace
{
constexpr int numColumns = 64;
constexpr float margin = 10.0f;       // around the bars, left, right and top
constexpr int belowBars = 32;         // the top margin, the numbers and the bottom edge
constexpr int refreshMs = 33;
constexpr float slotCorner = 2.0f, glowCorner = 3.0f;

// The gap on each side of a bar.
float gapFor (int cols) { return cols == 16 ? 2.0f : cols == 32 ? 1.25f : 0.75f; }
} // namespace

StepEditor::StepEditor (VimoZembProcessor& processorToUse) : processor (processorToUse)
{
    setTooltip ("STEPS: draw the bars with the mouse (drag across to draw many). Every DIP set to STEPS "
                "follows them; GATE makes them open and close the sound.");
    shown = now();
    refreshWhileShowing = std::make_unique<TimerWhileShowing> (*this, static_cast<juce::Timer&> (*this), refreshMs);
}

StepEditor::~StepEditor()
{
    stopTimer();
    // Never leave the step parameters in an open gesture.
    if (drawing)
        for (int i = 0; i < numColumns; ++i)
            processor.params[(size_t) stepParam (i)]->endChangeGesture();
}

int StepEditor::lastStepInUse() const
{
    const auto* length = processor.params[(size_t) param::seqLength];
    return (int) std::lround (length->convertFrom0to1 (length->getValue()));
}

int StepEditor::columns() const
{
    const int last = lastStepInUse();
    return last < 16 ? 16 : last < 32 ? 32 : 64;
}

float StepEditor::columnWidth (int cols) const
{
    return (float) std::max (getWidth() - 20, 0) / (float) cols;
}

float StepEditor::barHeight() const
{
    return (float) std::max (getHeight() - belowBars, 0);
}

int StepEditor::columnAt (float x, int cols) const
{
    const float cw = columnWidth (cols);
    if (! (cw > 0.0f))
        return 0;   // no room for a column: everything lies in the first
    const float c = std::trunc ((x - margin) / cw);
    return (int) std::clamp (c, 0.0f, (float) (cols - 1));
}

int StepEditor::midiTargetAt (juce::Point<int> p) const
{
    return stepParam (columnAt ((float) p.x, columns()));
}

void StepEditor::mouseDown (const juce::MouseEvent& e)
{
    drawing = ! isLearnClick (e);
    if (! drawing)
        return;

    // One press, however many steps it draws, is one undo step; the editor names it on release.
    processor.undoManager.beginNewTransaction();
    for (int i = 0; i < numColumns; ++i)
        processor.params[(size_t) stepParam (i)]->beginChangeGesture();

    lastPoint = e.position;
    drawAt (e.position, e.position);
}

void StepEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (! drawing)
        return;
    drawAt (lastPoint, e.position);
    lastPoint = e.position;
}

void StepEditor::mouseUp (const juce::MouseEvent&)
{
    if (! drawing)
        return;
    drawing = false;
    for (int i = 0; i < numColumns; ++i)
        processor.params[(size_t) stepParam (i)]->endChangeGesture();
    // The parameter state copies values into its tree lazily: copy them now, so the drawn steps
    // land in this press's transaction and not in whatever begins next.
    juce::ignoreUnused (processor.apvts.copyState());
}

void StepEditor::drawAt (juce::Point<float> a, juce::Point<float> b)
{
    const int cols = columns();
    const float bh = barHeight();
    // Too small to hold a bar: the formulas below would divide by zero.
    if (! (columnWidth (cols) > 0.0f) || ! (bh > 0.0f))
        return;

    const auto valueAt = [bh] (float y) { return std::clamp (1.0f - (y - margin) / bh, 0.0f, 1.0f); };
    const auto send = [this] (int column, float value)
    { processor.params[(size_t) stepParam (column)]->setValueNotifyingHost (value); };

    const int ia = columnAt (a.x, cols), ib = columnAt (b.x, cols);
    if (ia == ib)
    {
        send (ia, valueAt (b.y));
        return;
    }

    // The line between the two positions, sampled at each column it crosses: a fast drag leaves no gaps.
    for (int i = std::min (ia, ib); i <= std::max (ia, ib); ++i)
        send (i, valueAt (a.y + (float) (i - ia) / (float) (ib - ia) * (b.y - a.y)));
}

StepEditor::Shown StepEditor::now() const
{
    Shown s;
    s.current = processor.engine.readouts.currentStep.load (std::memory_order_relaxed);
    s.last = lastStepInUse();
    for (int i = 0; i < numColumns; ++i)
        s.steps[(size_t) i] = processor.params[(size_t) stepParam (i)]->getValue();
    return s;
}

void StepEditor::timerCallback()
{
    const auto s = now();
    if (s == shown)
        return;
    shown = s;
    repaint();
}

void StepEditor::paint (juce::Graphics& g)
{
    const auto& palette = getPalette (currentSkin());
    const auto dimText = labelText (palette);

    drawDisplayGround (g, getLocalBounds(), palette);

    const int cols = columns();
    const int last = lastStepInUse();
    const int current = processor.engine.readouts.currentStep.load (std::memory_order_relaxed);
    const float cw = columnWidth (cols), bh = barHeight(), gap = gapFor (cols);
    const float bw = std::max (cw - 2.0f * gap, 0.0f);

    g.setFont (LookAndFeel::font (10.5f));
    for (int i = 0; i < cols; ++i)
    {
        const float x = margin + (float) i * cw;
        const bool inUse = i <= last;
        const bool playing = inUse && i == current;
        auto* step = processor.params[(size_t) stepParam (i)];
        const float v = step->convertFrom0to1 (step->getValue());

        g.setColour (palette.track.withAlpha ((juce::uint8) (inUse ? 0x99 : 0x40)));
        g.fillRoundedRectangle (x + gap, margin, bw, bh, slotCorner);

        if (playing)
        {
            g.setColour (palette.acid.withAlpha ((juce::uint8) 0x40));
            g.fillRoundedRectangle (x + gap - 2.0f, 8.0f, std::max (bw + 4.0f, 0.0f), std::max (bh + 4.0f, 0.0f),
                                    glowCorner);
        }

        const float top = margin + (1.0f - v) * bh;
        g.setColour (playing ? palette.acid : inUse ? palette.accent : palette.dim.withAlpha ((juce::uint8) 0x59));
        g.fillRoundedRectangle (x + gap, top, bw, std::max (bh + margin - top, 0.0f), slotCorner);

        if (i % (cols / 4) == 0)
        {
            g.setColour (dimText);
            g.drawText (juce::String (i + 1), juce::Rectangle<float> (x + gap + bw / 2.0f - 15.0f, bh + 11.0f, 30.0f, 11.0f),
                        juce::Justification::centred, true);
        }
    }
}

} // namespace vimo::zemb::ui
