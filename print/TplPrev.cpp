/*
 * Records the preview document's drawing calls as PrevOp entries, one list per page, each stamped
 * with the font current at the call. Text calls shape their printable text once through the text
 * cache and store the glyphs, origin, baseline, cell box and ink box, so a replay does not measure
 * again. BeginDoc must come first: it resets the frame, font and pages, opens the first page and
 * marks cached pictures unused. record drops any call made outside an open document, and EndDoc
 * closes the document and lets go of pictures that were not drawn. A wait cursor override is held
 * from BeginDoc until EndDoc or destruction.
 */
#include "print/TplPrev.h"

#include "base/TextRules.h"
#include "print/Picture.h"
#include "print/Prompter.h"

#include <QCursor>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>

#include <climits>
#include <cmath>

namespace {

// Ceil(v ÷ 2) without overflowing at the ends of the int range.
int ceilDiv2(int v) { return v / 2 + (v > 0 && v % 2 != 0); }

// Rounds up, forgiving the float noise of an exact integer; measures of
// absurd font heights stay in the int range instead of overflowing.
int ceilUnits(double v)
{
    // Subtracting 1e-6 first keeps a value like 37.0000001 at 37 instead of 38, while 37.3 still
    // rounds up to 38.
    const double c = std::ceil(v - 1e-6);
    // The negated test also catches NaN, because every comparison with NaN is false: NaN gives 0,
    // and minus infinity or anything at or below INT_MIN gives INT_MIN.
    if (!(c > INT_MIN))
        return std::isnan(c) ? 0 : INT_MIN;
    // Plus infinity and anything from INT_MAX up clamp to INT_MAX.
    return c < INT_MAX ? int(c) : INT_MAX;
}

// Every text entry point draws and measures what is printable of its text.
QString drawn(const QString &text) { return text::withoutControls(text); }

} // namespace

// A linear search by name where the first match wins; a name that was not recorded reads as 0, the
// same as a recorded zero.
int PrevOp::arg(const QString &name) const
{
    for (const auto &a : args)
        if (a.first == name)
            return a.second;
    return 0;
}

// The chart draws the same table picture at every table: decoded once per
// document and shared, a large photo is held once instead of 25 times. A
// file changed on disk is decoded again. The pictures of one document are
// kept for the next, so a document drawn again at every change (a live
// page picture) does not decode its photos each time; what the next
// document does not draw is let go when it ends.
struct PrevPictureCache
{
    // Size and modification time are taken when the file is decoded, and both must still match for
    // the image to be reused.
    struct Entry
    {
        qint64 size = -1;
        QDateTime modified;
        QImage image;
        bool used = false; // drawn in the current document
    };
    // Keyed by absolute path, so two relative spellings of one file share one entry.
    QHash<QString, Entry> pictures;

    QImage load(const QString &file)
    {
        const QFileInfo info(file);
        const QString key = info.absoluteFilePath();
        const auto it = pictures.find(key);
        // Reuse needs an entry, a path that is still a regular file, and an unchanged size and
        // time; otherwise the file is decoded again.
        if (it != pictures.end() && info.isFile() && it->size == info.size() && it->modified == info.lastModified()) {
            it->used = true;
            return it->image;
        }
        QImage image = picture::load(file);
        // insert replaces a stale entry under the same key, and marks the new one used so
        // endDocument keeps it.
        pictures.insert(key, Entry{info.size(), info.lastModified(), image, true});
        return image;
    }
    // Clearing every flag means only pictures loaded again in this document survive endDocument.
    void beginDocument()
    {
        for (Entry &e : pictures)
            e.used = false;
    }
    void endDocument()
    {
        pictures.removeIf([](const auto &it) { return !it.value().used; });
    }
};

// --- the document ---

const QString TplPrev::DefaultFace = QStringLiteral("ＭＳ Ｐゴシック");

// The caches exist from construction on, so the measuring calls work before the first BeginDoc.
TplPrev::TplPrev() : m_textCache(std::make_unique<PrevTextCache>()), m_pictures(std::make_unique<PrevPictureCache>())
{
    installFontSubstitutes();
    m_font.face = DefaultFace;
    m_font.height = DefaultFontHeight;
}

TplPrev::~TplPrev()
{
    // A run that never reached EndDoc must not leave the wait cursor behind.
    if (m_waitCursor)
        QGuiApplication::restoreOverrideCursor();
}

