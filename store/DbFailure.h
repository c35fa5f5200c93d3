#pragma once
// Why a database statement failed, in words for the user: the one place that
// turns SQLite's result codes into Japanese causes.
#include <QString>

class DbError;
class QSqlError;

namespace dbfail {

// SQLite's primary result codes that the user can act on.
enum Code {
    Perm = 3,
    Busy = 5,
    Locked = 6,
    NoMem = 7,
    ReadOnly = 8,
    IoErr = 10,
    Corrupt = 11,
    Full = 13,
    CantOpen = 14,
    NotADb = 26,
    // Beyond SQLite's codes: a server's failures that have no file
    // counterpart (low bytes SQLite never uses).
    ConnectionLost = 200,
    // Not a driver's: a save refused as the reception was saved elsewhere
    // since it was loaded (rec::stampRevision).
    Stale = 201,
};

// The code of a PostgreSQL SQLSTATE ("23505", "08006") in the terms above:
// the SQLite code of the same meaning, ConnectionLost, or 1 (an SQL error).
int fromSqlState(const QString &state);

// The primary code of a driver's code: extended codes keep it in the low byte.
int primary(int code);
// The code a failed statement reported (0 when the driver gave none); a
// server's SQLSTATE is turned into the code of the same meaning.
int codeOf(const QSqlError &e);

// One line naming the cause ("原因：…"), empty for a code that tells the
// user nothing they could act on (a refused value, a plain SQL error).
QString causeText(int code);

// A form's own failure text, followed on a line of its own by the cause
// when there is one; the text alone otherwise.
QString withCause(const QString &text, int code);
QString withCause(const QString &text, const DbError &e);

// The file is damaged, or not a database at all.
bool isDamage(int code);

} // namespace dbfail
