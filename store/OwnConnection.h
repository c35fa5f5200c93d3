#pragma once
// A connection of its own on a database file or a server (a PostgreSQL URL,
// store/DbLocation.h), apart from the shared one, let go when it ends. Never
// creates a file that is not there.
#include <QSqlDatabase>
#include <QString>

class QSqlError;

class OwnConnection
{
public:
    enum class Access { ReadOnly, ReadWrite };
    OwnConnection(const QString &path, Access access);
    ~OwnConnection();
    OwnConnection(const OwnConnection &) = delete;
    OwnConnection &operator=(const OwnConnection &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    // Why it did not open: SQLite's text with the cause in Japanese.
    QString error() const { return m_error; }
    int errorCode() const { return m_code; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    // SQLite's text of a failed statement followed by its cause in Japanese.
    static QString sqlText(const QSqlError &e);

private:
    void openServer(const QString &url);

    QString m_name;
    QString m_error;
    int m_code = 0;
};
