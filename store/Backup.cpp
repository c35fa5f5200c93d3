/*
 * Makes, checks, rotates and restores copies of the data folder's database file. copyTo writes a
 * VACUUM INTO copy to a temporary file beside the target, forces it to disk, checks it with
 * health() and only then puts it in place through place() and placeNew(). makeDaily runs copyTo
 * once per day and only afterwards lets rotate delete older daily copies. restore builds a fresh
 * database from the checked rows of a file, then either takes those rows into a sound current
 * database under one write transaction (takeRows, which first copies the current one) or keeps a
 * damaged one's bytes and moves the fresh file over it. Temporary files are named by tempBeside so
 * that removeLeftovers can recognise them and delete them once they are old; g_lockedHook is the
 * only mutable state shared between calls.
 */
#include "store/Backup.h"

#include "store/BackupReader.h"
#include "store/DbFailure.h"
#include "store/Installer.h"
#include "store/OwnConnection.h"
#include "store/SchemaVersion.h"
#include "store/UntDM.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

namespace backup {

namespace {

const QRegularExpression &dailyName()
{
    // Matches only the day-copy name of eight digits, so rotate never counts timed copies or
    // copies with a numbered suffix.
    static const QRegularExpression re(QStringLiteral("^kivora-\\d{8}\\.mdb$"));
    return re;
}

const QRegularExpression &anyBackupName()
{
    // Matches daily copies, timed copies (six more digits) and timed copies that Place::NewName
    // numbered with a further "-N".
    static const QRegularExpression re(QStringLiteral("^kivora-\\d{8}(-\\d{6}(-\\d+)?)?\\.mdb$"));
    return re;
}

QString withSeparator(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

QString sqlText(const QSqlError &e) { return OwnConnection::sqlText(e); }

// Going through UTF-16 hands std::filesystem the path without converting it through the local
// 8-bit encoding.
std::filesystem::path fsPath(const QString &path) { return std::filesystem::path(path.toStdU16String()); }

bool moveOver(const QString &from, const QString &to, QString *error)
{
    std::error_code ec;
    // rename replaces an existing regular file at `to`; only the return value tells success, since
    // `error` may be null.
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    if (ec && error)
        *error = QString::fromLocal8Bit(ec.message().c_str());
    return !ec;
}

bool looksLikeSqlite(const QString &path)
{
    QFile f(path);
    // Compares the 16-byte header that SQLite writes at the start of every database, including its
    // closing zero byte; a shorter or unopenable file fails.
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// SQLite leaves a VACUUM INTO copy in the operating system's cache; a write
// transaction on it (the user version set to itself) makes SQLite sync the
// whole file to disk before it reports success.
bool syncToDisk(const QString &path, QString *error)
{
    OwnConnection c(path, OwnConnection::Access::ReadWrite);
    if (!c.ok()) {
        *error = c.error();
        return false;
    }
    QSqlQuery q(c.db());
    // The current value is read so that writing it back changes no data, yet still counts as a
    // committed write.
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
        *error = sqlText(q.lastError());
        return false;
    }
    const qint64 version = q.value(0).toLongLong();
    q.finish();
    if (!q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version))) {
        *error = sqlText(q.lastError());
        return false;
    }
    q.finish();
    return true;
}

void removeFiles(const QString &path)
{
    // The empty suffix removes the file itself; any rollback journal or WAL files it may have
    // gained go with it.
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// A temporary copy of ours: "<name>.<32 hex digits>.tmp" and its journals.
const QRegularExpression &leftoverName()
{
    // Anchored only at the end; removeLeftovers also requires the name prefix and a minimum age
    // before deleting.
    static const QRegularExpression re(QStringLiteral("\\.[0-9a-f]{32}\\.tmp(-journal|-wal|-shm)?$"));
    return re;
}

QString tempBeside(const QString &path)
{
    // Id128 gives 32 lowercase hex digits without braces or dashes, which is exactly what
    // leftoverName matches.
    return path + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");
}

// Set only by setRestoreLockedHook; takeRows calls it when it is non-empty.
std::function<void()> g_lockedHook;

// Puts `temp` at `target` unless something is there already (*taken then).
// A hard link cannot replace; where the file system has none, the name is
// checked just before the move.
bool placeNew(const QString &temp, const QString &target, bool *taken, QString *error)
{
    *taken = false;
    std::error_code ec;
    // Creating a hard link fails if the name already exists, so two writers cannot both take the
    // same name.
    std::filesystem::create_hard_link(fsPath(temp), fsPath(target), ec);
    if (!ec) {
        // Both names now refer to the same data, so dropping the temporary name leaves only the
        // target.
        QFile::remove(temp);
        return true;
    }
    const QFileInfo ti(target);
    // A dangling symlink reports exists() as false, so isSymLink is checked too; any other link
    // failure, such as a file system without hard links, falls through to the rename.
    if (ec == std::errc::file_exists || ti.exists() || ti.isSymLink()) {
        *taken = true;
        return false;
    }
    return moveOver(temp, target, error);
}

// The next candidate of Place::NewName: name.mdb, name-2.mdb, name-3.mdb…
QString numbered(const QString &path, int n)
{
    // n of 1 or less gives the path unchanged. Example: ("a.mdb", 3) gives "a-3.mdb"; a path not
    // ending in ".mdb" gets "-3.mdb" appended.
    if (n < 2)
        return path;
    const QString stem = path.endsWith(QLatin1String(".mdb")) ? path.chopped(4) : path;
    return QStringLiteral("%1-%2.mdb").arg(stem).arg(n);
}

// Puts the checked temporary copy in place as `place` says.
bool place(const QString &temp, QString *target, Place how, QString *error)
{
    // copyTo has already refused links and non-regular files, so this rename can only replace a
    // regular file.
    if (how == Place::Replace)
        return moveOver(temp, *target, error);
    // NoReplace stops after the first taken name, while NewName keeps counting up to 9999. Any
    // failure other than a taken name returns at once with placeNew's error.
    for (int n = 1; n < 10000; ++n) {
        const QString candidate = numbered(*target, n);
        bool taken = false;
        if (placeNew(temp, candidate, &taken, error)) {
            *target = candidate;
            return true;
        }
        if (!taken)
            return false;
        if (how == Place::NoReplace) {
            *error = QStringLiteral("同じ名前のファイルが既にあります");
            return false;
        }
    }
    *error = QStringLiteral("空いている名前がありません");
    return false;
}

// A name in the backup folder that is not taken yet: base-2.mdb, base-3.mdb…
QString freeName(const QString &path)
{
    // Unlike place(), this only checks whether a name exists and does not reserve it; the loop has
    // no upper bound.
    for (int n = 1;; ++n)
        if (const QString p = numbered(path, n); !QFileInfo::exists(p) && !QFileInfo(p).isSymLink())
            return p;
}

} // namespace

// "C:/data" and "C:/data/" both give "C:/data/backup/".
QString folderOf(const QString &dataFolder) { return withSeparator(dataFolder) + QStringLiteral("backup/"); }

QString dailyPath(const QString &dataFolder, const QDate &day)
{
    // The zero-padded yyyyMMdd makes names sort in date order, and rotate compares names with < on
    // that basis.
    return folderOf(dataFolder) + QStringLiteral("kivora-") + day.toString(QStringLiteral("yyyyMMdd"))
           + QStringLiteral(".mdb");
}

QString timedPath(const QString &dataFolder, const QDateTime &at)
{
    // anyBackupName matches these names but dailyName does not, so rotation leaves on-demand
    // copies alone.
    return folderOf(dataFolder) + QStringLiteral("kivora-") + at.toString(QStringLiteral("yyyyMMdd-HHmmss"))
           + QStringLiteral(".mdb");
}

QString newest(const QString &dataFolder)
{
    const QDir dir(folderOf(dataFolder));
    QFileInfoList found;
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files))
        if (anyBackupName().match(fi.fileName()).hasMatch())
            found << fi;
    // A missing or empty backup folder, or one holding no matching names, gives an empty string.
    if (found.isEmpty())
        return QString();
    // Orders by modification time and breaks ties by name, so two copies with the same timestamp
    // still give one fixed answer.
    const auto later = [](const QFileInfo &a, const QFileInfo &b) {
        if (a.lastModified() != b.lastModified())
            return a.lastModified() < b.lastModified();
        return a.fileName() < b.fileName();
    };
    return std::max_element(found.begin(), found.end(), later)->filePath();
}

