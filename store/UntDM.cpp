/*
 * Holds the one shared database connection and the query and transaction wrappers that run on it.
 * TdmMAIN opens a SQLite file or a server URL under ConnectionName, probes it for M_SYSTEM, and
 * brings its schema up to date. TQuery prepares, binds and runs statements on that connection and
 * throws DbError on failure. TTransaction nests through savepoints, tracked by a per-connection
 * depth. All three share file-level state: that depth, the after-commit callbacks, the set of
 * server connections suspected lost, and a test seam that counts statements and can inject a
 * failure.
 */
#include "store/UntDM.h"

#include "store/DbFailure.h"
#include "store/DbLocation.h"
#include "store/Engine.h"
#include "store/SchemaVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>
#include <limits>

namespace {
TdmMAIN *g_dm = nullptr;

// Prefers the driver's own message and falls back to Qt's text when the driver gave none.
QString errorText(const QSqlError &e)
{
    QString t = e.databaseText();
    if (t.isEmpty())
        t = e.text();
    return t;
}

// Open TTransactions per connection name.
QHash<QString, int> g_depth;
// What runs once the outermost write sequence of a connection is committed.
QHash<QString, std::vector<std::function<void()>>> g_afterCommit;
// Server connections to be proved (or opened again) before their next use.
QSet<QString> g_suspect;

// A server's failure without a code, or one that says so, may have cut
// the connection.
void noteFailure(const QSqlDatabase &db, const QSqlError &e)
{
    // Only server connections are marked; marked names are checked by ensureConnected before their
    // next use outside a transaction.
    const int code = dbfail::codeOf(e);
    if (engine::isServer(db) && (code == 0 || dbfail::primary(code) == dbfail::ConnectionLost))
        g_suspect.insert(db.connectionName());
}

// A server's failure without a code (libpq's own, as a connection is cut)
// is a lost connection when the server no longer answers at all; inside a
// failed transaction it still answers, with a code.
DbError dbError(const QSqlDatabase &db, const QSqlError &e)
{
    noteFailure(db, e);
    int code = dbfail::codeOf(e);
    // An uncoded server failure is checked with SELECT 1. The server counts as answering if the
    // probe succeeds, or fails with a code. If it does not answer, or its code is a lost
    // connection, the error is reported as ConnectionLost.
    if (code == 0 && engine::isServer(db)) {
        QSqlQuery probe(db);
        const bool answered = probe.exec(QStringLiteral("SELECT 1")) || dbfail::codeOf(probe.lastError()) != 0;
        if (!answered || dbfail::primary(dbfail::codeOf(probe.lastError())) == dbfail::ConnectionLost)
            code = dbfail::ConnectionLost;
    }
    return DbError(errorText(e), code);
}

// The test seam's state: statements counted since it was armed, and how
// many more are to run before the injected failure.
struct Injection
{
    bool on = false;
    int counted = 0;
    // 0 or less means statements are only counted and nothing is injected.
    int countdown = 0;
    int code = 1;
    std::function<void()> action; // instead of the failure
} g_injection;

void countOne()
{
    if (!g_injection.on)
        return;
    ++g_injection.counted;
    // Worked example: countdown 3 lets statements 1 and 2 pass (countdown becomes 2, then 1).
    // Statement 3 takes it to 0 and fires. From then on countdown stays at 0, so it fires only
    // once.
    if (g_injection.countdown <= 0 || --g_injection.countdown > 0)
        return;
    // An armed action replaces the throw; the statement then goes on as usual.
    if (g_injection.action)
        return g_injection.action();
    throw DbError(QStringLiteral("injected failure of statement %1").arg(g_injection.counted), g_injection.code);
}
} // namespace

TdmMAIN *dmMAIN() { return g_dm; }
void setDmMAIN(TdmMAIN *dm) { g_dm = dm; }

TdmMAIN::TdmMAIN() = default;

TdmMAIN::~TdmMAIN() { Close(); }

// Passing false means fetching the handle never opens the connection.
QSqlDatabase TdmMAIN::ADOCMDB() const { return QSqlDatabase::database(ConnectionName, false); }

bool TdmMAIN::isOpen() const { return m_added && ADOCMDB().isOpen(); }

bool TdmMAIN::isServer() const { return dbloc::isServerUrl(m_location); }

QString TdmMAIN::describe() const
{
    return isServer() ? dbloc::describe(m_location)
                      : QDir::toNativeSeparators(QFileInfo(m_location).absoluteFilePath());
}

