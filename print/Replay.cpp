#include "print/TplPrev.h"

#include "print/PdfTextMap.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace {
// The Japanese faces have no bold cut. Qt's PDF output (also what printing
// goes through on Linux and macOS) makes bold from them itself, but glyphs
// drawn as outlines on the screen or into an image come out regular, so
// there the outline is thickened as the font engine would (em/24 in all).
bool needsDrawnBold(const QFont &font, const QPainter &painter)
{
    if (painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf)
        return false;
    static QHash<QString, bool> hasBoldCut;
    const QString family = QFontInfo(font).family();
    auto it = hasBoldCut.constFind(family);
    if (it == hasBoldCut.constEnd()) {
        bool bold = false;
        for (const QString &style : QFontDatabase::styles(family))
            bold = bold || QFontDatabase::weight(family, style) >= QFont::DemiBold;
        it = hasBoldCut.insert(family, bold);
    }
    return !it.value();
}

void strokeBold(QPainter &painter, const QFont &font, const QString &text)
{
    QFont regular = font;
    regular.setBold(false);
    QPainterPath path;
    path.addText(QPointF(0, 0), regular, text);
    QPen pen(Qt::black, RefPx / 24.0);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(path, pen);
}
} // namespace

namespace {
// Whether a cut text's rectangle takes anything away: its glyphs' outlines,
// the advance too when lines are drawn along it (underline, strike-out),
// and for bold a little more to the right, where the PDF writer draws the
// glyphs a second time. Italic is slanted by the writer: always cut.
bool cutsInk(const PrevOp &op)
{
    if (!op.clip)
        return false;
    if (op.font.style & fsItalic)
        return true;
    constexpr double margin = 0.05; // the outline boxes are exact to far less
    double left = op.ink.left, right = op.ink.right, top = op.ink.top, bottom = op.ink.bottom;
    if (op.font.style & (fsUnderline | fsStrikeOut)) {
        left = std::min(left, op.box.left);
        right = std::max(right, op.box.right);
        top = std::min(top, op.box.top);
        bottom = std::max(bottom, op.box.bottom);
    }
    if (op.font.bold())
        right += op.emSize / 10.0;
    return left - margin < op.clip->left || right + margin > op.clip->right || top - margin < op.clip->top
           || bottom + margin > op.clip->bottom;
}
} // namespace

void TplPrev::paintPage(QPainter &painter, int index) const { paintPage(painter, index, nullptr); }

void TplPrev::drawDirect(QPainter &painter, const PrevOp &op, PdfGlyphLog *log) const
{
    // The painter is scaled from the reference size already; the text's
    // origin goes into its glyphs' places, so texts of one size share one
    // transform.
    const double s = op.emSize / RefPx;
    const QPointF origin(op.originX / s, op.baseline / s);
    for (const QGlyphRun &run : op.glyphs) {
        QGlyphRun placed = run;
        QList<QPointF> pos = run.positions();
        for (QPointF &p : pos)
            p += origin;
        placed.setPositions(pos);
        painter.drawGlyphRun(QPointF(0, 0), placed);
        if (log)
            log->add(placed, op.text);
    }
}

