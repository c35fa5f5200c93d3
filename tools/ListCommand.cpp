#include "ListCommand.h"

#include "AttendeeList.h"
#include "DataFolder.h"
#include "Records.h"
#include "TplPrev.h"
#include "TplSetPrinter.h"
#include "UntDM.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

void err(const QString &text)
{
    // Box texts break lines with "\r\n"; a terminal wants plain line feeds.
    QString t = text;
    QTextStream(stderr) << t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << Qt::endl;
}
void out(const QString &line) { QTextStream(stdout) << line << Qt::endl; }

int usage()
{
    err(listUsageLine());
    return 2;
}

// FILE.png → FILE-1.png, FILE-2.png, … (the suffix as the user wrote it).
QString pagePngPath(const QString &outPath, int page)
{
    const QFileInfo fi(outPath);
    const qsizetype dot = outPath.size() - fi.suffix().size() - 1;
    return outPath.left(dot) + QStringLiteral("-%1.").arg(page) + fi.suffix();
}

// The list as the form builds it: default printer, no reception settings.
// 0 when the document is ready, else the exit code.
int buildList(int kanriNo, const QString &folder, TplPrev &doc, TplSetPrinter &printer)
{
    TdmMAIN dm;
    QString error;
    if (!dm.OpenDatabase(folder + QStringLiteral("kivora.mdb"), &error)) {
        err(error);
        return 1;
    }
    setDmMAIN(&dm);
    attendeelist::Result r{attendeelist::Status::Failed, QString()};
    try {
        if (!rec::receptionExists(kanriNo))
            r.message = QStringLiteral("登録されていない管理番号です。");
        else
            r = attendeelist::draw(kanriNo, doc, printer.deviceValues());
    } catch (const DbError &e) {
        r.message = QStringLiteral("データベースを読み込めません。\n%1\n（%2）")
                        .arg(QDir::toNativeSeparators(folder + QStringLiteral("kivora.mdb")), e.message());
    }
    setDmMAIN(nullptr);
    if (!r.ok()) {
        err(r.message);
        return 1;
    }
    return 0;
}

} // namespace

QString listUsageLine()
{
    return QStringLiteral("使い方: kivora-tool list 管理番号 --out ファイル.pdf|ファイル.png [--ops ファイル.json]"
                          " [--data-folder DIR]");
}

int cmdList(const QStringList &args)
{
    if (args.isEmpty())
        return usage();
    bool ok = false;
    const int kanriNo = args[0].toInt(&ok);
    if (!ok || kanriNo < 1 || kanriNo > 99999999)
        return usage();
    QString folder, outPath, opsPath;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--data-folder") && hasValue)
            folder = args[++i];
        else if (a == QLatin1String("--out") && hasValue)
            outPath = args[++i];
        else if (a == QLatin1String("--ops") && hasValue)
            opsPath = args[++i];
        else
            return usage();
    }
    const QString ext = QFileInfo(outPath).suffix().toLower();
    if (ext != QLatin1String("pdf") && ext != QLatin1String("png"))
        return usage();
    if (!opsPath.isEmpty() && QFileInfo(opsPath).suffix().toLower() != QLatin1String("json"))
        return usage();
    if (folder.isEmpty())
        folder = DataFolder();
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');

    TplPrev doc;
    TplSetPrinter printer;
    doc.setPrinter(&printer);
    doc.setTitle(QStringLiteral("出席者一覧表"));
    if (const int code = buildList(kanriNo, folder, doc, printer))
        return code;

    QString error;
    QStringList written;
    bool done = true;
    if (ext == QLatin1String("pdf")) {
        done = doc.savePdf(outPath, &error);
        if (done)
            written << outPath;
    } else {
        constexpr int dpi = 200; // as chart's PNG
        for (int p = 0; p < doc.pageCount() && done; ++p) {
            const QString path = pagePngPath(outPath, p + 1);
            done = doc.savePng(path, p, dpi, &error);
            if (done)
                written << path;
        }
    }
    if (done && !opsPath.isEmpty()) {
        done = doc.saveJson(opsPath, &error);
        if (done)
            written << opsPath;
    }
    for (const QString &path : written)
        out(path);
    if (!done) {
        err(error);
        return 1;
    }
    return 0;
}
