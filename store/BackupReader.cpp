/*
 * Builds the list of our tables once by running the installer's schema statements in a throwaway
 * in-memory SQLite database, then uses that list to read a backup file without trusting it. read
 * checks the file's header and opens it read-only with schema-defined code switched off. It takes
 * the file's user_version and checks every table and column that version should hold before any
 * row is read. readTable then selects each table's columns, checks every value and key, and hands
 * each row to the sink in table order. A file is accepted only when M_SYSTEM held a row whose
 * first column is 1.
 */
#include "store/BackupReader.h"

#include "store/Installer.h"
#include "store/OwnConnection.h"
#include "store/SchemaVersion.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace backupfile {

// In column order, which the SELECT and INSERT statements built from this list rely on to line
// values up with t.columns.
QStringList Table::columnNames() const
{
    QStringList names;
    for (const Column &c : columns)
        names << c.name;
    return names;
}

namespace {

// One row of PRAGMA table_info: cid, name, type, notnull, dflt_value, pk.
Column columnOf(const QString &table, const QSqlQuery &q)
{
    Column c;
    c.name = q.value(1).toString();
    const QString type = q.value(2).toString();
    // Any declared type containing INT counts as an integer, as in SQLite's affinity rule, so
    // INTEGER and BIGINT both do; every other type is read as text.
    c.integer = type.contains(QLatin1String("INT"), Qt::CaseInsensitive);
    // The pk field is the column's 1-based place in the primary key and 0 for columns outside it.
    c.key = q.value(5).toInt() > 0;
    c.defaultSql = q.value(4).toString();
    // Example: type INTEGER, notnull 1 and default 0 give "INTEGER NOT NULL DEFAULT 0".
    c.declaration = type + (q.value(3).toInt() ? QStringLiteral(" NOT NULL") : QString())
                    + (c.defaultSql.isEmpty() ? QString() : QStringLiteral(" DEFAULT ") + c.defaultSql);
    // Later compared with a file's version to tell whether the file can hold this column at all.
    c.since = schema::since(table, c.name);
    return c;
}

} // namespace

int fileVersion(QSqlQuery &q)
{
    const int v = q.exec(QStringLiteral("PRAGMA user_version")) && q.next() ? q.value(0).toInt() : -1;
    q.finish();
    return v;
}

const QList<Table> &tables()
{
    // A function-local static, so the schema is built only on the first call.
    static const QList<Table> all = [] {
        QList<Table> out;
        // A fresh name per build so this connection cannot replace another connection that Qt
        // holds under the same name.
        const QString name = QStringLiteral("kivora-schema-") + QUuid::createUuid().toString(QUuid::Id128);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QStringLiteral(":memory:"));
            // When the in-memory database cannot be opened the list stays empty, and read then
            // refuses every file for lacking the system row.
            if (db.open()) {
                QSqlQuery q(db);
                for (const QString &st : schemaStatements())
                    q.exec(st);
                // ORDER BY rowid keeps the order in which the installer created the tables, which
                // is the order rows are later read and written.
                q.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid"));
                while (q.next()) {
                    const QString table = q.value(0).toString();
                    out.append(Table{table, {}, q.value(1).toString(), schema::since(table)});
                }
                for (Table &t : out) {
                    q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(t.name));
                    while (q.next())
                        t.columns.append(columnOf(t.name, q));
                }
                q.finish();
                db.close();
            }
        }
        // Only after the scope above has destroyed db and q, so no handle still uses the
        // connection when it is removed.
        QSqlDatabase::removeDatabase(name);
        return out;
    }();
    return all;
}

