#include "store/Installer.h"

#include "store/DbLocation.h"
#include "store/Engine.h"
#include "store/OwnConnection.h"
#include "store/SchemaVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

bool isSqliteFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // A SQLite file begins with these 16 bytes, the last one a NUL. A shorter or different file is
    // not taken for a database.
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

} // namespace

// Splits at semicolons outside quotes and comments.
QStringList splitStatements(const QString &sql)
{
    QStringList out;
    QString cur;
    bool inQuote = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        // A -- comment is dropped up to its line end and replaced by one newline, so a ; inside it
        // never splits. "INSERT INTO T VALUES ('a;b'); -- x; y\nSELECT 1" gives "INSERT INTO T
        // VALUES ('a;b')" and "SELECT 1".
        if (!inQuote && c == QLatin1Char('-') && i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < sql.size() && sql.at(i) != QLatin1Char('\n'))
                ++i;
            cur += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('\''))
            inQuote = !inQuote;
        if (c == QLatin1Char(';') && !inQuote) {
            if (!cur.trimmed().isEmpty())
                out << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

QString buildDatabase(const QString &path)
{
    const QString conn = QStringLiteral("kivora-install-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString error;
    {
        // The handle and query live in this inner block so that they are gone before
        // removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(path);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!db.transaction())
                error = db.lastError().text();
            // After the first failure the remaining statements are skipped and nothing is
            // committed.
            for (const QString &st : schemaStatements()) {
                if (!error.isEmpty())
                    break;
                if (!q.exec(st))
                    error = q.lastError().text();
            }
            // The version is set inside the same transaction, so a committed file always carries
            // it.
            if (error.isEmpty() && !q.exec(QStringLiteral("PRAGMA user_version = %1").arg(schema::Current)))
                error = q.lastError().text();
            if (error.isEmpty() && !db.commit())
                error = db.lastError().text();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    return error;
}

QStringList schemaStatements() { return splitStatements(QString::fromUtf8(kSchemaSql)); }

InstallResult installDataFolder(const QString &folder, QString *message)
{
    auto say = [&](const QString &m) {
        if (message)
            *message = m;
    };
    const QString dir = QDir::cleanPath(folder);
    const QString target = dir + QStringLiteral("/kivora.mdb");
    const QFileInfo info(target);
    if (info.exists()) {
        if (info.isFile() && isSqliteFile(target)) {
            say(QStringLiteral("データベースは既にあります。何も変更しませんでした: ") + target);
            return InstallResult::AlreadyPresent;
        }
        say(QStringLiteral("データベースではないファイルがあります。作成できません: ") + target);
        return InstallResult::Failed;
    }
    if (!QDir().mkpath(dir)) {
        say(QStringLiteral("データフォルダを作成できません: ") + dir);
        return InstallResult::Failed;
    }
    const QString temp =
        dir + QStringLiteral("/kivora.mdb.") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");
    const QString error = buildDatabase(temp);
    if (!error.isEmpty() || !QFileInfo::exists(temp)) {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        say(QStringLiteral("データベースを作成できません (") + dir + QStringLiteral("): ") + error);
        return InstallResult::Failed;
    }
    // Renaming is the last step, so kivora.mdb only ever appears complete. QFile::rename refuses
    // to overwrite, so a file that appeared meanwhile makes the rename fail instead of being
    // replaced.
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        say(QStringLiteral("データベースを作成できません: ") + target);
        return InstallResult::Failed;
    }
    say(QStringLiteral("データベースを作成しました: ") + target);
    return InstallResult::Created;
}

// Unlike installDataFolder, this writes *message on every path without a check, so message must
// not be null.
InstallResult installServer(const QString &url, QString *message)
{
    const QString where = dbloc::describe(url);
    const OwnConnection own(url, OwnConnection::Access::ReadWrite);
    if (!own.ok()) {
        *message = own.error();
        return InstallResult::Failed;
    }
    QSqlDatabase db = own.db();
    // The schema is taken as present when M_SYSTEM has any columns.
    if (!engine::columnsOf(db, QStringLiteral("M_SYSTEM")).isEmpty()) {
        *message = QStringLiteral("データベースは既にあります。何も変更しませんでした: ") + where;
        return InstallResult::AlreadyPresent;
    }
    QSqlQuery q(db);
    QString error;
    if (!db.transaction())
        error = db.lastError().text();
    for (const QString &st : schemaStatements() + engine::versionTableSql(schema::Current)) {
        if (!error.isEmpty())
            break;
        if (!q.exec(st))
            error = q.lastError().text();
    }
    q.finish();
    if (error.isEmpty() && !db.commit())
        error = db.lastError().text();
    if (!error.isEmpty()) {
        // PostgreSQL undoes the tables created so far, which leaves the database empty again.
        db.rollback();
        *message = QStringLiteral("データベースを作成できません (%1): %2").arg(where, error);
        return InstallResult::Failed;
    }
    *message = QStringLiteral("データベースを作成しました: ") + where;
    return InstallResult::Created;
}
