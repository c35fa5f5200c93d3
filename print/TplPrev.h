#pragma once
// The preview document: drawing operations recorded per page in page units
// (0.1 mm from the paper's top-left corner) with their font, replayed by one
// function onto any painter (preview widget, printer, PDF, image).
//
// Its jobs live in one file each: the recording (TplPrev.cpp), the replay
// onto a painter (Replay.cpp), the files made from it (DocumentFiles.cpp);
// fonts and text metrics in TextMetrics, the page frame in PageFrame.
#include "print/PageFrame.h"
#include "print/TextMetrics.h"
#include "print/TplSetPrinter.h"

#include <QGlyphRun>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QPainter;
class QPagedPaintDevice;
struct PrevPictureCache;
class PdfGlyphLog;

// Extent in page units (text may end between units).
struct PrevBox
{
    double left = 0, top = 0, right = 0, bottom = 0;
};

// One recorded operation.
struct PrevOp
{
    enum class Kind { Line, Rect, Circle, Text, TextInRect, Picture };
    Kind kind = Kind::Line;
    QString op;                      // operation name, e.g. "TextLeftTop"
    QList<QPair<QString, int>> args; // integer arguments by their names, in order
    QString text;                    // text, or the picture's file name
    // Text: its glyphs as shaped when recorded, at the reference size with
    // the baseline at 0; empty when the text is drawn from `text`.
    QList<QGlyphRun> glyphs;
    bool stretch = false; // DrawPicture
    PrevFont font;        // font current when recorded

    // Text: where it is drawn. emSize is the font's pixel size in page
    // units, (originX, baseline) the start of the glyph run.
    double emSize = 0;
    double originX = 0;
    double baseline = 0;
    // Text: visible left/right and cell top/bottom. Lines, rectangles,
    // circles and pictures: the outline's extent (a circle's uses its radius).
    PrevBox box;
    PrevBox ink;                 // the glyphs' own bounding box
    std::optional<PrevBox> clip; // TextInRect*: cut to this rectangle
    // TextInRectFit: the glyphs narrowed by scaleX (1: as shaped), and when
    // turned drawn upside down about pivot; originX and baseline are then
    // where the text starts before the turn, box and ink where it lies after.
    bool fit = false;
    double scaleX = 1;
    bool turned = false;
    QPointF pivot;
    QImage picture; // DrawPicture: decoded picture

    // Drawn as shaped: neither narrowed nor turned.
    bool plain() const { return scaleX == 1 && !turned; }

    int arg(const QString &name) const;
};

class TplPrev
{
public:
    static const QString DefaultFace; // face after BeginDoc
    static constexpr int DefaultFontHeight = -37;

    TplPrev();
    ~TplPrev();
    TplPrev(const TplPrev &) = delete;
    TplPrev &operator=(const TplPrev &) = delete;

    // Page paper and printable area come from the linked printer settings,
    // or from an explicit frame (tests, or a caller that computed one).
    void setPrinter(TplSetPrinter *printer) { m_printer = printer; }
    TplSetPrinter *printer() const { return m_printer; }
    void setPageFrame(const std::optional<PageFrame> &frame) { m_explicitFrame = frame; }
    PageFrame frame() const { return m_frame; }

    // Caption of the preview window.
    // A document drawn again at every change (a live page picture) keeps
    // the cursor as it is; others show the wait cursor while being drawn.
    void setShowsWaitCursor(bool shows) { m_showsWaitCursor = shows; }
    void setTitle(const QString &title) { m_title = title; }
    QString title() const { return m_title; }

    // --- the preview operations ---
    void BeginDoc();
    void NewPage();
    void EndDoc();
    void ShowPreview();

    void SetFontHeight(int h);
    void SetFontName(const QString &face);
    void SetFontStyle(int styles);
    PrevFont font() const { return m_font; }

    void DrawLine(int X1, int X2, int Y1, int Y2);
    void DrawRect(int Left, int Right, int Top, int Bottom);
    void DrawCircle(int CX, int CY, int D);

