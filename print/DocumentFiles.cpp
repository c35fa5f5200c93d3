/*
 * Writes a TplPrev to files: a PDF through QPdfWriter, PNG images of one page or of every page,
 * and a JSON dump of the frame and the drawing operations. Sizes are in page units of 0.1 mm, so
 * 254 units make an inch and pixel sizes follow from the dpi. Each PNG path checks a page with
 * pngProblem before renderImage draws it. The PDF path logs the glyphs it draws, so
 * completePdfTextMaps can add their text before fileio writes the file.
 */
#include "print/TplPrev.h"

#include "base/FileIo.h"
#include "print/PdfTextMap.h"

#include <QBuffer>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>

#include <climits>
#include <cmath>

bool TplPrev::savePdf(const QString &path, QString *error) const
{
    // A target that can never be written is said before the work.
    const QString refused = fileio::targetProblem(path);
    if (!refused.isEmpty()) {
        if (error)
            *error = fileio::writeFailedMessage(path, refused);
        return false;
    }
    // Written in memory first: nothing reaches the disk until the writer has
    // finished, and the text map can still be completed.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    PdfGlyphLog glyphs;
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(TplSetPrinter::PdfPrinterDpi);
        writer.setCreator(QStringLiteral("Kivora"));
        writer.setTitle(m_title);
        QPageLayout layout;
        // With a printer and no explicit frame, the printer's page size and orientation are used.
        // Otherwise the paper comes from the frame in millimetres: PaperW 2100 gives 210 mm, and
        // ExactMatch keeps Qt from swapping in a nearby standard size.
        if (m_printer && !m_explicitFrame) {
            layout = QPageLayout(m_printer->pageSize(), m_printer->orientation(), QMarginsF(0, 0, 0, 0));
        } else {
            const QPageSize size(QSizeF(m_frame.PaperW / 10.0, m_frame.PaperH / 10.0), QPageSize::Millimeter, QString(),
                                 QPageSize::ExactMatch);
            layout = QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
        }
        // The minimum margins are zeroed first, so the zero margins set next are not held above a
        // minimum.
        layout.setMinimumMargins(QMarginsF(0, 0, 0, 0));
        layout.setMargins(QMarginsF(0, 0, 0, 0));
        if (!writer.setPageLayout(layout)) {
            if (error)
                *error = QStringLiteral("用紙を設定できません。");
            return false;
        }
        if (!renderTo(writer, error, &glyphs))
            return false;
    }
    // The glyph log lets completePdfTextMaps add text for glyphs the writer's own map left out;
    // when nothing changes, it hands back the bytes as written.
    return fileio::writeFile(path, completePdfTextMaps(buffer.data(), glyphs).pdf, error);
}

QSize TplPrev::imageSize(int dpi) const
{
    // Returns an empty QSize for a bad dpi or a frame with no paper. Sides are rounded up: PaperW
    // 2100 at 300 dpi is 2100 × 300 / 254 = 2480.3, so 2481 pixels. qint64 keeps large dpi values
    // from overflowing, and a side past INT_MAX is reported as INT_MAX.
    if (dpi <= 0 || !m_frame.valid())
        return QSize();
    const qint64 w = qint64(std::ceil(m_frame.PaperW * double(dpi) / 254.0));
    const qint64 h = qint64(std::ceil(m_frame.PaperH * double(dpi) / 254.0));
    if (w > INT_MAX || h > INT_MAX)
        return QSize(INT_MAX, INT_MAX);
    return QSize(int(w), int(h));
}

int TplPrev::maxImageDpi() const
{
    int dpi = 0;
    // Binary search for the highest dpi whose image stays within MaxImagePixels. Each step from
    // 65536 down to 1 is added when the larger dpi still fits, so the result is at most 131071. It
    // is 0 when even 1 dpi is too large or the frame is invalid.
    for (int step = 1 << 16; step > 0; step /= 2) {
        const QSize s = imageSize(dpi + step);
        if (s.isValid() && qint64(s.width()) * s.height() <= MaxImagePixels)
            dpi += step;
    }
    return dpi;
}

QImage TplPrev::renderImage(int page, int dpi) const
{
    // Returns a null image for a page out of range, a non-positive dpi, no paper, or more pixels
    // than MaxImagePixels.
    if (page < 0 || page >= m_pages.size() || dpi <= 0 || !m_frame.valid())
        return QImage();
    const QSize size = imageSize(dpi);
    const qint64 w = size.width(), h = size.height();
    if (w <= 0 || h <= 0 || w * h > MaxImagePixels)
        return QImage();
    QImage image(int(w), int(h), QImage::Format_RGB32);
    // A null image here means the pixels could not be allocated; callers report it as lack of
    // memory.
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    // dpi / 0.0254 gives dots per metre: 300 dpi becomes 11811.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Maps page units of 0.1 mm to pixels, so paintPage draws in page units at any dpi.
    painter.scale(dpi / 254.0, dpi / 254.0);
    paintPage(painter, page);
    painter.end();
    return image;
}

namespace {

// reason must not be null: it is written whenever the QImageWriter fails.
bool writePng(const QImage &image, QIODevice &out, QString *reason)
{
    QImageWriter writer(&out, "png");
    if (writer.write(image))
        return true;
    *reason = QStringLiteral("PNG を書き出せません（%1）").arg(writer.errorString());
    return false;
}

QString noImageMemory() { return QStringLiteral("画像を作成できません（メモリが足りません）。"); }

} // namespace

