#pragma once
// The data module: the one shared database connection and the query object
// every form uses on it.
#include "store/DbError.h"
#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>
#include <memory>

class TdmMAIN
{
public:
    static constexpr const char *ConnectionName = "ADOCMDB";
    // How long a statement waits for a lock another program holds before it
    // fails with "database is locked": long enough for a save elsewhere to
    // finish, short enough that nobody stares at a frozen window.
    static constexpr int BusyTimeoutMs = 3000;

    // How OpenDatabase asks for the file. The program always asks ReadWrite;
    // SQLite falls back to reading a write-protected file by itself. ReadOnly
    // gives such a connection on purpose (where the user could write anyway).
    enum class Access { ReadWrite, ReadOnly };
    Access openAccess = Access::ReadWrite;

    TdmMAIN();
    ~TdmMAIN();
    TdmMAIN(const TdmMAIN &) = delete;
    TdmMAIN &operator=(const TdmMAIN &) = delete;

    // Opens an existing database file read-write; never creates it. Proves
    // the file usable with one read of M_SYSTEM (waiting for another
    // program's lock as a save does). A database of an earlier version is
    // brought up to date, a checked copy kept first; a later one is refused. On failure the connection is closed,
    // *error says why in Japanese (what, the file, the cause), and the folder
    // is left as it was.
    //
    // `path` may also be a PostgreSQL URL (store/DbLocation.h): then the
    // server's database opens, refused when it is not reachable (*error
    // names the host and the cause), holds no Kivora tables, or is of a
    // later version; one of an earlier version is brought up to date.
    bool OpenDatabase(const QString &path, QString *error = nullptr);
    void Close();
    bool isOpen() const;
    // The open database takes no writes (a write-protected file, read-only media).
    bool isReadOnly() const { return m_readOnly; }
    // SQLite's result code of the last failed OpenDatabase; 0 when the file
    // was missing or the code is unknown.
    int openErrorCode() const { return m_openCode; }
    // What kind of failure the last failed OpenDatabase was. TooNew: made by
    // a later version, left untouched; Outdated: of an earlier version and
    // could not be brought up to date (nothing changed).
    // Unreachable: a server that did not answer or let us in.
    enum class OpenFailure {
        None,
        Missing,
        NotAFile,
        Empty,
        NotOurs,
        InUse,
        Damaged,
        TooNew,
        Outdated,
        Unreachable,
        Other
    };
    OpenFailure openFailure() const { return m_failure; }
    // The checked copy kept before the last OpenDatabase brought an earlier
    // version's database up to date; empty when it did not.
    QString upgradeCopy() const { return m_upgradeCopy; }

    QSqlDatabase ADOCMDB() const;
    // The database open (or last tried): a file path or a server URL.
    QString location() const { return m_location; }
    // It is a PostgreSQL server.
    bool isServer() const;
    // For the user: the file's path, or host/dbname of a server.
    QString describe() const;

private:
    // Adds the shared connection on the server of `url` and proves it ours.
    bool connectServer(const QString &url, QString *why);
    // Adds the shared connection on the file and proves it usable; `file`
    // names it in messages.
    bool connect(const QString &absolutePath, const QString &file, Access access, QString *why);
    // Opens a rolled-back private copy of a write-protected database with a
    // hot journal, read-only.
    bool openRecovered(const QString &absolutePath, const QString &file, QString *why);
    // Brings a database of an earlier version up to date (a copy kept in
    // the backup folder of dataFolder first); refuses a later version.
    bool upToDate(const QString &dataFolder, const QString &file, QString *why);

    bool m_added = false;
    bool m_readOnly = false;
    int m_openCode = 0;
    OpenFailure m_failure = OpenFailure::None;
    QString m_upgradeCopy;
    QString m_location;
    std::unique_ptr<QTemporaryDir> m_recovered;
};

