#include "store/UntDM.h"

#include "store/DbFailure.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

#include <cmath>
#include <limits>

namespace {
TdmMAIN *g_dm = nullptr;

QString errorText(const QSqlError &e)
{
    QString t = e.databaseText();
    if (t.isEmpty())
        t = e.text();
    return t;
}

DbError dbError(const QSqlError &e) { return DbError(errorText(e), dbfail::codeOf(e)); }

// Open TTransactions per connection name.
QHash<QString, int> g_depth;

// The test seam's state: statements counted since it was armed, and how
// many more are to run before the injected failure.
struct Injection
{
    bool on = false;
    int counted = 0;
    int countdown = 0;
    int code = 1;
} g_injection;

void countOne()
{
    if (!g_injection.on)
        return;
    ++g_injection.counted;
    if (g_injection.countdown > 0 && --g_injection.countdown == 0)
        throw DbError(QStringLiteral("injected failure of statement %1").arg(g_injection.counted), g_injection.code);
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
        QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName);
    m_added = false;
    m_readOnly = false;
}

bool TdmMAIN::OpenDatabase(const QString &path, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        Close();
        return false;
    };
    Close();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return fail(QStringLiteral("データベースがありません: ") + path);

    QString why;
    bool ok = false;
    m_readOnly = false;
    m_openCode = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
        m_added = true;
        // mode=rw: SQLite must never create the file.
        QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
        url.setQuery(openAccess == Access::ReadOnly ? QStringLiteral("mode=ro") : QStringLiteral("mode=rw"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
        // Said in Japanese with the file; SQLite's own words stay as the detail.
        const QString file = QDir::toNativeSeparators(info.absoluteFilePath());
        if (!db.open()) {
            why = QStringLiteral("データベースを開けません。\n%1\n（%2）").arg(file, errorText(db.lastError()));
            m_openCode = dbfail::codeOf(db.lastError());
        } else {
            QSqlQuery probe(db);
            ok = probe.exec(QStringLiteral("SELECT CD FROM M_SYSTEM"));
            if (!ok) {
                why = QStringLiteral("Kivora のデータベースとして使えないファイルです。\n%1\n（%2）")
                          .arg(file, errorText(probe.lastError()));
                m_openCode = dbfail::codeOf(probe.lastError());
            } else {
                probe.finish();
                // A write that touches no row still needs a writable file:
                // SQLite refuses it at once when the file is read-only. Not
                // waited for: another program writing means it is writable.
                probe.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
                if (!probe.exec(QStringLiteral("DELETE FROM M_SYSTEM WHERE 0 = 1")))
                    m_readOnly = dbfail::primary(dbfail::codeOf(probe.lastError())) == dbfail::ReadOnly;
                probe.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(BusyTimeoutMs));
                probe.finish();
            }
        }
    }
    // Failing only here, once the probe and the handle are gone, lets the
    // connection be removed without leaking the open file.
    if (!ok) {
        const int code = m_openCode;
        fail(why);
        m_openCode = code;
        return false;
    }
    return true;
}

TQuery::TQuery() : TQuery(QSqlDatabase::database(TdmMAIN::ConnectionName, false)) {}

TQuery::TQuery(const QSqlDatabase &db) : m_db(db), m_query(db) {}

void TQuery::Close()
{
    m_query.finish();
    m_query.clear();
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
    const QString key = name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
    for (auto &p : m_params) {
        if (p.first == key) {
            p.second = value;
            return;
        }
    }
    m_params.append({key, value});
}

void TQuery::FailStatement(int k, int code) { g_injection = Injection{k >= 0, 0, qMax(0, k), code}; }

int TQuery::StatementsCounted() { return g_injection.counted; }

void TQuery::CountStatement(const QSqlDatabase &db, bool write)
{
    if (g_injection.on && (write || g_depth.value(db.connectionName()) > 0))
        countOne();
}

void TQuery::run(bool select)
{
    if (!m_db.isOpen())
        throw DbError(QStringLiteral("データベースに接続されていません。"));
    CountStatement(m_db, !select);
    m_query.finish();
    const QString statement = text();
    if (statement != m_prepared) {
        m_prepared.clear();
        m_columns.clear();
        m_query.setForwardOnly(true);
        if (!m_query.prepare(statement))
            throw dbError(m_query.lastError());
        m_prepared = statement;
    }
    for (const auto &p : m_params)
        m_query.bindValue(p.first, p.second);
    if (!m_query.exec())
        throw dbError(m_query.lastError());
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

namespace {
bool runPlain(const QSqlDatabase &db, const QString &sql, QSqlError *error = nullptr)
{
    QSqlQuery q(db);
    const bool ok = q.exec(sql);
    if (!ok && error)
        *error = q.lastError();
    return ok;
}
} // namespace

TTransaction::TTransaction(const QSqlDatabase &db) : m_db(db)
{
    if (!m_db.isOpen())
        throw DbError(QStringLiteral("データベースに接続されていません。"));
    const int depth = g_depth.value(m_db.connectionName());
    if (depth > 0)
        m_savepoint = QStringLiteral("KIVORA_TX%1").arg(depth);
    countOne(); // the begin is the sequence's first statement
    QSqlError e;
    if (!runPlain(
            m_db,
            m_savepoint.isEmpty() ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT ") + m_savepoint, &e))
        throw dbError(e);
    g_depth[m_db.connectionName()] = depth + 1;
}

TTransaction::~TTransaction()
{
    if (!m_done)
        rollback();
}

bool TTransaction::active(const QSqlDatabase &db) { return g_depth.value(db.connectionName()) > 0; }

void TTransaction::finish()
{
    m_done = true;
    const QString name = m_db.connectionName();
    if (g_depth.value(name) > 1)
        --g_depth[name];
    else
        g_depth.remove(name);
}

void TTransaction::rollback()
{
    // After a full disk or an I/O error SQLite may have rolled back already;
    // then these fail harmlessly.
    if (m_savepoint.isEmpty()) {
        runPlain(m_db, QStringLiteral("ROLLBACK"));
    } else {
        runPlain(m_db, QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
        runPlain(m_db, QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    }
    finish();
}

void TTransaction::Commit()
{
    if (m_done)
        return;
    try {
        countOne();
    } catch (...) {
        rollback();
        throw;
    }
    QSqlError e;
    if (!runPlain(m_db,
                  m_savepoint.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint,
                  &e)) {
        // A commit that could not get the lock leaves the transaction open.
        rollback();
        throw dbError(e);
    }
    finish();
}
