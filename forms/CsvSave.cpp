/*
 * Lets the user save CSV bytes to a file and builds the file name offered for it. saveAs opens the
 * dialog in the documents folder, or in the home folder when that folder is unusable. It makes
 * sure the name ends in .csv, writes the file and reports the result through prompter().
 * proposedName puts a file-name-safe management name in front of the text.
 */
#include "forms/CsvSave.h"

#include "base/FileIo.h"
#include "base/TextRules.h"
#include "print/Prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace csvsave {

QString saveAs(const QString &caption, const QString &fileName, const QByteArray &bytes, const QString &what)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QString path =
        prompter().saveFileName(caption, QDir(folder).filePath(fileName), QStringLiteral("CSVファイル (*.csv)"));
    if (path.isEmpty())
        return QString();
    // The check ignores case, so "list.CSV" is kept as it is, while "list" becomes "list.csv" and
    // "list.txt" becomes "list.txt.csv".
    if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".csv");
    QString error;
    if (!fileio::writeFile(path, bytes, &error)) {
        prompter().error(error);
        // A failed write has already been reported to the user, so the caller only sees the empty
        // path, the same as a cancel.
        return QString();
    }
    prompter().information(what + QStringLiteral("を保存しました。\r\n") + QDir::toNativeSeparators(path));
    return path;
}

QString proposedName(const QString &kanriNm, const QString &what)
{
    const QString name = text::fileNameSafe(kanriNm);
    // When the safe name comes out empty, the underscore is left out too, giving just
    // "<what>.csv".
    return (name.isEmpty() ? QString() : name + QLatin1Char('_')) + what + QStringLiteral(".csv");
}

} // namespace csvsave