namespace {

// Unreadable differs from Damaged: restore refuses to touch an Unreadable database, but replaces a
// Damaged one as a file.
enum class Health { Sound, Damaged, Unreadable };

// Every schema object of a database made by our installer, as "type name".
const QSet<QString> &ourObjects()
{
    // Built once, on first use. Each key is "table " plus the uppercased name; schemaProblem
    // builds its keys the same way, so the case of a name does not matter. Because only tables are
    // listed, any index, view or trigger is foreign.
    static const QSet<QString> objects = [] {
        QSet<QString> s;
        for (const backupfile::Table &t : backupfile::tables())
            s.insert(QStringLiteral("table ") + t.name.toUpper());
        return s;
    }();
    return objects;
}

// Our tables must be plain tables with every column; nothing else may be
// there but SQLite's own objects (their indexes of our keys).
QString schemaProblem(QSqlQuery &q)
{
    // ESCAPE makes '_' literal, so only names that begin with "sqlite_", SQLite's internal
    // objects, are skipped.
    if (!q.exec(QStringLiteral("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")))
        return sqlText(q.lastError());
    QStringList foreign;
    int ours = 0;
    while (q.next()) {
        // Example: the row ("table", "m_system") becomes "table M_SYSTEM".
        const QString object = q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString().toUpper();
        if (ourObjects().contains(object))
            ++ours;
        else
            foreign << QStringLiteral("%1 %2").arg(q.value(0).toString(), q.value(1).toString());
    }
    q.finish();
    if (!foreign.isEmpty())
        return QStringLiteral("キボラのものではない %1 があります").arg(foreign.join(QStringLiteral("、")));
    // A file of an earlier version has only what that version had.
    const int version = std::max(backupfile::fileVersion(q), 0);
    int required = 0;
    for (const backupfile::Table &t : backupfile::tables()) {
        if (t.since > version)
            continue;
        ++required;
        QStringList have;
        if (q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(t.name)))
            while (q.next())
                have << q.value(1).toString();
        q.finish();
        for (const backupfile::Column &c : t.columns)
            if (c.since <= version && !have.contains(c.name))
                return QStringLiteral("%1.%2 がありません").arg(t.name, c.name);
    }
    // `ours` may also count tables from later versions, hence >=; this catches a missing required
    // table that has no required columns.
    return ours >= required ? QString() : QStringLiteral("表が足りません");
}

