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
    bool ok = false;
    const int kanriNo = args[0].toInt(&ok);
    if (!ok || kanriNo < 1 || kanriNo > 99999999)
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
    std::optional<rec::ReceptionSnapshot> snapshot;
    {
        const toolio::SharedDatabase db(folder);
        if (!db.isOpen())
            return 1;
        try {
            snapshot = rec::loadSnapshot(kanriNo);
        } catch (const DbError &e) {
            err(toolio::databaseReadError(folder, e.message()));
            return 1;
        }
    }
    if (!snapshot) {
        err(QStringLiteral("存在しない管理番号です。"));
        return 1;
    }
    QStringList unwritable;
    const QByteArray bytes = csv::exportGuests(*snapshot, shiftJis, &unwritable);
    if (!unwritable.isEmpty()) {
        err(QStringLiteral("Shift_JIS では書けない文字がある出席者がいるため、書き出しませんでした: ")
            + unwritable.join(QStringLiteral("、")));
        err(QStringLiteral("--encoding utf8 で書き出してください。"));
        return 1;
    }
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