void TplPrev::paintPage(QPainter &painter, int index, PdfGlyphLog *log) const
{
    if (index < 0 || index >= m_pages.size())
        return;
    const PageFrame &f = m_frame;
    // PDF: a text sets its transform outright and a cut text replaces the
    // page's clip, instead of saving and restoring the painter: the writer
    // puts out every restored state again in full. Only when the page's
    // clip is the painter's only one.
    const bool direct =
        painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf && !painter.hasClipping();
    painter.save();
    const double printBottom = std::min(f.OffY + f.PrintH, f.PaperH);
    const QRectF pageClip(f.OffX, f.OffY, std::max(0, f.PrintR - f.OffX), std::max(0.0, printBottom - f.OffY));
    painter.setClipRect(pageClip, Qt::IntersectClip);
    bool textClipped = false; // direct: the clip is a text's, not the page's
    const QTransform pageTransform = painter.transform();
    double textScale = 0; // direct: the page's transform scaled by this; 0 the page's own
    QPen pen(Qt::black);
    pen.setWidth(0); // thinnest line the device has
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    for (const PrevOp &op : m_pages.at(index)) {
        const bool isText = op.kind == PrevOp::Kind::Text || op.kind == PrevOp::Kind::TextInRect;
        if (direct && isText && !op.glyphs.isEmpty() && op.plain()) {
            // A cut that takes nothing away is left out: most texts fit
            // their rectangles, and each clip is a change of state.
            const bool cut = op.clip && cutsInk(op);
            if (cut || textClipped) {
                // A clip is taken in the painter's current coordinates.
                painter.setTransform(pageTransform);
                textScale = 0;
                painter.setClipRect(cut ? pageClip.intersected(QRectF(QPointF(op.clip->left, op.clip->top),
                                                                      QPointF(op.clip->right, op.clip->bottom)))
                                        : pageClip,
                                    Qt::ReplaceClip);
                textClipped = cut;
            }
            const double s = op.emSize / RefPx;
            if (s != textScale) {
                painter.setTransform(QTransform::fromScale(s, s) * pageTransform);
                textScale = s;
            }
            drawDirect(painter, op, log);
            continue;
        }
        if (textScale != 0) {
            painter.setTransform(pageTransform);
            textScale = 0;
        }
        if (textClipped) {
            painter.setClipRect(pageClip, Qt::ReplaceClip);
            textClipped = false;
        }
        switch (op.kind) {
        case PrevOp::Kind::Line:
            painter.drawLine(QPointF(op.arg("X1"), op.arg("Y1")), QPointF(op.arg("X2"), op.arg("Y2")));
            break;
        case PrevOp::Kind::Rect:
            painter.drawRect(
                QRectF(QPointF(op.arg("Left"), op.arg("Top")), QPointF(op.arg("Right"), op.arg("Bottom"))));
            break;
        case PrevOp::Kind::Circle:
            painter.drawEllipse(QRectF(QPointF(op.box.left, op.box.top), QPointF(op.box.right, op.box.bottom)));
            break;
        case PrevOp::Kind::Text:
        case PrevOp::Kind::TextInRect: {
            painter.save();
            if (op.clip)
                painter.setClipRect(
                    QRectF(QPointF(op.clip->left, op.clip->top), QPointF(op.clip->right, op.clip->bottom)),
                    Qt::IntersectClip);
            if (op.turned) {
                painter.translate(op.pivot);
                painter.rotate(180);
                painter.translate(-op.pivot);
            }
            painter.translate(op.originX, op.baseline);
            const double s = op.emSize / RefPx;
            painter.scale(s * op.scaleX, s);
            painter.setPen(QPen(Qt::black));
            // The glyphs shaped when the text was recorded: shaping again at
            // this size is most of what drawing a text costs.
            if (!op.glyphs.isEmpty()) {
                for (const QGlyphRun &run : op.glyphs) {
                    painter.drawGlyphRun(QPointF(0, 0), run);
                    if (log)
                        log->add(run, op.text);
                }
            } else {
                painter.setFont(referenceFont(op.font));
                painter.drawText(QPointF(0, 0), op.text);
                if (log && !op.text.isEmpty())
                    log->addUnknown();
            }
            if (op.font.bold()) {
                const QFont font = referenceFont(op.font);
                if (needsDrawnBold(font, painter))
                    strokeBold(painter, font, op.text);
            }
            painter.restore();
            break;
        }
        case PrevOp::Kind::Picture: {
            const QRectF target(QPointF(op.arg("Left"), op.arg("Top")), QPointF(op.arg("Right"), op.arg("Bottom")));
            if (op.stretch) {
                painter.drawImage(target.normalized(), op.picture);
            } else {
                // Natural size from the picture's own resolution (96 dpi when it has none).
                const double dpmX = op.picture.dotsPerMeterX() > 0 ? op.picture.dotsPerMeterX() : 96 / 0.0254;
                const double dpmY = op.picture.dotsPerMeterY() > 0 ? op.picture.dotsPerMeterY() : 96 / 0.0254;
                const QRectF natural(target.normalized().topLeft(),
                                     QSizeF(op.picture.width() * 10000.0 / dpmX, op.picture.height() * 10000.0 / dpmY));
                painter.save();
                painter.setClipRect(target.normalized(), Qt::IntersectClip);
                painter.drawImage(natural, op.picture);
                painter.restore();
            }
            break;
        }
        }
    }
    painter.restore();
}

bool TplPrev::renderTo(QPagedPaintDevice &device, QString *error) const { return renderTo(device, error, nullptr); }

bool TplPrev::renderTo(QPagedPaintDevice &device, QString *error, PdfGlyphLog *log) const
{
    if (m_pages.isEmpty() || !m_frame.valid()) {
        if (error)
            *error = QStringLiteral("印刷するページがありません。");
        return false;
    }
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error)
            *error = QStringLiteral("印刷を開始できません。");
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const double sx = device.logicalDpiX() / 254.0;
    const double sy = device.logicalDpiY() / 254.0;
    for (int i = 0; i < m_pages.size(); ++i) {
        if (i > 0 && !device.newPage()) {
            if (error)
                *error = QStringLiteral("改ページできません。");
            painter.end();
            return false;
        }
        painter.resetTransform();
        painter.scale(sx, sy);
        paintPage(painter, i, log);
    }
    return painter.end();
}
