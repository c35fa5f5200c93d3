// The printer setup dialog and the preview window, driven without blocking.
#include "print/TplPrev.h"
#include "print/ui/PrintDialogs.h"
#include "print/ui/PrinterSetupDialog.h"
#include "print/ui/TplPrevForm.h"
#include "support/Controls.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The printer dialog's controls, found by their design names.
struct PrinterUi
{
    // Tests the printer setup dialog and the preview window, both directly and through their
    // blocking entry points. For the entry points, a zero-delay single-shot timer runs once the
    // modal event loop starts, finds QApplication::activeModalWidget, works its controls and
    // closes it, so that exec returns. PrinterUi and action look up controls by object name. The
    // fixture binds doc to a PDF printer set to A4 portrait, and makeDoc records numbered pages
    // for the preview to show. File choices and message texts go through scripted(), so no real
    // dialogs appear.
    explicit PrinterUi(const PrinterSetupDialog &d)
        : cmbPrinter(control<QComboBox>(&d, "cmbPrinter")), cmbPaper(control<QComboBox>(&d, "cmbPaper")),
          rdoPortrait(control<QRadioButton>(&d, "rdoPortrait")),
          rdoLandscape(control<QRadioButton>(&d, "rdoLandscape")), bbtnOK(control<QPushButton>(&d, "bbtnOK")),
          bbtnCancel(control<QPushButton>(&d, "bbtnCancel"))
    {}
    QComboBox *cmbPrinter, *cmbPaper;
    QRadioButton *rdoPortrait, *rdoLandscape;
    QPushButton *bbtnOK, *bbtnCancel;
};

// The preview window's tool bar action of that name.
QAction *action(const TplPrevForm &f, const char *name) { return control<QAction>(&f, name); }

class PrintUiTest : public KivoraTest
{
protected:
    // printer is declared before doc, which holds its address, so doc is destroyed first.
    TplSetPrinter printer;
    TplPrev doc;
    // Output files go in this temporary folder, which is removed when the fixture ends.
    QTemporaryDir dir;

    void SetUp() override
    {
        KivoraTest::SetUp();
        printer.setPrinterName(TplSetPrinter::PdfPrinterName);
        printer.setPaperName(QStringLiteral("A4"));
        printer.SetLandscape(false);
        doc.setPrinter(&printer);
    }

    // Pages are recorded between BeginDoc and EndDoc. NewPage runs only before the second and
    // later pages, so the page count equals pages.
    void makeDoc(int pages)
    {
        doc.BeginDoc();
        for (int i = 0; i < pages; ++i) {
            if (i > 0)
                doc.NewPage();
            doc.SetFontHeight(120);
            doc.TextCenterMiddle(1050, 300, QStringLiteral("席次表 %1").arg(i + 1));
            // A dense block, easy to find on screen.
            for (int y = 1000; y < 1400; y += 2)
                doc.DrawLine(700, 1400, y, y);
        }
        doc.EndDoc();
    }

    static QByteArray head(const QString &path)
    {
        QFile f(path);
        // An unreadable or missing file gives an empty array, so a "%PDF" check also fails when
        // nothing was written.
        return f.open(QIODevice::ReadOnly) ? f.read(4) : QByteArray();
    }
};

} // namespace

TEST_F(PrintUiTest, PrinterDialogFillsTheChoice)
{
    PrinterSetupChoice in;
    in.printers = TplSetPrinter::availablePrinters();
    in.printerName = TplSetPrinter::PdfPrinterName;
    in.papers = TplSetPrinter::paperNamesFor(in.printerName);
    in.paperName = QStringLiteral("A4");
    PrinterSetupDialog dlg(in);
    dlg.show();
    const PrinterUi ui(dlg);
    EXPECT_EQ(ui.cmbPrinter->currentText(), TplSetPrinter::PdfPrinterName);
    EXPECT_EQ(ui.cmbPaper->currentText(), QStringLiteral("A4"));
    EXPECT_TRUE(ui.rdoPortrait->isChecked());
    ui.cmbPaper->setCurrentText(QStringLiteral("A3"));
    QTest::mouseClick(ui.rdoLandscape, Qt::LeftButton);
    QTest::mouseClick(ui.bbtnOK, Qt::LeftButton);
    // Clicking OK on a dialog shown without exec still sets the result to Accepted.
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    const PrinterSetupChoice out = dlg.choice();
    EXPECT_EQ(out.printerName, TplSetPrinter::PdfPrinterName);
    EXPECT_EQ(out.paperName, QStringLiteral("A3"));
    EXPECT_TRUE(out.landscape);

    // Through the modal entry point: cancelling leaves the choice alone.
    PrinterSetupChoice c = in;
    // The zero-delay timer fires inside execPrinterSetupDialog's event loop. A failed ASSERT_NE in
    // the lambda only leaves the lambda.
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<PrinterSetupDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        const PrinterUi ui(*d);
        // Landscape is checked before cancelling, so an unchanged c shows that cancel throws away
        // the edited controls.
        ui.rdoLandscape->setChecked(true);
        QTest::mouseClick(ui.bbtnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(execPrinterSetupDialog(nullptr, c));
    EXPECT_FALSE(c.landscape);
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<PrinterSetupDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        const PrinterUi ui(*d);
        ui.rdoLandscape->setChecked(true);
        QTest::mouseClick(ui.bbtnOK, Qt::LeftButton);
    });
    EXPECT_TRUE(execPrinterSetupDialog(nullptr, c));
    EXPECT_TRUE(c.landscape);
}

