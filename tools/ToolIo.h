#pragma once
// What every kivora-tool command shares: its two output streams, the usage
// refusal, the data folder and the shared database connection.
#include "store/Snapshot.h"
#include "store/UntDM.h"

#include <QString>

#include <optional>

class TplPrev;

namespace toolio {

// A line (or a box text: its "\r\n" become plain line feeds) on stderr.
void err(const QString &text);
// A line on stdout.
void out(const QString &line);
// The usage line on stderr; the exit code of wrong arguments (2).
int usage(const QString &line);

// The data folder given, or the user's when none was; ends with a separator.
// False, with the message on stderr, when there is none.
bool resolveDataFolder(QString &folder);
// The --database given to this run (any command takes it); it wins over
// KIVORA_DATABASE and the user settings (store/DbLocation.h).
void setDatabaseOption(const QString &location);
// Takes "--database LOCATION" out of `args`; false (usage) when it has no value.
bool takeDatabaseOption(QStringList &args);
// The database to open for a data folder (the folder ends with a
// separator): the one chosen, else the folder's kivora.mdb. A file path or
// a server URL.
QString databasePath(const QString &folder);
// True, with the refusal on stderr, when the chosen database is a server:
// `what` (a file operation) works on the data folder's file only.
bool refuseServer(const QString &folder, const QString &advice);
// A database error while reading, with the file it came from.
QString databaseReadError(const QString &folder, const QString &why);
// A refused write: the database file and the cause in Japanese (SQLite's
// own text only when there is no cause to name).
QString databaseWriteError(const QString &folder, const DbError &e);

// A reception number argument (1..99999999); 0 when it is not one.
int receptionNumber(const QString &arg);
// What a command that writes the pages of one reception takes:
// "N --out FILE [--ops FILE.json] [--data-folder DIR]".
struct PageOptions
{
    int kanriNo = 0;
    QString folder, outPath, opsPath;
};
// Nullopt on a reception number that is none, an option it does not know, or
// one without its value (an empty value is none: a script's unset variable
// must not mean the default data folder).
std::optional<PageOptions> pageOptions(const QStringList &args);

// The whole reception from the data folder's database, read before anything
// is drawn or written and the database closed again; nullopt, with the
// message on stderr, when it cannot be read or is not registered.
std::optional<rec::ReceptionSnapshot> loadReception(const QString &folder, int kanriNo);

// A document of several pages written as the list and the place cards are:
// FILE.pdf whole, or FILE.png as FILE-1.png, FILE-2.png, …, with the
// recording in opsPath (may be empty) beside them, all or none; pages an
// earlier, longer run left under the same name go. Every file written is
// said on stdout. The exit code: 0 when written, else 1 with the reason.
int writeDocument(const TplPrev &doc, const QString &outPath, const QString &opsPath);

// The database of a data folder as the shared connection while this lives.
// When it cannot be opened, the reason is on stderr and isOpen() is false.
class SharedDatabase
{
public:
    explicit SharedDatabase(const QString &folder);
    ~SharedDatabase();
    SharedDatabase(const SharedDatabase &) = delete;
    SharedDatabase &operator=(const SharedDatabase &) = delete;
    bool isOpen() const { return m_open; }

private:
    TdmMAIN m_dm;
    bool m_open = false;
};

} // namespace toolio