// Damaged: the file is not an SQLite database, fails its integrity check or
// is not our schema. Unreadable: it could not be looked at (locked by
// another program, an I/O error), which says nothing about its state.
Health health(const QString &path, QString *why)
{
    const QFileInfo info(path);
    // A missing file counts as Unreadable, not Damaged; restore checks for a missing current
    // database itself before calling this.
    if (!info.exists()) {
        *why = QStringLiteral("ファイルがありません");
        return Health::Unreadable;
    }
    if (!info.isFile()) {
        *why = QStringLiteral("通常のファイルではありません");
        return Health::Unreadable;
    }
    if (!looksLikeSqlite(path)) {
        *why = QStringLiteral("キボラのデータベースではありません");
        return Health::Damaged;
    }
    OwnConnection c(path, OwnConnection::Access::ReadOnly);
    // Failing to open (a lock, an I/O error) says nothing about the contents, so this is
    // Unreadable.
    if (!c.ok()) {
        *why = c.error();
        return Health::Unreadable;
    }
    QSqlQuery q(c.db());
    if (!q.exec(QStringLiteral("PRAGMA integrity_check"))) {
        const int code = dbfail::codeOf(q.lastError());
        *why = sqlText(q.lastError());
        // The SQLite error code decides between a damaged file and one that merely could not be
        // read.
        return dbfail::isDamage(code) ? Health::Damaged : Health::Unreadable;
    }
    // A clean database yields the single row "ok"; otherwise the first reported problem is shown.
    if (!q.next() || q.value(0).toString() != QLatin1String("ok")) {
        *why = QStringLiteral("整合性の検査で異常が見つかりました（%1）").arg(q.value(0).toString());
        return Health::Damaged;
    }
    q.finish();
    if (const QString problem = schemaProblem(q); !problem.isEmpty()) {
        *why = QStringLiteral("キボラのデータベースではありません（%1）").arg(problem);
        return Health::Damaged;
    }
    // A schema without the M_SYSTEM row with CD 1 is refused.
    const bool systemRow = q.exec(QStringLiteral("SELECT CD FROM M_SYSTEM WHERE CD = 1")) && q.next();
    q.finish();
    if (!systemRow) {
        *why = QStringLiteral("キボラのデータベースではありません（初期値の行がありません）");
        return Health::Damaged;
    }
    return Health::Sound;
}

} // namespace