QString TplPrev::pngProblem(int page, int dpi) const
{
    // Page numbers in the messages are 1-based, so page 0 is shown as 1. The size message also
    // names the highest dpi this paper allows, taken from maxImageDpi.
    if (page < 0 || page >= m_pages.size() || !m_frame.valid())
        return QStringLiteral("画像を作成できません。\n%1 ページ目はありません。").arg(page + 1);
    const QSize size = imageSize(dpi);
    if (size.isValid() && qint64(size.width()) * size.height() > MaxImagePixels)
        return QStringLiteral("画像を作成できません。\n%1 dpi では %2 × %3 ピクセルになり、上限の %4 ピクセルを超えます"
                              "（この用紙では %5 dpi まで）。")
            .arg(dpi)
            .arg(size.width())
            .arg(size.height())
            .arg(QLocale(QLocale::English).toString(MaxImagePixels))
            .arg(maxImageDpi());
    return QString();
}

bool TplPrev::savePng(const QString &path, int page, int dpi, QString *error) const
{
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (const QString problem = pngProblem(page, dpi); !problem.isEmpty())
        return fail(problem);
    // This runs only after pngProblem has passed, so a null image is put down to memory.
    const QImage image = renderImage(page, dpi);
    if (image.isNull())
        return fail(noImageMemory());
    // Through a temporary file: a failed write leaves no partial PNG.
    return fileio::writeFile(
        path, [&image](QIODevice &out, QString *reason) { return writePng(image, out, reason); }, error);
}

bool TplPrev::savePngPages(const QStringList &paths, int dpi, const QString &jsonPath, QString *error) const
{
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // There must be one path per page, in page order: paths[0] is page 0.
    if (paths.size() != m_pages.size())
        return fail(QStringLiteral("画像を作成できません。\nページ数（%1）とファイル数（%2）が合いません。")
                        .arg(m_pages.size())
                        .arg(paths.size()));
    QList<fileio::FileToWrite> files;
    for (int page = 0; page < paths.size(); ++page) {
        // Every page is checked before writeFiles is called, so a bad page or dpi fails before any
        // file is written.
        if (const QString problem = pngProblem(page, dpi); !problem.isEmpty())
            return fail(problem);
        // Each page is drawn only when its file is written: one image in
        // memory at a time.
        files.append({paths[page], [this, page, dpi](QIODevice &out, QString *reason) {
                          const QImage image = renderImage(page, dpi);
                          if (image.isNull()) {
                              *reason = noImageMemory();
                              return false;
                          }
                          return writePng(image, out, reason);
                      }});
    }
    if (!jsonPath.isEmpty()) {
        // The JSON is built once and captured by value; its write counts as a success only if
        // every byte is written.
        const QByteArray json = jsonBytes();
        files.append({jsonPath, [json](QIODevice &out, QString *) {
                          return out.write(json) == json.size();
                      }});
    }
    return fileio::writeFiles(files, error);
}

QJsonObject TplPrev::toJson() const
{
    // All eight frame values are written, in page units.
    QJsonObject frame{
        {"PaperW", m_frame.PaperW}, {"PaperH", m_frame.PaperH},   {"PrintW", m_frame.PrintW},
        {"PrintH", m_frame.PrintH}, {"MarginB", m_frame.MarginB}, {"OffX", m_frame.OffX},
        {"OffY", m_frame.OffY},     {"PrintR", m_frame.PrintR},
    };
    QJsonArray pages;
    for (const auto &page : m_pages) {
        QJsonArray ops;
        for (const PrevOp &op : page) {
            QJsonObject o;
            o.insert("op", op.op);
            // Each arg becomes a key beside "op". The fixed keys inserted after it (text, box,
            // font …) replace an arg of the same name.
            for (const auto &a : op.args)
                o.insert(a.first, a.second);
            if (op.kind == PrevOp::Kind::Text || op.kind == PrevOp::Kind::TextInRect) {
                o.insert("text", op.text);
                o.insert("box", QJsonObject{{"left", op.box.left},
                                            {"top", op.box.top},
                                            {"right", op.box.right},
                                            {"bottom", op.box.bottom}});
                // scaleX is written only for text fitted to its box.
                if (op.fit)
                    o.insert("scaleX", op.scaleX);
            } else if (op.kind == PrevOp::Kind::Picture) {
                o.insert("stretch", op.stretch);
                // A picture's file name is kept in op.text.
                o.insert("file", op.text);
            }
            // Every op carries its font, pictures included.
            o.insert("font", QJsonObject{{"face", op.font.face}, {"height", op.font.height}, {"bold", op.font.bold()}});
            ops.append(o);
        }
        pages.append(ops);
    }
    return QJsonObject{{"frame", frame}, {"pages", pages}};
}

// Produces indented JSON, the same bytes savePngPages writes beside the images.
QByteArray TplPrev::jsonBytes() const { return QJsonDocument(toJson()).toJson(QJsonDocument::Indented); }

bool TplPrev::saveJson(const QString &path, QString *error) const
{
    return fileio::writeFile(path, jsonBytes(), error);
}
