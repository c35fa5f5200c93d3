#pragma once
// Where the database is: the data folder's kivora.mdb, another file, or a
// PostgreSQL server named by a URL. Kivora never keeps a password: libpq
// reads it from the user's password or service file (PGPASSFILE,
// PGSERVICEFILE) as every PostgreSQL client does.
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace dbloc {

// The environment variable and the user settings key that choose it.
inline constexpr const char *EnvName = "KIVORA_DATABASE";
inline constexpr const char *SettingsKey = "database/database";

// A PostgreSQL URL taken apart:
//   postgresql://user@host:port/dbname?sslmode=require
//   postgresql://user@/dbname?host=/run/postgresql (a socket folder)
//   postgresql://%2Frun%2Fpostgresql/dbname        (the same, encoded)
struct ServerUrl
{
    QString user;
    QString host; // a name, an address, or a socket folder (starts with '/'); empty: libpq's default
    int port = -1;
    QString dbname;
    QList<QPair<QString, QString>> options; // every other parameter, as libpq names them

    // "host/dbname" for the status bar and messages; the socket folder as host.
    QString describe() const;
};

// Starts with postgresql:// or postgres://.
bool isServerUrl(const QString &location);
// The URL taken apart; nullopt with *why (Japanese) for a malformed one or
// one that holds a password.
std::optional<ServerUrl> parseServerUrl(const QString &url, QString *why);

// The location to open: `option` (kivora-tool's --database) when given,
// else KIVORA_DATABASE, else database= in the [database] group of the user
// settings (Kivora.conf), else `defaultFile`. The option wins over the
// environment: a command line says what it means for this one run.
QString chosen(const QString &option, const QString &defaultFile);
// The same without an option, as the program chooses.
inline QString chosen(const QString &defaultFile) { return chosen(QString(), defaultFile); }

// What to show the user: the file's native path, or host/dbname.
QString describe(const QString &location);

// Adds a connection named `name` on the server (QPSQL) with every part of
// `url` set, not yet opened. The caller removes it.
QSqlDatabase addServerConnection(const ServerUrl &url, const QString &name);

} // namespace dbloc
