// Cost of one paint of the PLAY page's mirage scene at the 1000 x 640 design size, at pixel scale 1
// and 2, in both skins, with a full memory, every grain mark sounding inside the window and the most
// haze: the usual frame (backdrop kept) and the worst one (backdrop rendered again). Beside it, on
// the same image, JUCE filling one gradient and stroking as many plain short paths as the scene
// strokes. Each paint is timed on its own; the median and the 99th percentile are reported in ms.
// The usual frame is measured once more at the scene's own size on the PLAY page (576 x 358), which is
// what the timer's slow-paint rule sees at a window scale of 1. Last, the timer's read of the sound
// before each paint, with the window's bar looked up among the memory's bar lines.
#include <benchmark/benchmark.h>

#include "processor/VimoZembProcessor.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/Skin.h"
#include "ui/pages/MirageView.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr int designWidth = 1000, designHeight = 640;
constexpr int paints = 400;

// Strokes per paint of the measured scene: 44 rays, 72 columns of 2 lines and 1 to 3 reflections,
// 29 road lines, 36 bar lines, 9 rungs, 25 rails, 80 grain strands, 160 wisps of 3 segments.
constexpr int sceneStrokes = 44 + 72 * 2 + 36 * 3 + 36 + 29 + 36 + 9 + 25 + 80 + 160 * 3;

struct Gui
{
    juce::ScopedJuceInitialiser_GUI runtime;
    vimo::zemb::LookAndFeel look;
    Gui() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~Gui() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
};

Gui& gui()
{
    static Gui instance;
    return instance;
}

// A processor whose memory is loud everywhere, with the vimo listening to a bar 3 bars back and all
// its grain marks inside that window.
struct Scene
{
    explicit Scene (int width = designWidth, int height = designHeight)
    {
        proc.prepareToPlay (48000.0, 512);
        auto& store = *proc.engine.ownStore;
        for (int k = 0; k < vimo::zemb::MemoryStore::overviewBins; ++k)
            store.overview[(size_t) k].store (0.05f + 0.45f * (float) ((k * 37) % 100) / 100.0f);

        auto& r = proc.engine.readouts;
        const float barOfMemory = 2.0f / 180.0f;   // 120 bpm, three minutes
        r.writeHead.store (0.5f);
        r.windowStart.store (0.5f - 3.0f * barOfMemory);
        r.windowSize.store (barOfMemory);
        for (size_t k = 0; k < r.grainMarks.size(); ++k)
            r.grainMarks[k].store (0.5f - (2.05f + 0.9f * (float) k / 16.0f) * barOfMemory);
        r.inLevel.store (0.15f);
        r.outLevel.store (0.12f);
        set (0, 2.0f);      // GRAIN
        set (6, 1.0f);      // the most haze
        set (172, 1.0f);    // the filter works: the sun follows the cutoff
        view.setSize (width, height);
        view.read();
        view.ripples = { 0.2f, 0.5f, -1.0f, -1.0f };
        view.outEnvelope = 0.4f;
    }

    void set (int index, float value)
    {
        proc.params[(size_t) index]->setValueNotifyingHost (proc.params[(size_t) index]->convertTo0to1 (value));
    }

    VimoZembProcessor proc;
    vimo::zemb::ui::MirageView view { proc };
};

void report (benchmark::State& state, std::vector<double>& ms)
{
    std::sort (ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min (ms.size() - 1, (ms.size() * 99) / 100)];
}

// Arguments: pixel scale (1 or 2), skin (0 VIMO, 1 SPACE), backdrop changed (0 or 1), and optionally
// the size: 0 the 1000 x 640 design, 1 the PLAY page's scene.
void mirageScene (benchmark::State& state)
{
    gui();
    const float scale = (float) state.range (0);
    vimo::zemb::currentSkin() = (vimo::zemb::Skin) state.range (1);
    const bool worst = state.range (2) != 0;
    const bool onPage = state.range (3) != 0;
    const int width = onPage ? 576 : designWidth, height = onPage ? 358 : designHeight;

    Scene scene (width, height);
    juce::Image image (juce::Image::ARGB, (int) (width * scale), (int) (height * scale), true);
    std::vector<double> ms;
    ms.reserve (paints);

    for (auto _ : state)
    {
        // The animation moves on as the timer would move it.
        scene.view.clock += 1.0f / 30.0f;
        scene.view.travel += 0.01f;
        if (worst)
            scene.view.backdropKey = {};

        const auto t0 = juce::Time::getMillisecondCounterHiRes();
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            scene.view.paint (g);
        }
        ms.push_back (juce::Time::getMillisecondCounterHiRes() - t0);
    }
    report (state, ms);
    vimo::zemb::currentSkin() = vimo::zemb::Skin::space;
}

