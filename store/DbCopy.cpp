/*
 * Copies the rows of every table except D_LEASE from one database to another. readSource first
 * gathers all rows in memory, either from a server of the current version with plain SELECTs or
 * from a file through backupfile::read. Only then is the target opened and checked for its version
 * and for D_HED, and rewritten in one transaction that deletes from every table, D_LEASE included,
 * and inserts the gathered rows. A target file that does not exist yet is built under a temporary
 * name beside it, renamed into place only after the write, and removed otherwise.
 */
#include "store/DbCopy.h"

#include "store/BackupReader.h"
#include "store/DbError.h"
#include "store/DbFailure.h"
#include "store/DbLocation.h"
#include "store/Engine.h"
#include "store/Installer.h"
#include "store/OwnConnection.h"
#include "store/SchemaVersion.h"
#include "store/UntDM.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace dbcopy {

namespace {

using Rows = QHash<QString, QList<QVariantList>>; // by table name

// Tables whose rows belong to one program's session, never to a copy.
bool copied(const backupfile::Table &t) { return t.name != QLatin1String("D_LEASE"); }

// The rows of a server of this version, as the file reader gives them.
QString readServer(const QString &url, Rows &rows)
{
    const OwnConnection own(url, OwnConnection::Access::ReadOnly);
    if (!own.ok())
        return own.error();
    const int version = engine::version(own.db());
    // A server must be exactly at schema::Current; a negative version means it has no version
    // table.
    if (version != schema::Current)
        return version < 0
                   ? QStringLiteral("キボラのデータベースではありません（版の表がありません）")
                   : QStringLiteral("データベースの版 %1 はこの版（%2）と違います。先にこの版のキボラで開いてください")
                         .arg(version)
                         .arg(schema::Current);
    QSqlQuery q(own.db());
    q.setForwardOnly(true);
    for (const backupfile::Table &t : backupfile::tables()) {
        if (!copied(t))
            continue;
        // Table and column names come from our own schema, never from the source.
        if (!q.exec(QStringLiteral("SELECT %1 FROM %2").arg(t.columnNames().join(QStringLiteral(", ")), t.name)))
            return OwnConnection::sqlText(q.lastError());
        QList<QVariantList> &list = rows[t.name];
        while (q.next()) {
            QVariantList values;
            for (int i = 0; i < t.columns.size(); ++i) {
                const QVariant v = q.value(i);
                // The same shapes that the file reader gives (qint64 for integer columns, QString
                // otherwise, an invalid QVariant for NULL), so the writer treats both sources
                // alike.
                values << (v.isNull()             ? QVariant()
                           : t.columns[i].integer ? QVariant(v.toLongLong())
                                                  : QVariant(v.toString()));
            }
            list.append(values);
        }
        q.finish();
    }
    return QString();
}

QString readSource(const QString &from, Rows &rows)
{
    if (dbloc::isServerUrl(from))
        return readServer(from, rows);
    if (!QFileInfo(from).isFile())
        return QStringLiteral("ファイルがありません");
    // The sink keeps rows of copied tables only and never stops the read.
    return backupfile::read(from, [&rows](const backupfile::Table &t, const QVariantList &values, QString *) {
        if (copied(t))
            rows[t.name].append(values);
        return true;
    });
}

void insertRows(const QSqlDatabase &db, const backupfile::Table &t, const QList<QVariantList> &list, qint64 *count)
{
    TQuery q(db);
    QStringList params;
    for (const backupfile::Column &c : t.columns)
        params << QLatin1Char(':') + c.name;
    // One INSERT with a parameter named after each column, run once per row; a row shorter than
    // the columns binds invalid values for the rest.
    q << QStringLiteral("INSERT INTO %1 (%2)").arg(t.name, t.columnNames().join(QStringLiteral(", ")))
      << QStringLiteral(" VALUES (%1)").arg(params.join(QStringLiteral(", ")));
    for (const QVariantList &values : list) {
        for (int i = 0; i < t.columns.size(); ++i)
            q.SetParam(t.columns[i].name, values.value(i));
        q.ExecSQL();
        ++*count;
    }
    q.Close();
}

// The copy inside one transaction on `db`; throws DbError, or returns a refusal.
QString writeTarget(const QSqlDatabase &db, const Rows &rows, bool replace, Result &r)
{
    TTransaction tx(db);
    TQuery count(db);
    count << QStringLiteral("SELECT COUNT(*) AS N FROM D_HED");
    count.Open();
    // The number of receptions already in the target, which decides whether replace is needed.
    const qint64 held = count.AsInteger(QStringLiteral("N"));
    count.Close();
    // This refusal returns before any DELETE is run.
    if (held > 0 && !replace)
        return QStringLiteral("コピー先には既に披露宴が %1 件あります。置き換えるときは --replace を付けてください。")
            .arg(held);
    // Every table is emptied first, then filled in schema order; a table without gathered rows,
    // such as D_LEASE, stays empty.
    for (const backupfile::Table &t : backupfile::tables()) {
        TQuery del(db);
        del << QStringLiteral("DELETE FROM %1").arg(t.name);
        del.ExecSQL();
    }
    for (const backupfile::Table &t : backupfile::tables())
        insertRows(db, t, rows.value(t.name), &r.rows);
    tx.Commit();
    return QString();
}

// Why the opened target cannot take the rows; empty when it can.
QString checkTarget(const OwnConnection &own, const QString &where)
{
    if (!own.ok())
        return own.error();
    const int version = engine::version(own.db());
    // Accepted only at the current version with a D_HED that has columns.
    if (version == schema::Current && !engine::columnsOf(own.db(), QStringLiteral("D_HED")).isEmpty())
        return QString();
    // No version or no D_HED means the target was never made by init; any other version is a
    // mismatch.
    if (version < 0 || engine::columnsOf(own.db(), QStringLiteral("D_HED")).isEmpty())
        return QStringLiteral("コピー先はキボラのデータベースではありません。kivora-tool init で作成してください: ")
               + where;
    return QStringLiteral(
               "コピー先のデータベースの版 %1 はこの版（%2）と違います。先にこの版のキボラで開いてください: %3")
        .arg(version)
        .arg(schema::Current)
        .arg(where);
}

} // namespace