// Resetting m_recovered deletes the temporary folder holding any recovered copy. m_failure and
// m_openCode are left as they are.
void TdmMAIN::Close()
{
    if (!m_added)
        return;
    {
        // The handle lives in its own scope so that no QSqlDatabase copy is alive when
        // removeDatabase runs, which Qt requires for a clean removal.
        QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName);
    // A fresh connection under the same name must not inherit the suspicion.
    g_suspect.remove(QLatin1String(ConnectionName));
    m_added = false;
    m_readOnly = false;
    m_recovered.reset();
}

namespace {

// The Japanese text of a failed open: what happened, the file, and the cause;
// SQLite's own words only where we have no cause to name.
QString openFailureText(const QString &what, const QString &file, const QSqlError &e)
{
    const QString cause = dbfail::causeText(dbfail::codeOf(e));
    return cause.isEmpty() ? QStringLiteral("%1\n%2\n（%3）").arg(what, file, errorText(e))
                           : QStringLiteral("%1\n%2\n%3").arg(what, file, cause);
}

TdmMAIN::OpenFailure failureOf(const QSqlError &e)
{
    // Busy or locked means another program holds the file. SQLite's generic code 1 (as for a
    // missing M_SYSTEM table) means the file is not ours. Anything else is Other.
    const int code = dbfail::primary(dbfail::codeOf(e));
    if (code == dbfail::Busy || code == dbfail::Locked)
        return TdmMAIN::OpenFailure::InUse;
    if (dbfail::isDamage(code))
        return TdmMAIN::OpenFailure::Damaged;
    return code == 1 ? TdmMAIN::OpenFailure::NotOurs : TdmMAIN::OpenFailure::Other;
}

} // namespace

bool TdmMAIN::connect(const QString &absolutePath, const QString &file, Access access, QString *why)
{
    bool ok = false;
    m_readOnly = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
        // Set before open, so that Close removes the connection even when the open fails.
        m_added = true;
        // mode=rw: SQLite must never create the file.
        QUrl url = QUrl::fromLocalFile(absolutePath);
        url.setQuery(access == Access::ReadOnly ? QStringLiteral("mode=ro") : QStringLiteral("mode=rw"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        // QSQLITE_OPEN_URI makes SQLite honour the mode parameter in the URL.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
        if (!db.open()) {
            *why = openFailureText(QStringLiteral("データベースを開けません。"), file, db.lastError());
            m_openCode = dbfail::codeOf(db.lastError());
            m_failure = failureOf(db.lastError());
        } else {
            QSqlQuery probe(db);
            // Reading M_SYSTEM proves both that the file is a database and that it has this
            // program's tables.
            ok = probe.exec(QStringLiteral("SELECT CD FROM M_SYSTEM"));
            if (!ok) {
                m_openCode = dbfail::codeOf(probe.lastError());
                m_failure = failureOf(probe.lastError());
                if (m_failure == OpenFailure::NotOurs)
                    *why = QStringLiteral(
                               "Kivora のデータベースとして使えないファイルです。\n%1\n（キボラの表がありません）")
                               .arg(file);
                else if (m_failure == OpenFailure::InUse)
                    *why = openFailureText(QStringLiteral("データベースを開けません。"), file, probe.lastError());
                else
                    *why = openFailureText(QStringLiteral("Kivora のデータベースとして使えないファイルです。"), file,
                                           probe.lastError());
            } else {
                probe.finish();
                // A write that touches no row still needs a writable file:
                // SQLite refuses it at once when the file is read-only. Not
                // waited for: another program writing means it is writable.
                probe.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
                // The WHERE clause matches no row, so a writable file is unchanged; only the error
                // code is used, and only ReadOnly sets m_readOnly.
                if (!probe.exec(QStringLiteral("DELETE FROM M_SYSTEM WHERE 0 = 1")))
                    m_readOnly = dbfail::primary(dbfail::codeOf(probe.lastError())) == dbfail::ReadOnly;
                // Restores the normal wait for the statements that follow.
                probe.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(BusyTimeoutMs));
                probe.finish();
            }
        }
    }
    return ok;
}

