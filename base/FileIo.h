#pragma once
// Reading and writing files whose path came from a user or from the database:
// the path may name a FIFO, a device, a folder or a symbolic link, and the
// disk may be full. Reads never block and are bounded; writes go to a
// temporary file beside the target and replace it only once they are whole.
#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class QIODevice;

namespace fileio {

// What a path names. `followLinks` false looks at a symbolic link itself.
enum class Kind { Missing, Regular, Directory, SymLink, Fifo, Device, Other };
Kind kindOf(const QString &path, bool followLinks);

// Why a path of this kind cannot be used as a file ("フォルダです", …);
// empty for a regular file.
QString kindReason(Kind kind);

// Reads a regular file whole. Anything else (a FIFO, a device, a folder, or a
// symbolic link to one) is refused before it is opened; the file is opened
// without blocking and is never read beyond maxBytes. A file that claims to
// be empty is never read: files of the system's own that are not real files
// (/proc) claim that and could block; it is refused, or with
// Empty::Allowed read as no bytes. On failure *reason is a short Japanese
// reason without the path (the caller's message names the file).
enum class Empty { Refused, Allowed };
bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray *data, QString *reason,
                     Empty empty = Empty::Refused);

// Fills the temporary file. Returns false, with a Japanese reason, when the
// content cannot be made; a failed write is noticed by writeFile itself.
using Producer = std::function<bool(QIODevice &out, QString *reason)>;

// Writes `path` through a temporary file in the same folder: the producer's
// bytes are checked (each write, flush, the size on disk), synced and closed,
// and only then moved over the target. A target that exists and is not a
// regular file (a folder, a FIFO, a device, a symbolic link) is refused, so a
// device or a link's target is never replaced. On failure the temporary file
// is removed, the target is left as it was, and *error is a Japanese message
// naming the path and the reason, and *reason the reason alone.
bool writeFile(const QString &path, const Producer &produce, QString *error, QString *reason = nullptr);
bool writeFile(const QString &path, const QByteArray &bytes, QString *error, QString *reason = nullptr);

// A set of files that belong together (the pages of one document): each is
// staged as writeFile stages it, and only when all are whole are they moved
// into place. On failure none of the set is left (a file of the set already
// moved is removed again), and *error names the file and the reason.
struct FileToWrite
{
    QString path;
    Producer produce;
};
bool writeFiles(const QList<FileToWrite> &files, QString *error);

// Why `path` cannot be written to as it stands (empty when it can): an empty
// name, something there that is not a regular file, or no folder for it.
// writeFile checks the same; callers with costly content ask first.
QString targetProblem(const QString &path);

// The message of a file that could not be written.
QString writeFailedMessage(const QString &path, const QString &reason);

// Tests: the temporary file accepts at most this many bytes and then fails as
// a full disk would (negative: no limit).
void setWriteLimitForTesting(qint64 bytes);

} // namespace fileio