// The shared data module; set while the program (or a test) runs.
TdmMAIN *dmMAIN();
void setDmMAIN(TdmMAIN *dm);

// A query object bound to the shared connection. Statements are built line by
// line and sent joined by "\n"; values go in as named parameters only.
class TQuery
{
public:
    TQuery();
    explicit TQuery(const QSqlDatabase &db);

    // Closes the result and clears the statement text and parameters.
    void Close();
    TQuery &Add(const QString &line);
    TQuery &operator<<(const QString &line) { return Add(line); }
    void SetParam(const QString &name, const QVariant &value);
    QString text() const { return m_lines.join(QLatin1Char('\n')); }
    const QSqlDatabase &database() const { return m_db; }

    // Runs a statement that returns rows and stands on the first one.
    void Open();
    // Runs a statement that returns no rows. Returns the rows affected.
    int ExecSQL();

    bool Eof() const;
    void Next();

    // Test seam for write sequences. Counts every statement of a write from
    // now on (ExecSQL anywhere; anything run while a TTransaction is open,
    // its begin and commit included) and makes the k-th of them fail as if
    // SQLite had answered `code`, before it runs. k = 0 only counts; k < 0
    // switches the seam off (the program never switches it on).
    static void FailStatement(int k, int code = 1);
    // The same seam running `action` just before the k-th statement runs,
    // which then runs as usual (a connection cut in the middle of a save).
    static void BeforeStatement(int k, std::function<void()> action);
    static int StatementsCounted();
    // Counts one such statement about to run on `db`, throwing the injected
    // failure when it is the one; `write` says it is a write outside of any
    // transaction. For the writers that run their own QSqlQuery too.
    static void CountStatement(const QSqlDatabase &db, bool write = false);
    // This query's statements are bookkeeping outside any save (a lease):
    // the seam above neither counts nor fails them.
    void Uncounted() { m_counted = false; }

    QVariant Field(const QString &name) const;
    bool IsNull(const QString &name) const;
    // NULL reads as 0 and as an empty text. Integers are read whole (64-bit);
    // a real is cut toward zero and held within that range, a text that is
    // no number reads as 0.
    qint64 AsInteger(const QString &name) const;
    QString AsString(const QString &name) const;

private:
    void run(bool select);

    QSqlDatabase m_db;
    QSqlQuery m_query;
    QStringList m_lines;
    QList<QPair<QString, QVariant>> m_params;
    bool m_eof = true;
    bool m_counted = true;
    // The statement text m_query holds prepared: a statement run again with
    // new values (one insert per row) is prepared once.
    QString m_prepared;
    // Column indexes of the current result by name, filled as they are asked.
    mutable QHash<QString, int> m_columns;
};

// One write sequence: everything between construction and Commit() happens
// whole or not at all. Rolled back on destruction unless committed. The
// write lock is taken at the start (waiting for another program as long as
// the busy timeout), so a sequence never fails half-way for a lock. Inside
// another transaction it is a savepoint of it.
class TTransaction
{
public:
    TTransaction();
    explicit TTransaction(const QSqlDatabase &db);
    ~TTransaction();
    TTransaction(const TTransaction &) = delete;
    TTransaction &operator=(const TTransaction &) = delete;
    void Commit();

    // A write sequence is open on `db`.
    static bool active(const QSqlDatabase &db);

    // A server connection that failed in a way that may have cut it is
    // tried again before the next statement outside of a write sequence
    // runs, and opened anew when it no longer answers; throws DbError
    // (ConnectionLost) when the server cannot be reached. Nothing for a file.
    static void ensureConnected(QSqlDatabase &db);

    // Runs `done` once the outermost write sequence open on `db` has been
    // committed; never when it is rolled back.
    static void afterCommit(const QSqlDatabase &db, std::function<void()> done);

private:
    void rollback();
    void finish(bool committed);

    QSqlDatabase m_db;
    QString m_savepoint; // empty for the outermost transaction
    bool m_done = false;
};