bool checkDatabase(const QString &path, QString *why)
{
    QString text;
    // `why` is written only on failure and only when non-null; the Sound/Damaged/Unreadable
    // distinction is not passed on.
    const bool sound = health(path, &text) == Health::Sound;
    if (!sound && why)
        *why = text;
    return sound;
}

bool looksLikeBackup(const QString &path)
{
    const QFileInfo info(path);
    // The link check comes first, so rotate never opens or counts a file reached through a link.
    if (info.isSymLink() || !info.isFile() || !looksLikeSqlite(path))
        return false;
    OwnConnection c(path, OwnConnection::Access::ReadOnly);
    if (!c.ok())
        return false;
    QSqlQuery q(c.db());
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        return false;
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString().toUpper();
    q.finish();
    // Only tables with since 0 must exist, compared case-insensitively; extra objects are allowed,
    // and no integrity check is done.
    for (const backupfile::Table &t : backupfile::tables())
        if (t.since == 0 && !tables.contains(t.name.toUpper()))
            return false;
    return true;
}

void removeLeftovers(const QString &dataFolder)
{
    // Only files older than LeftoverAgeSecs are deleted, so a copy or restore still running in
    // another process keeps its temporary file.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-LeftoverAgeSecs);
    // The data folder holds restore's fresh files and the backup folder holds copyTo's temporary
    // files.
    for (const QString &folder : {withSeparator(dataFolder), folderOf(dataFolder)}) {
        const QDir dir(folder);
        const auto found = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
        for (const QFileInfo &fi : found) {
            const QString name = fi.fileName();
            if (name.startsWith(QLatin1String("kivora")) && leftoverName().match(name).hasMatch()
                && fi.lastModified() < before)
                QFile::remove(fi.filePath());
        }
    }
}

