#include "base/FileIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#include <windows.h>
#endif

namespace fileio {

namespace {

std::atomic<qint64> g_writeLimit{-1};

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

QString errnoReason(int e, const QString &fallback)
{
    switch (e) {
    case ENOSPC:
        return QStringLiteral("ディスクの空き容量が足りません");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("ディスクの使用量の上限を超えました");
#endif
    case EACCES:
    case EPERM:
        return QStringLiteral("アクセスが許可されていません");
    case EROFS:
        return QStringLiteral("読み取り専用の場所です");
    case ENOENT:
        return QStringLiteral("フォルダがありません");
    case ENOTDIR:
        return QStringLiteral("途中にフォルダでないものがあります");
    case EISDIR:
        return QStringLiteral("フォルダです");
    case EIO:
        return QStringLiteral("入出力エラーが起きました");
    case EFBIG:
        return QStringLiteral("ファイルが大きすぎます");
    case ENAMETOOLONG:
        return QStringLiteral("名前が長すぎます");
    case EAGAIN:
        return QStringLiteral("すぐに読める状態ではありません");
    default:
        break;
    }
    if (e != 0)
        return QStringLiteral("エラー %1: %2").arg(e).arg(QString::fromLocal8Bit(std::strerror(e)));
    return fallback;
}

// Why a write to f failed; err is errno taken right after the failing call.
QString fileReason(const QFileDevice &f, int err = 0)
{
    // Qt reports a full disk (ENOSPC) as a resource error.
    if (f.error() == QFileDevice::ResourceError)
        return errnoReason(ENOSPC, QString());
    if (f.error() == QFileDevice::PermissionsError)
        return errnoReason(EACCES, QString());
    if (err != 0)
        return errnoReason(err, QString());
    return QStringLiteral("書き込みに失敗しました（%1）").arg(f.errorString());
}

// ---- platform: the few file calls Qt has no portable form of ----

#if defined(Q_OS_UNIX)

Kind kindOfMode(mode_t m)
{
    if (S_ISREG(m))
        return Kind::Regular;
    if (S_ISDIR(m))
        return Kind::Directory;
    if (S_ISLNK(m))
        return Kind::SymLink;
    if (S_ISFIFO(m))
        return Kind::Fifo;
    if (S_ISCHR(m) || S_ISBLK(m))
        return Kind::Device;
    return Kind::Other;
}

Kind platformKind(const QString &path, bool followLinks)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st = {};
    if ((followLinks ? ::stat(p.constData(), &st) : ::lstat(p.constData(), &st)) != 0)
        return Kind::Missing; // also a link whose target is missing, when following
    return kindOfMode(st.st_mode);
}

// Opens for reading without waiting on a FIFO or a device, and confirms on the
// open handle that it is a regular file (the path may have changed meanwhile).
bool platformOpenRegular(const QString &path, QFile &file, qint64 *size, QString *reason)
{
    // A file that claims to be empty is not even opened: the system's own
    // files that only look regular (/proc/kmsg) may do things on open or read.
    struct stat before = {};
    if (::stat(QFile::encodeName(path).constData(), &before) == 0 && S_ISREG(before.st_mode) && before.st_size == 0) {
        *size = 0;
        return true;
    }
    errno = 0;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *reason = QStringLiteral("開けません（%1）").arg(errnoReason(errno, QString()));
        return false;
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const Kind k = ::fstat(fd, &st) == 0 ? kindOfMode(st.st_mode) : Kind::Other;
        ::close(fd);
        *reason = kindReason(k == Kind::Regular ? Kind::Other : k);
        return false;
    }
    // Reads of a regular file never wait; blocking mode again keeps read() simple.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *size = qint64(st.st_size);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *reason = QStringLiteral("開けません（%1）").arg(file.errorString());
        return false;
    }
    return true;
}

bool platformSync(QFile &file, QString *reason)
{
    errno = 0;
    if (::fsync(file.handle()) == 0)
        return true;
    if (errno == EINVAL || errno == ENOTSUP)
        return true; // a file system without sync: nothing more to wait for
    *reason = errnoReason(errno, QStringLiteral("ディスクに書き込めません"));
    return false;
}

bool platformReplace(const QString &from, const QString &to, QString *reason)
{
    errno = 0;
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    *reason = errnoReason(errno, QStringLiteral("置き換えられません"));
    return false;
}

void platformSyncFolder(const QString &folder)
{
    // So that the rename itself survives a power cut; best effort.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

#else

Kind platformKind(const QString &path, bool followLinks)
{
    const QFileInfo info(path);
    if (!followLinks && info.isSymLink())
        return Kind::SymLink;
    if (!info.exists())
        return Kind::Missing;
    if (info.isDir())
        return Kind::Directory;
    if (info.isFile())
        return Kind::Regular;
    return Kind::Other;
}

bool platformOpenRegular(const QString &path, QFile &file, qint64 *size, QString *reason)
{
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("開けません（%1）").arg(file.errorString());
        return false;
    }
    *size = file.size();
    return true;
}

