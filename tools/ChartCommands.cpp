/*
 * Decides which subcommands need a GUI application and whether to use a headless platform, and
 * implements chart. chart parses its arguments, loads the reception snapshot, trims the venue
 * lines and draws through DrawChart into a TplPrev document. It then saves the document as PNG,
 * PDF or a JSON recording. cmdChart returns 2 for a bad command line, 1 for any later failure, and
 * 0 once every file is written, printing each written path.
 */
#include "tools/ChartCommands.h"

#include "base/TextRules.h"
#include "chart/DrawChart.h"
#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"
#include "store/DbError.h"
#include "store/Installer.h"
#include "store/Snapshot.h"
#include "tools/ToolIo.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

using toolio::err;
using toolio::out;

int chartUsage()
{
    err(chartUsageLine());
    return 2;
}

} // namespace

// A null command yields false; only demo, chart, list, report and cards match.
bool commandNeedsGui(const char *command)
{
    return command
           && (std::strcmp(command, "demo") == 0 || std::strcmp(command, "chart") == 0
               || std::strcmp(command, "list") == 0 || std::strcmp(command, "report") == 0
               || std::strcmp(command, "cards") == 0);
}

// This acts only on Unix other than macOS, and only when QT_QPA_PLATFORM, DISPLAY and
// WAYLAND_DISPLAY are all unset, so an explicit platform choice is never overridden.
void chooseHeadlessPlatform()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
}

// The pixel limit is formatted with English digit grouping, so it reads the same whatever the
// system locale.
QString chartUsageLine()
{
    return QStringLiteral(
               "使い方: kivora-tool chart 管理番号 --out ファイル.pdf|ファイル.png [--ops ファイル.json] [--dpi N]"
               " [--takasago 文字] [--no-couple-titles] [--staff] [--data-folder DIR]"
               "（--dpi は 10～1200。PNG は %1 ピクセルまでで、A3 では 1000 dpi まで）")
        .arg(QLocale(QLocale::English).toString(TplPrev::MaxImagePixels));
}

int cmdChart(const QStringList &args)
{
    if (args.isEmpty())
        return chartUsage();
    const int kanriNo = toolio::receptionNumber(args[0]);
    if (kanriNo == 0)
        return chartUsage();
    QString folder;
    // std::optional tells an absent --out, which uses the default name, apart from an empty one,
    // which is an error.
    std::optional<QString> outArg;
    QString opsPath;
    std::optional<QString> takasago;
    bool noCoupleTitles = false;
    bool staffCopy = false;
    // The default resolution for PNG output; --dpi replaces it with a value from 10 to 1200.
    int dpi = 200;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--data-folder") && hasValue) {
            folder = args[++i];
        } else if (a == QLatin1String("--out") && hasValue) {
            outArg = args[++i];
        } else if (a == QLatin1String("--ops") && hasValue) {
            opsPath = args[++i];
        } else if (a == QLatin1String("--takasago") && hasValue) {
            takasago = args[++i];
        } else if (a == QLatin1String("--no-couple-titles")) {
            noCoupleTitles = true;
        } else if (a == QLatin1String("--staff")) {
            staffCopy = true;
        } else if (a == QLatin1String("--dpi") && hasValue) {
            bool ok = false;
            // A non-number, or a value outside 10..1200, rejects the whole command line.
            dpi = args[++i].toInt(&ok);
            if (!ok || dpi < 10 || dpi > 1200)
                return chartUsage();
        } else {
            return chartUsage();
        }
    }
    // Without --out the chart goes to chartN.png here; an empty name given on
    // purpose (an unset variable in a script) is an error, not that default.
    if (outArg && outArg->isEmpty()) {
        err(QStringLiteral("--out のファイル名が空です。"));
        return chartUsage();
    }
    // A null QString means --ops was never given; an empty but non-null one came from an empty
    // argument.
    if (!opsPath.isNull() && opsPath.isEmpty()) {
        err(QStringLiteral("--ops のファイル名が空です。"));
        return chartUsage();
    }
    // For example, reception 12 without --out writes chart12.png in the current directory.
    const QString outPath = outArg ? *outArg : QStringLiteral("chart%1.png").arg(kanriNo);
    // --out FILE.json is the shorthand for a recording alone.
    const QString ext = QFileInfo(outPath).suffix().toLower();
    if (ext != QLatin1String("png") && ext != QLatin1String("pdf") && ext != QLatin1String("json"))
        return chartUsage();
    if (!opsPath.isEmpty() && QFileInfo(opsPath).suffix().toLower() != QLatin1String("json"))
        return chartUsage();

    if (!toolio::resolveDataFolder(folder))
        return 1;

    std::optional<rec::ReceptionSnapshot> snapshot = toolio::loadReception(folder, kanriNo);
    if (!snapshot)
        return 1;
    // The venue lines as the print form loads them; everything else the run
    // reads from the stored options itself, the end text as stored.
    rec::PrintOptions &o = snapshot->reception.print;
    o.sikijo1 = text::trimRight(o.sikijo1);
    o.sikijo2 = text::trimRight(o.sikijo2);
    ChartExtras x;
    // Without --takasago the extras keep their own default for that field.
    if (takasago)
        x.takasago = *takasago;
    x.ssPrint = noCoupleTitles;
    x.staff = staffCopy;

    TplSetPrinter printer;
    if (const QString warning = loadChartPrinter(printer, kanriNo, folder); !warning.isEmpty())
        err(QStringLiteral("警告: ") + warning);
    TplPrev doc;
    const ChartResult r = DrawChart(*snapshot, x, doc, printer);
    if (!r.ok()) {
        err(r.message);
        return 1;
    }
    // Guests the page leaves out are said; the chart is still written.
    if (const QString left = r.notPrinted(); !left.isEmpty())
        err(left);

    QString error;
    bool written = false;
    if (ext == QLatin1String("png")) {
        // The image and its recording appear together or not at all.
        written = doc.savePngPages({outPath}, dpi, opsPath, &error);
    } else {
        // For pdf or json the main file is written first, and the recording only if that
        // succeeded. An error from either write stops the run with exit 1.
        written = ext == QLatin1String("pdf") ? doc.savePdf(outPath, &error) : doc.saveJson(outPath, &error);
        if (written && !opsPath.isEmpty())
            written = doc.saveJson(opsPath, &error);
    }
    if (!written) {
        err(error);
        return 1;
    }
    // Paths go to standard output only after all writes have succeeded.
    out(outPath);
    if (!opsPath.isEmpty())
        out(opsPath);
    return 0;
}
