// Benchmarks of the charts: painting the chart of the largest measurement, automatic scaling
// and the value range of its series.
#include "charts/grafik.h"
#include "charts/messgraph.h"
#include "data/kivdaten.h"
#include "platform/fake/recordingcanvas.h"
#include "platform/qt/qtcanvas.h"
#include "report/recordchart.h"
#include "templates/kivvorlage.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kPositions = 7280, kCycles = 20;
constexpr int kWidth = 1000, kHeight = 700;

// Channel X of a full-circle measurement at 7280 positions, 20 cycles both ways: a slow
// deviation curve with a little scatter per cycle.
std::unique_ptr<t_kivdaten> largeRecord() {
    auto record = std::make_unique<t_kivdaten>();
    t_kivvorlage t;
    t.SetValue(0, t_kivvorlage::PitchCircle);
    t.SetValue(1, 100);
    t.SetValue(3, 0);
    t.SetValue(4, 1);
    t.SetValue(5, kCycles);
    record->Prepare(3, 0, &t);
    t_kivscandaten& channel = *record->Channel(0);
    channel.Raw().SetSize(2 * kCycles + 4, kPositions, false);
    channel.Configure(nullptr, 0);
    for (int p = 0; p < kPositions; ++p) {
        const double degrees = p * 360.0 / kPositions;
        channel.Raw().Cell(0, p)->Store(degrees);
        const double shape = 4 * std::sin(degrees * 0.0349) + 1.5 * std::sin(degrees * 0.31);
        for (int k = 1; k <= kCycles; ++k) {
            const double scatter = 0.3 * std::sin(p * 1.7 + k * 2.3);
            channel.CycleColumn(k, 0)[p].Store(shape + scatter + 0.6);
            channel.CycleColumn(k, 1)[p].Store(shape - scatter - 0.6);
        }
    }
    record->EvaluateAll();
    return record;
}

struct PaintSetup {
    std::unique_ptr<t_kivdaten> record = largeRecord();
    t_2dgrafik chart;
    RecordChart view{chart, *record, 0};
    QImage image{kWidth, kHeight, QImage::Format_RGB32};
    PaintSetup() {
        view.Layout(kWidth, kHeight, true);
        view.SelectSeries(); // every cycle series of both directions and the results
        view.Scale();
    }
    void paint() {
        QPainter painter(&image);
        platform::qt::QtCanvas canvas(painter);
        view.Paint(canvas, kWidth, kHeight);
    }
};

void paintChart(benchmark::State& state, bool reduce) {
    PaintSetup setup;
    t_messgraph::reducePerPixel = reduce;
    for (auto _ : state)
        setup.paint();
    t_messgraph::reducePerPixel = true;
    state.counters["series"] = static_cast<double>(setup.chart.Extra().size());
    // How many line vertices reach the device.
    platform::fake::RecordingCanvas recording;
    t_messgraph::reducePerPixel = reduce;
    setup.view.Paint(recording, kWidth, kHeight);
    t_messgraph::reducePerPixel = true;
    double vertices = 0;
    for (const auto& call : recording.Calls())
        if (call.op == platform::fake::RecordingCanvas::Op::Polyline)
            vertices += static_cast<double>(call.points.size());
    state.counters["vertices"] = vertices;
    // KIV_BENCH_PICTURE=file.png keeps the picture to look at.
    if (const char* picture = std::getenv("KIV_BENCH_PICTURE"); picture && reduce)
        setup.image.save(QString::fromLocal8Bit(picture));
}

void BM_PaintChart_7280x20x2(benchmark::State& state) {
    paintChart(state, true);
}
BENCHMARK(BM_PaintChart_7280x20x2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void BM_PaintChart_7280x20x2_NoReduction(benchmark::State& state) {
    paintChart(state, false);
}
BENCHMARK(BM_PaintChart_7280x20x2_NoReduction)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void BM_OptimizeAxis(benchmark::State& state) {
    t_2dgrafikachse axis;
    axis.SetIntParam(t_grafikachse::Length, 600);
    double shift = 0;
    for (auto _ : state) {
        axis.Optimize(10, 10, 17.3 + shift, -4.1 - shift);
        shift = shift > 100 ? 0 : shift + 0.37;
        benchmark::DoNotOptimize(axis.StepValue());
    }
}
BENCHMARK(BM_OptimizeAxis)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

// The range of all 291,200 readings (7280 positions × 20 cycles × 2 directions) and the
// results, as the optimise command takes it.
void BM_ChartExtent_291200(benchmark::State& state) {
    const auto record = largeRecord();
    t_kivdaten::Extent extent;
    for (auto _ : state)
        benchmark::DoNotOptimize(record->ChartExtent(3, extent));
    state.counters["values"] = record->ChartExtent(3, extent);
}
BENCHMARK(BM_ChartExtent_291200)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
