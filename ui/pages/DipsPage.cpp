/*
 * Builds the DIPS page from three Sections: RAMP with its chip row and display, STEPS with the
 * step editor, header keys and GLIDE and GATE knobs, and the DIP BANK of strips. RAMP and STEPS
 * sit side by side above the bank. Header keys run the clear and random actions, which give the
 * processor a whole changed value set or ask it for a roll, then put a line in statusText. A
 * timer, running only while the page shows, reads the current values, repaints the strips when the
 * slot kinds change, and finds which factory or user template the settings match.
 * paintOverChildren draws statusText if set, otherwise the matched template's name, in the bank
 * header.
 */
#include "ui/pages/DipsPage.h"

#include "engine/ParamIndex.h"
#include "processor/UndoStepNames.h"
#include "processor/VimoZembProcessor.h"
#include "ui/look/Chip.h"
#include "ui/look/LearnableButton.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/TextColours.h"

#include <algorithm>
#include <cmath>

namespace vimo::zemb::ui
{
using namespace vimo::zemb::param;

namespace
{
// The MIDI actions the two RANDOM keys answer to.
constexpr int dipsRandomAction = 100001, stepsRandomAction = 100002;

// Design numbers, in page and section coordinates.
constexpr int rampMaxWidth = 300, topRowMaxHeight = 196, gap = 12;
// Handed to the STEPS section as sideWidth for the step editor.
constexpr int stepEditorMaxWidth = 480;
// Where the first DIP strip sits in the bank section; resized adds a column and row offset for
// each of the others.
constexpr int stripsLeft = 12, stripsTop = 48;
// The RAMP chips at their full widths, left to right, and the row they sit in under the title.
constexpr std::pair<int, int> rampChipWidths[] = { { moverClock, 104 }, { rampShape, 96 }, { rampRate, 86 } };
// chipRowTop is where the RAMP chips sit; the display's top starts chipRowHeight below 52 so it
// clears the chip row.
constexpr int chipRowTop = 46, chipGap = 6, chipRowHeight = 28;
// The status box in the bank section starts statusLeft in and statusTop down, and stops
// statusGapBeforeButton short of the TEMPLATES button.
constexpr int statusLeft = 130, statusTop = 10, statusHeight = 22, statusGapBeforeButton = 12;

// Rounds half away from zero, so a stored 2.5 counts as 3 and -0.5 as -1; stored choices are
// compared as whole numbers through it.
int nearest (float value) { return (int) std::lround (value); }

// Three entries per DIP in k order (switch, depth, source), handed to the bank section as the
// parameters its reset covers.
std::vector<int> bankParams()
{
    std::vector<int> list;
    for (int k = 0; k < numDips; ++k)
        for (const int index : { 42 + 2 * k, 43 + 2 * k, 94 + k })
            list.push_back (index);
    return list;
}

std::vector<int> stepsParams()
{
    // Rate through gate as one contiguous run, then each step's index from StepEditor, so the
    // STEPS set covers the sequencer settings and every step.
    auto list = range (seqRate, seqGate);
    for (int i = 0; i < numSteps; ++i)
        list.push_back (StepEditor::stepParam (i));
    return list;
}

// The source a template gives DIP k: 2 ENV, 1 STEPS, 0 RAMP.
int sourceOf (const DipTemplate& t, int k)
{
    // ENV wins over STEPS when a template sets both flags; neither flag gives RAMP.
    return t.srcEnv[(size_t) k] ? 2 : t.srcSteps[(size_t) k] ? 1 : 0;
}

// True when the values sound like template t: same RAMP shape and rate, the same DIPs on, and for
// each DIP that is on a depth within 0.005 and the same source. A DIP at depth 0.502 matches a
// template depth of 0.5; one at 0.506 does not.
bool matches (const DipTemplate& t, const ParamValues& v)
{
    if (t.shape != nearest (v[rampShape]) || t.rate != nearest (v[rampRate]))
        return false;

    for (int k = 0; k < numDips; ++k)
    {
        // The value at 42 + 2k is read as DIP k's switch, 43 + 2k as its depth and 94 + k as its
        // source, the same layout bankParams lists.
        const bool on = v[(size_t) (42 + 2 * k)] >= 0.5f;
        const float depth = t.dips[(size_t) k];
        // A template marks a DIP off by a depth of exactly zero. The depth test below is written
        // as not-less-than, so a NaN depth counts as a mismatch.
        if (on != (depth != 0.0f))
            return false;
        // A DIP that is off is not compared further.
        if (on && (! (std::abs (v[(size_t) (43 + 2 * k)] - depth) < 0.005f) || nearest (v[(size_t) (94 + k)]) != sourceOf (t, k)))
            return false;
    }
    return true;
}
} // namespace

DipsPage::DipsPage (VimoZembProcessor& processorToUse)
    : processor (processorToUse), rampDisplay (processorToUse), stepEditor (processorToUse)
{
    for (const auto& [index, width] : rampChipWidths)
    {
        // Each Chip and Dip lives in a unique_ptr, so the vectors can grow without moving a
        // component a section already holds.
        rampChips.push_back (std::make_unique<Chip> (processor, index, width));
        rampSection.addAndMakeVisible (*rampChips.back());
    }
    rampSection.addAndMakeVisible (rampDisplay);

    stepsSection.addHeader<Chip> (processor, seqRate, 70);
    stepsSection.addHeader<Chip> (processor, seqLength, 98);
    // Kept so the patterns menu opens against this key.
    patternsButton = &stepsSection.addHeader<juce::TextButton> ("PATTERNS");
    patternsButton->setTooltip ("Ready-made step shapes: SAW, TRIANGLE, STAIRS, ARP, ROBOT, AURORA GATE ...");
    patternsButton->onClick = [this] { showPatterns (patternsButton); };
    auto& stepsRandom = stepsSection.addHeader<LearnableButton> ("RANDOM");
    // The midiTarget property carries the action number this key answers to over MIDI.
    stepsRandom.getProperties().set ("midiTarget", stepsRandomAction);
    stepsRandom.setTooltip ("A new random pattern and length (smooth, on / off, or robot steps)");
    stepsRandom.onClick = [this] { randomSteps(); };
    auto& stepsClear = stepsSection.addHeader<juce::TextButton> ("CLEAR");
    stepsClear.setTooltip ("Every step to zero");
    stepsClear.onClick = [this] { clearSteps(); };
    stepsSection.addAndMakeVisible (stepEditor);
    stepsSection.side = &stepEditor;
    stepsSection.sideWidth = stepEditorMaxWidth;
    stepsSection.addKnob (processor, seqGlide, "GLIDE");
    stepsSection.addKnob (processor, seqGate, "GATE");

    for (int k = 0; k < numDips; ++k)
    {
        dipStrips.push_back (std::make_unique<Dip> (processor, k));
        bankSection.addAndMakeVisible (*dipStrips.back());
    }

    // Kept for showTemplates to anchor its menu and for paintOverChildren to end the status box at
    // the key's left edge.
    templatesButton = &bankSection.addHeader<juce::TextButton> ("TEMPLATES");
    templatesButton->setTooltip ("Ready-made RAMP + DIP setups (FILTER SWEEP, FOG THROWS, TAPE STOP ...) and your own. "
                                 "They switch on the effects they need when those are off.");
    templatesButton->onClick = [this] { showTemplates(); };
    auto& dipsRandom = bankSection.addHeader<LearnableButton> ("RANDOM");
    dipsRandom.getProperties().set ("midiTarget", dipsRandomAction);
    dipsRandom.setTooltip ("Pick 2 to 5 DIPs, depths, a RAMP shape and rate, and switch on any effect they need. "
                           "Like it? TEMPLATES > SAVE CURRENT keeps it. Undo takes it back.");
    dipsRandom.onClick = [this] { randomDips(); };
    auto& dipsClear = bankSection.addHeader<juce::TextButton> ("CLEAR");
    dipsClear.setTooltip ("All DIPs off (the effects stay as they are)");
    dipsClear.onClick = [this] { clearDips(); };

    // RAMP and STEPS pass their on switches; the bank passes -1 in that place and resets every DIP
    // parameter.
    rampSection.setModule (processor, rampOn, { rampShape, rampRate }, {});
    stepsSection.setModule (processor, stepsOn, stepsParams(), {});
    bankSection.setModule (processor, -1, bankParams(), {});

    for (auto* section : { &rampSection, &stepsSection, &bankSection })
        addAndMakeVisible (section);

    // A templates file that cannot be read is set aside by the loader, never taken for an empty
    // list that the next save would write over; the user is told where it went.
    TemplatesFileReport report;
    myTemplates = loadUserDipTemplates (report);
    // Only a failed load fills statusText here, so the file's message shows in the bank header
    // until a later action's line replaces it.
    if (! report.ok())
        statusText = report.message();

    // The page's own juce::Timer is handed over, so timerCallback runs every 250 ms.
    refreshWhileShowing = std::make_unique<TimerWhileShowing> (*this, static_cast<juce::Timer&> (*this), timerMs);
}

DipsPage::~DipsPage()
{
    // Stops callbacks before the members they read are torn down.
    stopTimer();
}

void DipsPage::resized()
{
    const int W = getWidth(), H = getHeight();
    // At 1000 × 600: RAMP is 300 × 196 and STEPS starts at x 312, 688 wide.
    const int rw = std::min (W, rampMaxWidth), rh = std::min (H, topRowMaxHeight);
    rampSection.setBounds (0, 0, rw, rh);
    stepsSection.setBounds (rw + gap, 0, std::max (0, W - rw - gap), rh);

    // The RAMP's chips right-aligned in a row under its title, narrowed alike when the row is short;
    // the display keeps its bottom edge and gives up the row's height at its top.
    const int RW = rampSection.getWidth(), RH = rampSection.getHeight();
    // With RAMP 300 wide the row is 272 and the gaps 12, against chips of 286; narrowing = 260 /
    // 286 ≈ 0.909, so the chips become 94, 87 and 78 wide.
    const int rowWidth = std::max (0, RW - 28);
    const int gaps = chipGap * (int) (std::size (rampChipWidths) - 1);
    int chipsWidth = 0;
    for (const auto& chip : rampChipWidths)
        chipsWidth += chip.second;
    // The upper clamp keeps chips from widening past their design widths; the lower one covers
    // gaps alone overrunning the row.
    const float narrowing = std::clamp ((float) (rowWidth - gaps) / (float) chipsWidth, 0.0f, 1.0f);
    // Chips go right to left; x is the right edge of the next chip, starting at the row's right
    // end.
    int x = 14 + rowWidth;
    for (int i = (int) rampChips.size(); --i >= 0;)
    {
        const int w = (int) ((float) rampChipWidths[(size_t) i].second * narrowing);
        // The left edge is held at 14 and the width cut to what remains, so a chip that would
        // cross the row's start is clipped, not pushed out.
        rampChips[(size_t) i]->setBounds (std::max (14, x - w), chipRowTop, std::min (w, std::max (0, x - 14)), Chip::height);
        x -= w + chipGap;
    }
    // The bottom sits at RH - 12 once RH is at least 64, otherwise at 52. With RH 196: bottom 184,
    // top 80, height 104.
    const int displayBottom = 52 + std::max (RH - 40, 24) - 24;
    const int displayTop = 52 + chipRowHeight;
    rampDisplay.setBounds (14, displayTop, rowWidth, std::max (0, displayBottom - displayTop));

    // The gap shrinks when the page is shorter than the top row plus 12, so the bank never starts
    // below the page's bottom.
    const int g = std::min (H - rh, gap);
    bankSection.setBounds (0, rh + g, W, std::max (0, H - rh - g));

    // Two rows of eight strips, no gaps.
    const int BW = bankSection.getWidth(), BH = bankSection.getHeight();
    // At a 1000 × 392 bank, v = 122 and a = 168, so strip 9 sits at (134, 216).
    const int v = std::max (0, BW - 24) / 8, a = std::max (BH - 56, 0) / 2;
    for (int k = 0; k < numDips; ++k)
        dipStrips[(size_t) k]->setBounds (stripsLeft + (k % 8) * v, stripsTop + (k / 8) * a, v, a);
}

juce::String DipsPage::statusLine() const
{
    // An action's line outranks the matched template and stays until another say replaces it.
    if (statusText.isNotEmpty())
        return statusText;
    if (matchedTemplate.isNotEmpty())
        return "TEMPLATE  |  " + matchedTemplate;
    return {};
}

void DipsPage::paintOverChildren (juce::Graphics& g)
{
    const auto text = statusLine();
    if (text.isEmpty())
        return;

    // From right of the DIP BANK title to 12 pixels before the TEMPLATES button.
    const auto bank = bankSection.getBounds();
    // getX is in the bank's own coordinates, the frame statusLeft is measured in.
    const int end = templatesButton != nullptr ? templatesButton->getX() : bank.getWidth();
    const juce::Rectangle<int> box (bank.getX() + statusLeft, bank.getY() + statusTop,
                                    std::max (end - statusLeft - statusGapBeforeButton, 0), statusHeight);

    g.setColour (labelText (getPalette (currentSkin())));
    g.setFont (LookAndFeel::font (12.5f));
    // One line, squeezed to 80 % width before it is cut.
    g.drawFittedText (text, box, juce::Justification::centredLeft, 1, 0.8f);
}

juce::String DipsPage::findMatchingTemplate (const ParamValues& v) const
{
    // The RAMP's shape OFF moves nothing: no template is in force.
    if (nearest (v[rampShape]) == 0)
        return {};
    // Factory templates are tried first, so a user template equal to a factory one shows the
    // factory name.
    for (const auto* list : { &getFactoryDipTemplates(), &myTemplates })
        for (const auto& t : *list)
            if (matches (t, v))
                return t.name;
    return {};
}

void DipsPage::timerCallback()
{
    const auto v = processor.currentValues();

    // The four slot DIPs name the knobs of the effects their slots hold.
    const int kinds = nearest (v[colorType]) * 100 + nearest (v[motionType]);
    // Packs both choices into one number, distinct while motionType stays within 0 to 99;
    // slotKinds starts at -1, so the first tick repaints the strips.
    if (kinds != slotKinds)
    {
        slotKinds = kinds;
        for (auto& strip : dipStrips)
            strip->repaint();
    }

    const auto found = findMatchingTemplate (v);
    // Repaints only on a change, since paintOverChildren draws from matchedTemplate.
    if (found != matchedTemplate)
    {
        matchedTemplate = found;
        repaint();
    }
}

void DipsPage::say (const juce::String& text)
{
    statusText = text;
    // The whole page, because the status line is drawn over the children.
    repaint();
}

void DipsPage::clearDips()
{
    // Only the switches go to zero; depths and sources stay, so a DIP switched back on sounds as
    // before. The whole set goes to setValues as one named undo step.
    auto values = processor.currentValues();
    for (int k = 0; k < numDips; ++k)
        values[(size_t) (42 + 2 * k)] = 0.0f;
    processor.setValues (values, undostep::name ("DIPS CLEARED"));
    say ("CLEARED  |  every DIP off");
}

void DipsPage::randomDips()
{
    // The processor picks the roll and returns what it chose, which goes after the bar.
    say ("RANDOM  |  " + processor.rollDips());
}

void DipsPage::clearSteps()
{
    auto values = processor.currentValues();
    // Only the step values are zeroed; rate, length, glide and gate stay.
    for (int i = 0; i < numSteps; ++i)
        values[(size_t) StepEditor::stepParam (i)] = 0.0f;
    processor.setValues (values, undostep::name ("STEPS CLEARED"));
    say ("STEPS  |  CLEARED");
}

void DipsPage::randomSteps()
{
    say ("STEPS  |  " + processor.rollSteps());
}

} // namespace vimo::zemb::ui
