// Time from Device::play() to the first sound at the sound server's sink, and from Device::pause() to silence
// there, over repeated runs. The sink's monitor is captured in this same process, each captured block stamped on
// arrival, so the calls and the sound are measured on one clock (the capture block adds up to ~3 ms).
//   first_sound [--pipewire] FILE [RUNS]
// --pipewire plays through the PipeWire daemon as its own client (PIPEWIRE_REMOTE names it); the capture stays on
// libpulse, through the daemon's PulseAudio service (PULSE_SOURCE names the sink's monitor there).
#include "BenchStats.h"
#include "mci/Device.h"
#include "mci/PipeWireOutput.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr int captureRate = 44100;
constexpr int captureFrames = 128;
constexpr float loud = 0.05f;

// The moments the first loud sample since the last reset, and the latest loud one, reached the capture.
std::atomic<Clock::rep> firstSoundAt{0};
std::atomic<Clock::rep> lastSoundAt{0};
std::atomic<bool> capturing{true};

// The default source: bench/run makes that the sink's monitor.
void captureMonitor()
{
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, captureRate, 2};
    pa_buffer_attr buffer{};
    buffer.maxlength = std::uint32_t(-1);
    buffer.fragsize = captureFrames * 2 * sizeof(float);
    int error = 0;
    pa_simple* capture = pa_simple_new(nullptr, "first_sound", PA_STREAM_RECORD, nullptr, "monitor", &spec, nullptr,
                                       &buffer, &error);
    if (!capture) {
        std::fprintf(stderr, "cannot capture the sink's monitor: %s\n", pa_strerror(error));
        std::exit(1);
    }
    std::array<float, captureFrames * 2> samples{};
    while (capturing.load()) {
        if (pa_simple_read(capture, samples.data(), sizeof(samples), &error) < 0) {
            std::fprintf(stderr, "the capture broke off: %s\n", pa_strerror(error));
            std::exit(1);
        }
        const auto arrived = Clock::now();
        const auto at = [&](std::size_t i) {
            const auto framesAfter = static_cast<long long>(samples.size() - i) / 2;
            return (arrived - std::chrono::microseconds(framesAfter * 1000000LL / captureRate)).time_since_epoch().count();
        };
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (std::fabs(samples[i]) > loud) {
                if (firstSoundAt.load() == 0)
                    firstSoundAt.store(at(i));
                break;
            }
        }
        for (std::size_t i = samples.size(); i-- > 0;) {
            if (std::fabs(samples[i]) > loud) {
                lastSoundAt.store(at(i));
                break;
            }
        }
    }
    pa_simple_free(capture);
}

double millisecondsBetween(Clock::time_point from, Clock::rep to)
{
    return std::chrono::duration<double, std::milli>(Clock::time_point{Clock::duration{to}} - from).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const bool pipeWire = argc > 1 && std::string_view(argv[1]) == "--pipewire";
    if (pipeWire) {
        mci::Device::useOutputs([] { return mci::PipeWireBackend::connect(); });
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [--pipewire] FILE [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 15;
    std::thread capture(captureMonitor);
    std::this_thread::sleep_for(2500ms);  // a fresh null sink renders in 2-second blocks until a stream attaches

    std::vector<double> openMs, soundMs, silenceMs;
    mci::Device device;
    for (int run = 0; run < runs; ++run) {
        const auto openStart = Clock::now();
        device.open(argv[1]);
        openMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - openStart).count());
        std::this_thread::sleep_for(300ms);
        firstSoundAt.store(0);
        const auto playAt = Clock::now();
        device.play();
        while (firstSoundAt.load() == 0 && Clock::now() - playAt < 5s)
            std::this_thread::sleep_for(1ms);
        if (firstSoundAt.load() != 0)
            soundMs.push_back(millisecondsBetween(playAt, firstSoundAt.load()));
        std::this_thread::sleep_for(400ms);
        const auto pauseAt = Clock::now();
        device.pause();
        std::this_thread::sleep_for(600ms);
        silenceMs.push_back(std::max(0.0, millisecondsBetween(pauseAt, lastSoundAt.load())));
        device.stop();
        std::this_thread::sleep_for(300ms);
    }
    device.close();
    capturing.store(false);
    capture.join();
    bench::printStats("open (ms)", openMs);
    bench::printStats("play -> first sound (ms)", soundMs);
    bench::printStats("pause -> silence (ms)", silenceMs);
    return soundMs.size() == std::size_t(runs) ? 0 : 1;
}
