#pragma once
// The one exception type of the storage layer: forms catch it without
// knowing the connection.
#include <QString>

#include <stdexcept>

// A database error nobody caught inside a form: it ends the current action
// and the application shows the database's text in an error box.
class DbError : public std::runtime_error
{
public:
    // code: SQLite's result code as the driver reports it (0 when unknown);
    // dbfail::causeText (DbFailure.h) says what it means for the user.
    explicit DbError(const QString &message, int code = 0);
    QString message() const { return m_message; }
    int code() const { return m_code; }

private:
    QString m_message;
    int m_code = 0;
};