void TplPrev::BeginDoc()
{
    // Clearing here discards the previous document's pages even when EndDoc was never called.
    m_pages.clear();
    m_pictures->beginDocument();
    // The frame comes from an explicit frame first, then the linked printer, and otherwise from a
    // full A4 portrait sheet at the PDF resolution.
    if (m_explicitFrame)
        m_frame = *m_explicitFrame;
    else if (m_printer)
        m_frame = computePageFrame(*m_printer);
    else
        m_frame = computePageFrame(
            fullSheetDeviceValues(QPageSize(QPageSize::A4), QPageLayout::Portrait, TplSetPrinter::PdfPrinterDpi));
    // A font set before BeginDoc does not carry into the document.
    m_font = PrevFont{DefaultFace, DefaultFontHeight, 0};
    // The first page is opened here, so drawing works without an initial NewPage.
    m_pages.append(QList<PrevOp>());
    m_open = true;
    // No cursor is set without a GUI application, and it is never set twice, because each override
    // needs exactly one restore.
    if (qGuiApp && m_showsWaitCursor && !m_waitCursor) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_waitCursor = true;
    }
}

void TplPrev::clear()
{
    // An open document is closed first, so the cursor is restored before everything is dropped.
    if (m_open)
        EndDoc();
    m_pages.clear();
    // Unlike endDocument, this drops every cached picture, drawn or not.
    m_pictures->pictures.clear();
}

void TplPrev::NewPage()
{
    if (!m_open)
        return;
    m_pages.append(QList<PrevOp>());
}

void TplPrev::EndDoc()
{
    // The recorded pages stay; only further recording stops.
    m_open = false;
    m_pictures->endDocument();
    if (m_waitCursor) {
        QGuiApplication::restoreOverrideCursor();
        m_waitCursor = false;
    }
}

void TplPrev::ShowPreview() { prompter().showPreview(*this, m_printer, m_title); }

void TplPrev::SetFontHeight(int h) { m_font.height = h; }
void TplPrev::SetFontName(const QString &face) { m_font.face = face; }
// Bits other than the four style flags are dropped: 0x13 keeps 0x3, bold and italic.
void TplPrev::SetFontStyle(int styles) { m_font.style = styles & (fsBold | fsItalic | fsUnderline | fsStrikeOut); }

void TplPrev::record(PrevOp op)
{
    if (!m_open || m_pages.isEmpty())
        return; // drawing outside a document goes nowhere
    // Each operation takes a copy of the current font, so later font changes do not alter it.
    op.font = m_font;
    m_pages.last().append(std::move(op));
}

void TplPrev::DrawLine(int X1, int X2, int Y1, int Y2)
{
    PrevOp op;
    op.kind = PrevOp::Kind::Line;
    op.op = QStringLiteral("DrawLine");
    op.args = {{"X1", X1}, {"X2", X2}, {"Y1", Y1}, {"Y2", Y2}};
    // The box is normalised, so it is ordered whichever way the endpoints are given.
    op.box = {double(std::min(X1, X2)), double(std::min(Y1, Y2)), double(std::max(X1, X2)), double(std::max(Y1, Y2))};
    record(std::move(op));
}

void TplPrev::DrawRect(int Left, int Right, int Top, int Bottom)
{
    PrevOp op;
    op.kind = PrevOp::Kind::Rect;
    op.op = QStringLiteral("DrawRect");
    op.args = {{"Left", Left}, {"Right", Right}, {"Top", Top}, {"Bottom", Bottom}};
    op.box = {double(Left), double(Top), double(Right), double(Bottom)};
    record(std::move(op));
}

void TplPrev::DrawCircle(int CX, int CY, int D)
{
    // D ÷ 2 rounded half away from zero; the outline uses its size.
    const qint64 r = (std::abs(qint64(D)) + 1) / 2;
    PrevOp op;
    op.kind = PrevOp::Kind::Circle;
    op.op = QStringLiteral("DrawCircle");
    op.args = {{"CX", CX}, {"CY", CY}, {"D", D}};
    op.box = {double(CX - r), double(CY - r), double(CX + r), double(CY + r)};
    record(std::move(op));
}

double TplPrev::textWidthF(const QString &text) const { return m_textCache->width(m_font, drawn(text)); }
double TplPrev::textHeightF() const { return fontCellHeight(m_font); }
double TplPrev::textDescentF() const
{
    // The descent depends only on the font, so the empty text is enough to get the cell and the
    // ascent.
    const TextPlan p = m_textCache->plan(m_font, QString());
    return p.cell - p.ascent;
}
// 123.0000001 gives 123, and 123.2 gives 124.
int TplPrev::TextWidth(const QString &text) const { return ceilUnits(textWidthF(text)); }
// The text is not used: the height is the font's cell height for any text.
int TplPrev::TextHeight(const QString &) const { return ceilUnits(textHeightF()); }

