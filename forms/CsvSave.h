#pragma once
// A CSV file written from a form: the save dialog through prompter(), the
// file written whole or not at all, and what was written said to the user.
#include <QByteArray>
#include <QString>

namespace csvsave {

// Asks where to save (proposing `fileName` in the documents folder), adds
// ".csv" when the name has no such suffix, writes `bytes` and says so (an
// information box naming the file and `what`, or an error box with the
// reason). The path written; empty when the user cancelled or it failed.
QString saveAs(const QString &caption, const QString &fileName, const QByteArray &bytes, const QString &what);

// "<management name>_<what>.csv", the name made fit for a file name.
QString proposedName(const QString &kanriNm, const QString &what);

} // namespace csvsave
