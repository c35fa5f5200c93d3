#pragma once
// Loading of the pictures a chart draws: JPEG through libjpeg-turbo, the
// other formats (BMP, ICO, PNG, GIF) through Qt's image readers; any other
// kind is refused. A file that cannot be read becomes a PictureError naming
// it, never a crash.
#include <QImage>
#include <QString>

#include <stdexcept>

class PictureError : public std::runtime_error
{
public:
    PictureError(const QString &path, const QString &message);
    QString path() const { return m_path; }
    QString message() const { return m_message; } // Japanese, names the file

private:
    QString m_path;
    QString m_message;
};

namespace picture {

// Pictures larger than this are refused before any pixel is allocated.
constexpr qint64 MaxPixels = 100'000'000;
// Picture files larger than this are not read.
constexpr qint64 MaxFileBytes = 512LL * 1024 * 1024;

// True when the name ends in ".jpg" in any case (such files are JPEG).
bool isJpegName(const QString &path);

// Decodes a JPEG file with libjpeg; throws PictureError.
QImage loadJpeg(const QString &path, qint64 maxPixels = MaxPixels);

// Loads any supported picture; throws PictureError. Only a regular file is
// read (never a FIFO, a device or a folder), without blocking, within
// MaxFileBytes.
QImage load(const QString &path, qint64 maxPixels = MaxPixels);

// The same from bytes already read; `path` names the picture in messages and
// decides by its extension, as load does. Throws PictureError.
QImage decode(const QByteArray &data, const QString &path, qint64 maxPixels = MaxPixels);
QImage decodeJpeg(const QByteArray &data, const QString &path, qint64 maxPixels = MaxPixels);

// The bytes of a picture file, read as load reads them; throws PictureError.
QByteArray readPictureFile(const QString &path);

} // namespace picture