void TplPrev::recordText(const QString &name, int X, int Y, const QString &text, double left, double top)
{
    const TextPlan p = m_textCache->plan(m_font, text);
    PrevOp op;
    op.kind = PrevOp::Kind::Text;
    op.op = name;
    op.args = {{"X", X}, {"Y", Y}};
    op.text = text;
    op.glyphs = p.runs;
    op.emSize = p.em;
    // The origin moves right by the left overhang, so glyphs that stick out on the left still
    // start inside the box that begins at left.
    op.originX = left + p.overL;
    op.baseline = top + p.ascent;
    op.box = {left, top, left + p.overL + p.width + p.overR, top + p.cell};
    // The ink box is baseline-relative from shaping and is moved here to page units.
    op.ink = {op.originX + p.ink.left(), op.baseline + p.ink.top(), op.originX + p.ink.right(),
              op.baseline + p.ink.bottom()};
    record(std::move(op));
}

void TplPrev::TextLeftTop(int X, int Y, const QString &raw)
{
    recordText(QStringLiteral("TextLeftTop"), X, Y, drawn(raw), X, Y);
}

void TplPrev::TextLeftMiddle(int X, int Y, const QString &raw)
{
    const QString text = drawn(raw);
    // This centres on the whole cell rounded up and halved upward: a cell of 37.4 gives 38, then
    // 19, so the top is Y - 19.
    recordText(QStringLiteral("TextLeftMiddle"), X, Y, text, X, double(Y) - ceilDiv2(TextHeight(QStringLiteral("Hg"))));
}

void TplPrev::TextLeftBottom(int X, int Y, const QString &raw)
{
    const QString text = drawn(raw);
    // The cell's bottom sits on Y.
    recordText(QStringLiteral("TextLeftBottom"), X, Y, text, X, double(Y) - TextHeight(QStringLiteral("Hg")));
}

void TplPrev::TextCenterMiddle(int X, int Y, const QString &raw)
{
    const QString text = drawn(raw);
    // The horizontal centring uses the rounded advance without the overhangs: a width of 101 puts
    // the left edge at X - 51.
    recordText(QStringLiteral("TextCenterMiddle"), X, Y, text, double(X) - ceilDiv2(TextWidth(text)),
               double(Y) - ceilDiv2(TextHeight(QStringLiteral("Hg"))));
}

void TplPrev::TextRightTop(int X, int Y, const QString &raw)
{
    const QString text = drawn(raw);
    const TextPlan p = m_textCache->plan(m_font, text);
    // The full box, overhangs included, ends exactly at X, unrounded.
    recordText(QStringLiteral("TextRightTop"), X, Y, text, X - p.overR - p.width - p.overL, Y);
}

void TplPrev::TextRightBottom(int X, int Y, const QString &raw)
{
    const QString text = drawn(raw);
    const TextPlan p = m_textCache->plan(m_font, text);
    recordText(QStringLiteral("TextRightBottom"), X, Y, text, X - p.overR - p.width - p.overL,
               double(Y) - TextHeight(QStringLiteral("Hg")));
}

void TplPrev::recordTextInRect(const QString &name, int Left, int Right, int Top, int Bottom, const QString &text,
                               bool centred)
{
    const TextPlan p = m_textCache->plan(m_font, text);
    double left = Left;
    double top = Top;
    if (centred) {
        // Left 100, Right 300 and a box of 150 give a left edge of 125; a box wider than the
        // rectangle gets a negative offset and is cut by the clip.
        left = Left + ((double(Right) - Left) - (p.overL + p.width + p.overR)) / 2.0;
        top = Top + ((double(Bottom) - Top) - p.cell) / 2.0;
    }
    PrevOp op;
    op.kind = PrevOp::Kind::TextInRect;
    op.op = name;
    op.args = {{"Left", Left}, {"Right", Right}, {"Top", Top}, {"Bottom", Bottom}};
    op.text = text; // drawn as is: no prefix character
    op.glyphs = p.runs;
    op.emSize = p.em;
    op.originX = left + p.overL;
    op.baseline = top + p.ascent;
    op.box = {left, top, left + p.overL + p.width + p.overR, top + p.cell};
    op.ink = {op.originX + p.ink.left(), op.baseline + p.ink.top(), op.originX + p.ink.right(),
              op.baseline + p.ink.bottom()};
    // The clip is normalised, so reversed corners still cut to a proper rectangle.
    op.clip = PrevBox{double(std::min(Left, Right)), double(std::min(Top, Bottom)), double(std::max(Left, Right)),
                      double(std::max(Top, Bottom))};
    record(std::move(op));
}

