#pragma once
#include <QString>
#include <QStringList>

extern const char *const kSchemaSql;

// The statements of an SQL text, split at semicolons outside quotes and comments.
QStringList splitStatements(const QString &sql);

// The statements of the schema, one by one (tables, then the system row).
QStringList schemaStatements();

// Builds a new database file at `path` (which must not exist) with every
// table and the system row, marked with the current schema version. Returns an empty text, or SQLite's why not.
QString buildDatabase(const QString &path);

enum class InstallResult { Created, AlreadyPresent, Failed };

// Creates folder (with parents) and kivora.mdb in it with every table and the
// single M_SYSTEM row. An existing database is never touched. The file is
// built under a temporary name and renamed into place, so a failure leaves no
// half-made database behind. *message is one line for the user.
InstallResult installDataFolder(const QString &folder, QString *message);

// Creates every table, the system row and the version table in the empty
// database of the server at `url`, in one transaction. A database that
// holds our tables already is never touched. *message is one line.
InstallResult installServer(const QString &url, QString *message);