// Every failure path deletes the temporary file and its journals and returns false; `error` is
// optional.
bool copyTo(const QSqlDatabase &db, QString *target, QString *error, Place how)
{
    QString why;
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!db.isOpen())
        return fail(QStringLiteral("データベースに接続されていません。"));
    // VACUUM fails while the connection has an open transaction, so that case is refused up front
    // with a clear message.
    if (TTransaction::active(db))
        return fail(QStringLiteral("書き込みの途中ではバックアップを作れません。"));
    const QFileInfo ti(*target);
    // A dangling link reports exists() as false but is still refused through isSymLink.
    if (ti.isSymLink() || (ti.exists() && !ti.isFile()))
        return fail(QStringLiteral("バックアップ先が通常のファイルではありません。\n%1").arg(*target));
    // An early, friendlier refusal; place() checks the name again when it puts the file in place.
    if (how == Place::NoReplace && ti.exists())
        return fail(QStringLiteral("バックアップ先に同じ名前のファイルが既にあります。\n%1").arg(*target));
    if (!QDir().mkpath(ti.absolutePath()))
        return fail(QStringLiteral("バックアップのフォルダを作成できません。\n%1").arg(ti.absolutePath()));

    // The temporary file sits in the target's own folder, so the later rename or hard link stays
    // on one file system.
    const QString temp = tempBeside(ti.absoluteFilePath());
    {
        QSqlQuery q(db);
        // Binding the file name as a parameter keeps quotes in the path from breaking the SQL.
        q.prepare(QStringLiteral("VACUUM INTO :file"));
        q.bindValue(QStringLiteral(":file"), temp);
        if (!q.exec()) {
            const QString text = sqlText(q.lastError());
            q.finish();
            removeFiles(temp);
            return fail(QStringLiteral("バックアップを作成できません。\n%1\n(%2)").arg(*target, text));
        }
        q.finish();
    }
    // The sync opens the file read-write, so it has to come before the read-only check.
    if (!syncToDisk(temp, &why) || !checkDatabase(temp, &why)) {
        removeFiles(temp);
        return fail(QStringLiteral("作成したバックアップを確認できません。\n%1\n(%2)").arg(*target, why));
    }
    removeFiles(temp + QStringLiteral("-journal")); // none is left after a commit; be sure
    // Under NewName, place() may rewrite *target to the numbered name it actually used.
    if (!place(temp, target, how, &why)) {
        removeFiles(temp);
        return fail(QStringLiteral("バックアップを置けません。\n%1\n(%2)").arg(*target, why));
    }
    return true;
}

namespace {

// Removes the daily copies of days before `today` beyond the last
// KeepDaily - 1; returns what it could not do, for the user.
QString rotate(const QString &dataFolder, const QDate &today)
{
    const QString folder = folderOf(dataFolder);
    // The folder string ends in '/'; chopping it gives the folder path itself, so isSymLink can
    // see a linked folder.
    if (QFileInfo(folder.chopped(1)).isSymLink())
        return QStringLiteral("バックアップのフォルダがリンクのため、古いバックアップは削除しません。\n%1").arg(folder);
    const QString todayName = QFileInfo(dailyPath(dataFolder, today)).fileName();
    QStringList older;
    // The list comes sorted ascending by name, so name < todayName picks earlier days, oldest
    // first; later-dated names are skipped.
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::NoSymLinks, QDir::Name))
        if (dailyName().match(name).hasMatch() && name < todayName && looksLikeBackup(folder + name))
            older << name;
    QStringList failed;
    // Example: with KeepDaily 14 and 20 older copies, the first 7 are removed and 13 remain, which
    // with today's makes 14.
    while (older.size() > KeepDaily - 1) {
        const QString name = older.takeFirst();
        // A failed removal is recorded and the loop goes on; no other name is removed in its
        // place.
        if (!QFile::remove(folder + name))
            failed << name;
    }
    if (failed.isEmpty())
        return QString();
    return QStringLiteral("古いバックアップを削除できませんでした。\n%1\n%2")
        .arg(folder, failed.join(QLatin1Char('\n')));
}

} // namespace

