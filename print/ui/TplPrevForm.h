#pragma once
// The modal preview window of a finished document: its pages drawn from the
// recording on our own widget, zoom, page navigation, print and PDF save.
#include <QDialog>
#include <QWidget>

class QAction;
class QLabel;
class QScrollArea;
class QStatusBar;
class QToolBar;
class TplPrev;
class TplSetPrinter;

// One page of the document at a given scale, on a grey desk.
class PreviewPageWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Margin = 12;
    explicit PreviewPageWidget(const TplPrev &doc, QWidget *parent = nullptr);

    void setPage(int page);
    int page() const { return m_page; }
    // Screen pixels per page unit.
    void setScale(double pixelsPerUnit);
    double scale() const { return m_scale; }
    // The largest scale at which the whole page fits `box` with the margins.
    double scaleToFit(const QSize &box) const;
    const TplPrev &document() const { return m_doc; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const TplPrev &m_doc;
    int m_page = 0;
    double m_scale = 0.3;
};

class TplPrevForm : public QDialog
{
    Q_OBJECT
public:
    enum class ZoomMode { WholePage, PageWidth, Fixed };
    static constexpr double MinZoom = 0.1;
    static constexpr double MaxZoom = 8.0;

    // printer may be null: the default printer settings are used then.
    // pdfName is the file name a PDF save proposes; empty: the caption.
    TplPrevForm(TplPrev &doc, TplSetPrinter *printer, const QString &caption, QWidget *parent = nullptr,
                const QString &pdfName = QString());
    ~TplPrevForm() override;

    // 1.0 is the paper's real size on the screen.
    double zoom() const { return m_zoom; }
    ZoomMode zoomMode() const { return m_mode; }
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    void fitWholePage();
    void fitPageWidth();

    int currentPage() const; // 0-based
    int pageCount() const;
    void setCurrentPage(int page);
    void firstPage() { setCurrentPage(0); }
    void previousPage() { setCurrentPage(currentPage() - 1); }
    void nextPage() { setCurrentPage(currentPage() + 1); }
    void lastPage() { setCurrentPage(pageCount() - 1); }

    // 印刷: to the printer of the settings, or to a file on the PDF printer.
    bool printDocument();
    // PDF保存: to a file the user names, whatever the printer.
    bool savePdfFile();

    QString pageText() const;
    QString zoomText() const;

    // Where a PDF save dialog starts: the folder of the last successful save
    // (kept in the user settings), else the user's documents folder, else
    // the home folder.
    static QString pdfStartFolder();
    static void rememberPdfFolder(const QString &folder);
    // The path the save dialog proposes: start folder and file name.
    QString proposedPdfPath() const;

    // Where the last PDF went, as the status bar says it (shortened to fit).
    QString savedText() const { return m_savedText; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Build steps of the constructor.
    void createToolBar();
    void createPageView();
    void createStatusBar();
    void layOut();

    void applyZoom();
    void updateStatus();
    double screenUnitsScale() const; // screen pixels per page unit at zoom 1
    QString pdfFileName(const QString &caption);
    // After a PDF was written: remember its folder, say where it went.
    void pdfSaved(const QString &file, const QString &message);
    void fitSavedText();

    TplPrev &m_doc;
    TplSetPrinter *m_printer;
    TplSetPrinter *m_ownPrinter = nullptr;
    QAction *actPrint = nullptr;
    QAction *actSavePdf = nullptr;
    QAction *actZoomOut = nullptr;
    QAction *actZoomIn = nullptr;
    QAction *actWholePage = nullptr;
    QAction *actPageWidth = nullptr;
    QAction *actFirst = nullptr;
    QAction *actPrev = nullptr;
    QAction *actNext = nullptr;
    QAction *actLast = nullptr;
    QAction *actClose = nullptr;
    QToolBar *toolBar = nullptr;
    QStatusBar *statusBar = nullptr;
    QLabel *lblSaved = nullptr; // where the last PDF went, shortened to fit
    PreviewPageWidget *pageView = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_lblPage = nullptr;
    QLabel *m_lblZoom = nullptr;
    QString m_pdfName;
    QString m_savedText;
    ZoomMode m_mode = ZoomMode::WholePage;
    double m_zoom = 1.0;
};
