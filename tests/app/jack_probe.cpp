// Plays a stereo signal into the app's JACK inputs and records its JACK outputs, frame for frame.
// Two clients: the source (outputs only) and the sink (inputs only). The app sits between them, so
// JACK runs source, app and sink in that order within every period and the recording needs no
// latency correction: recording frame i is what the app made of signal frame i.
//
// Usage: jack_probe <signal.f32> <recording.f32> <ready file> <timeout seconds>
//   signal.f32     interleaved stereo 32-bit floats, native byte order
//   recording.f32  written on exit, the same layout and length as the signal
//   ready file     created once both clients are active, so the app can be started and find them
// The source starts the signal at the first period in which both its ports are connected; the
// sink records until the signal's last frame has come back. Frames the app never answered (before
// its first period) read as zero. "<recording>.started" appears once the source has started; once complete, the recording appears under its name (written
// aside, then renamed) and the clients stay connected, playing silence, until SIGTERM or SIGINT, so
// the app can be quit while its device still runs. Summary on stdout; exit 0 when the recording was
// complete within the timeout.
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr const char* sourceName = "vimo-e2e-source";
constexpr const char* sinkName = "vimo-e2e-sink";
constexpr jack_nframes_t notStarted = 0xffffffffu;

volatile std::sig_atomic_t stopRequested = 0;
void requestStop (int) { stopRequested = 1; }

struct Probe
{
    std::vector<float> signal;      // interleaved stereo
    std::vector<float> recording;   // interleaved stereo, same length
    jack_nframes_t frames = 0;

    jack_client_t* source = nullptr;
    jack_client_t* sink = nullptr;
    jack_port_t* sourcePorts[2] {};
    jack_port_t* sinkPorts[2] {};

    std::atomic<jack_nframes_t> startFrame { notStarted };   // JACK frame time of signal frame 0
    std::atomic<jack_nframes_t> recorded { 0 };              // signal frames covered by the sink
    std::atomic<int> sinkPeriods { 0 };
    std::atomic<int> gaps { 0 };                             // periods the sink missed after the start
    std::atomic<int> xruns { 0 };
    jack_nframes_t nextSinkFrame = notStarted;               // sink thread only
};

int sourceProcess (jack_nframes_t n, void* arg)
{
    auto& p = *static_cast<Probe*> (arg);
    float* out[2] = { static_cast<float*> (jack_port_get_buffer (p.sourcePorts[0], n)),
                      static_cast<float*> (jack_port_get_buffer (p.sourcePorts[1], n)) };
    const jack_nframes_t now = jack_last_frame_time (p.source);

    auto start = p.startFrame.load();
    if (start == notStarted && jack_port_connected (p.sourcePorts[0]) > 0 && jack_port_connected (p.sourcePorts[1]) > 0)
    {
        start = now;
        p.startFrame.store (start);
    }

    for (jack_nframes_t i = 0; i < n; ++i)
    {
        const jack_nframes_t index = start == notStarted ? p.frames : now - start + i;
        for (int ch = 0; ch < 2; ++ch)
            out[ch][i] = index < p.frames ? p.signal[2 * index + (jack_nframes_t) ch] : 0.0f;
    }
    return 0;
}

int sinkProcess (jack_nframes_t n, void* arg)
{
    auto& p = *static_cast<Probe*> (arg);
    const jack_nframes_t start = p.startFrame.load();
    if (start == notStarted)
        return 0;

    const jack_nframes_t now = jack_last_frame_time (p.sink);
    if (now - start >= p.frames)   // the start was set later in this very period, or we are done
        return 0;

    if (p.nextSinkFrame != notStarted && now != p.nextSinkFrame)
        p.gaps.fetch_add (1);
    p.nextSinkFrame = now + n;

    const float* in[2] = { static_cast<const float*> (jack_port_get_buffer (p.sinkPorts[0], n)),
                           static_cast<const float*> (jack_port_get_buffer (p.sinkPorts[1], n)) };
    const jack_nframes_t first = now - start;
    const jack_nframes_t count = std::min (n, p.frames - first);
    for (jack_nframes_t i = 0; i < count; ++i)
        for (int ch = 0; ch < 2; ++ch)
            p.recording[2 * (first + i) + (jack_nframes_t) ch] = in[ch][i];

    p.sinkPeriods.fetch_add (1);
    p.recorded.store (first + count);
    return 0;
}