bool platformSync(QFile &file, QString *reason)
{
#if defined(Q_OS_WIN)
    const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    if (h != INVALID_HANDLE_VALUE && !FlushFileBuffers(h)) {
        *reason = QStringLiteral("ディスクに書き込めません");
        return false;
    }
#else
    Q_UNUSED(file);
    Q_UNUSED(reason);
#endif
    return true;
}

bool platformReplace(const QString &from, const QString &to, QString *reason)
{
#if defined(Q_OS_WIN)
    if (MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                    reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    *reason = QStringLiteral("置き換えられません（エラー %1）").arg(GetLastError());
    return false;
#else
    if (QFile::exists(to) && !QFile::remove(to)) {
        *reason = QStringLiteral("置き換えられません");
        return false;
    }
    if (QFile::rename(from, to))
        return true;
    *reason = QStringLiteral("置き換えられません");
    return false;
#endif
}

void platformSyncFolder(const QString &) {}

#endif

// The temporary file as the producer sees it: counts what went in, fails as
// a full disk would past the test limit, and keeps the first failure.
class TempOutput : public QIODevice
{
public:
    explicit TempOutput(QFile &file) : m_file(file) { QIODevice::open(QIODevice::WriteOnly); }

    bool isSequential() const override { return true; }
    qint64 written() const { return m_written; }
    const QString &failure() const { return m_failure; }

protected:
    qint64 readData(char *, qint64) override { return -1; }

    qint64 writeData(const char *data, qint64 len) override
    {
        if (!m_failure.isEmpty())
            return -1;
        const qint64 limit = g_writeLimit.load();
        qint64 accept = len;
        if (limit >= 0 && m_written + len > limit)
            accept = std::max<qint64>(0, limit - m_written);
        // A short write (the disk filled up part way) is tried again for the
        // rest, so that the call that fails says why.
        for (qint64 done = 0; done < accept;) {
            errno = 0;
            const qint64 n = m_file.write(data + done, accept - done);
            if (n <= 0) {
                m_failure = fileReason(m_file, errno);
                return -1;
            }
            done += n;
            m_written += n;
        }
        if (accept < len) {
            m_failure = errnoReason(ENOSPC, QString());
            return -1;
        }
        return len;
    }

private:
    QFile &m_file;
    qint64 m_written = 0;
    QString m_failure;
};

// A name in the target's folder that nothing else uses; dot-prefixed so it
// stays out of the way while it exists.
QString temporaryName(const QString &folder, const QString &fileName)
{
    const quint32 r = QRandomGenerator::global()->generate();
    return folder + QStringLiteral("/.") + fileName.left(100) + QLatin1Char('.') + QString::number(r, 36)
           + QStringLiteral(".tmp");
}

// Why this path cannot be written to (empty when it can): what it names now,
// and the folder it would go into.
QString targetReasonOf(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("ファイル名が空です");
    const QFileInfo info(path);
    if (info.fileName().isEmpty())
        return QStringLiteral("ファイル名がありません");
    const Kind k = kindOf(path, false);
    if (k != Kind::Missing && k != Kind::Regular)
        return kindReason(k);
    const Kind folder = kindOf(info.absolutePath(), true);
    if (folder == Kind::Missing)
        return QStringLiteral("保存先のフォルダがありません");
    if (folder != Kind::Directory)
        return QStringLiteral("保存先がフォルダではありません");
    return QString();
}

} // namespace

Kind kindOf(const QString &path, bool followLinks)
{
    if (path.isEmpty())
        return Kind::Missing;
    return platformKind(path, followLinks);
}

QString kindReason(Kind kind)
{
    switch (kind) {
    case Kind::Regular:
        return QString();
    case Kind::Missing:
        return QStringLiteral("ファイルがありません");
    case Kind::Directory:
        return QStringLiteral("フォルダです");
    case Kind::SymLink:
        return QStringLiteral("シンボリックリンクです（リンク先は置き換えません）");
    case Kind::Fifo:
        return QStringLiteral("名前付きパイプ（FIFO）です");
    case Kind::Device:
        return QStringLiteral("デバイスです");
    case Kind::Other:
        break;
    }
    return QStringLiteral("通常のファイルではありません");
}

bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray *data, QString *reason, Empty empty)
{
    QString why;
    auto fail = [&](const QString &r) {
        if (reason)
            *reason = r;
        return false;
    };
    const Kind k = kindOf(path, true);
    if (k != Kind::Regular)
        return fail(kindReason(k));
    QFile file;
    qint64 size = 0;
    if (!platformOpenRegular(path, file, &size, &why))
        return fail(why);
    if (size == 0) { // not read (and on Unix not even opened)
        if (empty == Empty::Refused)
            return fail(QStringLiteral("ファイルが空です"));
        if (data)
            data->clear();
        return true;
    }
    if (size > maxBytes)
        return fail(QStringLiteral("ファイルが大きすぎます（%1 バイトまで）").arg(maxBytes));
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("読み込めません（%1）").arg(file.errorString()));
    if (bytes.size() > maxBytes)
        return fail(QStringLiteral("ファイルが大きすぎます（%1 バイトまで）").arg(maxBytes));
    if (bytes.isEmpty() && empty == Empty::Refused)
        return fail(QStringLiteral("ファイルが空です"));
    if (data)
        *data = std::move(bytes);
    return true;
}

