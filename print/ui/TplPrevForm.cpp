/*
 * Shows a finished TplPrev document in a modal window. PreviewPageWidget paints one page, scaled
 * onto a grey desk, inside a scroll area, and TplPrevForm wraps it with a tool bar, a status bar
 * and printing. Zoom is held as m_zoom together with a mode: in the fit modes applyZoom recomputes
 * it from the viewport on every resize and show, while any explicit zoom switches to Fixed.
 * Printing either renders to a QPrinter configured from the TplSetPrinter or, for the PDF printer,
 * saves a PDF as the PDF button does. Both PDF paths share the proposed name, the remembered
 * folder and the saved-path label.
 */
#include "print/ui/TplPrevForm.h"

#include "base/TextRules.h"
#include "print/Prompter.h"
#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// --- page widget ---

PreviewPageWidget::PreviewPageWidget(const TplPrev &doc, QWidget *parent) : QWidget(parent), m_doc(doc)
{
    // paintEvent fills its whole rect itself, so Qt is told not to erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewPageWidget::setPage(int page)
{
    m_page = page;
    update();
}

void PreviewPageWidget::setScale(double pixelsPerUnit)
{
    m_scale = pixelsPerUnit;
    // Inside a QScrollArea the widget's own size sets the scrolled extent, so a new scale must
    // resize it directly, not only hint.
    resize(sizeHint());
    updateGeometry();
    update();
}

double PreviewPageWidget::scaleToFit(const QSize &box) const
{
    const PageFrame f = m_doc.frame();
    if (!f.valid())
        return m_scale;
    // Fits both sides within the box less a margin on each side; for example, a 2100×2970 frame in
    // a box leaving 780×580 gives min(0.371, 0.195) = 0.195. An invalid frame keeps the current
    // scale.
    return std::min(double(box.width() - 2 * Margin) / f.PaperW, double(box.height() - 2 * Margin) / f.PaperH);
}

QSize PreviewPageWidget::sizeHint() const
{
    const PageFrame f = m_doc.frame();
    // ceil keeps a fractional sheet edge from being clipped; the margin is added on both sides of
    // each axis.
    return QSize(int(std::ceil(f.PaperW * m_scale)) + 2 * Margin, int(std::ceil(f.PaperH * m_scale)) + 2 * Margin);
}

void PreviewPageWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    if (m_doc.pageCount() == 0)
        return; // nothing drawn yet: the desk alone
    const PageFrame f = m_doc.frame();
    const QRectF sheet(Margin, Margin, f.PaperW * m_scale, f.PaperH * m_scale);
    // The dark rectangle, shifted 3 px right and down and painted before the white sheet, shows as
    // a shadow on two edges.
    p.fillRect(sheet.translated(3, 3), QColor(64, 64, 64));
    p.fillRect(sheet, Qt::white);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Translating before scaling puts the origin at the sheet's corner, so the document paints in
    // the frame's own units.
    p.translate(Margin, Margin);
    p.scale(m_scale, m_scale);
    m_doc.paintPage(p, m_page);
}

// --- window ---

TplPrevForm::TplPrevForm(TplPrev &doc, TplSetPrinter *printer, const QString &caption, QWidget *parent,
                         const QString &pdfName)
    : QDialog(parent), m_doc(doc), m_printer(printer), m_pdfName(pdfName)
{
    setObjectName(QStringLiteral("TplPrevForm"));
    setWindowTitle(caption);
    setModal(true);
    setSizeGripEnabled(true);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // Without the caller's settings the window makes and owns a default TplSetPrinter; the
    // destructor deletes only that one, never the caller's.
    if (!m_printer)
        m_printer = m_ownPrinter = new TplSetPrinter;
    createToolBar();
    createPageView();
    createStatusBar();
    layOut();
    resize(900, 700);
    // Starts in whole-page mode; the viewport has its real size only once shown, and showEvent
    // fits again then.
    fitWholePage();
}

