#include "processor/PadEngine.h"

#include <cmath>

namespace vimo::pad
{
namespace
{
const juce::Identifier padType { "PAD" };

juce::String numbered (const char* key, int i) { return key + juce::String (i); }

// A move smaller than this is host or rounding noise, not a gesture.
constexpr float moveThreshold = 0.000001f;

// A touch made by MIDI, automation or the pad closes this long after its last move.
constexpr juce::uint32 touchTimeoutMs = 401;

// The longest time step DRIVE takes at once, so a stalled message thread does not make it jump.
constexpr double maxTickSeconds = 0.25;

constexpr double defaultTempo = 120.0;
constexpr float defaultSize = 0.7f;
} // namespace

Engine::Engine (juce::AudioProcessorValueTreeState& state, Setup setupToUse)
    : apvts (state), setup (std::move (setupToUse))
{
    driftRandom.setSeedRandomly();
    touched.reserve (4);

    for (int a = 0; a < 4; ++a)
    {
        axisIds[(size_t) a] = setup.prefix + axisLetter (a);
        axisParams[(size_t) a] = apvts.getParameter (axisIds[(size_t) a]);
        apvts.addParameterListener (axisIds[(size_t) a], this);
        lastAxis[(size_t) a] = axisValue (a);
    }

    ensureSetup();
    apvts.state.addListener (this);
    startTimer (16);
}

Engine::~Engine()
{
    stopTimer();
    apvts.state.removeListener (this);
    for (const auto& id : axisIds)
        apvts.removeParameterListener (id, this);
}

//==============================================================================
juce::ValueTree Engine::pad() const
{
    return apvts.state.getOrCreateChildWithName (padType, nullptr);
}

int Engine::positionOf (const juce::var& id) const
{
    const auto text = id.toString();
    if (text.isEmpty())
        return -1;

    for (size_t p = 0; p < setup.targetParams.size(); ++p)
        if (auto* param = setup.targetParams[p]; param != nullptr && param->paramID == text)
            return (int) p;
    return -1;
}

float Engine::axisValue (int axis) const
{
    auto* param = axisParams[(size_t) axis];
    if (param == nullptr)
        return 0.0f;

    const float v = param->getValue();
    return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
}

bool Engine::isOn() const       { return pad().getProperty ("on", true); }
bool Engine::isHold() const     { return pad().getProperty ("hold", false); }
bool Engine::isCorners() const  { return pad().getProperty ("corners", false); }
bool Engine::isDriveOn() const  { return pad().getProperty ("drive", false); }
int Engine::driveShape() const  { return pad().getProperty ("shape", 0); }
int Engine::driveRate() const   { return pad().getProperty ("rate", 2); }

float Engine::driveSize() const
{
    // A loaded state may carry anything; a figure of no finite size would write NaN to the axes.
    const auto size = (float) (double) pad().getProperty ("size", (double) defaultSize);
    return std::isfinite (size) ? size : defaultSize;
}

juce::String Engine::templateName() const { return pad().getProperty ("template", juce::String()).toString(); }
bool Engine::cornerDown (int i) const     { return pad().getProperty (numbered ("d", i), false); }
int Engine::axisTarget (int i) const      { return positionOf (pad().getProperty (numbered ("t", i), juce::String())); }
int Engine::cornerTarget (int i) const    { return positionOf (pad().getProperty (numbered ("c", i), juce::String())); }
int Engine::target (int i) const          { return isCorners() ? cornerTarget (i) : axisTarget (i); }

//==============================================================================
void Engine::set (const juce::String& key, const juce::var& value)
{
    pad().setProperty (key, value, apvts.undoManager);
    ++changeCount;
}

void Engine::beginTouch()
{
    if (touching)
        return;
    touching = true;

    touchStartX = axisValue (0);
    touchStartY = axisValue (1);
    touched.clear();

    for (int i = 0; i < 4; ++i)
    {
        const int p = target (i);
        if (p < 0)
            continue;

        bool collected = false;
        for (const auto& t : touched)
            collected = collected || t.target == p;
        if (collected)
            continue;

        auto* param = setup.targetParams[(size_t) p];
        touched.push_back ({ p, param->getValue() });
        param->beginChangeGesture();
    }
}

void Engine::endTouch()
{
    if (! touching)
        return;
    touching = false;

    for (const auto& t : touched)
        setup.targetParams[(size_t) t.target]->endChangeGesture();
    touched.clear();
    ++changeCount;
}

void Engine::setDrive (bool on)
{
    if (on == isDriveOn())
        return;

    if (on)
    {
        // The figure starts where the pad is now, from the start of its cycle.
        driveCentre = { axisValue (0), axisValue (1) };
        drivePhase = 0.0;
        driftStep = -1;
    }
    else
    {
        endTouch();
    }

    set ("drive", on);
}

juce::String Engine::valueText (int position, float value) const
{
    if (position < 0 || position >= numTargets())
        return {};

    auto* param = setup.targetParams[(size_t) position];
    const auto text = param->getText (value, 12).trim();
    const auto unit = param->getLabel().trim();

    if (unit.isEmpty() || text.endsWithIgnoreCase (unit))
        return text;
    return text + " " + unit;
}

void Engine::ensureSetup()
{
    const auto p = pad();
    if (p.hasProperty ("t0") || p.hasProperty ("c0"))
        return;

    if (! setup.templates.empty())
        applyTemplate (setup.templates.front(), false);
}

//==============================================================================
void Engine::applyTemplate (const Template& t, bool undoable)
{
    // No gesture may stay open on a control the pad is about to stop moving.
    endTouch();

    auto p = pad();
    auto* undo = undoable ? apvts.undoManager : nullptr;

    // Every key is written, the empty ones too, so the template replaces both modes' targets.
    p.setProperty ("corners", t.corners, undo);
    for (int i = 0; i < 4; ++i)
    {
        p.setProperty (numbered ("t", i), t.axisTargets[(size_t) i], undo);
        p.setProperty (numbered ("c", i), t.cornerTargets[(size_t) i], undo);
        p.setProperty (numbered ("d", i), t.cornerDown[(size_t) i], undo);
    }
    p.setProperty ("template", t.name, undo);

    ++changeCount;
}

std::vector<Template> Engine::userTemplates() const
{
    return readTemplatesFile (setup.userFile);
}

bool Engine::writeUserTemplates (const std::vector<Template>& list)
{
    return writeTemplatesFile (setup.userFile, list);
}

//==============================================================================
void Engine::timerCallback()
{
    // 1. A replaced state tree: drop the touch (its gestures belong to the old state) and re-read.
    if (resync.exchange (false))
    {
        touching = false;
        touched.clear();
        for (int a = 0; a < 4; ++a)
        {
            moved[(size_t) a].exchange (false);
            lastAxis[(size_t) a] = axisValue (a);
        }
        driveCentre = { lastAxis[0], lastAxis[1] };
    }

    // 2.
    ensureSetup();

    // 3. Which axes really moved since the last tick.
    std::array<bool, 4> axisMoved {};
    bool anyMoved = false;
    for (int a = 0; a < 4; ++a)
    {
        if (! moved[(size_t) a].exchange (false))
            continue;

        const float v = axisValue (a);
        if (std::abs (v - lastAxis[(size_t) a]) > moveThreshold)
        {
            lastAxis[(size_t) a] = v;
            axisMoved[(size_t) a] = true;
            anyMoved = true;
        }
    }

    // 4. Move the targets.
    if (anyMoved)
    {
        ++changeCount;

        if (isOn())
        {
            lastMoveMs = juce::Time::getMillisecondCounter();
            beginTouch();

            // An axis still where DRIVE set it was moved by DRIVE: what it moves is played too.
            std::array<bool, 4> played {};
            for (int a = 0; a < 2; ++a)
                played[(size_t) a] = lastAxis[(size_t) a] == playedAxis[(size_t) a];

            if (isCorners())
            {
                if (axisMoved[0] || axisMoved[1])
                    writeCorners ((played[0] || ! axisMoved[0]) && (played[1] || ! axisMoved[1]));
            }
            else
            {
                for (int a = 0; a < 4; ++a)
                    if (const int k = axisTarget (a); axisMoved[(size_t) a] && k >= 0)
                        write (*setup.targetParams[(size_t) k], lastAxis[(size_t) a], played[(size_t) a]);
            }
        }
    }

    // 5. Clock, on every tick.
    const double now = juce::Time::getMillisecondCounterHiRes();
    const double dt = lastTickMs > 0.0 ? juce::jlimit (0.0, maxTickSeconds, (now - lastTickMs) / 1000.0) : 0.0;
    lastTickMs = now;

    // 6. DRIVE, or 7. close a touch that has rested long enough.
    if (isDriveOn() && ! handOnPad && isOn())
        runDrive (dt);
    else if (touching && ! handOnPad && juce::Time::getMillisecondCounter() - lastMoveMs >= touchTimeoutMs)
        endTouch();
}

void Engine::writeCorners (bool played)
{
    const float x = lastAxis[0], y = lastAxis[1];

    // Bilinear weights of the corners W (top-left), X (top-right), Y (bottom-left), Z (bottom-right).
    const float weights[4] = { (1.0f - x) * y, x * y, (1.0f - x) * (1.0f - y), x * (1.0f - y) };

    int targets[4];
    bool down[4];
    for (int i = 0; i < 4; ++i)
    {
        targets[i] = cornerTarget (i);
        down[i] = cornerDown (i);
    }

    for (int i = 0; i < 4; ++i)
    {
        const int k = targets[i];
        bool earlier = false;
        for (int j = 0; j < i; ++j)
            earlier = earlier || targets[j] == k;
        if (k < 0 || earlier)
            continue;

        auto* param = setup.targetParams[(size_t) k];
        float start = param->getValue();
        for (const auto& t : touched)
            if (t.target == k)
                start = t.start;

        // A target shared by several corners takes the sum of their pulls in one write.
        float value = start;
        for (int j = 0; j < 4; ++j)
            if (targets[j] == k)
                value += ((down[j] ? 0.0f : 1.0f) - start) * weights[j];

        write (*param, juce::jlimit (0.0f, 1.0f, value), played);
    }
}

void Engine::runDrive (double dt)
{
    const double beats = driveBeats (juce::jlimit (0, numDriveRates - 1, driveRate()));

    // The processor already maps a missing tempo to 120; this keeps a non-finite one out as well.
    double tempo = hostTempo.load (std::memory_order_relaxed);
    if (! std::isfinite (tempo) || tempo <= 1.0)
        tempo = defaultTempo;

    double p;
    if (hostPlaying.load (std::memory_order_relaxed))
    {
        // Locked to the song: one cycle per `beats` of the host's position.
        const double beat = hostBeat.load (std::memory_order_relaxed);
        p = std::isfinite (beat) ? beat / beats : 0.0;
    }
    else
    {
        drivePhase += dt * tempo / 60.0 / beats;
        p = drivePhase;
    }

    const int shape = driveShape();
    const float size = driveSize();
    juce::Point<float> point;

    if (shape == shapeDrift)
    {
        // A new random aim every quarter cycle, reached with a cosine glide.
        const double quarter = std::floor (4.0 * p);
        const auto q = (juce::int64) juce::jlimit (-1.0e15, 1.0e15, quarter);
        if (q != driftStep)
        {
            driftFrom = driftStep < 0 ? driveCentre : driftTo;
            const float r1 = driftRandom.nextFloat();
            const float r2 = driftRandom.nextFloat();
            driftTo = { juce::jlimit (0.0f, 1.0f, driveCentre.x + 0.5f * size * (2.0f * r1 - 1.0f)),
                        juce::jlimit (0.0f, 1.0f, driveCentre.y + 0.5f * size * (2.0f * r2 - 1.0f)) };
            driftStep = q;
        }
        const auto f = (float) (4.0 * p - quarter);
        const float w = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * f);
        point = driftFrom + (driftTo - driftFrom) * w;
    }
    else
    {
        point = drivePoint (shape, p, size, driveCentre.x, driveCentre.y);
    }

