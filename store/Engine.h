#pragma once
// The few statements that differ between the embedded file (SQLite) and a
// PostgreSQL server, in one place: every other statement is written once
// for both. Whatever only a file has (PRAGMAs, the write lock taken at the
// start, backups of the file) stays on the SQLite side of these.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace engine {

enum class Kind { Sqlite, Postgres };

Kind of(const QSqlDatabase &db);
inline bool isServer(const QSqlDatabase &db) { return of(db) == Kind::Postgres; }

// Starts the outermost write sequence. SQLite takes the write lock at once,
// so a sequence never fails half-way for a lock; PostgreSQL locks rows as
// it writes them and lets other receptions be saved meanwhile.
QString beginSql(const QSqlDatabase &db);

// The schema version kept with the data (SQLite: PRAGMA user_version; a
// server: the one row of M_VERSION); -1 when it cannot be read.
int version(const QSqlDatabase &db);
// Sets it, inside the caller's transaction; an empty text or why not.
QString setVersion(const QSqlDatabase &db, int version);
// The statements that make the version table on a server (none for a file).
QStringList versionTableSql(int version);

// The column names of `table` in upper case; empty when there is no such table.
QStringList columnsOf(const QSqlDatabase &db, const QString &table);

// The highest number among a reception's attendees as a SELECT with the
// result column MAXNO. A file may hold a number that is no number (text
// sorts above every number in MAX); a server's column is typed.
QString maxAttendeeNoSql(const QSqlDatabase &db);

// The database's clock `offsetSecs` from now as an SQL expression giving
// UTC text "YYYY-MM-DD HH:MM:SS": every program sharing a database reads
// the same clock, and the texts order as the times do.
QString nowSql(const QSqlDatabase &db, int offsetSecs = 0);

// An insert of `columns` (bound as :NAME) into `table` that replaces the
// row of the same `keys`.
QString replaceRowSql(const QSqlDatabase &db, const QString &table, const QStringList &keys,
                      const QStringList &columns);

} // namespace engine
