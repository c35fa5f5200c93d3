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
    printer.setDeviceValuesOverride(fullSheetDeviceValues(QPageSize(QPageSize::A3), QPageLayout::Landscape, 600));
}

// One print: the reception read from the database, then the page drawn.
void BM_DrawChart(benchmark::State &state)
{
    TplSetPrinter printer;
    usePrinter(printer);
    const ChartExtras extras = bench::fullChartExtras();
    qsizetype ops = 0;
    for (auto _ : state) {
        TplPrev doc;
        const ChartResult r = DrawChart(bench::storedChart(1), extras, doc, printer);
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

// The page alone, from a reception already in memory (a seating editor
// redrawing after a move).
void BM_DrawChartFromMemory(benchmark::State &state)
{
    TplSetPrinter printer;
    usePrinter(printer);
    const ChartExtras extras = bench::fullChartExtras();
    const rec::ReceptionSnapshot s = bench::storedChart(1);
    for (auto _ : state) {
        TplPrev doc;
        const ChartResult r = DrawChart(s, extras, doc, printer);
        if (!r.ok()) {
            state.SkipWithError(qPrintable(r.message));
            return;
        }
        benchmark::DoNotOptimize(doc.pageCount());
    }
}
BENCHMARK(BM_DrawChartFromMemory)->Unit(benchmark::kMillisecond);

void BM_DrawChartToPdf(benchmark::State &state)
{
    TplSetPrinter printer;
    usePrinter(printer);
    const ChartExtras extras = bench::fullChartExtras();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.pdf"));
    for (auto _ : state) {
        TplPrev doc;
        const ChartResult r = DrawChart(bench::storedChart(1), extras, doc, printer);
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