    // No gesture for X and Y: the moves reach the targets through parameterChanged next tick.
    const float xy[2] = { point.x, point.y };
    for (int a = 0; a < 2; ++a)
        if (auto* axis = axisParams[(size_t) a]; axis != nullptr && std::isfinite (xy[a]))
        {
            write (*axis, juce::jlimit (0.0f, 1.0f, xy[a]), true);
            playedAxis[(size_t) a] = axis->getValue();
        }
}

void Engine::write (juce::RangedAudioParameter& param, float value, bool played)
{
    param.setValueNotifyingHost (value);
    if (! played)
        return;

    if (auto* raw = apvts.getRawParameterValue (param.paramID))
        if (auto child = apvts.state.getChildWithProperty ("id", param.paramID); child.isValid())
            child.setProperty ("value", raw->load(), nullptr);

    if (const int index = param.getParameterIndex(); index >= 0)
    {
        if ((size_t) index >= playedAt.size())
            playedAt.resize ((size_t) index + 1, 0);
        playedAt[(size_t) index] = ++plays;
    }
}

bool Engine::playedSince (const juce::AudioProcessorParameter& param, juce::uint64 mark) const
{
    const int index = param.getParameterIndex();
    return index >= 0 && (size_t) index < playedAt.size() && playedAt[(size_t) index] > mark;
}

//==============================================================================
void Engine::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    if (tree.hasType (padType))
        ++changeCount;
}

void Engine::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (child.hasType (padType))
        ++changeCount;
}

void Engine::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (child.hasType (padType))
        ++changeCount;
}

void Engine::valueTreeRedirected (juce::ValueTree&)
{
    resync.exchange (true);
    ++changeCount;
}

void Engine::parameterChanged (const juce::String& parameterID, float)
{
    // May run on the audio thread (a MIDI-linked axis): compare and flag, nothing more.
    if (quiet.load())
        return;

    for (size_t a = 0; a < axisIds.size(); ++a)
        if (parameterID == axisIds[a])
            moved[a].exchange (true);
}
} // namespace vimo::pad
