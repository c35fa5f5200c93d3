#include "tools/ListCommand.h"

#include "base/FileIo.h"
#include "chart/AttendeeList.h"
#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"
#include "store/DbError.h"
#include "store/Snapshot.h"
#include "tools/ToolIo.h"

#include <QFile>
#include <QFileInfo>

namespace {

using toolio::err;
using toolio::out;

int usage() { return toolio::usage(listUsageLine()); }

// FILE.png → FILE-1.png, FILE-2.png, … (the suffix as the user wrote it).
QString pagePngPath(const QString &outPath, int page)
{
    const QFileInfo fi(outPath);
    const qsizetype dot = outPath.size() - fi.suffix().size() - 1;
    return outPath.left(dot) + QStringLiteral("-%1.").arg(page) + fi.suffix();
}

// Pages an earlier, longer list left under the same name, from `first` on
// until a number is missing: a run leaves only its own pages. Only regular
// files go; a link or a folder under such a name stays and ends the search.
void removeLaterPages(const QString &outPath, int first)
{
    for (int p = first;; ++p) {
        const QString path = pagePngPath(outPath, p);
        if (fileio::kindOf(path, false) != fileio::Kind::Regular)
            return;
        if (!QFile::remove(path)) {
            err(QStringLiteral("警告: 前回の %1 ページ目を削除できません。\n%2").arg(p).arg(path));
            return;
        }
    }
}

// The list as the form builds it: default printer, no reception settings.
// The reception is read whole, and the database closed, before drawing.
// 0 when the document is ready, else the exit code.
int buildList(int kanriNo, const QString &folder, TplPrev &doc, TplSetPrinter &printer)
{
    const std::optional<rec::ReceptionSnapshot> s = toolio::loadReception(folder, kanriNo);
    if (!s)
        return 1;
    const attendeelist::Result r = attendeelist::draw(*s, doc, printer.deviceValues());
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
    const int kanriNo = toolio::receptionNumber(args[0]);
    if (kanriNo == 0)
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
    if (!toolio::resolveDataFolder(folder))
        return 1;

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
        if (done && !opsPath.isEmpty()) {
            done = doc.saveJson(opsPath, &error);
            if (done)
                written << opsPath;
        }
    } else {
        constexpr int dpi = 200; // as chart's PNG
        QStringList pages;
        for (int p = 1; p <= doc.pageCount(); ++p)
            pages << pagePngPath(outPath, p);
        // The pages (and the recording) appear together or not at all.
        done = doc.savePngPages(pages, dpi, opsPath, &error);
        if (done) {
            written << pages;
            if (!opsPath.isEmpty())
                written << opsPath;
            removeLaterPages(outPath, doc.pageCount() + 1);
        }
    }
    for (const QString &path : written)
        out(path);
    if (!done) {
        err(error);
        return 1;
    }
    return 0;
}
