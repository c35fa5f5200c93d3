#pragma once
// Copies of kivora.mdb: the day's first start keeps one in the data folder's
// "backup" folder (the last 14 days), kivora-tool makes one on demand and
// puts one back. Copies are made with SQLite's VACUUM INTO, an online copy
// that needs no lock of its own, and checked before anything relies on them.
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace backup {

constexpr int KeepDaily = 14;

// "<data folder>backup/", the data folder ending in a separator.
QString folderOf(const QString &dataFolder);
// backup/kivora-YYYYMMDD.mdb: the copy of a day's first start.
QString dailyPath(const QString &dataFolder, const QDate &day);
// backup/kivora-YYYYMMDD-HHMMSS.mdb: a copy made on demand.
QString timedPath(const QString &dataFolder, const QDateTime &at);
// The newest copy in the backup folder (daily or on demand); empty when none.
QString newest(const QString &dataFolder);

// A Kivora database in good order: an SQLite file that passes
// PRAGMA integrity_check and holds every table and column of our schema with
// the system row. Opened read-only; *why says what is wrong.
bool checkDatabase(const QString &path, QString *why = nullptr);

// Copies the database open on `db` (outside any transaction) to `target`:
// into a temporary file beside it, checked, then moved into place. Never
// writes through a folder, device or link; on any failure nothing is left.
bool copyTo(const QSqlDatabase &db, const QString &target, QString *error = nullptr);

enum class DailyStatus { AlreadyDone, Made, Failed };
struct Daily
{
    DailyStatus status = DailyStatus::Failed;
    QString path;
    QString error; // Failed: why, for the user
};
// The day's copy, unless there is one already; then the daily copies beyond
// the last KeepDaily are removed, oldest first (only after the new one passed
// its check).
Daily makeDaily(const QSqlDatabase &db, const QString &dataFolder, const QDate &today);

struct Restored
{
    bool ok = false;
    QString savedCurrent; // where the database it replaced was kept first
    QString message;      // for the user: what happened or why not
};
// Puts `file` back as the data folder's kivora.mdb. Refuses anything but a
// Kivora database in good order; keeps a copy of the current database first
// (a checked backup, or the bytes of a damaged one) and stops if that fails.
// A sound current database takes the copy's rows in one transaction, so a
// program that has it open waits for it and then reads the restored rows; a
// damaged one is replaced as a file.
Restored restore(const QString &file, const QString &dataFolder, const QDateTime &now);

} // namespace backup
