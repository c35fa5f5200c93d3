/*
 * Implements export. It reads the reception number, output path and encoding, then loads the
 * reception snapshot. csv::exportGuests turns the guests into CSV bytes, fileio::writeFile writes
 * them, and the path is printed. Exit 2 means a bad command line and 1 means any later failure.
 */
#include "tools/ExportCommand.h"

#include "base/FileIo.h"
#include "import/CsvExport.h"
#include "store/DbError.h"
#include "store/Snapshot.h"
#include "tools/ToolIo.h"

#include <QDir>

namespace {

using toolio::err;
using toolio::out;

int usage()
{
    err(exportUsageLine());
    return 2;
}

} // namespace

QString exportUsageLine()
{
    return QStringLiteral("使い方: kivora-tool export 管理番号 --out ファイル.csv [--encoding utf8|sjis]"
                          " [--data-folder DIR]");
}

int cmdExport(const QStringList &args)
{
    if (args.isEmpty())
        return usage();
    const int kanriNo = toolio::receptionNumber(args[0]);
    if (kanriNo == 0)
        return usage();
    QString folder, outPath;
    bool shiftJis = false; // UTF-8 keeps every name as written
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--data-folder") && hasValue)
            folder = args[++i];
        else if (a == QLatin1String("--out") && hasValue && !args[i + 1].isEmpty())
            outPath = args[++i];
        else if (a == QLatin1String("--encoding") && hasValue
                 && (args[i + 1] == QLatin1String("utf8") || args[i + 1] == QLatin1String("sjis")))
            shiftJis = args[++i] == QLatin1String("sjis");
        else
            return usage();
    }
    if (outPath.isEmpty())
        return usage();
    if (!toolio::resolveDataFolder(folder))
        return 1;
    const std::optional<rec::ReceptionSnapshot> snapshot = toolio::loadReception(folder, kanriNo);
    if (!snapshot)
        return 1;
    QStringList unwritable;
    const QByteArray bytes = csv::exportGuests(*snapshot, shiftJis, &unwritable);
    // Guests whose names Shift_JIS cannot hold stop the export before anything is written, and
    // those guests are listed.
    if (!unwritable.isEmpty()) {
        err(QStringLiteral("Shift_JIS では書けない文字がある出席者がいるため、書き出しませんでした: ")
            + unwritable.join(QStringLiteral("、")));
        err(QStringLiteral("--encoding utf8 で書き出してください。"));
        return 1;
    }
    // Empty bytes with no unwritable guests are taken to mean that this environment cannot encode
    // Shift_JIS.
    if (bytes.isEmpty()) {
        err(QStringLiteral("この環境では Shift_JIS で書き出せません。--encoding utf8 を指定してください。"));
        return 1;
    }
    QString error;
    if (!fileio::writeFile(outPath, bytes, &error)) {
        err(error);
        return 1;
    }
    out(QDir::toNativeSeparators(outPath));
    return 0;
}
