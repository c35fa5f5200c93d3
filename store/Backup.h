#pragma once
// Copies of kivora.mdb: the day's first start keeps one in the data folder's
// "backup" folder (the last 14 days), kivora-tool makes one on demand and
// puts one back. Copies are made with SQLite's VACUUM INTO, an online copy
// that needs no lock of its own, and checked before anything relies on them.
#include "store/BackupReader.h"

#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QString>

#include <functional>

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
// PRAGMA integrity_check, holds every table and column of our schema with
// the system row, and nothing else (no view, trigger or foreign table).
// Opened read-only; *why says what is wrong.
bool checkDatabase(const QString &path, QString *why = nullptr);

// A regular file, not a link, with the SQLite header and our tables: what
// the backup folder's rotation may count and remove. Cheap; no full check.
bool looksLikeBackup(const QString &path);

// Temporary copies older than this, left by a backup or restore that was
// killed, are removed by the next one.
constexpr int LeftoverAgeSecs = 15 * 60;
// Removes such left-overs from the data folder and its backup folder.
void removeLeftovers(const QString &dataFolder);

// What copyTo does when the target is taken.
enum class Place {
    NoReplace, // refuse
    Replace,   // replace it, if it is a regular file
    NewName,   // take the next free name: name-2.mdb, name-3.mdb…
};
// Copies the database open on `db` (outside any transaction) to *target:
// into a temporary file beside it, checked, then put into place (*target
// says where with NewName). Never writes through a folder, device or link;
// on any failure nothing is left.
bool copyTo(const QSqlDatabase &db, QString *target, QString *error, Place place = Place::NoReplace);

enum class DailyStatus { AlreadyDone, Made, Failed };
struct Daily
{
    DailyStatus status = DailyStatus::Failed;
    QString path;
    QString error; // Failed: why, for the user
    QString notes; // Made: what the rotation could not do, for the user
};
// The day's copy, unless there is one already; then the daily copies of
// earlier days beyond the last KeepDaily (today's counted) are removed,
// oldest first, only after the new one passed its check. Only regular files
// that are Kivora backups are counted and removed, never through a linked
// folder; copies dated after today are left alone.
Daily makeDaily(const QSqlDatabase &db, const QString &dataFolder, const QDate &today);

struct Restored
{
    bool ok = false;
    QString savedCurrent; // where the database it replaced was kept first
    QString message;      // for the user: what happened or why not
};
// Puts the rows of `file` back as the data folder's kivora.mdb. Only rows of
// our tables are taken, each checked (store/BackupReader.h), into a new
// database made from our schema; a file that fails is refused with the
// reason and nothing is changed. Keeps a copy of the current database first
// (a checked backup, or the bytes of a damaged one) and stops if that fails.
// A sound current database holds the write lock from before its copy until
// it has taken the new rows, in one transaction: another program's write
// lands before the copy or waits and lands after; a program that has it open
// reads the restored rows. A damaged one is replaced as a file.
Restored restore(const QString &file, const QString &dataFolder, const QDateTime &now,
                 QDeadlineTimer deadline = QDeadlineTimer(backupfile::TimeLimitMs));

// Test seam: called once a restore holds the write lock of a sound database,
// before its copy is made. Empty by default.
void setRestoreLockedHook(std::function<void()> hook);

} // namespace backup
