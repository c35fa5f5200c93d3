#include "BackupCommands.h"

#include "Backup.h"
#include "DataFolder.h"
#include "DbFailure.h"
#include "UntDM.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

void err(const QString &line) { QTextStream(stderr) << QString(line).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << Qt::endl; }
void out(const QString &line) { QTextStream(stdout) << line << Qt::endl; }

QString folderWithSeparator(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

int usage(const QString &line)
{
    err(line);
    return 2;
}

} // namespace

QString backupUsageLine() { return QStringLiteral("使い方: kivora-tool backup [--data-folder DIR] [--to FILE]"); }

QString restoreUsageLine() { return QStringLiteral("使い方: kivora-tool restore FILE [--data-folder DIR]"); }

int cmdBackup(const QStringList &args)
{
    QString folder;
    QString target;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == QLatin1String("--data-folder") && hasValue)
            folder = args[++i];
        else if (args[i] == QLatin1String("--to") && hasValue && !args[i + 1].isEmpty())
            target = args[++i];
        else
            return usage(backupUsageLine());
    }
    if (folder.isEmpty())
        folder = DataFolder();
    if (folder.isEmpty()) {
        err(QStringLiteral("データフォルダの場所が分かりません。--data-folder で指定してください。"));
        return 1;
    }
    folder = folderWithSeparator(folder);
    const QString database = folder + QStringLiteral("kivora.mdb");
    TdmMAIN dm;
    QString error;
    if (!dm.OpenDatabase(database, &error)) {
        err(dbfail::withCause(error, dm.openErrorCode()));
        return 1;
    }
    if (target.isEmpty())
        target = backup::timedPath(folder, QDateTime::currentDateTime());
    const bool made = backup::copyTo(dm.ADOCMDB(), target, &error);
    dm.Close();
    if (!made) {
        err(error);
        return 1;
    }
    out(QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath()));
    return 0;
}

int cmdRestore(const QStringList &args)
{
    QString file;
    QString folder;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == QLatin1String("--data-folder") && hasValue)
            folder = args[++i];
        else if (file.isEmpty() && !args[i].startsWith(QLatin1String("--")) && !args[i].isEmpty())
            file = args[i];
        else
            return usage(restoreUsageLine());
    }
    if (file.isEmpty())
        return usage(restoreUsageLine());
    if (folder.isEmpty())
        folder = DataFolder();
    if (folder.isEmpty()) {
        err(QStringLiteral("データフォルダの場所が分かりません。--data-folder で指定してください。"));
        return 1;
    }
    const backup::Restored r = backup::restore(file, folderWithSeparator(folder), QDateTime::currentDateTime());
    if (!r.savedCurrent.isEmpty())
        out(QStringLiteral("戻す前のデータベースを保存しました: %1").arg(QDir::toNativeSeparators(r.savedCurrent)));
    if (!r.ok) {
        err(r.message);
        return 1;
    }
    out(r.message);
    return 0;
}
