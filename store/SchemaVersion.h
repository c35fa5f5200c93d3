#pragma once
// The version of the stored tables, kept in the file (PRAGMA user_version),
// and the step that brings a database of an earlier version up to date.
// Version 0 is the first release's schema (six tables); version 2 added
// D_ATTR and D_HED's SEATMAX and MUKO; version 3 the leases (D_LEASE) and
// D_HED's REV.
#include <QSqlDatabase>
#include <QString>

namespace schema {

constexpr int Current = 3;

// The version that brought a table (column empty) or a column in; 0 for the
// first release's. Older files lack these, and read as their defaults.
int since(const QString &table, const QString &column = QString());

// PRAGMA user_version of `db`; -1 when it cannot be read.
int versionOf(const QSqlDatabase &db);

// Adds the tables and columns `db` lacks (each with its default) and sets
// the version, inside the caller's transaction. Returns an empty text, or
// SQLite's why not.
QString upgradeRows(const QSqlDatabase &db);

enum class Outcome { UpToDate, Upgraded, TooNew, Failed };

// Brings the database open on `db` up to date: a checked copy first, into
// the backup folder of `dataFolder` (*copy says where), then the upgrade in
// one transaction. A newer version is left untouched. *message says why
// not, in Japanese, for the user.
Outcome bringUpToDate(const QSqlDatabase &db, const QString &dataFolder, QString *copy, QString *message);

} // namespace schema
