// The print form's page picture: one step of a slider, from the value change
// to the picture painted again (the chart drawn from the reception in memory,
// then the page painted at the picture's size). On the demo reception
// (`kivora-tool demo`, 60 guests, A3 landscape) and on a full one (1,000
// guests, 5 tiers of 5 tables, A3 landscape).
#include "bench/BenchEnv.h"
#include "bench/BenchPrompter.h"
#include "bench/ChartSeed.h"
#include "chart/DrawChart.h"
#include "forms/FrmPrintU.h"
#include "print/Prompter.h"
#include "print/TplSetPrinter.h"
#include "print/ui/TplPrevForm.h"
#include "store/DbError.h"
#include "store/Records.h"
#include "widgets/TNumberEdit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int DemoReception = 1;
constexpr int FullReception = 2;

QString toolPath()
{
    QString tool = qEnvironmentVariable("KIVORA_TOOL");
    if (tool.isEmpty())
        tool = QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/kivora-tool");
    return tool;
}

// The demo reception, made by the tool as a user makes it.
bool makeDemo()
{
    QProcess p;
    p.start(toolPath(), {QStringLiteral("demo"), QStringLiteral("--data-folder"), DataFolder()});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "kivora-tool demo failed: %s\n", p.readAllStandardError().constData());
        return false;
    }
    return true;
}

// The full reception beside it, on the demo's paper.
void seedFull()
{
    TTransaction tx;
    bench::seedFullChart(FullReception);
    tx.Commit();
    TplSetPrinter printer;
    printer.setPaperName(QPageSize::name(QPageSize::A3));
    printer.SetLandscape(true);
    printer.SaveSettings(rec::printerSettingsPath(FullReception, DataFolder()));
}

void BM_PagePictureFollowsASlider(benchmark::State &state)
{
    TFrmPrint form;
    form.show();
    bench::control<TNumberEdit>(form, "nedtKanriNo")->setValue(int(state.range(0)));
    bench::control<QPushButton>(form, "bbtnSet")->click();
    auto *slider = bench::control<QSlider>(form, "trkSeki");
    auto *picture = bench::control<PreviewPageWidget>(form, "imgPage");
    if (form.isHeaderState() || !slider || !picture || picture->document().pageCount() != 1) {
        state.SkipWithError("the reception did not load into the print form");
        return;
    }
    QImage screen(picture->size(), QImage::Format_RGB32);
    int step = 0;
    for (auto _ : state) {
        slider->setValue(++step % 2);
        picture->render(&screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
    state.counters["ops"] = double(picture->document().page(0).size());
}
BENCHMARK(BM_PagePictureFollowsASlider)
    ->Arg(DemoReception)
    ->Arg(FullReception)
    ->ArgName("reception")
    ->Unit(benchmark::kMillisecond);

// The demo reception with a background photo (3000 x 2000 JPEG), drawn
// again as the picture is at every change: the chart run from memory, then
// the page painted at the picture's size.
void BM_PagePictureWithABackgroundPhoto(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
    QImage image(3000, 2000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    if (!image.save(photo, "JPG")) {
        state.SkipWithError("the photo could not be written");
        return;
    }
    rec::ReceptionSnapshot s = rec::loadSnapshot(DemoReception).value_or(rec::ReceptionSnapshot{});
    s.reception.bkPath = photo;
    TplSetPrinter printer;
    loadChartPrinter(printer, DemoReception);
    TplPrev doc;
    doc.setShowsWaitCursor(false);
    PreviewPageWidget picture(doc);
    picture.resize(340, 340);
    QImage screen(picture.size(), QImage::Format_RGB32);
    int step = 0;
    for (auto _ : state) {
        s.reception.print.sekisz = ++step % 2;
        const ChartResult r = DrawChart(s, ChartExtras{}, doc, printer);
        if (!r.ok()) {
            state.SkipWithError(qPrintable(r.message));
            return;
        }
        picture.setScale(picture.scaleToFit(picture.size()));
        picture.render(&screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(BM_PagePictureWithABackgroundPhoto)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    bench::TempDataHome home;
    QApplication app(argc, argv);
    if (!makeDemo())
        return 1;
    TdmMAIN dm;
    setDmMAIN(&dm);
    QString message;
    if (!dm.OpenDatabase(DatabasePath(), &message)) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return 1;
    }
    bench::YesPrompter silent;
    setPrompter(&silent);
    int rc = 1;
    try {
        seedFull();
        rc = bench::runBenchmarks(argc, argv);
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
    }
    setPrompter(nullptr);
    dm.Close();
    setDmMAIN(nullptr);
    return rc;
}
