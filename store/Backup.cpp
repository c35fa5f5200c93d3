#include "store/Backup.h"

#include "store/DbFailure.h"
#include "store/Installer.h"
#include "store/UntDM.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace backup {

namespace {

const QRegularExpression &dailyName()
{
    static const QRegularExpression re(QStringLiteral("^kivora-\\d{8}\\.mdb$"));
    return re;
}

const QRegularExpression &anyBackupName()
{
    static const QRegularExpression re(QStringLiteral("^kivora-\\d{8}(-\\d{6}(-\\d+)?)?\\.mdb$"));
    return re;
}

QString withSeparator(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

QString sqlText(const QSqlError &e)
{
    const QString t = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return dbfail::withCause(t, dbfail::codeOf(e));
}

std::filesystem::path fsPath(const QString &path) { return std::filesystem::path(path.toStdU16String()); }

bool moveOver(const QString &from, const QString &to, QString *error)
{
    std::error_code ec;
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    if (ec && error)
        *error = QString::fromLocal8Bit(ec.message().c_str());
    return !ec;
}

// A connection of its own on a database file, let go when it ends.
class Connection
{
public:
    Connection(const QString &path, bool readOnly)
        : m_name(QStringLiteral("kivora-backup-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        // Never create a file that is not there.
        url.setQuery(readOnly ? QStringLiteral("mode=ro") : QStringLiteral("mode=rw"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(TdmMAIN::BusyTimeoutMs));
        if (!db.open())
            m_error = sqlText(db.lastError());
    }
    ~Connection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    QString m_error;
};

// Every table of our schema with its columns, in the schema's order.
using Schema = QList<std::pair<QString, QStringList>>;

const Schema &ourSchema()
{
    static const Schema schema = [] {
        Schema s;
        const QString name = QStringLiteral("kivora-schema-") + QUuid::createUuid().toString(QUuid::Id128);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QStringLiteral(":memory:"));
            if (db.open()) {
                QSqlQuery q(db);
                for (const QString &st : schemaStatements())
                    q.exec(st);
                QStringList tables;
                q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"));
                while (q.next())
                    tables << q.value(0).toString();
                for (const QString &t : tables) {
                    QStringList columns;
                    q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(t));
                    while (q.next())
                        columns << q.value(1).toString();
                    s.append({t, columns});
                }
                q.finish();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return s;
    }();
    return schema;
}

bool looksLikeSqlite(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// SQLite leaves a VACUUM INTO copy in the operating system's cache; a write
// transaction on it (the user version set to itself) makes SQLite sync the
// whole file to disk before it reports success.
bool syncToDisk(const QString &path, QString *error)
{
    Connection c(path, false);
    if (!c.ok()) {
        *error = c.error();
        return false;
    }
    QSqlQuery q(c.db());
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
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Fills the database of `into` with every row of `file` (checked before), in
// one transaction.
bool copyRows(const QSqlDatabase &into, const QString &file, QString *error)
{
    QSqlQuery q(into);
    QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=ro"));
    q.prepare(QStringLiteral("ATTACH DATABASE :file AS src"));
    q.bindValue(QStringLiteral(":file"), url.toString(QUrl::FullyEncoded));
    if (!q.exec()) {
        *error = sqlText(q.lastError());
        return false;
    }
    q.finish();
    bool ok = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    for (const auto &[table, columns] : ourSchema()) {
        if (!ok)
            break;
        const QString list = columns.join(QStringLiteral(", "));
        ok = q.exec(QStringLiteral("DELETE FROM main.%1").arg(table))
             && q.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM src.%1").arg(table, list));
    }
    if (ok)
        ok = q.exec(QStringLiteral("COMMIT"));
    if (!ok) {
        *error = sqlText(q.lastError());
        q.exec(QStringLiteral("ROLLBACK"));
    }
    q.finish();
    q.exec(QStringLiteral("DETACH DATABASE src"));
    q.finish();
    return ok;
}

// A name in the backup folder that is not taken yet: base-2.mdb, base-3.mdb…
QString freeName(const QString &path)
{
    if (!QFileInfo::exists(path))
        return path;
    const QString stem = path.chopped(4); // ".mdb"
    for (int i = 2;; ++i) {
        const QString p = QStringLiteral("%1-%2.mdb").arg(stem).arg(i);
        if (!QFileInfo::exists(p))
            return p;
    }
}

} // namespace

QString folderOf(const QString &dataFolder) { return withSeparator(dataFolder) + QStringLiteral("backup/"); }

QString dailyPath(const QString &dataFolder, const QDate &day)
{
    return folderOf(dataFolder) + QStringLiteral("kivora-") + day.toString(QStringLiteral("yyyyMMdd"))
           + QStringLiteral(".mdb");
}

QString timedPath(const QString &dataFolder, const QDateTime &at)
{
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
    if (found.isEmpty())
        return QString();
    const auto later = [](const QFileInfo &a, const QFileInfo &b) {
        if (a.lastModified() != b.lastModified())
            return a.lastModified() < b.lastModified();
        return a.fileName() < b.fileName();
    };
    return std::max_element(found.begin(), found.end(), later)->filePath();
}

namespace {

enum class Health { Sound, Damaged, Unreadable };

// Damaged: the file is not an SQLite database, fails its integrity check or
// lacks part of our schema. Unreadable: it could not be looked at (locked by
// another program, an I/O error), which says nothing about its state.
Health health(const QString &path, QString *why)
{
    const QFileInfo info(path);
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
    Connection c(path, true);
    if (!c.ok()) {
        *why = c.error();
        return Health::Unreadable;
    }
    QSqlQuery q(c.db());
    if (!q.exec(QStringLiteral("PRAGMA integrity_check"))) {
        const int code = dbfail::codeOf(q.lastError());
        *why = sqlText(q.lastError());
        return dbfail::isDamage(code) ? Health::Damaged : Health::Unreadable;
    }
    if (!q.next() || q.value(0).toString() != QLatin1String("ok")) {
        *why = QStringLiteral("整合性の検査で異常が見つかりました（%1）").arg(q.value(0).toString());
        return Health::Damaged;
    }
    q.finish();
    for (const auto &[table, columns] : ourSchema()) {
        QStringList have;
        if (q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
            while (q.next())
                have << q.value(1).toString();
        q.finish();
        for (const QString &column : columns) {
            if (!have.contains(column)) {
                *why = QStringLiteral("キボラのデータベースではありません（%1.%2 がありません）").arg(table, column);
                return Health::Damaged;
            }
        }
    }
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
    const bool sound = health(path, &text) == Health::Sound;
    if (!sound && why)
        *why = text;
    return sound;
}

bool copyTo(const QSqlDatabase &db, const QString &target, QString *error)
{
    QString why;
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!db.isOpen())
        return fail(QStringLiteral("データベースに接続されていません。"));
    if (TTransaction::active(db))
        return fail(QStringLiteral("書き込みの途中ではバックアップを作れません。"));
    const QFileInfo ti(target);
    if (ti.isSymLink() || (ti.exists() && !ti.isFile()))
        return fail(QStringLiteral("バックアップ先が通常のファイルではありません。\n%1").arg(target));
    if (!QDir().mkpath(ti.absolutePath()))
        return fail(QStringLiteral("バックアップのフォルダを作成できません。\n%1").arg(ti.absolutePath()));

    const QString temp = ti.absolutePath() + QLatin1Char('/') + ti.fileName() + QLatin1Char('.')
                         + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("VACUUM INTO :file"));
        q.bindValue(QStringLiteral(":file"), temp);
        if (!q.exec()) {
            const QString text = sqlText(q.lastError());
            q.finish();
            removeFiles(temp);
            return fail(QStringLiteral("バックアップを作成できません。\n%1\n(%2)").arg(target, text));
        }
        q.finish();
    }
    if (!syncToDisk(temp, &why) || !checkDatabase(temp, &why)) {
        removeFiles(temp);
        return fail(QStringLiteral("作成したバックアップを確認できません。\n%1\n(%2)").arg(target, why));
    }
    removeFiles(temp + QStringLiteral("-journal")); // none is left after a commit; be sure
    if (!moveOver(temp, target, &why)) {
        removeFiles(temp);
        return fail(QStringLiteral("バックアップを置けません。\n%1\n(%2)").arg(target, why));
    }
    return true;
}

Daily makeDaily(const QSqlDatabase &db, const QString &dataFolder, const QDate &today)
{
    Daily d;
    d.path = dailyPath(dataFolder, today);
    if (QFileInfo::exists(d.path)) {
        d.status = DailyStatus::AlreadyDone;
        return d;
    }
    if (!copyTo(db, d.path, &d.error)) {
        d.status = DailyStatus::Failed;
        return d;
    }
    d.status = DailyStatus::Made;
    // Only now, with a checked copy in place, do older ones go.
    QStringList daily;
    for (const QString &name : QDir(folderOf(dataFolder)).entryList(QDir::Files, QDir::Name))
        if (dailyName().match(name).hasMatch())
            daily << name;
    while (daily.size() > KeepDaily)
        QFile::remove(folderOf(dataFolder) + daily.takeFirst());
    return d;
}

Restored restore(const QString &file, const QString &dataFolder, const QDateTime &now)
{
    Restored r;
    QString why;
    if (!checkDatabase(file, &why)) {
        r.message = QStringLiteral("このファイルは戻せません。\n%1\n(%2)").arg(file, why);
        return r;
    }
    const QString current = withSeparator(dataFolder) + QStringLiteral("kivora.mdb");
    const QFileInfo currentInfo(current);
    if (currentInfo.exists() && currentInfo.canonicalFilePath() == QFileInfo(file).canonicalFilePath()) {
        r.message = QStringLiteral("戻すファイルが現在のデータベースそのものです。\n%1").arg(file);
        return r;
    }
    if (currentInfo.isSymLink() || (currentInfo.exists() && !currentInfo.isFile())) {
        r.message = QStringLiteral("データベースの場所に通常のファイルではないものがあります。\n%1").arg(current);
        return r;
    }

    const Health state = currentInfo.exists() ? health(current, &why) : Health::Damaged;
    if (state == Health::Unreadable) {
        r.message =
            QStringLiteral("現在のデータベースを確認できないため、戻しませんでした。\n%1\n(%2)").arg(current, why);
        return r;
    }
    if (state == Health::Sound) {
        // A sound database: keep a checked copy, then take the rows over in
        // one transaction, so the file (and any program that has it open)
        // sees the restore whole or not at all.
        Connection c(current, false);
        if (!c.ok()) {
            r.message = QStringLiteral("データベースを開けません。\n%1\n(%2)").arg(current, c.error());
            return r;
        }
        r.savedCurrent = freeName(timedPath(dataFolder, now));
        if (!copyTo(c.db(), r.savedCurrent, &why)) {
            r.message =
                QStringLiteral("現在のデータベースをバックアップできなかったため、戻しませんでした。\n%1").arg(why);
            r.savedCurrent.clear();
            return r;
        }
        if (!copyRows(c.db(), file, &why)) {
            r.message = QStringLiteral("戻せませんでした。データベースは変更されていません。\n%1").arg(why);
            return r;
        }
    } else {
        // Missing or damaged: keep the damaged bytes as they are, then put a
        // checked copy of the file in place of the database.
        if (currentInfo.exists()) {
            r.savedCurrent = folderOf(dataFolder) + QStringLiteral("damaged-")
                             + now.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".mdb");
            r.savedCurrent = freeName(r.savedCurrent);
            QDir().mkpath(folderOf(dataFolder));
            if (!QFile::copy(current, r.savedCurrent)) {
                r.message = QStringLiteral("現在のデータベースを保存できなかったため、戻しませんでした。\n%1")
                                .arg(r.savedCurrent);
                r.savedCurrent.clear();
                return r;
            }
            // Its journal belongs to the damaged file: left beside the new
            // one, SQLite would play it back into it.
            const QString journal = current + QStringLiteral("-journal");
            if (QFileInfo::exists(journal) && !QFile::copy(journal, r.savedCurrent + QStringLiteral("-journal"))) {
                r.message =
                    QStringLiteral("現在のデータベースを保存できなかったため、戻しませんでした。\n%1").arg(journal);
                return r;
            }
        }
        QDir().mkpath(currentInfo.absolutePath());
        const QString temp =
            current + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");
        bool copied = false;
        {
            Connection source(file, true);
            if (source.ok()) {
                QSqlQuery q(source.db());
                q.prepare(QStringLiteral("VACUUM INTO :file"));
                q.bindValue(QStringLiteral(":file"), temp);
                copied = q.exec();
                if (!copied)
                    why = sqlText(q.lastError());
                q.finish();
            } else {
                why = source.error();
            }
        }
        if (copied && (!syncToDisk(temp, &why) || !checkDatabase(temp, &why)))
            copied = false;
        if (!copied) {
            removeFiles(temp);
            r.message = QStringLiteral("戻せませんでした。データベースは変更されていません。\n%1").arg(why);
            return r;
        }
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(current + QLatin1String(suffix));
        if (!moveOver(temp, current, &why)) {
            removeFiles(temp);
            r.message = QStringLiteral("戻せませんでした。\n%1\n(%2)").arg(current, why);
            return r;
        }
    }
    r.ok = true;
    r.message = QStringLiteral("データベースを戻しました: %1").arg(file);
    return r;
}

} // namespace backup