Daily makeDaily(const QSqlDatabase &db, const QString &dataFolder, const QDate &today)
{
    Daily d;
    d.path = dailyPath(dataFolder, today);
    removeLeftovers(dataFolder);
    const QFileInfo fi(d.path);
    // exists() is false for a dangling link, so isSymLink is checked as well.
    if (fi.exists() || fi.isSymLink()) {
        // An existing copy that passes the cheap check counts as done, and rotation is then
        // skipped.
        if (looksLikeBackup(d.path)) {
            d.status = DailyStatus::AlreadyDone;
            return d;
        }
        d.status = DailyStatus::Failed;
        d.error = QStringLiteral(
                      "本日のバックアップの名前で、バックアップではないもの（フォルダ、リンクなど）があります。\n%1")
                      .arg(QDir::toNativeSeparators(d.path));
        return d;
    }
    // NoReplace: if another process makes the same day's copy at the same time, this one fails
    // rather than overwrite it.
    if (!copyTo(db, &d.path, &d.error, Place::NoReplace)) {
        d.status = DailyStatus::Failed;
        return d;
    }
    d.status = DailyStatus::Made;
    // Only now, with a checked copy in place, do older ones go.
    d.notes = rotate(dataFolder, today);
    return d;
}

void setRestoreLockedHook(std::function<void()> hook) { g_lockedHook = std::move(hook); }

namespace {

// Builds `fresh` from our schema and fills it with the checked rows of
// `file`; returns why not.
QString buildFresh(const QString &file, const QString &fresh, const QDeadlineTimer &deadline)
{
    // buildDatabase returns an error text, empty on success.
    if (const QString error = buildDatabase(fresh); !error.isEmpty())
        return error;
    OwnConnection c(fresh, OwnConnection::Access::ReadWrite);
    if (!c.ok())
        return c.error();
    QSqlQuery q(c.db());
    // BEGIN IMMEDIATE takes the write lock. M_SYSTEM is emptied so that it ends up holding only
    // the rows `sink` inserts, and the later check requires the CD 1 row among them.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")) || !q.exec(QStringLiteral("DELETE FROM M_SYSTEM")))
        return sqlText(q.lastError());
    std::map<QString, std::unique_ptr<QSqlQuery>> inserts;
    const auto sink = [&](const backupfile::Table &t, const QVariantList &values, QString *why) {
        // One prepared INSERT per table, created on that table's first row and reused for the
        // rest.
        std::unique_ptr<QSqlQuery> &insert = inserts[t.name];
        if (!insert) {
            insert = std::make_unique<QSqlQuery>(c.db());
            // Example: three columns give "?, ?, ?".
            const QString marks = QStringList(t.columns.size(), QStringLiteral("?")).join(QStringLiteral(", "));
            insert->prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(t.name, t.columnNames().join(QStringLiteral(", ")), marks));
        }
        // Values are bound by position, so they must come in the order of t.columnNames().
        for (qsizetype i = 0; i < values.size(); ++i)
            insert->bindValue(int(i), values[i]);
        if (insert->exec())
            return true;
        *why = QStringLiteral("%1 に書けません（%2）").arg(t.name, sqlText(insert->lastError()));
        return false;
    };
    QString why = backupfile::read(file, sink, deadline);
    // The prepared inserts are released before COMMIT and before the connection closes.
    inserts.clear();
    if (why.isEmpty() && !q.exec(QStringLiteral("COMMIT")))
        why = sqlText(q.lastError());
    // On any failure the build is rolled back; the caller then deletes the fresh file.
    if (!why.isEmpty())
        q.exec(QStringLiteral("ROLLBACK"));
    q.finish();
    return why;
}

// Runs one statement of the row take-over; false with *why on failure.
bool run(QSqlQuery &q, const QString &sql, QString *why)
{
    if (q.exec(sql))
        return true;
    *why = sqlText(q.lastError());
    return false;
}

