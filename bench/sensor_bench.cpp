// Frame-to-channel latency and CPU load of the ELCOMAT sensor on a pseudo-terminal served by
// kiv-devsim (text model, 19200 baud), through the real Qt serial port and event loop.
#include "acquisition/elcomat.h"
#include "platform/qt/qtservices.h"
#include "support/elcomat_devsim.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kCom = 9;
using Clock = std::chrono::steady_clock;

std::string Hex(const std::string& bytes) {
    std::string out;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02X ", c);
        out += b;
    }
    return out;
}

struct Rig {
    Rig(std::vector<std::string> args) : sim(KIV_DEVSIM, args) {
        platform::install(&services);
        const std::string path = sim.Path();
        platform::SetComPortResolver([path](int n) { return n == kCom ? path : std::string(); });
        sensor = std::make_unique<t_elcomat>(t_elcomatdaten::ModelCode::Text, false);
        sensor->SetDepth(1);
        ok = sensor->Open(kCom, 0) == 0;
    }
    ~Rig() {
        sensor.reset();
        platform::SetComPortResolver(nullptr);
        platform::install(nullptr);
    }
    platform::qt::QtServices services;
    ElcomatDevsim sim;
    std::unique_ptr<t_elcomat> sensor;
    bool ok = false;
};

// From writing "raw <frame>" to the simulator's standard input until the new X value is in
// channel 1: the pipe, the simulator writing the frame, the pty, and our side. An upper bound of
// the time from the frame's last byte on the line to the channel.
void BM_FrameToChannelLatency(benchmark::State& state) {
    Rig rig({"elcomat", "--model", "10", "--idle"});
    if (!rig.ok) {
        state.SkipWithError("sensor did not open");
        return;
    }
    double wanted = 0.0;
    bool seen = false;
    Clock::time_point arrived;
    rig.sensor->Channel(1)->OnChange = [&](t_sensordaten& ch, int change) {
        if (change == t_sensordaten::ValueAdded && !seen && ch.Mean() == wanted) {
            arrived = Clock::now();
            seen = true;
        }
    };
    std::vector<double> samples;
    int n = 0;
    for (auto _ : state) {
        wanted = (++n % 1000) + 0.25;
        seen = false;
        char line[64];
        std::snprintf(line, sizeof line, "1 003 %.2f 0.00\r", wanted);
        const Clock::time_point sent = Clock::now();
        rig.sim.Send("raw " + Hex(line));
        const Clock::time_point give_up = sent + std::chrono::seconds(2);
        while (!seen && Clock::now() < give_up)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (!seen) {
            state.SkipWithError("frame not received");
            return;
        }
        const double s = std::chrono::duration<double>(arrived - sent).count();
        state.SetIterationTime(s);
        samples.push_back(s * 1000.0);
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["median_ms"] = samples[samples.size() / 2];
        state.counters["p99_ms"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
        state.counters["max_ms"] = samples.back();
    }
}
BENCHMARK(BM_FrameToChannelLatency)
    ->UseManualTime()
    ->Iterations(500)
    ->Unit(benchmark::kMillisecond);

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The process's CPU time while readings come continuously (the simulator's highest rate at
// 19200 baud) with the measurement's clock of 60 ms; percent of one core.
void BM_CpuWhileReceiving(benchmark::State& state) {
    Rig rig(
        {"elcomat", "--model", "10", "--rate", "1000", "--noise", "0.5", "--x", "3", "--y", "4"});
    if (!rig.ok) {
        state.SkipWithError("sensor did not open");
        return;
    }
    rig.sensor->Clock().SetInterval(60);
    rig.sensor->timeout = 200;
    long readings = 0;
    rig.sensor->OnData = [&](t_messsensor&, int, bool) { ++readings; };
    const int seconds = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const double cpu0 = CpuSeconds();
        const Clock::time_point t0 = Clock::now();
        platform::waitDispatching(seconds * 1000);
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const double cpu = CpuSeconds() - cpu0;
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["readings_per_s"] = readings / wall;
    }
}
BENCHMARK(BM_CpuWhileReceiving)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