bool TdmMAIN::openRecovered(const QString &absolutePath, const QString &file, QString *why)
{
    // The temporary folder lives as long as m_recovered, so the copy is kept until Close.
    m_recovered = std::make_unique<QTemporaryDir>();
    const QString copy = m_recovered->filePath(QStringLiteral("kivora.mdb"));
    const QString journal = QStringLiteral("-journal");
    // The journal must be copied beside the copy under the matching name, so that SQLite finds it
    // and rolls the copy back on open.
    if (!m_recovered->isValid() || !QFile::copy(absolutePath, copy)
        || !QFile::copy(absolutePath + journal, copy + journal)) {
        m_failure = OpenFailure::Other;
        *why = QStringLiteral(
                   "データベースを開けません。\n%1\n（書き込みが途中で止まった跡を、読み取り専用のため戻せません）")
                   .arg(file);
        return false;
    }
    // The copy is opened read-write so that SQLite can roll back the journal there. query_only
    // then refuses writes, and m_readOnly makes the rest of the program treat it as read-only.
    if (!connect(copy, file, Access::ReadWrite, why))
        return false;
    QSqlQuery(ADOCMDB()).exec(QStringLiteral("PRAGMA query_only = ON"));
    m_readOnly = true;
    return true;
}

bool TdmMAIN::OpenDatabase(const QString &path, QString *error)
{
    // fail clears the connection but not m_failure, which each caller sets before calling it.
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        Close();
        return false;
    };
    // Any earlier connection is removed first, since connect and connectServer add ConnectionName
    // again.
    Close();
    m_failure = OpenFailure::None;
    m_openCode = 0;
    m_upgradeCopy.clear();
    m_location = path;
    if (dbloc::isServerUrl(path)) {
        QString why;
        if (connectServer(path, &why) && upToDate(QString(), dbloc::describe(path), &why))
            return true;
        const OpenFailure failure = m_failure;
        fail(why);
        m_failure = failure;
        return false;
    }
    const QFileInfo info(path);
    const QString file = QDir::toNativeSeparators(info.absoluteFilePath());
    // A dangling symlink passes this check and is then rejected by isFile as NotAFile.
    if (!info.exists() && !info.isSymLink()) {
        m_failure = OpenFailure::Missing;
        return fail(QStringLiteral("データベースがありません: ") + path);
    }
    if (!info.isFile()) {
        m_failure = OpenFailure::NotAFile;
        return fail(QStringLiteral("データベースの場所に、ファイルではないもの（フォルダなど）があります。\n") + file);
    }
    if (info.size() == 0) {
        // SQLite would take it for an empty database.
        m_failure = OpenFailure::Empty;
        return fail(
            QStringLiteral("Kivora のデータベースとして使えないファイルです。\n%1\n（空のファイルです）").arg(file));
    }

    QString why;
    // openAccess chooses mode=ro or mode=rw for the URL.
    bool ok = connect(info.absoluteFilePath(), file, openAccess, &why);
    // A write-protected database with a hot journal (a write cut off): SQLite
    // cannot roll it back in place, so a private copy is rolled back and read.
    if (!ok && dbfail::primary(m_openCode) == dbfail::ReadOnly
        && QFileInfo::exists(info.absoluteFilePath() + QStringLiteral("-journal"))) {
        // The failed connection must be removed before openRecovered adds ConnectionName again.
        Close();
        ok = openRecovered(info.absoluteFilePath(), file, &why);
    }
    // Failing only here, once the probe and the handle are gone, lets the
    // connection be removed without leaking the open file.
    if (ok)
        ok = upToDate(info.absolutePath(), file, &why);
    if (!ok) {
        // The codes from the step that failed are kept across fail, so callers read the real
        // cause.
        const int code = m_openCode;
        const OpenFailure failure = m_failure;
        fail(why);
        m_openCode = code;
        m_failure = failure;
        return false;
    }
    return true;
}

bool TdmMAIN::connectServer(const QString &url, QString *why)
{
    const std::optional<dbloc::ServerUrl> server = dbloc::parseServerUrl(url, why);
    if (!server) {
        m_failure = OpenFailure::Other;
        return false;
    }
    const QString where = server->describe();
    // m_added is set even if the open fails, so that fail's Close removes this connection.
    QSqlDatabase db = dbloc::addServerConnection(*server, QLatin1String(ConnectionName));
    m_added = true;
    if (!db.open()) {
        m_failure = OpenFailure::Unreachable;
        *why = QStringLiteral("データベースサーバーに接続できません。\n%1\n（%2）")
                   .arg(where, errorText(db.lastError()).trimmed());
        return false;
    }
    QSqlQuery probe(db);
    // Same check as for files: a server without M_SYSTEM is not a database of this program.
    if (!probe.exec(QStringLiteral("SELECT CD FROM M_SYSTEM"))) {
        m_failure = OpenFailure::NotOurs;
        *why = QStringLiteral("Kivora のデータベースとして使えません。\n%1\n"
                              "（キボラの表がありません。kivora-tool init --database で作成してください）")
                   .arg(where);
        return false;
    }
    return true;
}