// Appears once the source has started the signal, that is once the app has connected to it.
std::string recordingPathStarted (const char* recordingPath) { return std::string (recordingPath) + ".started"; }

int countXrun (void* arg)
{
    static_cast<Probe*> (arg)->xruns.fetch_add (1);
    return 0;
}

jack_client_t* openClient (const char* name)
{
    jack_status_t status {};
    auto* client = jack_client_open (name, static_cast<jack_options_t> (JackNoStartServer | JackUseExactName), &status);
    if (client == nullptr)
        std::fprintf (stderr, "jack_probe: cannot open JACK client %s (status 0x%x)\n", name, (unsigned) status);
    return client;
}

bool readSignal (const char* path, Probe& p)
{
    std::ifstream in (path, std::ios::binary);
    std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    if (! in.good() && ! in.eof())
        return false;
    p.frames = (jack_nframes_t) (bytes.size() / (2 * sizeof (float)));
    p.signal.resize (2 * (size_t) p.frames);
    std::memcpy (p.signal.data(), bytes.data(), p.signal.size() * sizeof (float));
    p.recording.assign (p.signal.size(), 0.0f);
    return p.frames > 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf (stderr, "usage: jack_probe <signal.f32> <recording.f32> <ready file> <timeout seconds>\n");
        return 64;
    }

    static Probe p;   // outlives the clients' threads
    if (! readSignal (argv[1], p))
    {
        std::fprintf (stderr, "jack_probe: cannot read a stereo signal from %s\n", argv[1]);
        return 66;
    }

    p.source = openClient (sourceName);
    p.sink = openClient (sinkName);
    if (p.source == nullptr || p.sink == nullptr)
        return 69;

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto port = "out_" + std::to_string (ch + 1);
        p.sourcePorts[ch] = jack_port_register (p.source, port.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        const auto inPort = "in_" + std::to_string (ch + 1);
        p.sinkPorts[ch] = jack_port_register (p.sink, inPort.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (p.sourcePorts[ch] == nullptr || p.sinkPorts[ch] == nullptr)
        {
            std::fprintf (stderr, "jack_probe: cannot register ports\n");
            return 69;
        }
    }

    jack_set_process_callback (p.source, sourceProcess, &p);
    jack_set_process_callback (p.sink, sinkProcess, &p);
    jack_set_xrun_callback (p.sink, countXrun, &p);
    if (jack_activate (p.source) != 0 || jack_activate (p.sink) != 0)
    {
        std::fprintf (stderr, "jack_probe: cannot activate the clients\n");
        return 69;
    }

    const auto rate = jack_get_sample_rate (p.sink);
    const auto period = jack_get_buffer_size (p.sink);
    std::ofstream (argv[3]) << rate << ' ' << period << '\n';

    std::signal (SIGTERM, requestStop);
    std::signal (SIGINT, requestStop);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (std::atoi (argv[4]));
    bool announced = false;
    while (p.recorded.load() < p.frames && ! stopRequested && std::chrono::steady_clock::now() < deadline)
    {
        if (! announced && p.startFrame.load() != notStarted)
            announced = (bool) (std::ofstream (recordingPathStarted (argv[2])) << "started\n");
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    const std::string recordingPath = argv[2];
    {
        std::ofstream out (recordingPath + ".part", std::ios::binary);
        out.write (reinterpret_cast<const char*> (p.recording.data()), (std::streamsize) (p.recording.size() * sizeof (float)));
        if (! out.good())
            return 73;
    }
    std::rename ((recordingPath + ".part").c_str(), recordingPath.c_str());

    const bool complete = p.recorded.load() >= p.frames;
    std::printf ("jack_probe: rate %u, period %u, signal %u frames, recorded %u, sink periods %d, gaps %d, xruns %d%s\n",
                 (unsigned) rate, (unsigned) period, (unsigned) p.frames, (unsigned) p.recorded.load(), p.sinkPeriods.load(),
                 p.gaps.load(), p.xruns.load(), complete ? "" : " (incomplete)");
    std::fflush (stdout);

    // The source has run out of signal and plays silence; stay until told to go.
    while (! stopRequested && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));

    jack_deactivate (p.sink);
    jack_deactivate (p.source);
    jack_client_close (p.sink);
    jack_client_close (p.source);
    return complete ? 0 : 1;
}
