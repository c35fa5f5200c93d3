/*
 * Helpers that every kivora-tool command uses: output lines, the usage exit code, data folder
 * resolution, the database location chosen for the run, database error texts, parsing of
 * page-command arguments, reception loading and page writing. The --database value lives in a
 * file-level global that main sets once through takeDatabaseOption; databasePath reads it whenever
 * a connection is opened. SharedDatabase registers its connection through setDmMAIN for its
 * lifetime and clears it on destruction. loadReception opens such a connection only inside a short
 * scope, so the database is closed again before anything is drawn or written.
 */
#include "tools/ToolIo.h"

#include "base/FileIo.h"
#include "print/TplPrev.h"
#include "store/DataFolder.h"
#include "store/DbError.h"
#include "store/DbFailure.h"
#include "store/DbLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace toolio {

void err(const QString &text)
{
    QString t = text;
    // replace works in place, hence the copy of text; Qt::endl also flushes the stream after each
    // line.
    QTextStream(stderr) << t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << Qt::endl;
}

void out(const QString &line) { QTextStream(stdout) << line << Qt::endl; }

int usage(const QString &line)
{
    err(line);
    return 2;
}

bool resolveDataFolder(QString &folder)
{
    // An empty folder falls back to DataFolder(); if that is empty too, the command stops with the
    // message.
    if (folder.isEmpty())
        folder = DataFolder();
    if (folder.isEmpty()) {
        err(QStringLiteral("データフォルダの場所が分かりません。--data-folder で指定してください。"));
        return false;
    }
    // databasePath appends the file name directly, so "C:/data" must become "C:/data/" before
    // "kivora.mdb" is added.
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return true;
}

namespace {
QString g_databaseOption;
}

void setDatabaseOption(const QString &location) { g_databaseOption = location; }

bool takeDatabaseOption(QStringList &args)
{
    // indexOf finds only the first occurrence, wherever it stands among the arguments after the
    // command name.
    const qsizetype i = args.indexOf(QStringLiteral("--database"));
    if (i < 0)
        return true;
    if (i + 1 >= args.size() || args[i + 1].isEmpty())
        return false;
    setDatabaseOption(args[i + 1]);
    // The option and its value are both removed, so the command's own parser never sees them.
    args.remove(i, 2);
    return true;
}

QString databasePath(const QString &folder)
{
    return dbloc::chosen(g_databaseOption, folder + QStringLiteral("kivora.mdb"));
}

bool refuseServer(const QString &folder, const QString &advice)
{
    const QString location = databasePath(folder);
    // A file location returns false and nothing is printed; only a server URL is refused.
    if (!dbloc::isServerUrl(location))
        return false;
    err(QStringLiteral("データベースサーバー（%1）ではこの操作はできません。%2")
            .arg(dbloc::describe(location), advice));
    return true;
}

QString databaseReadError(const QString &folder, const QString &why)
{
    return QStringLiteral("データベースを読み込めません。\n%1\n（%2）").arg(dbloc::describe(databasePath(folder)), why);
}

QString databaseWriteError(const QString &folder, const DbError &e)
{
    // When there is no cause text for the code, the raw error message is shown in parentheses
    // instead.
    const QString cause = dbfail::causeText(e.code());
    return QStringLiteral("データベースに書き込めません。\n%1\n%2")
        .arg(dbloc::describe(databasePath(folder)),
             cause.isEmpty() ? QStringLiteral("（%1）").arg(e.message()) : cause);
}

namespace {

// FILE.png → FILE-1.png, FILE-2.png, … (the suffix as the user wrote it).
QString pagePngPath(const QString &outPath, int page)
{
    const QFileInfo fi(outPath);
    const qsizetype dot = outPath.size() - fi.suffix().size() - 1;
    return outPath.left(dot) + QStringLiteral("-%1.").arg(page) + fi.suffix();
}

// Pages an earlier, longer document left under the same name, from `first`
// on until a number is missing: a run leaves only its own pages. Only
// regular files go; a link or a folder under such a name stays and ends the
// search.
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

int writeDocument(const TplPrev &doc, const QString &outPath, const QString &opsPath)
{
    QString error;
    QStringList written;
    bool done = true;
    // The suffix is compared in lowercase, so "OUT.PDF" writes a PDF; any other suffix takes the
    // PNG path, as the callers have already checked.
    if (QFileInfo(outPath).suffix().toLower() == QLatin1String("pdf")) {
        done = doc.savePdf(outPath, &error);
        if (done)
            written << outPath;
        // The PDF and the recording are saved one after the other, so if the JSON fails the PDF
        // already exists and is still listed on stdout.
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
            // For example, a 3-page run after an earlier 5-page one removes FILE-4.png and
            // FILE-5.png, then stops at the missing FILE-6.png.
            removeLaterPages(outPath, doc.pageCount() + 1);
        }
    }
    // Written files are listed even when a later step failed, before the error text, so a script
    // can see which files exist.
    for (const QString &path : written)
        out(path);
    if (!done) {
        err(error);
        return 1;
    }
    return 0;
}

SharedDatabase::SharedDatabase(const QString &folder)
{
    QString error;
    m_open = m_dm.OpenDatabase(databasePath(folder), &error);
    if (!m_open) {
        err(error);
        return;
    }
    // The connection is registered only when it opened, and the destructor clears it only under
    // the same m_open.
    setDmMAIN(&m_dm);
}

SharedDatabase::~SharedDatabase()
{
    if (m_open)
        setDmMAIN(nullptr);
}

std::optional<PageOptions> pageOptions(const QStringList &args)
{
    PageOptions o;
    // The first argument must be the reception number; 0 from receptionNumber means it is not one.
    o.kanriNo = args.isEmpty() ? 0 : receptionNumber(args[0]);
    if (o.kanriNo == 0)
        return std::nullopt;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size() && !args[i + 1].isEmpty();
        if (a == QLatin1String("--data-folder") && hasValue)
            o.folder = args[++i];
        else if (a == QLatin1String("--out") && hasValue)
            o.outPath = args[++i];
        else if (a == QLatin1String("--ops") && hasValue)
            o.opsPath = args[++i];
        else
            return std::nullopt;
    }
    return o;
}

int receptionNumber(const QString &arg)
{
    bool ok = false;
    const int n = arg.toInt(&ok);
    // For example, "123" gives 123, while "0", "-5", "100000000" and "12a" all give 0.
    return ok && n >= 1 && n <= 99999999 ? n : 0;
}

std::optional<rec::ReceptionSnapshot> loadReception(const QString &folder, int kanriNo)
{
    std::optional<rec::ReceptionSnapshot> snapshot;
    {
        const SharedDatabase db(folder);
        if (!db.isOpen())
            return std::nullopt;
        try {
            // An empty result means the number is not registered and is reported once the
            // connection has closed; a DbError is a read failure.
            snapshot = rec::loadSnapshot(kanriNo);
        } catch (const DbError &e) {
            err(databaseReadError(folder, e.message()));
            return std::nullopt;
        }
    }
    if (!snapshot) // as the forms say it for a number that is not registered
        err(QStringLiteral("登録されていない管理番号です。（管理番号 %1）").arg(kanriNo));
    return snapshot;
}

} // namespace toolio
