#include "tools/PageFiles.h"

#include "base/FileIo.h"
#include "print/TplPrev.h"
#include "tools/ToolIo.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace toolio {

namespace {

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

} // namespace

int writePages(const TplPrev &doc, const QString &outPath, const QString &opsPath)
{
    QString error;
    QStringList written;
    bool done = true;
    if (QFileInfo(outPath).suffix().toLower() == QLatin1String("pdf")) {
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

} // namespace toolio
