// A small rig that drives a ZembEngine the way the processor does: chunks of at most 32 samples,
// the transport's beat moving on between chunks while the host plays.
#pragma once

#include "engine/ZembEngine.h"

#include <cmath>
#include <memory>
#include <vector>

namespace vimo::test
{
struct EngineRig
{
    using Engine = vimo::zemb::ZembEngine;

    explicit EngineRig (double rate = 48000.0, int block = 512)
        : engine (std::make_unique<Engine>())
    {
        engine->prepare (rate, block);
    }

    Engine& operator*() { return *engine; }
    Engine* operator->() { return engine.get(); }

    void set (int index, float value) { engine->blockValues[(size_t) index] = value; }

    double samplesPerBeat() const
    {
        const double bpm = transport.bpm;
        const double s = bpm > 400.0 ? 0.15 : (bpm < 20.0 ? 3.0 : 60.0 / bpm);
        return s * engine->sampleRate;
    }

    // Renders the given frames in place, chunk by chunk.
    void render (float* left, float* right, int count, int chunk = 32)
    {
        for (int done = 0; done < count; done += chunk)
        {
            const int n = std::min (chunk, count - done);
            engine->chunkOffset = 0;
            engine->processChunk (left + done, right + done, n, transport, inPeak, outPeak);

            if (transport.playing)
                transport.ppqPosition += n / samplesPerBeat();
        }
    }

    // Renders count frames of a constant level and returns the last output frame's left sample.
    float renderConstant (float level, int count, int chunk = 32)
    {
        std::vector<float> l ((size_t) count, level), r ((size_t) count, level);
        render (l.data(), r.data(), count, chunk);
        return count > 0 ? l.back() : 0.0f;
    }

    std::unique_ptr<Engine> engine;
    Engine::Transport transport;
    float inPeak = 0.0f, outPeak = 0.0f;
};
} // namespace vimo::test