void TplPrevForm::createToolBar()
{
    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Adds a text-only action, names it, sets a shortcut only when one is given, and connects
    // triggered to slot; the action is returned so updateStatus can enable or disable it later.
    auto add = [this](const QString &text, const char *name, auto slot, const QKeySequence &key = {}) {
        QAction *a = toolBar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    actPrint = add(
        QStringLiteral("印刷"), "actPrint", [this] { printDocument(); }, QKeySequence::Print);
    actSavePdf = add(QStringLiteral("PDF保存"), "actSavePdf", [this] { savePdfFile(); });
    toolBar->addSeparator();
    actZoomOut = add(
        QStringLiteral("縮小"), "actZoomOut", [this] { zoomOut(); }, QKeySequence::ZoomOut);
    actZoomIn = add(
        QStringLiteral("拡大"), "actZoomIn", [this] { zoomIn(); }, QKeySequence::ZoomIn);
    actWholePage = add(QStringLiteral("ページ全体"), "actWholePage", [this] { fitWholePage(); });
    actPageWidth = add(QStringLiteral("ページ幅"), "actPageWidth", [this] { fitPageWidth(); });
    toolBar->addSeparator();
    // The page buttons stay for a single page too (disabled then), so the
    // tool bar keeps its layout for every document.
    actFirst = add(
        QStringLiteral("先頭ページ"), "actFirst", [this] { firstPage(); }, QKeySequence(Qt::Key_Home));
    actPrev = add(
        QStringLiteral("前ページ"), "actPrev", [this] { previousPage(); }, QKeySequence(Qt::Key_PageUp));
    actNext = add(
        QStringLiteral("次ページ"), "actNext", [this] { nextPage(); }, QKeySequence(Qt::Key_PageDown));
    actLast = add(
        QStringLiteral("最終ページ"), "actLast", [this] { lastPage(); }, QKeySequence(Qt::Key_End));
    toolBar->addSeparator();
    // Closing rejects the dialog, the same as Escape.
    actClose = add(QStringLiteral("閉じる"), "actClose", [this] { reject(); });
}

void TplPrevForm::createPageView()
{
    // Created without a parent; setWidget reparents it to the scroll area, which then owns it.
    pageView = new PreviewPageWidget(m_doc);
    pageView->setObjectName(QStringLiteral("pageView"));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrollArea"));
    m_scroll->setWidget(pageView);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // Filtering the viewport lets eventFilter take Ctrl+wheel before the scroll area scrolls.
    m_scroll->viewport()->installEventFilter(this);
}

void TplPrevForm::createStatusBar()
{
    statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    m_lblPage = new QLabel(statusBar);
    m_lblZoom = new QLabel(statusBar);
    lblSaved = new QLabel(statusBar);
    lblSaved->setObjectName(QStringLiteral("lblSaved"));
    // A long path is shortened in the middle, never widening the window.
    lblSaved->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Watching the label's own Resize events lets fitSavedText re-elide the path whenever the
    // status bar gives it a new width.
    lblSaved->installEventFilter(this);
    statusBar->addWidget(m_lblPage);
    statusBar->addWidget(m_lblZoom);
    statusBar->addWidget(lblSaved, 1);
}

void TplPrevForm::layOut()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(statusBar);
}

TplPrevForm::~TplPrevForm() { delete m_ownPrinter; }

// Pixels per document unit at zoom 1: logical dpi over 254 units per inch, so a unit is 0.1 mm. At
// 96 dpi this is 0.378, and a 2100-unit (A4) width is about 794 px.
double TplPrevForm::screenUnitsScale() const { return logicalDpiX() / 254.0; }

int TplPrevForm::pageCount() const { return m_doc.pageCount(); }
int TplPrevForm::currentPage() const { return pageView->page(); }

void TplPrevForm::setCurrentPage(int page)
{
    // With no pages clamp would get an upper bound below its lower one, so the call is ignored.
    if (pageCount() <= 0)
        return;
    pageView->setPage(std::clamp(page, 0, pageCount() - 1));
    updateStatus();
}

