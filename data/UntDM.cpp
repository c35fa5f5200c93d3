/*
 * Keeps one named SQLite connection for the whole program, plus the query and transaction wrappers
 * that work on it. TdmMAIN adds and removes the connection under ConnectionName. TQuery and
 * TTransaction built without a database look it up by that name, so they find it open only after
 * OpenDatabase succeeds. TQuery gathers statement lines and named parameters, prepares on run, and
 * reads the current row's fields by name; its failures surface as DbError.
 */
#include "UntDM.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

#include <cmath>
#include <limits>

DbError::DbError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

namespace {
// Set by setDmMAIN; dmMAIN returns null until then, and nothing here deletes it.
TdmMAIN *g_dm = nullptr;

// Prefers the driver's own message and falls back to Qt's combined text when the driver gives
// none.
QString errorText(const QSqlError &e)
{
    QString t = e.databaseText();
    if (t.isEmpty())
        t = e.text();
    return t;
}
} // namespace

TdmMAIN *dmMAIN() { return g_dm; }
void setDmMAIN(TdmMAIN *dm) { g_dm = dm; }

TdmMAIN::TdmMAIN() = default;

TdmMAIN::~TdmMAIN() { Close(); }

QSqlDatabase TdmMAIN::ADOCMDB() const { return QSqlDatabase::database(ConnectionName, false); }

bool TdmMAIN::isOpen() const { return m_added && ADOCMDB().isOpen(); }

void TdmMAIN::Close()
{
    if (!m_added)
        return;
    {
        // Scoped so this handle is released before removeDatabase is called.
        QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName);
    m_added = false;
}

bool TdmMAIN::OpenDatabase(const QString &path, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        Close();
        return false;
    };
    // Any earlier connection is dropped first, so a failed open leaves none open.
    Close();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return fail(QStringLiteral("データベースがありません: ") + path);

    QString why;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
        m_added = true;
        // mode=rw: SQLite must never create the file.
        QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
        url.setQuery(QStringLiteral("mode=rw"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        // QSQLITE_OPEN_URI makes the driver honour the mode=rw query; the busy timeout waits up to
        // 2000 ms for a lock.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=2000"));
        // Said in Japanese with the file; SQLite's own words stay as the detail.
        const QString file = QDir::toNativeSeparators(info.absoluteFilePath());
        if (!db.open()) {
            why = QStringLiteral("データベースを開けません。\n%1\n（%2）").arg(file, errorText(db.lastError()));
        } else {
            QSqlQuery probe(db);
            ok = probe.exec(QStringLiteral("SELECT CD FROM M_SYSTEM"));
            if (!ok)
                why = QStringLiteral("Kivora のデータベースとして使えないファイルです。\n%1\n（%2）")
                          .arg(file, errorText(probe.lastError()));
        }
    }
    // Failing only here, once the probe and the handle are gone, lets the
    // connection be removed without leaking the open file.
    if (!ok)
        return fail(why);
    return true;
}

TQuery::TQuery() : TQuery(QSqlDatabase::database(TdmMAIN::ConnectionName, false)) {}

TQuery::TQuery(const QSqlDatabase &db) : m_db(db), m_query(db) {}

void TQuery::Close()
{
    m_query.finish();
    m_query.clear();
    // A fresh QSqlQuery on the same connection drops the prepared statement along with m_prepared,
    // so the next run prepares again.
    m_query = QSqlQuery(m_db);
    m_lines.clear();
    m_params.clear();
    m_eof = true;
    m_prepared.clear();
    m_columns.clear();
}

TQuery &TQuery::Add(const QString &line)
{
    m_lines << line;
    return *this;
}

void TQuery::SetParam(const QString &name, const QVariant &value)
{
    // Names are kept with a leading colon; setting a name twice replaces its value instead of
    // binding it twice.
    const QString key = name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
    for (auto &p : m_params) {
        if (p.first == key) {
            p.second = value;
            return;
        }
    }
    m_params.append({key, value});
}

void TQuery::run(bool select)
{
    if (!m_db.isOpen())
        throw DbError(QStringLiteral("データベースに接続されていません。"));
    // Ends any result still open from a previous run before the next exec.
    m_query.finish();
    const QString statement = text();
    // Same text as last time: the prepared statement and cached column indexes are reused, and
    // only the values are bound again.
    if (statement != m_prepared) {
        m_prepared.clear();
        m_columns.clear();
        m_query.setForwardOnly(true);
        if (!m_query.prepare(statement))
            throw DbError(errorText(m_query.lastError()));
        m_prepared = statement;
    }
    for (const auto &p : m_params)
        m_query.bindValue(p.first, p.second);
    if (!m_query.exec())
        throw DbError(errorText(m_query.lastError()));
    m_eof = true;
    if (select)
        m_eof = !m_query.next();
}

void TQuery::Open() { run(true); }

int TQuery::ExecSQL()
{
    run(false);
    const int n = m_query.numRowsAffected();
    m_query.finish();
    return n;
}

bool TQuery::Eof() const { return m_eof; }

void TQuery::Next()
{
    if (!m_eof)
        m_eof = !m_query.next();
}

QVariant TQuery::Field(const QString &name) const
{
    if (m_eof)
        throw DbError(QStringLiteral("現在のレコードがありません。"));
    auto it = m_columns.constFind(name);
    // Each name is looked up once per prepared statement; a missing name caches -1 and throws each
    // time it is asked for.
    if (it == m_columns.constEnd())
        it = m_columns.insert(name, m_query.record().indexOf(name));
    const int i = *it;
    if (i < 0)
        throw DbError(QStringLiteral("項目が見つかりません: ") + name);
    return m_query.value(i);
}

bool TQuery::IsNull(const QString &name) const { return Field(name).isNull(); }

qint64 TQuery::AsInteger(const QString &name) const
{
    const QVariant v = Field(name);
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::Double) {
        // Converting a double outside the range is undefined: hold it first.
        const double d = v.toDouble();
        if (std::isnan(d))
            return 0;
        // Beyond qint64's range the value saturates: 1e19 reads as the largest qint64.
        if (d >= 9223372036854775807.0)
            return std::numeric_limits<qint64>::max();
        if (d <= -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : 0;
}

QString TQuery::AsString(const QString &name) const
{
    const QVariant v = Field(name);
    return v.isNull() ? QString() : v.toString();
}

TTransaction::TTransaction() : TTransaction(QSqlDatabase::database(TdmMAIN::ConnectionName, false)) {}

TTransaction::TTransaction(const QSqlDatabase &db) : m_db(db)
{
    // Begins at construction, so a failed begin throws before any write runs.
    if (!m_db.transaction())
        throw DbError(errorText(m_db.lastError()));
}

TTransaction::~TTransaction()
{
    if (!m_done)
        m_db.rollback();
}

void TTransaction::Commit()
{
    if (!m_db.commit()) {
        const QString why = errorText(m_db.lastError());
        // A failed commit rolls back at once and marks done, so the destructor does not roll back
        // a second time.
        m_db.rollback();
        m_done = true;
        throw DbError(why);
    }
    m_done = true;
}
