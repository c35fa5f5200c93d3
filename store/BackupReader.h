#pragma once
// Reads the rows of a database file that is to be put back, trusting nothing
// in it: only real tables of our names and columns are read, views and
// triggers are never run, and every row is checked as the forms would read
// it before anyone gets it.
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class QSqlQuery;

namespace backupfile {

struct Column
{
    QString name;
    bool integer = false; // INTEGER; otherwise TEXT
    bool key = false;     // part of the primary key: never NULL
    QString declaration;  // type, NOT NULL and DEFAULT as an added column takes them
    QString defaultSql;   // the default as SQL; empty: NULL
    int since = 0;        // the schema version that brought it (store/SchemaVersion.h)
};

struct Table
{
    QString name;
    QList<Column> columns;
    QString createSql;
    int since = 0;
    QStringList columnNames() const;
};

// Our tables as the installer's schema makes them, in its order.
const QList<Table> &tables();

// The schema version of the database open on `q`'s connection; -1 when unknown.
int fileVersion(QSqlQuery &q);

// How long a restore may read before it gives up.
constexpr int TimeLimitMs = 120000;

// Receives one checked row: integers as qint64, texts as QString, NULL as an
// invalid QVariant, in the order of table.columns. Returns false (and says
// why) to stop the read.
using RowSink = std::function<bool(const Table &table, const QVariantList &values, QString *why)>;

// Reads every row of our tables from `path` and hands each to `sink`. A file
// of an earlier version gives the defaults for what it lacks; one of a later
// version is refused. Returns
// an empty text when all were read, otherwise why the file is refused (in
// Japanese, without the file's name). Stops once `deadline` has passed.
QString read(const QString &path, const RowSink &sink, QDeadlineTimer deadline = QDeadlineTimer(TimeLimitMs));

} // namespace backupfile