    void TextLeftTop(int X, int Y, const QString &text);
    void TextLeftMiddle(int X, int Y, const QString &text);
    void TextLeftBottom(int X, int Y, const QString &text);
    void TextCenterMiddle(int X, int Y, const QString &text);
    void TextRightTop(int X, int Y, const QString &text);
    void TextRightBottom(int X, int Y, const QString &text);
    void TextInRectLeft(int Left, int Right, int Top, int Bottom, const QString &text);
    void TextInRectMiddle(int Left, int Right, int Top, int Bottom, const QString &text);
    // The text with its cell's bottom on Bottom, placed left (Align 0),
    // centred (1) or right (2) between Left and Right. A text wider than that
    // is drawn narrower to fit, never cut; Turn 180 draws it upside down,
    // turned about the rectangle's centre (the rectangle stays where it is).
    void TextInRectFit(int Left, int Right, int Top, int Bottom, int Align, int Turn, const QString &text);

    // Page units with the current font, rounded up to whole units.
    // TextHeight is the cell height (ascent + descent).
    int TextWidth(const QString &text) const;
    int TextHeight(const QString &text) const;
    // The exact values, for callers that need fractions.
    double textWidthF(const QString &text) const;
    double textHeightF() const;
    // The part of the cell height below the baseline, in page units.
    double textDescentF() const;

    // Throws PictureError when the file cannot be read.
    void DrawPicture(int Left, int Right, int Top, int Bottom, bool stretch, const QString &file);

    // --- the recording ---
    // Discards the document: no pages until the next BeginDoc.
    void clear();
    int pageCount() const { return int(m_pages.size()); }
    const QList<PrevOp> &page(int index) const { return m_pages.at(index); }
    bool inDocument() const { return m_open; }

    // Paints one page in page units: the painter's transform must map page
    // units to its device (see pageTransformScale). Cuts to the printable area.
    void paintPage(QPainter &painter, int index) const;
    // Paints every page onto a paged device (QPrinter in full-page mode,
    // QPdfWriter without margins), scaling page units to its resolution.
    bool renderTo(QPagedPaintDevice &device, QString *error = nullptr) const;

    // Files appear only when whole: each is written to a temporary file beside
    // its target and moved into place once written, flushed and checked
    // (fileio::writeFile). Never over a folder, a FIFO or a device, nor through
    // a symbolic link; on failure *error names the path and the reason and no
    // file is left behind.
    bool savePdf(const QString &path, QString *error = nullptr) const;
    bool savePng(const QString &path, int page, int dpi, QString *error = nullptr) const;
    // Every page as a PNG file of its own (paths[i] is page i + 1) and, when
    // jsonPath is not empty, the recording beside them: all of them are
    // written or none (fileio::writeFiles).
    bool savePngPages(const QStringList &paths, int dpi, const QString &jsonPath, QString *error = nullptr) const;
    // Why page `page` cannot be made an image at `dpi`; empty when it can.
    QString pngProblem(int page, int dpi) const;
    QImage renderImage(int page, int dpi) const;

    // Images are made only up to this many pixels (an A3 page at 1200 dpi
    // would be 278 million, over a gigabyte).
    static constexpr qint64 MaxImagePixels = 200'000'000;
    // Pixel size of the page at this resolution, and the highest resolution
    // that stays within MaxImagePixels.
    QSize imageSize(int dpi) const;
    int maxImageDpi() const;

    // The recording: {"frame": {...}, "pages": [[op, ...], ...]}, one array per page.
    QJsonObject toJson() const;
    bool saveJson(const QString &path, QString *error = nullptr) const;
    QByteArray jsonBytes() const;

private:
    void record(PrevOp op);
    void recordText(const QString &name, int X, int Y, const QString &text, double left, double top);
    void recordTextInRect(const QString &name, int Left, int Right, int Top, int Bottom, const QString &text,
                          bool centred);
    // With a log, notes every glyph handed to the painter (PDF text maps).
    void paintPage(QPainter &painter, int index, PdfGlyphLog *log) const;
    void drawDirect(QPainter &painter, const PrevOp &op, PdfGlyphLog *log) const;
    bool renderTo(QPagedPaintDevice &device, QString *error, PdfGlyphLog *log) const;

    TplSetPrinter *m_printer = nullptr;
    std::optional<PageFrame> m_explicitFrame;
    PageFrame m_frame;
    QString m_title;
    PrevFont m_font;
    QList<QList<PrevOp>> m_pages;
    bool m_open = false;
    bool m_waitCursor = false;
    bool m_showsWaitCursor = true;
    std::unique_ptr<PrevTextCache> m_textCache;   // measured texts
    std::unique_ptr<PrevPictureCache> m_pictures; // decoded once, kept while documents draw them
};