void TplPrevForm::setZoom(double zoom)
{
    m_mode = ZoomMode::Fixed;
    // The clamped value can sit exactly on a bound, which updateStatus uses to disable the zoom
    // button at that end.
    m_zoom = std::clamp(zoom, MinZoom, MaxZoom);
    applyZoom();
}

// Steps of 1.25: 1.0 → 1.25 → 1.5625, and back again by division.
void TplPrevForm::zoomIn() { setZoom(m_zoom * 1.25); }
void TplPrevForm::zoomOut() { setZoom(m_zoom / 1.25); }

void TplPrevForm::fitWholePage()
{
    m_mode = ZoomMode::WholePage;
    applyZoom();
}

void TplPrevForm::fitPageWidth()
{
    m_mode = ZoomMode::PageWidth;
    applyZoom();
}

void TplPrevForm::applyZoom()
{
    const PageFrame f = m_doc.frame();
    if (m_mode != ZoomMode::Fixed && f.valid()) {
        // The room without scroll bars, so the fit does not depend on the
        // bars the previous zoom needed.
        const QSize view = m_scroll->maximumViewportSize();
        // Four further pixels are taken off, and a floor of 50 keeps the fit positive on a tiny
        // window.
        const double availW = std::max(50, view.width() - 2 * PreviewPageWidget::Margin - 4);
        const double availH = std::max(50, view.height() - 2 * PreviewPageWidget::Margin - 4);
        const double s = screenUnitsScale();
        // Width fit first: availW 780, s 0.378 and PaperW 2100 give z ≈ 0.98.
        double z = availW / (f.PaperW * s);
        // Whole page also fits the height. For page width, a page taller than the view brings a
        // vertical scroll bar, so the width is refitted without that bar's width to avoid also
        // getting a horizontal bar.
        if (m_mode == ZoomMode::WholePage)
            z = std::min(z, availH / (f.PaperH * s));
        else if (f.PaperH * s * z > availH) // a vertical scroll bar will take its room
            z = (availW - m_scroll->verticalScrollBar()->sizeHint().width()) / (f.PaperW * s);
        m_zoom = std::clamp(z, MinZoom, MaxZoom);
    }
    // In Fixed mode, or with an invalid frame, the stored m_zoom is used unchanged.
    pageView->setScale(m_zoom * screenUnitsScale());
    updateStatus();
}

QString TplPrevForm::pageText() const
{
    // An empty document reads "0 / 0" instead of showing page 1.
    return QStringLiteral("%1 / %2 ページ").arg(pageCount() > 0 ? currentPage() + 1 : 0).arg(pageCount());
}

QString TplPrevForm::zoomText() const { return QStringLiteral("倍率 %1%").arg(qRound(m_zoom * 100)); }

void TplPrevForm::updateStatus()
{
    m_lblPage->setText(pageText());
    m_lblZoom->setText(zoomText());
    const int p = currentPage();
    // For a single page both comparisons fail, so all four page buttons are disabled.
    actFirst->setEnabled(p > 0);
    actPrev->setEnabled(p > 0);
    actNext->setEnabled(p < pageCount() - 1);
    actLast->setEnabled(p < pageCount() - 1);
    actZoomIn->setEnabled(m_zoom < MaxZoom);
    actZoomOut->setEnabled(m_zoom > MinZoom);
}

void TplPrevForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Fit modes follow the window size; a fixed zoom stays as it is on resize.
    if (m_mode != ZoomMode::Fixed)
        applyZoom();
}

void TplPrevForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The constructor's fit used the geometry from before the window was shown; the maximized size
    // is known only now.
    if (m_mode != ZoomMode::Fixed)
        applyZoom();
}

bool TplPrevForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblSaved) {
        if (event->type() == QEvent::Resize)
            fitSavedText();
        // The label's events pass on untouched; only its resize matters here.
        return QDialog::eventFilter(watched, event);
    }
    // Ctrl + wheel zooms, as in other viewers; the plain wheel scrolls.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            if (wheel->angleDelta().y() > 0)
                zoomIn();
            else if (wheel->angleDelta().y() < 0)
                zoomOut();
            // Consumed, so the scroll area does not also scroll; a Ctrl+wheel with no vertical
            // delta is swallowed without zooming.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