// The same image: one gradient over it all, then as many short plain paths as the scene strokes.
void gradientAndPaths (benchmark::State& state)
{
    gui();
    const float scale = (float) state.range (0);
    juce::Image image (juce::Image::ARGB, (int) (designWidth * scale), (int) (designHeight * scale), true);

    std::vector<juce::Path> paths ((size_t) sceneStrokes);
    juce::Random random (99);
    for (auto& path : paths)
    {
        auto at = juce::Point<float> (random.nextFloat() * designWidth, random.nextFloat() * designHeight);
        path.startNewSubPath (at);
        for (int q = 0; q < 3; ++q)
        {
            at += { random.nextFloat() * 20.0f - 10.0f, random.nextFloat() * 20.0f - 10.0f };
            path.lineTo (at);
        }
    }

    std::vector<double> ms;
    ms.reserve (paints);
    for (auto _ : state)
    {
        const auto t0 = juce::Time::getMillisecondCounterHiRes();
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.setGradientFill ({ juce::Colours::black, 0.0f, 0.0f, juce::Colours::darkblue, 0.0f, (float) designHeight, false });
            g.fillAll();
            g.setColour (juce::Colours::white.withAlpha (0.3f));
            for (const auto& path : paths)
                g.strokePath (path, juce::PathStrokeType (0.6f));
        }
        ms.push_back (juce::Time::getMillisecondCounterHiRes() - t0);
    }
    report (state, ms);
}

// One read of the scene's timer (every 33 ms) with the window standing `back` bar lines behind the
// bar playing now, up to the oldest the memory keeps: the tag's bar is looked up newest line first.
// back 0: no song bar marked, nothing looked up.
void sceneRead (benchmark::State& state)
{
    gui();
    const int back = (int) state.range (0);
    Scene scene;
    auto& store = *scene.proc.engine.ownStore;
    constexpr int lines = vimo::zemb::MemoryStore::keptBarLines, barSamples = 8000;
    for (int bar = 0; bar < lines; ++bar)
        store.setBarLine (bar, (std::int64_t) bar * barSamples);
    const auto written = (std::int64_t) lines * barSamples;
    store.writeCount.store (written);
    store.songBar.store (back > 0 ? (std::uint32_t) lines : 0);
    auto& r = scene.proc.engine.readouts;
    r.sourceSongBar.store (back > 0 ? lines : 0);
    const auto windowAt = written - (std::int64_t) back * barSamples + barSamples / 2;
    r.windowStart.store ((float) (windowAt % store.capacity) / (float) store.capacity);

    for (auto _ : state)
    {
        scene.view.read();
        benchmark::DoNotOptimize (scene.view.reading.windowBar);
    }
}
} // namespace

BENCHMARK (mirageScene)
    ->ArgNames ({ "scale", "skin", "worst", "page" })
    ->ArgsProduct ({ { 1, 2 }, { 0, 1 }, { 0, 1 }, { 0 } })
    ->Args ({ 1, 1, 0, 1 })
    ->Args ({ 2, 1, 0, 1 })
    ->Iterations (paints)
    ->Unit (benchmark::kMillisecond);
BENCHMARK (gradientAndPaths)->ArgName ("scale")->Arg (1)->Arg (2)->Iterations (paints)->Unit (benchmark::kMillisecond);
BENCHMARK (sceneRead)->ArgName ("back")->Arg (0)->Arg (1)->Arg (90)->Arg (1023)->Unit (benchmark::kMicrosecond);