// An older schema on a read-only connection is rejected before any upgrade is tried. Otherwise
// bringUpToDate decides. For a server, dataFolder is empty. On Upgraded, the path of the checked
// copy is kept in m_upgradeCopy.
bool TdmMAIN::upToDate(const QString &dataFolder, const QString &file, QString *why)
{
    const int version = schema::versionOf(ADOCMDB());
    if (version < schema::Current && m_readOnly) {
        m_failure = OpenFailure::Outdated;
        *why = QStringLiteral(
                   "以前の版のキボラのデータベースです。読み取り専用のため新しい版に更新できず、開けません。\n%1")
                   .arg(file);
        return false;
    }
    QString copy;
    switch (schema::bringUpToDate(ADOCMDB(), dataFolder, &copy, why)) {
    case schema::Outcome::UpToDate:
        return true;
    case schema::Outcome::Upgraded:
        m_upgradeCopy = copy;
        return true;
    case schema::Outcome::TooNew:
        m_failure = OpenFailure::TooNew;
        break;
    case schema::Outcome::Failed:
        m_failure = OpenFailure::Outdated;
        break;
    }
    *why += QStringLiteral("\n") + file;
    return false;
}

TQuery::TQuery() : TQuery(QSqlDatabase::database(TdmMAIN::ConnectionName, false)) {}

TQuery::TQuery(const QSqlDatabase &db) : m_db(db), m_query(db) {}

// Replacing m_query drops its prepared statement; clearing m_prepared forces the next run to
// prepare again.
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
    // A name with or without the leading colon is the same parameter; setting it again replaces
    // its value and keeps its place.
    const QString key = name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
    for (auto &p : m_params) {
        if (p.first == key) {
            p.second = value;
            return;
        }
    }
    m_params.append({key, value});
}

// k below 0 disarms the seam and k = 0 only counts. For example, k = 3 throws at the third counted
// statement with the given code.
void TQuery::FailStatement(int k, int code) { g_injection = Injection{k >= 0, 0, qMax(0, k), code, {}}; }

void TQuery::BeforeStatement(int k, std::function<void()> action)
{
    // qMax(1, k) makes the action run no earlier than the first counted statement.
    g_injection = Injection{true, 0, qMax(1, k), 1, std::move(action)};
}

int TQuery::StatementsCounted() { return g_injection.counted; }

void TQuery::CountStatement(const QSqlDatabase &db, bool write)
{
    // Writes are always counted; reads only when they run inside a transaction on that connection.
    if (g_injection.on && (write || g_depth.value(db.connectionName()) > 0))
        countOne();
}

void TQuery::run(bool select)
{
    // A suspect connection is reopened only outside a transaction, since reopening inside one
    // would lose its uncommitted work.
    if (g_suspect.contains(m_db.connectionName()) && !TTransaction::active(m_db)) {
        TTransaction::ensureConnected(m_db);
        m_prepared.clear(); // prepared on the connection that was lost
        m_query = QSqlQuery(m_db);
    }
    if (!m_db.isOpen())
        throw DbError(QStringLiteral("データベースに接続されていません。"));
    if (m_counted)
        CountStatement(m_db, !select);
    // Releases the previous result set before this statement is prepared or run again.
    m_query.finish();
    const QString statement = text();
    // The statement is prepared again only when its text changes. The cached column indexes belong
    // to the old statement, so they are cleared with it.
    if (statement != m_prepared) {
        m_prepared.clear();
        m_columns.clear();
        m_query.setForwardOnly(true);
        if (!m_query.prepare(statement))
            throw dbError(m_db, m_query.lastError());
        m_prepared = statement;
    }
    // Parameters persist between runs, so a repeated run binds the same values unless SetParam
    // changed them.
    for (const auto &p : m_params)
        m_query.bindValue(p.first, p.second);
    if (!m_query.exec())
        throw dbError(m_db, m_query.lastError());
    m_eof = true;
    // After a successful select, Eof is false when the first row is already current; other
    // statements always leave Eof true.
    if (select)
        m_eof = !m_query.next();
}

