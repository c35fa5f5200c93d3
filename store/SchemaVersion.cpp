/*
 * Brings an open database's schema up to the version this program writes (Current). since() tells
 * which version added a table or column, upgradeRows() creates each missing table and adds each
 * missing column that backupfile::tables() declares and then records Current, and bringUpToDate()
 * decides whether that is needed. For a file database, bringUpToDate() first copies the file to a
 * timed backup and refuses to go on without it. It then runs the upgrade in one transaction,
 * committing only when every step succeeded, and reports each outcome in a message for the user.
 */
#include "store/SchemaVersion.h"

#include "store/Backup.h"
#include "store/BackupReader.h"
#include "store/DbError.h"
#include "store/Engine.h"
#include "store/OwnConnection.h"
#include "store/UntDM.h"

#include <QDateTime>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace schema {

namespace {

// One schema addition: the version that first had this table, or this column of it.
struct Added
{
    const char *table;
    const char *column; // empty: the whole table
    int version;
};

// Every table and column added after the first release, with its version.
constexpr Added AddedLater[] = {
    {"D_ATTR", "", 2},
    {"D_HED", "SEATMAX", 2},
    {"D_HED", "MUKO", 2},
    {"D_LEASE", "", 3},
    {"D_HED", "REV", 3},
};

// Error text naming both the database's version and the highest one this program handles.
QString tooNewText(int version)
{
    return QStringLiteral("このデータベースは新しい版のキボラで作られているため、この版では開けません"
                          "（データベースの版 %1、この版が扱えるのは %2 まで）。\n"
                          "データベースは変更していません。新しい版のキボラを使ってください。")
        .arg(version)
        .arg(Current);
}

} // namespace

// Scans AddedLater and returns the first match, ignoring case; an entry with an empty column
// matches every column of its table. Example: ("d_hed", "muko") gives 2, ("D_ATTR", any column)
// gives 2, and ("D_HED", "KANRINO") finds nothing and gives 0, meaning present from the first
// release.
int since(const QString &table, const QString &column)
{
    for (const Added &a : AddedLater)
        if (table.compare(QLatin1String(a.table), Qt::CaseInsensitive) == 0
            && (QLatin1String(a.column).isEmpty() || column.compare(QLatin1String(a.column), Qt::CaseInsensitive) == 0))
            return a.version;
    return 0;
}

int versionOf(const QSqlDatabase &db) { return engine::version(db); }

// Returns an empty text on success, otherwise the first failure's text, stopping there so the
// caller can roll back; a newer database is refused before anything runs.
QString upgradeRows(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    const int version = engine::version(db);
    if (version > Current)
        return tooNewText(version);
    // Each statement's query is finished before q runs the next one.
    const auto run = [&q](const QString &sql) {
        const QString why = q.exec(sql) ? QString() : OwnConnection::sqlText(q.lastError());
        q.finish();
        return why;
    };
    for (const backupfile::Table &t : backupfile::tables()) {
        const QStringList have = engine::columnsOf(db, t.name);
        // No columns means the table is missing: it is created whole from its createSql, so its
        // columns are not added one by one.
        if (have.isEmpty()) {
            if (const QString why = run(t.createSql); !why.isEmpty())
                return why;
            continue;
        }
        for (const backupfile::Column &c : t.columns) {
            // The declared name is compared in upper case; a column already present is left as it
            // is.
            if (have.contains(c.name.toUpper()))
                continue;
            const QString add =
                QStringLiteral("ALTER TABLE %1%2 ADD COLUMN %3 %4")
                    .arg(engine::isServer(db) ? QString() : QStringLiteral("main."), t.name, c.name, c.declaration);
            if (const QString why = run(add); !why.isEmpty())
                return why;
        }
    }
    // The version is written last, in the same transaction, so a failed step never records
    // Current.
    return engine::setVersion(db, Current);
}

Outcome bringUpToDate(const QSqlDatabase &db, const QString &dataFolder, QString *copy, QString *message)
{
    const int version = versionOf(db);
    if (version == Current)
        return Outcome::UpToDate;
    if (version > Current) {
        *message = tooNewText(version);
        return Outcome::TooNew;
    }
    // A negative version means it could not be read; nothing is copied or changed.
    if (version < 0) {
        *message = QStringLiteral("データベースの版を読み取れません。");
        return Outcome::Failed;
    }
    QString why;
    // A server's upgrade is one transaction of its own (its table changes
    // are transactional); the copy is of a file.
    if (!engine::isServer(db))
        *copy = backup::timedPath(dataFolder, QDateTime::currentDateTime());
    // The backup must exist before any change; on a failure the database is left untouched.
    if (!engine::isServer(db) && !backup::copyTo(db, copy, &why, backup::Place::NewName)) {
        *message = QStringLiteral("以前の版のデータベースを新しい版に更新する前のバックアップを作成できないため、"
                                  "開きませんでした。データベースは変更していません。\n%1")
                       .arg(why);
        return Outcome::Failed;
    }
    try {
        TTransaction tx(db);
        why = upgradeRows(db);
        if (why.isEmpty()) {
            tx.Commit();
            return Outcome::Upgraded;
        }
    } catch (const DbError &e) {
        why = e.message();
    }
    *message =
        QStringLiteral("以前の版のデータベースを新しい版に更新できませんでした。データベースは変更していません。\n"
                       "（%1）\n更新前のバックアップ: %2")
            .arg(why, QDir::toNativeSeparators(*copy));
    return Outcome::Failed;
}

} // namespace schema
