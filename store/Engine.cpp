/*
 * Chooses, for each statement the two engines write differently, the text for the engine behind a
 * connection, judged only by its driver name. Callers run most of these texts themselves. version
 * and columnsOf run their own query and finish it before they return, so no result set stays open
 * on the connection.
 */
#include "store/Engine.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace engine {

// Any driver other than QPSQL counts as SQLite, including a connection with no driver name at all.
Kind of(const QSqlDatabase &db) { return db.driverName() == QLatin1String("QPSQL") ? Kind::Postgres : Kind::Sqlite; }

QString beginSql(const QSqlDatabase &db)
{
    return isServer(db) ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE");
}

int version(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    const QString sql =
        isServer(db) ? QStringLiteral("SELECT VERSION FROM M_VERSION") : QStringLiteral("PRAGMA user_version");
    const int v = q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    q.finish();
    return v;
}

QString setVersion(const QSqlDatabase &db, int version)
{
    QSqlQuery q(db);
    const QString sql = isServer(db) ? QStringLiteral("UPDATE M_VERSION SET VERSION = %1").arg(version)
                                     : QStringLiteral("PRAGMA main.user_version = %1").arg(version);
    if (q.exec(sql))
        return QString();
    return q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText();
}

QStringList versionTableSql(int version)
{
    return {QStringLiteral("CREATE TABLE M_VERSION (VERSION INTEGER NOT NULL)"),
            QStringLiteral("INSERT INTO M_VERSION (VERSION) VALUES (%1)").arg(version)};
}

QStringList columnsOf(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    QStringList have;
    if (isServer(db)) {
        // Unquoted names are kept in lower case on a server; current_schema
        // is where unqualified statements look.
        q.prepare(
            QStringLiteral("SELECT column_name FROM information_schema.columns"
                           " WHERE table_schema = current_schema() AND table_name = :T ORDER BY ordinal_position"));
        q.bindValue(QStringLiteral(":T"), table.toLower());
        q.exec();
        while (q.next())
            have << q.value(0).toString().toUpper();
    } else if (q.exec(QStringLiteral("PRAGMA main.table_info(\"%1\")").arg(table))) {
        while (q.next())
            have << q.value(1).toString().toUpper();
    }
    q.finish();
    return have;
}

QString maxAttendeeNoSql(const QSqlDatabase &db)
{
    return isServer(db) ? QStringLiteral("SELECT MAX(KJNNO) AS MAXNO FROM D_TABLE WHERE KANRINO = :KANRINO")
                        : QStringLiteral("SELECT MAX(KJNNO) AS MAXNO FROM D_TABLE"
                                         " WHERE KANRINO = :KANRINO AND typeof(KJNNO) IN ('integer', 'real')");
}

QString nowSql(const QSqlDatabase &db, int offsetSecs)
{
    // offsetSecs is written into the text. nowSql(db, -120) gives interval '-120 seconds' on a
    // server and the modifier '-120 seconds' on a file. Both start from UTC, since SQLite's 'now'
    // is UTC.
    if (isServer(db))
        return QStringLiteral("to_char(timezone('UTC', now()) + interval '%1 seconds', 'YYYY-MM-DD HH24:MI:SS')")
            .arg(offsetSecs);
    return QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', 'now', '%1 seconds')").arg(offsetSecs);
}

QString replaceRowSql(const QSqlDatabase &db, const QString &table, const QStringList &keys, const QStringList &columns)
{
    QStringList params;
    QStringList updates;
    for (const QString &c : columns) {
        params << QLatin1Char(':') + c;
        if (!keys.contains(c))
            updates << QStringLiteral("%1 = EXCLUDED.%1").arg(c);
    }
    // On a file, INSERT OR REPLACE deletes the clashing row and inserts the new one. On a server,
    // an ON CONFLICT clause over the keys updates every non-key column instead. Example: table T,
    // keys {A}, columns {A, B} gives INSERT INTO T (A, B) VALUES (:A, :B) ON CONFLICT (A) DO
    // UPDATE SET B = EXCLUDED.B.
    const QString insert = QStringLiteral("INSERT %1INTO %2 (%3)\n VALUES (%4)")
                               .arg(isServer(db) ? QString() : QStringLiteral("OR REPLACE "), table,
                                    columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
    if (!isServer(db))
        return insert;
    return insert
           + QStringLiteral("\n ON CONFLICT (%1) DO UPDATE SET %2")
                 .arg(keys.join(QStringLiteral(", ")), updates.join(QStringLiteral(", ")));
}

} // namespace engine
