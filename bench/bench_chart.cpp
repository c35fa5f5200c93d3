// The seating chart of a full reception: 5 tiers of 5 tables, 20 attendees on
// every side (1,000 attendees, all with title lines and honorifics), from the
// database to the finished display list, and on to a PDF file.
#include "bench/BenchEnv.h"
#include "bench/ChartSeed.h"
#include "chart/DrawChart.h"
#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void usePrinter(TplSetPrinter &printer)
{
    printer.setDeviceValuesOverride(
        fullSheetDeviceValues(QPageSize(QPageSize::A3), QPageLayout::Landscape, 600));
}

void BM_DrawChart(benchmark::State &state)
{
    TplSetPrinter printer;
    usePrinter(printer);
    const ChartInputs in = bench::fullChartInputs();
    qsizetype ops = 0;
    for (auto _ : state) {
        TplPrev doc;
        const ChartResult r = DrawChart(in, doc, printer);
        if (!r.ok()) {
            state.SkipWithError(qPrintable(r.message));
            return;
        }
        ops = doc.page(0).size();
        benchmark::DoNotOptimize(ops);
    }
    state.counters["ops"] = double(ops);
}
BENCHMARK(BM_DrawChart)->Unit(benchmark::kMillisecond);

void BM_DrawChartToPdf(benchmark::State &state)
{
    TplSetPrinter printer;
    usePrinter(printer);
    const ChartInputs in = bench::fullChartInputs();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.pdf"));
    for (auto _ : state) {
        TplPrev doc;
        const ChartResult r = DrawChart(in, doc, printer);
        QString error;
        if (!r.ok() || !doc.savePdf(path, &error)) {
            state.SkipWithError(qPrintable(r.ok() ? error : r.message));
            return;
        }
    }
}
BENCHMARK(BM_DrawChartToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    bench::TempDataHome home;
    QGuiApplication app(argc, argv);
    return bench::runWithFreshDatabase(argc, argv, [] { bench::seedFullChart(1); });
}