// A sound database takes the rows of `fresh` in one transaction, its copy
// made while the write lock is held.
void takeRows(const QString &current, const QString &fresh, const QString &dataFolder, const QDateTime &now,
              Restored &r)
{
    OwnConnection c(current, OwnConnection::Access::ReadWrite);
    if (!c.ok()) {
        r.message = QStringLiteral("データベースを開けません。\n%1\n(%2)").arg(current, c.error());
        return;
    }
    QSqlQuery q(c.db());
    QString why;
    // The attached copy is read-only. Full percent-encoding keeps characters such as spaces or '#'
    // in the path intact in the URI.
    QUrl url = QUrl::fromLocalFile(QFileInfo(fresh).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=ro"));
    q.prepare(QStringLiteral("ATTACH DATABASE :file AS src"));
    q.bindValue(QStringLiteral(":file"), url.toString(QUrl::FullyEncoded));
    // The write lock is taken before the copy. An empty `why` means the ATTACH itself failed;
    // either way the current database is untouched.
    if (!q.exec() || !run(q, QStringLiteral("BEGIN IMMEDIATE"), &why)) {
        if (why.isEmpty())
            why = sqlText(q.lastError());
        r.message = QStringLiteral("戻せませんでした。データベースは変更されていません。\n%1").arg(why);
        return;
    }
    // The hook runs while the lock is held, before the copy.
    if (g_lockedHook)
        g_lockedHook();
    // The copy reads the last committed state on a connection of its own;
    // nobody else can write until this transaction ends.
    bool saved = false;
    {
        // A separate read-only connection is needed because copyTo refuses a connection inside a
        // transaction, and this one sees only committed data.
        OwnConnection reader(current, OwnConnection::Access::ReadOnly);
        // NewName turns a clash with an existing timed copy into a "-2", "-3"… name.
        r.savedCurrent = timedPath(dataFolder, now);
        saved = reader.ok() && copyTo(reader.db(), &r.savedCurrent, &why, Place::NewName);
        if (!reader.ok())
            why = reader.error();
    }
    if (!saved) {
        // The rollback releases the lock. No copy exists, so savedCurrent is cleared.
        q.exec(QStringLiteral("ROLLBACK"));
        r.message = QStringLiteral("現在のデータベースをバックアップできなかったため、戻しませんでした。\n%1").arg(why);
        r.savedCurrent.clear();
        return;
    }
    // A database of an earlier version is brought up to date with the rows
    // it takes; the copy above is of it as it was.
    why = schema::upgradeRows(c.db());
    bool ok = why.isEmpty();
    // The && chain stops at the first failure and `why` keeps that error. Example: for columns A
    // and B, "INSERT INTO main.T (A, B) SELECT A, B FROM src.T".
    for (const backupfile::Table &t : backupfile::tables()) {
        const QString list = t.columnNames().join(QStringLiteral(", "));
        ok = ok && run(q, QStringLiteral("DELETE FROM main.%1").arg(t.name), &why)
             && run(q, QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM src.%1").arg(t.name, list), &why);
    }
    ok = ok && run(q, QStringLiteral("COMMIT"), &why);
    // savedCurrent stays set, because the copy of the current database was kept.
    if (!ok) {
        q.exec(QStringLiteral("ROLLBACK"));
        r.message = QStringLiteral("戻せませんでした。データベースは変更されていません。\n%1").arg(why);
    }
    q.finish();
    // Detached only after the transaction has ended, since SQLite refuses DETACH inside a
    // transaction.
    q.exec(QStringLiteral("DETACH DATABASE src"));
    q.finish();
    r.ok = ok;
}

// Keeps the bytes of a damaged database (and its journal) in the backup
// folder; false with r.message when that fails.
bool keepDamaged(const QString &current, const QString &dataFolder, const QDateTime &now, Restored &r)
{
    // freeName avoids clashing with a file of the same second, for example one left by an earlier
    // restore.
    r.savedCurrent = freeName(folderOf(dataFolder) + QStringLiteral("damaged-")
                              + now.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".mdb"));
    // The result is ignored; a folder that cannot be made shows up as the copy below failing.
    QDir().mkpath(folderOf(dataFolder));
    // QFile::copy does not overwrite an existing file.
    if (!QFile::copy(current, r.savedCurrent)) {
        r.message =
            QStringLiteral("現在のデータベースを保存できなかったため、戻しませんでした。\n%1").arg(r.savedCurrent);
        r.savedCurrent.clear();
        return false;
    }
    // Its journal belongs to the damaged file: left beside the new one,
    // SQLite would play it back into it.
    const QString journal = current + QStringLiteral("-journal");
    if (QFileInfo::exists(journal) && !QFile::copy(journal, r.savedCurrent + QStringLiteral("-journal"))) {
        r.message = QStringLiteral("現在のデータベースを保存できなかったため、戻しませんでした。\n%1").arg(journal);
        // savedCurrent stays set here, because the database bytes were already copied.
        return false;
    }
    return true;
}

} // namespace