Result copyAll(const QString &from, const QString &to, bool replace)
{
    Result r;
    const QString src = dbloc::describe(from);
    const QString dst = dbloc::describe(to);
    // Equal strings, or two file paths that resolve to the same absolute path, such as "a.mdb" and
    // "./a.mdb".
    if (from == to
        || (!dbloc::isServerUrl(from) && QFileInfo(from).absoluteFilePath() == QFileInfo(to).absoluteFilePath())) {
        r.message = QStringLiteral("コピー元とコピー先が同じです: ") + src;
        return r;
    }
    Rows rows;
    if (const QString why = readSource(from, rows); !why.isEmpty()) {
        r.message = QStringLiteral("コピー元を読み込めません。\n%1\n（%2）").arg(src, why);
        return r;
    }
    // A missing target file is made beside its place and moved there whole.
    const bool newFile = !dbloc::isServerUrl(to) && !QFileInfo::exists(to);
    const QString target =
        newFile ? to + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp") : to;
    if (newFile) {
        if (const QString why = buildDatabase(target); !why.isEmpty()) {
            QFile::remove(target);
            r.message = QStringLiteral("コピー先のデータベースを作成できません。\n%1\n（%2）").arg(dst, why);
            return r;
        }
    }
    QString refusal;
    {
        // The connection lives only in this block, so the file is closed before it is renamed or
        // removed below.
        const OwnConnection own(target, OwnConnection::Access::ReadWrite);
        refusal = checkTarget(own, dst);
        try {
            if (refusal.isEmpty())
                refusal = writeTarget(own.db(), rows, replace, r);
        } catch (const DbError &e) {
            refusal = QStringLiteral("コピー先に書き込めません。コピー先は変更していません。\n%1\n%2")
                          .arg(dst, dbfail::withCause(e.message(), e));
        }
    }
    // The temporary file is removed on a refusal and when the rename fails; only a failed rename
    // needs its own message.
    if (newFile && (!refusal.isEmpty() || !QFile::rename(target, to))) {
        QFile::remove(target);
        if (refusal.isEmpty())
            refusal = QStringLiteral("コピー先のファイルを作成できません: ") + dst;
    }
    if (!refusal.isEmpty()) {
        r.message = refusal;
        // Reset because insertRows may already have counted rows of a write that did not complete.
        r.rows = 0;
        return r;
    }
    r.ok = true;
    // The receptions are the D_HED rows read from the source.
    r.receptions = int(rows.value(QStringLiteral("D_HED")).size());
    r.message =
        QStringLiteral("%1 件の披露宴（%2 行）を写しました: %3 → %4").arg(r.receptions).arg(r.rows).arg(src, dst);
    return r;
}

} // namespace dbcopy
