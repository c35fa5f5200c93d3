// Place cards of the full reception of the chart benchmarks (1,000 guests,
// bench/ChartSeed.h) to PDF: the whole `kivora-tool cards` process (start-up,
// reading the database, drawing, writing the PDF) in the tent and the
// business-card layouts, `kivora-tool chart` of the same reception beside
// them, and the card run alone inside this process.
#include "bench/BenchEnv.h"
#include "bench/ChartSeed.h"
#include "chart/PlaceCards.h"
#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"
#include "store/DataFolder.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// `kivora-tool COMMAND 1 --out FILE.pdf OPTIONS` on the seeded reception.
void runTool(benchmark::State &state, const QString &command, const QStringList &options = {})
{
    QTemporaryDir dir;
    const QStringList args = QStringList{command,
                                         QStringLiteral("1"),
                                         QStringLiteral("--out"),
                                         dir.filePath(QStringLiteral("out.pdf")),
                                         QStringLiteral("--data-folder"),
                                         DataFolder()}
                             + options;
    for (auto _ : state) {
        QString error;
        if (!bench::runProcess(bench::toolPath(), args, &error)) {
            state.SkipWithError(qPrintable(QStringLiteral("kivora-tool failed: ") + error));
            return;
        }
    }
}

void BM_KivoraToolCardsTent(benchmark::State &state) { runTool(state, QStringLiteral("cards")); }
void BM_KivoraToolCardsMeishi(benchmark::State &state)
{
    runTool(state, QStringLiteral("cards"), {QStringLiteral("--layout"), QStringLiteral("meishi")});
}
void BM_KivoraToolChart(benchmark::State &state) { runTool(state, QStringLiteral("chart")); }

void BM_CardsToPdfInProcess(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cards.pdf"));
    for (auto _ : state) {
        TplSetPrinter printer;
        TplPrev doc;
        const cards::Result r = cards::draw(bench::storedChart(1), cards::CardOptions{}, doc, printer);
        QString error;
        if (!r.ok() || !doc.savePdf(path, &error)) {
            state.SkipWithError(qPrintable(r.ok() ? error : r.message));
            return;
        }
    }
}

BENCHMARK(BM_KivoraToolCardsTent)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_KivoraToolCardsMeishi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_KivoraToolChart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_CardsToPdfInProcess)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    bench::TempDataHome home;
    QGuiApplication app(argc, argv);
    return bench::runWithFreshDatabase(argc, argv, [] { bench::seedFullChart(1); });
}