Restored restore(const QString &file, const QString &dataFolder, const QDateTime &now, QDeadlineTimer deadline)
{
    Restored r;
    QString why;
    removeLeftovers(dataFolder);
    // The current database always has this fixed name in the data folder.
    const QString current = withSeparator(dataFolder) + QStringLiteral("kivora.mdb");
    const QFileInfo currentInfo(current);
    const QFileInfo fileInfo(file);
    if (!fileInfo.exists() || !fileInfo.isFile()) {
        r.message = QStringLiteral("このファイルは戻せません。\n%1\n(%2)")
                        .arg(file, fileInfo.exists() ? QStringLiteral("通常のファイルではありません")
                                                     : QStringLiteral("ファイルがありません"));
        return r;
    }
    // canonicalFilePath resolves links, so the current file is refused even when named through a
    // link.
    if (currentInfo.exists() && currentInfo.canonicalFilePath() == fileInfo.canonicalFilePath()) {
        r.message = QStringLiteral("戻すファイルが現在のデータベースそのものです。\n%1").arg(file);
        return r;
    }
    if (currentInfo.isSymLink() || (currentInfo.exists() && !currentInfo.isFile())) {
        r.message = QStringLiteral("データベースの場所に通常のファイルではないものがあります。\n%1").arg(current);
        return r;
    }
    const Health state = currentInfo.exists() ? health(current, &why) : Health::Damaged;
    // A database that cannot be read cannot be shown to be damaged, so it is neither copied nor
    // replaced.
    if (state == Health::Unreadable) {
        r.message =
            QStringLiteral("現在のデータベースを確認できないため、戻しませんでした。\n%1\n(%2)").arg(current, why);
        return r;
    }
    QDir().mkpath(currentInfo.absolutePath());
    // The fresh file is placed beside the current one, so moveOver stays on one file system, and
    // removeLeftovers recognises the name if it is left behind.
    const QString fresh = tempBeside(current);
    why = buildFresh(file, fresh, deadline);
    // The built file must pass the same checks as any backup before anything is changed.
    if (why.isEmpty() && !checkDatabase(fresh, &why))
        why = QStringLiteral("戻す前の確認に失敗しました（%1）").arg(why);
    if (!why.isEmpty()) {
        removeFiles(fresh);
        r.message = QStringLiteral("このファイルは戻せません。\n%1\n(%2)").arg(file, why);
        return r;
    }
    if (state == Health::Sound) {
        takeRows(current, fresh, dataFolder, now, r);
        // The fresh file is removed whether or not the rows were taken, since takeRows copied them
        // out of it.
        removeFiles(fresh);
        if (!r.ok)
            return r;
    } else {
        if (currentInfo.exists() && !keepDamaged(current, dataFolder, now, r)) {
            removeFiles(fresh);
            return r;
        }
        // Runs after keepDamaged has copied the journal, so SQLite cannot replay the old journal
        // into the new file.
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(current + QLatin1String(suffix));
        // The rename replaces the damaged file, or creates it if it was missing.
        if (!moveOver(fresh, current, &why)) {
            removeFiles(fresh);
            r.message = QStringLiteral("戻せませんでした。\n%1\n(%2)").arg(current, why);
            return r;
        }
    }
    r.ok = true;
    r.message = QStringLiteral("データベースを戻しました: %1").arg(file);
    return r;
}

} // namespace backup