TEST_F(PrintUiTest, PreviewOpensMaximisedWithTheCallersTitle)
{
    makeDoc(1);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *f = qobject_cast<TplPrevForm *>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        seen = true;
        EXPECT_EQ(f->windowTitle(), QStringLiteral("席次表印刷"));
        // The preview starts maximised and in whole-page zoom.
        EXPECT_TRUE(f->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(f->zoomMode(), TplPrevForm::ZoomMode::WholePage);
        EXPECT_TRUE(action(*f, "actNext")->isVisible()) << "one page: the page buttons stay in place";
        EXPECT_FALSE(action(*f, "actNext")->isEnabled()) << "one page: nowhere to go";
        action(*f, "actClose")->trigger();
    });
    // This blocks until actClose is triggered in the timer. seen proves the checks inside actually
    // ran.
    execPreviewWindow(nullptr, doc, &printer, QStringLiteral("席次表印刷"));
    EXPECT_TRUE(seen);
}

TEST_F(PrintUiTest, ZoomAndPagesWithoutExec)
{
    makeDoc(3);
    TplPrevForm f(doc, &printer, QStringLiteral("出席者一覧表"));
    f.resize(900, 700);
    f.show();
    // Processing events gives the scroll area its real viewport size before the fit is measured.
    QApplication::processEvents();
    const QWidget *viewport = f.findChild<QScrollArea *>(QStringLiteral("scrollArea"))->viewport();
    PreviewPageWidget *pageView = control<PreviewPageWidget>(&f, "pageView");

    // Whole page first: the sheet fits the view both ways.
    EXPECT_EQ(f.zoomMode(), TplPrevForm::ZoomMode::WholePage);
    EXPECT_LE(pageView->sizeHint().height(), viewport->height());
    EXPECT_LE(pageView->sizeHint().width(), viewport->width());
    // A whole-page fit may leave up to 40 pixels spare in height.
    EXPECT_GE(pageView->sizeHint().height(), viewport->height() - 40);
    const double whole = f.zoom();

    action(f, "actZoomIn")->trigger();
    EXPECT_EQ(f.zoomMode(), TplPrevForm::ZoomMode::Fixed);
    // Each zoom step multiplies or divides by 1.25, and the label shows the result as a rounded
    // percentage. For example, a whole-page zoom of 0.4 becomes 0.5, shown as 50%.
    EXPECT_NEAR(f.zoom(), whole * 1.25, 1e-9);
    EXPECT_EQ(f.zoomText(), QStringLiteral("倍率 %1%").arg(qRound(whole * 125)));
    action(f, "actZoomOut")->trigger();
    // Two steps out from whole × 1.25 give whole / 1.25.
    action(f, "actZoomOut")->trigger();
    EXPECT_NEAR(f.zoom(), whole / 1.25, 1e-9);
    // Forty steps out go past MinZoom. The zoom stops there and the zoom-out action is disabled.
    for (int i = 0; i < 40; ++i)
        f.zoomOut();
    EXPECT_DOUBLE_EQ(f.zoom(), TplPrevForm::MinZoom);
    EXPECT_FALSE(action(f, "actZoomOut")->isEnabled());

    action(f, "actPageWidth")->trigger();
    // In a 900 × 700 window, fitting the width of a portrait A4 page zooms in beyond the
    // whole-page fit.
    EXPECT_GT(f.zoom(), whole);
    EXPECT_LE(pageView->width(), viewport->width());
    EXPECT_GE(pageView->width(), viewport->width() - 40);
    action(f, "actWholePage")->trigger();
    EXPECT_NEAR(f.zoom(), whole, 1e-9);

    EXPECT_TRUE(action(f, "actNext")->isVisible());
    EXPECT_EQ(f.pageText(), QStringLiteral("1 / 3 ページ"));
    EXPECT_FALSE(action(f, "actPrev")->isEnabled());
    action(f, "actNext")->trigger();
    // currentPage counts from 0, while pageText counts from 1.
    EXPECT_EQ(f.currentPage(), 1);
    action(f, "actLast")->trigger();
    EXPECT_EQ(f.pageText(), QStringLiteral("3 / 3 ページ"));
    EXPECT_FALSE(action(f, "actNext")->isEnabled());
    // nextPage on the last page stays there.
    f.nextPage();
    EXPECT_EQ(f.currentPage(), 2);
    action(f, "actFirst")->trigger();
    EXPECT_EQ(f.currentPage(), 0);

    // The page widget paints the recording: the dense block is dark, the
    // sheet around it white.
    f.setZoom(0.5);
    QApplication::processEvents();
    const QImage shot = pageView->grab().toImage();
    const double s = pageView->scale();
    const int m = PreviewPageWidget::Margin;
    // A pixel is Margin plus the document coordinate times scale. A grey level below 100 inside
    // the line block and above 250 on the empty sheet shows that the recording was painted.
    EXPECT_LT(qGray(shot.pixel(m + int(1050 * s), m + int(1200 * s))), 100);
    EXPECT_GT(qGray(shot.pixel(m + int(300 * s), m + int(2000 * s))), 250);
}