void TplPrev::TextInRectLeft(int Left, int Right, int Top, int Bottom, const QString &raw)
{
    const QString text = drawn(raw);
    recordTextInRect(QStringLiteral("TextInRectLeft"), Left, Right, Top, Bottom, text, false);
}

void TplPrev::TextInRectMiddle(int Left, int Right, int Top, int Bottom, const QString &raw)
{
    const QString text = drawn(raw);
    recordTextInRect(QStringLiteral("TextInRectMiddle"), Left, Right, Top, Bottom, text, true);
}

void TplPrev::DrawPicture(int Left, int Right, int Top, int Bottom, bool stretch, const QString &file)
{
    // This check comes before the load, so no file is decoded outside a document.
    if (!m_open)
        return;
    PrevOp op;
    op.kind = PrevOp::Kind::Picture;
    op.op = QStringLiteral("DrawPicture");
    op.args = {{"Left", Left}, {"Right", Right}, {"Top", Top}, {"Bottom", Bottom}};
    op.stretch = stretch;
    op.text = file;
    // The image comes from the cache shared with other operations drawing the same file.
    op.picture = m_pictures->load(file);
    op.box = {double(Left), double(Top), double(Right), double(Bottom)};
    record(std::move(op));
}

void TplPrev::TextInRectFit(int Left, int Right, int Top, int Bottom, int Align, int Turn, const QString &raw)
{
    const QString text = drawn(raw);
    const TextPlan p = m_textCache->plan(m_font, text);
    const double room = std::abs(double(Right) - Left);
    const double full = p.overL + p.width + p.overR;
    // The text is only ever narrowed: a box of 250 in a room of 200 gives a scale of 0.8, and an
    // empty text keeps 1.
    const double scale = full > room && full > 0 ? room / full : 1.0;
    const double w = full * scale;
    const double x0 = std::min(Left, Right);
    // Any Align other than 1 or 2 places the text left. With Align 1, a room of 200 and a width of
    // 150, the text starts at x0 + 25.
    const double left = Align == 1 ? x0 + (room - w) / 2.0 : Align == 2 ? x0 + room - w : x0;
    // The cell's bottom sits on the lower edge, whichever of Top and Bottom that is; heights are
    // never scaled.
    const double top = double(std::max(Top, Bottom)) - p.cell;
    PrevOp op;
    op.kind = PrevOp::Kind::TextInRect;
    op.op = QStringLiteral("TextInRectFit");
    op.args = {{"Left", Left}, {"Right", Right}, {"Top", Top}, {"Bottom", Bottom}, {"Align", Align}, {"Turn", Turn}};
    op.text = text;
    op.glyphs = p.runs;
    op.emSize = p.em;
    op.fit = true;
    op.scaleX = scale;
    op.originX = left + p.overL * scale;
    op.baseline = top + p.ascent;
    op.box = {left, top, left + w, top + p.cell};
    // Only the horizontal extent of the ink is scaled, because scaleX narrows and does not shrink.
    op.ink = {op.originX + p.ink.left() * scale, op.baseline + p.ink.top(), op.originX + p.ink.right() * scale,
              op.baseline + p.ink.bottom()};
    if (Turn == 180) {
        // Upside down about the rectangle's centre: every point p goes to 2c - p.
        op.turned = true;
        op.pivot = QPointF((double(Left) + Right) / 2.0, (double(Top) + Bottom) / 2.0);
        const auto turn = [&op](const PrevBox &b) {
            // Left and right, and top and bottom, trade places, so the reflected box stays
            // ordered. With pivot x 100, a box from 10 to 50 becomes 150 to 190.
            return PrevBox{2 * op.pivot.x() - b.right, 2 * op.pivot.y() - b.bottom, 2 * op.pivot.x() - b.left,
                           2 * op.pivot.y() - b.top};
        };
        op.box = turn(op.box);
        op.ink = turn(op.ink);
    }
    record(std::move(op));
}
