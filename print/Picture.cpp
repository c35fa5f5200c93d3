#include "print/Picture.h"

#include "base/FileIo.h"

#include <QBuffer>
#include <QImageReader>

#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>

PictureError::PictureError(const QString &path, const QString &message)
    : std::runtime_error(message.toStdString()), m_path(path), m_message(message)
{}

namespace picture {

namespace {

QString unreadable(const QString &path, const QString &why)
{
    return QStringLiteral("画像ファイルを読み込めません。\n%1\n(%2)").arg(path, why);
}

// libjpeg ends the process from its default error_exit; ours jumps back
// to the decoder with the library's message instead.
struct JpegError
{
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<JpegError *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// libjpeg's warnings are about corrupt data (a bad code, data cut short, a
// marker in the middle of the picture): it would go on, filling the rest with
// grey, and call the result a picture. Those end the decoding. Only the
// warnings about headers that do not change the pixels are let through.
void jpegMessage(j_common_ptr cinfo, int level)
{
    if (level != -1)
        return; // trace messages
    switch (cinfo->err->msg_code) {
    case JWRN_JFIF_MAJOR:  // a newer JFIF version number
    case JWRN_ADOBE_XFORM: // an unknown colour transform code, decoded as the default
    case JWRN_BOGUS_ICC:   // a colour profile we do not use
        return;
    default:
        jpegErrorExit(cinfo);
    }
}

// libjpeg speaks English; the user is told the cause in Japanese, with the
// library's own words kept after it for whoever looks into the file.
QString jpegReason(int code, const char *libraryText)
{
    QString cause;
    switch (code) {
    case JERR_NO_SOI:
        cause = QStringLiteral("JPEG の画像ではありません");
        break;
    case JWRN_JPEG_EOF:
    case JERR_INPUT_EOF:
    case JERR_INPUT_EMPTY:
        cause = QStringLiteral("JPEG のデータが途中で終わっています");
        break;
    case JERR_BAD_PRECISION:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_NOTIMPL:
        cause = QStringLiteral("この JPEG の形式には対応していません");
        break;
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW:
        cause = QStringLiteral("画像が大きすぎます");
        break;
    default:
        cause = QStringLiteral("JPEG のデータが壊れています");
    }
    return QStringLiteral("%1。詳細：%2").arg(cause, QString::fromLocal8Bit(libraryText));
}

// The least entropy-coded data that can fill `blocks` 8 × 8 blocks: with
// Huffman codes every block takes at least one bit (its DC code; sequential
// scans add an end-of-block code). Arithmetic coding can go below that, so it
// gets a far looser floor. A header claiming more than the file can fill is
// refused before anything is allocated for it.
qint64 leastDataFor(qint64 blocks, bool arithmetic) { return arithmetic ? blocks / 1024 : blocks / 8; }

} // namespace

bool isJpegName(const QString &path) { return path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive); }

QImage loadJpeg(const QString &path, qint64 maxPixels)
{
    // The whole file is read first so that no FILE* (and no C runtime
    // difference between platforms) crosses the longjmp.
    return decodeJpeg(readPictureFile(path), path, maxPixels);
}

QByteArray readPictureFile(const QString &path)
{
    QByteArray data;
    QString why;
    if (!fileio::readRegularFile(path, MaxFileBytes, &data, &why))
        throw PictureError(path, unreadable(path, why));
    return data;
}

QImage decodeJpeg(const QByteArray &data, const QString &path, qint64 maxPixels)
{
    if (data.isEmpty())
        throw PictureError(path, unreadable(path, QStringLiteral("ファイルが空です")));

    jpeg_decompress_struct cinfo{};
    JpegError jerr{};
    cinfo.err = jpeg_std_error(&jerr.mgr);
    jerr.mgr.error_exit = jpegErrorExit;
    jerr.mgr.emit_message = jpegMessage;

    // Everything the jump may skip over lives outside this frame's
    // automatic objects with destructors: the image is built afterwards.
    QImage *volatile result = nullptr;
    volatile bool tooLarge = false;
    volatile bool tooLittleData = false;
    if (setjmp(jerr.jump)) {
        jpeg_destroy_decompress(&cinfo);
        delete result;
        throw PictureError(path, unreadable(path, jpegReason(jerr.mgr.msg_code, jerr.message)));
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);

    const qint64 pixels = qint64(cinfo.image_width) * qint64(cinfo.image_height);
    qint64 blocks = 0;
    for (int c = 0; c < cinfo.num_components; ++c)
        blocks += qint64(cinfo.comp_info[c].width_in_blocks) * cinfo.comp_info[c].height_in_blocks;
    if (pixels <= 0 || pixels > maxPixels) {
        tooLarge = true;
    } else if (qint64(cinfo.src->bytes_in_buffer) < leastDataFor(blocks, cinfo.arith_code)) {
        tooLittleData = true;
    } else {
        const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
        cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBX;
        jpeg_start_decompress(&cinfo);
        // Four bytes a pixel either way; CMYK rows are turned into RGB below.
        result = new QImage(int(cinfo.output_width), int(cinfo.output_height),
                            cmyk ? QImage::Format_RGB32 : QImage::Format_RGBX8888);
        if (result->isNull()) {
            tooLarge = true;
            jpeg_abort_decompress(&cinfo);
        } else {
            while (cinfo.output_scanline < cinfo.output_height) {
                const int y = int(cinfo.output_scanline);
                JSAMPROW row = result->scanLine(y);
                jpeg_read_scanlines(&cinfo, &row, 1);
                if (cmyk) {
                    // Adobe stores CMYK inverted: each value is already 255 - ink.
                    auto *px = reinterpret_cast<QRgb *>(row);
                    for (int x = 0; x < result->width(); ++x) {
                        const uchar *c = row + 4 * x;
                        const int k = c[3];
                        px[x] = qRgb(c[0] * k / 255, c[1] * k / 255, c[2] * k / 255);
                    }
                }
            }
            jpeg_finish_decompress(&cinfo);
        }
    }
    jpeg_destroy_decompress(&cinfo);

    std::unique_ptr<QImage> owned(result);
    if (tooLarge)
        throw PictureError(path, unreadable(path, QStringLiteral("画像が大きすぎます")));
    if (tooLittleData)
        throw PictureError(path, unreadable(path, QStringLiteral("画像のデータが見出しの大きさ（%1 × %2）に足りません")
                                                      .arg(cinfo.image_width)
                                                      .arg(cinfo.image_height)));
    return owned->convertToFormat(QImage::Format_RGB32);
}

namespace {
// The kind of picture by its first bytes, as Qt names the format: only the
// kinds the picture dialogs offer, empty for anything else. Told here rather
// than by Qt, which would let every image plugin installed on the machine
// (TIFF, WebP, MNG, ICNS, TGA, …) look at the file and decode it.
QByteArray pictureKind(const QByteArray &data)
{
    if (data.startsWith("\xFF\xD8"))
        return "jpeg"; // under any name, through our decoder
    if (data.startsWith("\x89PNG\r\n\x1A\n"))
        return "png";
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return "gif";
    if (data.startsWith("BM"))
        return "bmp";
    if (data.startsWith(QByteArray("\0\0\1\0", 4)) || data.startsWith(QByteArray("\0\0\2\0", 4)))
        return "ico"; // icons and cursors
    return {};
}
} // namespace

QImage load(const QString &path, qint64 maxPixels)
{
    // Only plain files, opened without waiting and read within a limit: a
    // folder, a device or a pipe chosen by mistake would otherwise be read
    // without end or block the program.
    return decode(readPictureFile(path), path, maxPixels);
}

QImage decode(const QByteArray &data, const QString &path, qint64 maxPixels)
{
    const QByteArray kind = pictureKind(data);
    if (isJpegName(path) || kind == "jpeg")
        return decodeJpeg(data, path, maxPixels);
    if (kind.isEmpty())
        throw PictureError(
            path,
            unreadable(path, QStringLiteral(
                                 "対応していない画像の形式です。JPEG、ビットマップ、アイコン、PNG、GIF が使えます")));

    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, kind);
    reader.setAutoDetectImageFormat(false); // that reader and no other
    // Qt's limit is in megabytes of decoded image (4 bytes a pixel).
    reader.setAllocationLimit(int(qMin<qint64>(maxPixels * 4 / (1024 * 1024) + 1, INT_MAX)));
    // A top-down bitmap reports a negative height.
    const QSize size = reader.size();
    if (qAbs(qint64(size.width())) * qAbs(qint64(size.height())) > maxPixels)
        throw PictureError(path, unreadable(path, QStringLiteral("画像が大きすぎます")));
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw PictureError(path, unreadable(path, reader.errorString()));
    // The header's size is not always known before reading (and a reader may
    // return more than it said): the limit holds for what was read.
    if (qint64(image.width()) * image.height() > maxPixels)
        throw PictureError(path, unreadable(path, QStringLiteral("画像が大きすぎます")));
    return image;
}

} // namespace picture