namespace {

// Longer texts than any form takes; a file holding one is not ours.
constexpr int MaxText = 32768;
constexpr qint64 MaxKanriNo = 99999999;

// The file must begin with SQLite's 16-byte header text, its closing NUL included; a shorter file
// reads fewer bytes and fails the comparison.
bool sqliteHeader(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// What stands in the file under our table's name: empty when it is a plain
// table with every column we read, otherwise why not.
QString tableProblem(QSqlQuery &q, const Table &t, int version)
{
    // A table newer than the file's version is not expected in the file; readTable skips it as
    // well.
    if (t.since > version)
        return QString();
    // NOCASE because SQLite names ignore case, so an object spelled with other letter cases still
    // takes our table's name.
    q.prepare(QStringLiteral("SELECT type, sql FROM sqlite_master WHERE name = :name COLLATE NOCASE"));
    q.bindValue(QStringLiteral(":name"), t.name);
    if (!q.exec())
        return OwnConnection::sqlText(q.lastError());
    if (!q.next())
        return QStringLiteral("表 %1 がありません").arg(t.name);
    const QString type = q.value(0).toString();
    const QString sql = q.value(1).toString().simplified();
    q.finish();
    // A view or index under our name is refused rather than queried, so no SQL stored in the file
    // is ever run.
    if (type != QLatin1String("table"))
        return QStringLiteral("%1 が表ではありません（%2）").arg(t.name, type);
    if (sql.startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
        return QStringLiteral("%1 が通常の表ではありません").arg(t.name);
    // Hidden columns are computed or belong to a virtual table: never read.
    QHash<QString, int> hidden;
    // Column 6 of table_xinfo is the hidden flag, 0 for an ordinary column; names are uppercased
    // so the lookup below ignores case.
    if (!q.exec(QStringLiteral("PRAGMA table_xinfo(\"%1\")").arg(t.name)))
        return OwnConnection::sqlText(q.lastError());
    while (q.next())
        hidden.insert(q.value(1).toString().toUpper(), q.value(6).toInt());
    q.finish();
    for (const Column &c : t.columns) {
        if (c.since > version)
            continue;
        const auto it = hidden.constFind(c.name.toUpper());
        if (it == hidden.constEnd())
            return QStringLiteral("%1.%2 がありません").arg(t.name, c.name);
        if (*it != 0)
            return QStringLiteral("%1.%2 が通常の列ではありません").arg(t.name, c.name);
    }
    return QString();
}

// Cuts a bad value to 20 characters plus an ellipsis so that one long value cannot flood the
// refusal text.
QString shown(const QVariant &v)
{
    QString s = v.toString();
    if (s.size() > 20)
        s = s.left(20) + QStringLiteral("…");
    return s;
}

// One stored value as the forms read it; *why says what is wrong with it.
QVariant checkedValue(const Column &c, const QVariant &v, QString *why)
{
    // NULL is allowed in every column but a key column.
    if (v.isNull()) {
        if (c.key)
            *why = QStringLiteral("%1 が空です").arg(c.name);
        return QVariant();
    }
    const int type = v.typeId();
    // The driver gives integers as LongLong or Int; a Double passes only when it is finite and
    // whole and below 9e15 in magnitude, so 3.0 becomes 3 while 3.5 is refused.
    if (c.integer) {
        if (type == QMetaType::LongLong || type == QMetaType::Int)
            return v.toLongLong();
        if (type == QMetaType::Double) {
            const double d = v.toDouble();
            if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
                return qint64(d);
        }
        *why = QStringLiteral("%1 が整数ではありません（%2）").arg(c.name, shown(v));
        return QVariant();
    }
    // A blob in a text column is refused; integers and reals there are turned into their text, so
    // 12 becomes "12".
    if (type == QMetaType::QByteArray) {
        *why = QStringLiteral("%1 が文字列ではありません").arg(c.name);
        return QVariant();
    }
    const QString s = v.toString();
    // size counts UTF-16 code units, not characters.
    if (s.size() > MaxText) {
        *why = QStringLiteral("%1 が長すぎます（%2 文字）").arg(c.name).arg(s.size());
        return QVariant();
    }
    return s;
}

// The row's key as "KANRINO=1, KJNNO=2".
QString keyText(const Table &t, const QVariantList &values)
{
    QStringList parts;
    for (qsizetype i = 0; i < t.columns.size(); ++i)
        if (t.columns[i].key)
            parts << QStringLiteral("%1=%2").arg(t.columns[i].name, values[i].toString());
    return parts.join(QStringLiteral(", "));
}

// Stops at the first bad column, leaving in *values only the columns before it; on success *values
// has one entry per column.
QString checkedRow(const Table &t, const QSqlQuery &q, QVariantList *values)
{
    values->clear();
    for (qsizetype i = 0; i < t.columns.size(); ++i) {
        const Column &c = t.columns[i];
        QString why;
        const QVariant v = checkedValue(c, q.value(int(i)), &why);
        if (!why.isEmpty())
            return why;
        // The range check applies only to the key column named KANRINO, after it has already
        // passed as an integer.
        if (c.key && c.name == QLatin1String("KANRINO") && (v.toLongLong() < 1 || v.toLongLong() > MaxKanriNo))
            return QStringLiteral("管理番号が 1～99999999 の範囲外です（%1）").arg(v.toLongLong());
        values->append(v);
    }
    return QString();
}

// Reads one table's rows, each checked, keys unique, into the sink.
QString readTable(QSqlQuery &q, const Table &t, int version, const RowSink &sink, const QDeadlineTimer &deadline,
                  bool *systemRow)
{
    if (t.since > version)
        return QString();
    // What an earlier version lacks reads as its default.
    QStringList quoted;
    // A column newer than the file is selected as its default SQL, or NULL, so every row still has
    // one value per column in t.columns.
    for (const Column &c : t.columns)
        quoted << (c.since > version ? (c.defaultSql.isEmpty() ? QStringLiteral("NULL") : c.defaultSql)
                                     : QLatin1Char('"') + c.name + QLatin1Char('"'));
    // Forward-only so a large table is stepped through without every row being kept in the result.
    q.setForwardOnly(true);
    // Qualified with main so that a temporary object of the same name cannot stand in for the
    // file's table.
    if (!q.exec(QStringLiteral("SELECT %1 FROM main.\"%2\"").arg(quoted.join(QStringLiteral(", ")), t.name)))
        return QStringLiteral("%1 を読めません（%2）").arg(t.name, OwnConnection::sqlText(q.lastError()));
    QSet<QString> keys;
    QVariantList values;
    for (qint64 row = 1; q.next(); ++row) {
        // Checked on each row, so a huge table gives up soon after the deadline passes.
        if (deadline.hasExpired())
            return QStringLiteral("読み込みに時間がかかりすぎるため中止しました");
        QString why = checkedRow(t, q, &values);
        if (!why.isEmpty())
            return QStringLiteral("%1 の %2 行目：%3").arg(t.name).arg(row).arg(why);
        const QString key = keyText(t, values);
        // Keys are compared as their text form across the whole table, and a second row with the
        // same key refuses the file.
        if (keys.contains(key))
            return QStringLiteral("%1 に同じキーの行が複数あります（%2）").arg(t.name, key);
        keys.insert(key);
        // The row that marks the file as ours: M_SYSTEM with 1 in its first column.
        if (t.name == QLatin1String("M_SYSTEM") && values.value(0).toLongLong() == 1)
            *systemRow = true;
        // A sink that returns false ends the read, and its own reason is returned unchanged.
        if (!sink(t, values, &why))
            return why;
    }
    // next() also returns false on a read error, which would otherwise pass for the table's end.
    if (q.lastError().isValid())
        return QStringLiteral("%1 を読めません（%2）").arg(t.name, OwnConnection::sqlText(q.lastError()));
    q.finish();
    return QString();
}

} // namespace

QString read(const QString &path, const RowSink &sink, QDeadlineTimer deadline)
{
    const QFileInfo info(path);
    // Cheap checks come first, so a missing file or one that is not SQLite is refused before any
    // connection is opened.
    if (!info.exists())
        return QStringLiteral("ファイルがありません");
    if (!info.isFile())
        return QStringLiteral("通常のファイルではありません");
    if (!sqliteHeader(path))
        return QStringLiteral("キボラのデータベースではありません");
    OwnConnection c(path, OwnConnection::Access::ReadOnly);
    if (!c.ok())
        return QStringLiteral("開けません（%1）").arg(c.error());
    QSqlQuery q(c.db());
    // Nothing the file defines may run while it is read.
    q.exec(QStringLiteral("PRAGMA trusted_schema = OFF"));
    q.exec(QStringLiteral("PRAGMA query_only = ON"));
    q.exec(QStringLiteral("PRAGMA cell_size_check = ON"));
    const int version = std::max(fileVersion(q), 0);
    if (version > schema::Current)
        return QStringLiteral("新しい版のキボラのデータベースです（版 %1）").arg(version);
    // Every table is checked before any row reaches the sink, so a refused file hands over
    // nothing.
    for (const Table &t : tables()) {
        const QString problem = tableProblem(q, t, version);
        if (!problem.isEmpty())
            return QStringLiteral("キボラのデータベースではありません（%1）").arg(problem);
    }
    bool systemRow = false;
    for (const Table &t : tables()) {
        const QString why = readTable(q, t, version, sink, deadline, &systemRow);
        if (!why.isEmpty())
            return why;
    }
    if (!systemRow)
        return QStringLiteral("キボラのデータベースではありません（初期値の行がありません）");
    return QString();
}

} // namespace backupfile