void TQuery::Open() { run(true); }

int TQuery::ExecSQL()
{
    run(false);
    // Read before finish, which releases the statement.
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

// A NULL or unconvertible value gives 0. A double is clamped: 1e20 gives the qint64 maximum and
// NaN gives 0. The upper bound, written as a double, equals 2^63, so every value the type cannot
// hold is caught.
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
    // NULL maps to an empty QString instead of whatever toString makes of it.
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

// The outermost level reconnects a suspect connection and begins with the engine's statement. A
// nested level instead opens a savepoint named after the current depth; for example, the second
// level is KIVORA_TX1.
TTransaction::TTransaction(const QSqlDatabase &db) : m_db(db)
{
    const int depth = g_depth.value(m_db.connectionName());
    if (depth == 0)
        ensureConnected(m_db);
    if (!m_db.isOpen())
        throw DbError(QStringLiteral("データベースに接続されていません。"));
    if (depth > 0)
        m_savepoint = QStringLiteral("KIVORA_TX%1").arg(depth);
    // An injected failure throws before anything is begun, and the depth is raised only after
    // success, so a constructor that throws leaves no level counted.
    countOne(); // the begin is the sequence's first statement
    QSqlError e;
    if (!runPlain(m_db, m_savepoint.isEmpty() ? engine::beginSql(m_db) : QStringLiteral("SAVEPOINT ") + m_savepoint,
                  &e))
        throw dbError(m_db, e);
    g_depth[m_db.connectionName()] = depth + 1;
}

TTransaction::~TTransaction()
{
    if (!m_done)
        rollback();
}

bool TTransaction::active(const QSqlDatabase &db) { return g_depth.value(db.connectionName()) > 0; }

// Only connections marked suspect are touched. A connection still answering SELECT 1 is cleared;
// otherwise it is closed and opened again. If it will not reopen, the throw reports the host
// (localhost when none is set) with ConnectionLost.
void TTransaction::ensureConnected(QSqlDatabase &db)
{
    const QString name = db.connectionName();
    if (!g_suspect.contains(name))
        return;
    if (db.isOpen() && runPlain(db, QStringLiteral("SELECT 1"))) {
        g_suspect.remove(name);
        return;
    }
    db.close();
    if (!db.open())
        throw DbError(QStringLiteral("データベースサーバーに接続できません。\n%1\n（%2）")
                          .arg(db.hostName().isEmpty() ? QStringLiteral("localhost") : db.hostName(),
                               errorText(db.lastError()).trimmed()),
                      dbfail::ConnectionLost);
    g_suspect.remove(name);
}

void TTransaction::afterCommit(const QSqlDatabase &db, std::function<void()> done)
{
    // Queued per connection and run by finish only when the outermost sequence commits.
    g_afterCommit[db.connectionName()].push_back(std::move(done));
}

void TTransaction::finish(bool committed)
{
    m_done = true;
    const QString name = m_db.connectionName();
    // A nested level only lowers the depth. The outermost level removes the depth and takes the
    // callbacks, which runs them only after a commit and discards them after a rollback.
    if (g_depth.value(name) > 1) {
        --g_depth[name];
        return;
    }
    g_depth.remove(name);
    const std::vector<std::function<void()>> done = g_afterCommit.take(name);
    if (committed)
        for (const auto &f : done)
            f();
}

void TTransaction::rollback()
{
    // After a full disk or an I/O error SQLite may have rolled back already;
    // then these fail harmlessly.
    if (m_savepoint.isEmpty()) {
        QSqlError e;
        if (!runPlain(m_db, QStringLiteral("ROLLBACK"), &e))
            noteFailure(m_db, e);
    } else {
        // ROLLBACK TO keeps the savepoint open, so it is then released to leave the outer
        // transaction as it was.
        runPlain(m_db, QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
        runPlain(m_db, QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    }
    finish(false);
}

void TTransaction::Commit()
{
    // A second call after a commit or rollback does nothing.
    if (m_done)
        return;
    // An injected failure at the commit still rolls back before it propagates, so the depth is
    // lowered and no callback runs.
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
        // Thrown only after the rollback, so the depth and callbacks are already settled when the
        // caller sees the error.
        throw dbError(m_db, e);
    }
    finish(true);
}
