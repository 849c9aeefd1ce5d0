// Benchmarks of the report page: laying out and painting the page of a large measurement, as the
// window does on every change of standard, view or report parameters.
#include "platform/qt/qtcanvas.h"
#include "report/reportpage.h"
#include "report/reportrecord.h"
#include "values/messwertdatei.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr int kPositions = 100, kCycles = 20;

// 100 positions, 20 cycles both ways, channels X and Y, every part of the page shown as the
// program's default report flags show it; with `realValues` the tables also list every reading.
std::unique_ptr<t_kivdaten> largeRecord(bool realValues) {
    auto record = MeasuredRecord(
        ChannelTemplate(kPositions, kCycles).Step(3.6).LogY(true),
        [](int k, int p, int d) -> std::optional<double> {
            const double shape = 4 * std::sin(p * 0.126) + 1.5 * std::sin(p * 1.1);
            const double scatter = 0.3 * std::sin(p * 1.7 + k * 2.3);
            return d == 0 ? shape + scatter + 0.6 : shape - scatter - 0.6;
        },
        t_kivscandaten::ISO230_2);
    for (int bit : {t_kivdaten::ShowX, t_kivdaten::ShowY, t_kivdaten::ShowText,
                    t_kivdaten::ShowGraphics, t_kivdaten::ShowLegend, t_kivdaten::ShowTable})
        record->SetFlag(bit, true);
    record->SetFlag(t_kivdaten::TableRealValues, realValues);
    return record;
}

ReportSettings settings() {
    ReportSettings s;
    s.recordText = std::vector<std::string>(40, "Measuring record line with a few fields 12.345");
    return s;
}

// Argument 1: the tables list every reading as well (2 × 20 rows more per table).
void BM_ReportLayoutAndPaint_100x20x2(benchmark::State& state) {
    auto record = largeRecord(state.range(0) != 0);
    ReportPage page(*record);
    page.Layout(settings());
    QImage image(page.Size().width, page.Size().height, QImage::Format_RGB32);
    for (auto _ : state) {
        page.Layout(settings());
        QPainter painter(&image);
        platform::qt::QtCanvas canvas(painter);
        page.Paint(canvas);
    }
    state.counters["height"] = page.Size().height;
    // KIV_BENCH_PICTURE=file.png keeps the page to look at.
    if (const char* picture = std::getenv("KIV_BENCH_PICTURE"))
        image.save(QString::fromLocal8Bit(picture));
}
BENCHMARK(BM_ReportLayoutAndPaint_100x20x2)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// What the window repaints when scrolled: one screen of the page.
void BM_ReportPaintScreen_100x20x2(benchmark::State& state) {
    auto record = largeRecord(true);
    ReportPage page(*record);
    page.Layout(settings());
    constexpr int kScreen = 1000;
    QImage image(page.Size().width, kScreen, QImage::Format_RGB32);
    int top = 0;
    for (auto _ : state) {
        QPainter painter(&image);
        painter.translate(0, -top);
        platform::qt::QtCanvas canvas(painter);
        page.Paint(canvas, top, top + kScreen);
        top = (top + 700) % (page.Size().height - kScreen);
    }
}
BENCHMARK(BM_ReportPaintScreen_100x20x2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void BM_ReportLayout_100x20x2(benchmark::State& state) {
    auto record = largeRecord(true);
    ReportPage page(*record);
    for (auto _ : state) {
        page.Layout(settings());
        benchmark::DoNotOptimize(page.PageLayout().height);
    }
}
BENCHMARK(BM_ReportLayout_100x20x2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // The measurement as a file, for timing the whole `kiv report` process on it.
    const std::string file =
        (std::filesystem::temp_directory_path() / "kiv-bench-report-100x20.ASC").string();
    WriteMeasuredValueFile(file, *largeRecord(false)->BuildFile());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