TEST_F(PrintUiTest, PrintOnThePdfPrinterAsksForAFile)
{
    makeDoc(2);
    TplPrevForm f(doc, &printer, QStringLiteral("席次表印刷"));
    // No file is scripted, so the save prompt counts as cancelled. It was still shown once, with a
    // caption starting "印刷".
    EXPECT_FALSE(f.printDocument()) << "cancelled file dialog prints nothing";
    EXPECT_EQ(scripted().texts("save").size(), 1);
    EXPECT_TRUE(scripted().texts("save").first().startsWith(QStringLiteral("印刷")));

    const QString out = dir.filePath(QStringLiteral("chart"));
    scripted().files = {out};
    action(f, "actPrint")->trigger();
    // The chosen name has no extension, and the output lands in chart.pdf.
    EXPECT_EQ(head(out + QStringLiteral(".pdf")), QByteArray("%PDF"));
    EXPECT_TRUE(scripted().texts("error").isEmpty());
}

TEST_F(PrintUiTest, SavePdfOnAnyPrinterAndReportsFailure)
{
    makeDoc(1);
    // Saving a PDF needs no printer.
    TplPrevForm f(doc, nullptr, QStringLiteral("席次表印刷"));
    const QString out = dir.filePath(QStringLiteral("席次表.PDF"));
    scripted().files = {out};
    action(f, "actSavePdf")->trigger();
    // The name already ends in ".PDF" (in capitals), so no second extension is added and the file
    // is found at exactly out.
    EXPECT_EQ(head(out), QByteArray("%PDF"));
    EXPECT_EQ(scripted().texts("save"), QStringList{QStringLiteral("PDF保存 | PDFファイル (*.pdf)")});

    const QString bad = dir.filePath(QStringLiteral("no/such/folder/x.pdf"));
    scripted().files = {bad};
    EXPECT_FALSE(f.savePdfFile());
    ASSERT_EQ(scripted().texts("error").size(), 1);
    EXPECT_TRUE(scripted().texts("error").first().startsWith(QStringLiteral("PDFファイルを保存できませんでした。")));
    // A failed save reports one error and creates no file.
    EXPECT_FALSE(QFile::exists(bad));
}

TEST_F(PrintUiTest, DocumentWithoutPagesShowsAndPrintsNothing)
{
    TplPrev empty; // never begun
    TplPrevForm f(empty, &printer, QStringLiteral("席次表印刷"));
    f.show();
    QApplication::processEvents();
    // Zooming, paging and fitting on a document with no pages must leave the form at 0 / 0 without
    // failing.
    f.zoomIn();
    f.nextPage();
    f.lastPage();
    f.fitPageWidth();
    EXPECT_EQ(f.pageText(), QStringLiteral("0 / 0 ページ"));
    QApplication::processEvents();
    (void)control<PreviewPageWidget>(&f, "pageView")->grab();
    const QString out = dir.filePath(QStringLiteral("empty.pdf"));
    scripted().files = {out};
    EXPECT_FALSE(f.savePdfFile());
    ASSERT_EQ(scripted().texts("error").size(), 1);
    // With no pages, savePdfFile reports an error instead of writing a PDF.
    EXPECT_TRUE(scripted().texts("error").first().contains(QStringLiteral("印刷するページがありません。")));
    EXPECT_FALSE(QFile::exists(out)) << "no empty file left behind";
}
