#pragma once
// Every reception from one database to another, each a file or a server:
// how a venue moves its file onto the server, and how a server's database
// is kept as a file.
#include <QString>

namespace dbcopy {

struct Result
{
    bool ok = false;
    int receptions = 0; // D_HED rows copied
    qint64 rows = 0;    // rows of every table copied
    QString message;    // Japanese, for the user: what was done or why not
};

// Reads every row of our tables from `from` (a file of this or an earlier
// version, or a server of this version), then writes them to `to` in one
// transaction: the target's rows are replaced, which is refused when it
// holds receptions unless `replace`. A target file that does not exist is
// made (and left only when the copy succeeded); a server must have been
// made with kivora-tool init. On any failure the target is as it was.
Result copyAll(const QString &from, const QString &to, bool replace);

} // namespace dbcopy