namespace {
const QString PdfFolderKey = QStringLiteral("preview/pdfFolder");
}

QString TplPrevForm::pdfStartFolder()
{
    // The order is the last saved PDF's folder if it still exists, else Documents, else the home
    // folder.
    const QString last = QSettings().value(PdfFolderKey).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void TplPrevForm::rememberPdfFolder(const QString &folder)
{
    QSettings settings;
    settings.setValue(PdfFolderKey, folder);
}

QString TplPrevForm::proposedPdfPath() const
{
    QString name = m_pdfName;
    if (name.isEmpty()) {
        const QString title = text::fileNameSafe(windowTitle());
        // When the caption leaves nothing usable, the proposal is kivora.pdf.
        name = (title.isEmpty() ? QStringLiteral("kivora") : title) + QStringLiteral(".pdf");
    }
    // Only the name is fixed here; the folder is looked up again on every save.
    return QDir(pdfStartFolder()).filePath(name);
}

QString TplPrevForm::pdfFileName(const QString &caption)
{
    QString file = prompter().saveFileName(caption, proposedPdfPath(), QStringLiteral("PDFファイル (*.pdf)"));
    // Any extension other than pdf (in any case) gets .pdf appended: report.txt becomes
    // report.txt.pdf, while Report.PDF stays as it is.
    if (!file.isEmpty() && QFileInfo(file).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        file += QStringLiteral(".pdf");
    return file;
}

void TplPrevForm::pdfSaved(const QString &file, const QString &message)
{
    // Called only after a successful save, so a failed or cancelled save leaves the next start
    // folder unchanged.
    rememberPdfFolder(QFileInfo(file).absolutePath());
    // message carries %1 for the native absolute path; the full text stays in m_savedText and the
    // tooltip, while the label shows an elided copy.
    m_savedText = message.arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
    lblSaved->setToolTip(m_savedText);
    fitSavedText();
}

void TplPrevForm::fitSavedText()
{
    // Elided in the middle to the label's current width; the resize filter calls this again.
    lblSaved->setText(lblSaved->fontMetrics().elidedText(m_savedText, Qt::ElideMiddle, lblSaved->width()));
}

bool TplPrevForm::savePdfFile()
{
    const QString file = pdfFileName(QStringLiteral("PDF保存"));
    if (file.isEmpty())
        return false;
    QString error;
    if (!m_doc.savePdf(file, &error)) {
        prompter().error(QStringLiteral("PDFファイルを保存できませんでした。\n%1\n%2").arg(file, error));
        return false;
    }
    pdfSaved(file, QStringLiteral("保存しました: %1"));
    return true;
}

bool TplPrevForm::printDocument()
{
    // The PDF printer prints by saving a PDF, reusing the save dialog, folder memory and
    // saved-path label under its own caption and messages.
    if (m_printer->isPdfPrinter()) {
        const QString file = pdfFileName(QStringLiteral("印刷"));
        if (file.isEmpty())
            return false;
        QString error;
        if (!m_doc.savePdf(file, &error)) {
            prompter().error(QStringLiteral("印刷できませんでした。\n%1\n%2").arg(file, error));
            return false;
        }
        pdfSaved(file, QStringLiteral("PDFに出力しました: %1"));
        return true;
    }
    QPrinter printer(QPrinter::HighResolution);
    // Printer, paper and orientation are applied before rendering, so the page layout is set
    // before anything is drawn.
    m_printer->applyTo(printer);
    printer.setDocName(windowTitle());
    QString error;
    if (!m_doc.renderTo(printer, &error)) {
        prompter().error(QStringLiteral("印刷できませんでした。\n%1").arg(error));
        return false;
    }
    // A successful print is reported only in the status bar, for 5000 ms; no dialog is shown.
    statusBar->showMessage(QStringLiteral("印刷しました。"), 5000);
    return true;
}
