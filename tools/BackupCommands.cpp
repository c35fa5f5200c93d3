/*
 * Implements the backup and restore commands of the command-line tool. Each command parses its
 * arguments and returns usage()'s result with its usage line on any unknown or incomplete option.
 * It then resolves the data folder and returns 1 when refuseServer refuses that folder, with a
 * message pointing to the copy command. Backup copies the opened database to a file and prints the
 * file's absolute path. Restore hands the file to backup::restore and reports what that call saved
 * and returned.
 */
#include "tools/BackupCommands.h"

#include "store/Backup.h"
#include "store/UntDM.h"
#include "tools/ToolIo.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

using toolio::err;
using toolio::out;
using toolio::usage;

QString backupUsageLine()
{
    return QStringLiteral("使い方: kivora-tool backup [--data-folder DIR] [--to FILE [--replace]]");
}

QString restoreUsageLine() { return QStringLiteral("使い方: kivora-tool restore FILE [--data-folder DIR]"); }

int cmdBackup(const QStringList &args)
{
    QString folder;
    QString target;
    bool replace = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        // An option missing its value falls through to the else branch and gives usage; an empty
        // --to value is rejected the same way.
        if (args[i] == QLatin1String("--data-folder") && hasValue)
            folder = args[++i];
        else if (args[i] == QLatin1String("--to") && hasValue && !args[i + 1].isEmpty())
            target = args[++i];
        else if (args[i] == QLatin1String("--replace"))
            replace = true;
        else
            return usage(backupUsageLine());
    }
    // --replace is accepted only together with an explicit --to.
    if (replace && target.isEmpty())
        return usage(backupUsageLine());
    if (!toolio::resolveDataFolder(folder))
        return 1;
    if (toolio::refuseServer(folder,
                             QStringLiteral("ファイルへの写しは kivora-tool copy --to FILE で作成してください。")))
        return 1;
    const QString database = toolio::databasePath(folder);
    TdmMAIN dm;
    QString error;
    if (!dm.OpenDatabase(database, &error)) {
        err(error);
        return 1;
    }
    backup::removeLeftovers(folder);
    backup::Place place = replace ? backup::Place::Replace : backup::Place::NoReplace;
    if (target.isEmpty()) {
        // Two backups in the same second get two names.
        target = backup::timedPath(folder, QDateTime::currentDateTime());
        // A generated name always uses NewName placement, whatever --replace says.
        place = backup::Place::NewName;
    }
    // target is passed by address, so the path printed below is whatever copyTo leaves in it.
    const bool made = backup::copyTo(dm.ADOCMDB(), &target, &error, place);
    // The database is closed before the result is checked, so the failure path closes it too.
    dm.Close();
    if (!made) {
        // When the copy failed and a file already sits at the target without --replace, a hint to
        // add --replace is appended to the error.
        if (!replace && QFileInfo(target).isFile())
            error += QStringLiteral("\n置き換えるときは --replace を付けてください。");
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
    if (!toolio::resolveDataFolder(folder))
        return 1;
    if (toolio::refuseServer(
            folder, QStringLiteral(
                        "ファイルから戻すときは kivora-tool copy --from FILE --to URL --replace を使ってください。")))
        return 1;
    const backup::Restored r = backup::restore(file, folder, QDateTime::currentDateTime());
    // The path of the saved pre-restore database is printed even when the restore then fails.
    if (!r.savedCurrent.isEmpty())
        out(QStringLiteral("戻す前のデータベースを保存しました: %1").arg(QDir::toNativeSeparators(r.savedCurrent)));
    if (!r.ok) {
        err(r.message);
        return 1;
    }
    out(r.message);
    return 0;
}