QString targetProblem(const QString &path) { return targetReasonOf(path); }

QString writeFailedMessage(const QString &path, const QString &reason)
{
    return QStringLiteral("ファイルを書き込めません。\n%1\n（%2）").arg(native(path), reason);
}

namespace {

// A producer's bytes in a checked, synced, closed temporary file beside
// `path`. Empty, with *reason, on failure (nothing left behind).
QString stageFile(const QString &path, const Producer &produce, QString *reason)
{
    auto fail = [&](const QString &why) {
        *reason = why;
        return QString();
    };
    const QString refused = targetReasonOf(path);
    if (!refused.isEmpty())
        return fail(refused);

    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    QFile temp;
    for (int attempt = 0; attempt < 16 && !temp.isOpen(); ++attempt) {
        temp.setFileName(temporaryName(folder, info.fileName()));
        errno = 0;
        if (temp.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        if (errno != EEXIST)
            return fail(QStringLiteral("一時ファイルを作れません（%1）").arg(errnoReason(errno, temp.errorString())));
    }
    if (!temp.isOpen())
        return fail(QStringLiteral("一時ファイルを作れません"));
    const QString tempPath = temp.fileName();
    auto discard = [&](const QString &why) {
        temp.close();
        QFile::remove(tempPath);
        return fail(why);
    };

    TempOutput out(temp);
    QString why;
    const bool made = produce(out, &why);
    if (!out.failure().isEmpty())
        return discard(out.failure());
    if (!made)
        return discard(why.isEmpty() ? QStringLiteral("内容を作れません") : why);
    if (out.written() <= 0)
        return discard(QStringLiteral("書き込む内容がありません"));
    errno = 0;
    if (!temp.flush())
        return discard(fileReason(temp, errno));
    if (!platformSync(temp, &why))
        return discard(why);
    temp.close();
    if (temp.error() != QFileDevice::NoError)
        return discard(fileReason(temp));
    if (QFileInfo(tempPath).size() != out.written())
        return discard(QStringLiteral("書き込んだ大きさが合いません"));
    return tempPath;
}

// Moves a staged file over `path`; on failure the staged file is removed.
bool placeFile(const QString &tempPath, const QString &path, QString *reason)
{
    auto discard = [&](const QString &why) {
        QFile::remove(tempPath);
        *reason = why;
        return false;
    };
    // Looked at again just before the move: never over a device, a FIFO, a
    // folder or a link that appeared meanwhile.
    const Kind now = kindOf(path, false);
    if (now != Kind::Missing && now != Kind::Regular)
        return discard(kindReason(now));
    if (now == Kind::Regular)
        QFile::setPermissions(tempPath, QFile::permissions(path));
    // Onto a free name the move must not replace whatever appears there.
    QString why;
    bool moved = false;
    if (now == Kind::Missing) {
        QFile move(tempPath);
        moved = move.rename(path);
        if (!moved)
            why = QStringLiteral("移動できません（%1）").arg(move.errorString());
    } else {
        moved = platformReplace(tempPath, path, &why);
    }
    if (!moved)
        return discard(why);
    platformSyncFolder(QFileInfo(path).absolutePath());
    return true;
}

} // namespace

bool writeFile(const QString &path, const Producer &produce, QString *error, QString *failure)
{
    QString reason;
    const QString staged = stageFile(path, produce, &reason);
    if (!staged.isEmpty() && placeFile(staged, path, &reason))
        return true;
    if (error)
        *error = writeFailedMessage(path, reason);
    if (failure)
        *failure = reason;
    return false;
}

bool writeFiles(const QList<FileToWrite> &files, QString *error)
{
    // Every file is made whole beside its target before the first is moved
    // into place, so a full disk or a refused target leaves none of them.
    QStringList staged;
    auto failed = [&](const QString &path, const QString &reason) {
        for (const QString &t : std::as_const(staged))
            QFile::remove(t);
        if (error)
            *error = writeFailedMessage(path, reason);
        return false;
    };
    for (const FileToWrite &f : files) {
        QString reason;
        const QString temp = stageFile(f.path, f.produce, &reason);
        if (temp.isEmpty())
            return failed(f.path, reason);
        staged << temp;
    }
    // A move that fails now takes back the ones already moved: none of the
    // set is left, rather than part of it.
    for (qsizetype i = 0; i < files.size(); ++i) {
        QString reason;
        if (!placeFile(staged[i], files[i].path, &reason)) {
            for (qsizetype j = 0; j < i; ++j)
                QFile::remove(files[j].path);
            staged = staged.mid(i + 1);
            return failed(files[i].path, reason);
        }
    }
    return true;
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error, QString *reason)
{
    return writeFile(
        path, [&bytes](QIODevice &out, QString *) { return out.write(bytes) == bytes.size(); }, error, reason);
}

void setWriteLimitForTesting(qint64 bytes) { g_writeLimit.store(bytes); }

} // namespace fileio
