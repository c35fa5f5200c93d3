// What a new user meets first: a readable header, Japanese calendars and Qt
// dialogs, the search dialog from the keyboard, the attendee list at its
// minimum size, track-bar values, the PDF save proposal and a steady preview
// tool bar.
#include "app/KivoraApplication.h"
#include "base/TextRules.h"
#include "chart/DrawChart.h"
#include "forms/FrmDefaultU.h"
#include "forms/FrmMntRoomU.h"
#include "forms/FrmPrintU.h"
#include "forms/FrmSetMenberU.h"
#include "forms/FrmSrcKanriU.h"
#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"
#include "print/ui/TplPrevForm.h"
#include "support/Controls.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"
#include "widgets/TNumberEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Every polish test starts from a freshly opened database.
class PolishTest : public KivoraTest
{
protected:
    void SetUp() override
    {
        KivoraTest::SetUp();
        openFreshDatabase();
    }
};

// --- 1. the header says which reception is open ---

// The number box and the name in the input state: disabled, silver, and
// still drawn in the normal text colour.
void expectReadableHeader(TFrmEditBase &f, QWidget *name, QPalette::ColorRole nameRole, const QString &shown)
{
    // Names the form in failures, since three forms share this check.
    SCOPED_TRACE(f.objectName().toStdString());
    // After bbtnSet the form must have left the header state; the colour checks only apply in the
    // input state.
    ASSERT_FALSE(f.isHeaderState());
    EXPECT_FALSE(control<TNumberEdit>(&f, "nedtKanriNo")->isEnabled());
    EXPECT_FALSE(name->isEnabled());
    EXPECT_EQ(TFrmEditBase::inputColor(control<TNumberEdit>(&f, "nedtKanriNo")), TFrmEditBase::Silver);
    EXPECT_EQ(control<TNumberEdit>(&f, "nedtKanriNo")->text(), shown);

    // The disabled colours of both the number and the name must equal the application's active
    // colours, so disabling does not grey the text.
    const QPalette normal = QApplication::palette();
    const QColor number = control<TNumberEdit>(&f, "nedtKanriNo")->palette().color(QPalette::Disabled, QPalette::Text);
    const QColor label = name->palette().color(QPalette::Disabled, nameRole);
    EXPECT_EQ(number, normal.color(QPalette::Active, QPalette::Text));
    EXPECT_EQ(label, normal.color(QPalette::Active, nameRole));
    // Dark on silver, not grey on grey.
    EXPECT_LT(qGray(number.rgb()), qGray(TFrmEditBase::Silver.rgb()) - 100);
    EXPECT_LT(qGray(label.rgb()), qGray(TFrmEditBase::Silver.rgb()) - 100);

    // The pixels agree: the number's glyphs are dark.
    const QImage shot = control<TNumberEdit>(&f, "nedtKanriNo")->grab().toImage();
    int darkest = 255;
    // A 3-pixel border is skipped so the box's frame does not count as a dark glyph.
    for (int y = 3; y < shot.height() - 3; ++y)
        for (int x = 3; x < shot.width() - 3; ++x)
            darkest = std::min(darkest, qGray(shot.pixel(x, y)));
    // At least one pixel darker than grey 90 must come from the glyphs of the number.
    EXPECT_LT(darkest, 90);
}

TEST_F(PolishTest, HeaderTextStaysReadableInTheInputState)
{
    // The number 4711 and a name with a middle dot are written, so header text and width are
    // realistic.
    ReceptionBuilder(4711).named(QStringLiteral("山田家・佐藤家")).position(1, 1, 9).write();

    TFrmSetMenber menber;
    menber.show();
    control<TNumberEdit>(&menber, "nedtKanriNo")->setValue(4711);
    // Calls the exit handler directly; the later click on bbtnSet then loads the reception.
    menber.nedtKanriNoExit();
    QTest::mouseClick(control<QPushButton>(&menber, "bbtnSet"), Qt::LeftButton);
    EXPECT_EQ(control<QLabel>(&menber, "lblKanriNm")->text(), QStringLiteral("山田家・佐藤家"));
    expectReadableHeader(menber, control<QLabel>(&menber, "lblKanriNm"), QPalette::WindowText, QStringLiteral("4711"));

    TFrmPrint print;
    print.show();
    control<TNumberEdit>(&print, "nedtKanriNo")->setValue(4711);
    print.nedtKanriNoExit();
    QTest::mouseClick(control<QPushButton>(&print, "bbtnSet"), Qt::LeftButton);
    expectReadableHeader(print, control<QLabel>(&print, "lblKanriNm"), QPalette::WindowText, QStringLiteral("4711"));

    // Registration: the name is an edit box.
    TFrmMntRoom room;
    room.show();
    control<TNumberEdit>(&room, "nedtKanriNo")->setValue(4711);
    room.nedtKanriNoExit();
    QTest::mouseClick(control<QPushButton>(&room, "bbtnSet"), Qt::LeftButton);
    EXPECT_EQ(control<QLineEdit>(&room, "edtKanriNm")->text(), QStringLiteral("山田家・佐藤家"));
    // Here the name is a QLineEdit, so its colour role is Text, while the label forms use
    // WindowText.
    expectReadableHeader(room, control<QLineEdit>(&room, "edtKanriNm"), QPalette::Text, QStringLiteral("4711"));
}

// --- 2. Japanese whatever the system language ---

TEST_F(PolishTest, CalendarAndQtDialogsAreJapaneseOnACLocaleSystem)
{
    // As under LANG=C.UTF-8, then the program's own start-up step.
    QLocale::setDefault(QLocale::c());
    // Puts the program's Japanese setup over a C default locale, as at start-up; the default
    // locale must then be Japanese.
    installJapanese(*qApp);
    EXPECT_EQ(QLocale().language(), QLocale::Japanese);

    QDateEdit date;
    date.setCalendarPopup(true);
    date.setDate(QDate(2027, 4, 5));
    QCalendarWidget *calendar = date.calendarWidget();
    ASSERT_NE(calendar, nullptr);
    calendar->setSelectedDate(QDate(2027, 4, 5));
    // The month button and day table are found by Qt's internal object names inside
    // QCalendarWidget.
    auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QStringLiteral("4月"));
    // The day names in the head row of the month, Sunday first as in Japan.
    auto *days = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(days, nullptr);
    QStringList head;
    // Row 0 of the calendar view's model holds the day names; empty header cells are skipped.
    for (int c = 0; c < days->model()->columnCount(); ++c) {
        const QString t = days->model()->index(0, c).data().toString();
        if (!t.isEmpty())
            head << t;
    }
    EXPECT_EQ(head, QStringList({"日", "月", "火", "水", "木", "金", "土"}));

    // Qt's own texts come from its Japanese catalogue when it is installed.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Without Qt's Japanese catalogue the dialog texts below cannot be Japanese, so the rest of
    // the test is skipped.
    if (!QFile::exists(folder + QStringLiteral("/qtbase_ja.qm")))
        GTEST_SKIP() << "qt6-translations-l10n is not installed";
    QFileDialog dialog(nullptr, QString(), QDir::tempPath());
    // A non-native dialog, so its labels and button box exist as child widgets to inspect.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto *lookIn = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    auto *fileName = dialog.findChild<QLabel *>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(lookIn, nullptr);
    ASSERT_NE(fileName, nullptr);
    // Only checks the English defaults are gone; of the dialog texts, only the Cancel text is
    // pinned to one exact string.
    EXPECT_NE(lookIn->text(), QStringLiteral("Look in:"));
    EXPECT_NE(fileName->text(), QStringLiteral("File &name:"));
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
    EXPECT_NE(buttons->button(QDialogButtonBox::Save)->text(), QStringLiteral("&Save"));
}

// --- 3. the search dialog from the keyboard ---

TEST_F(PolishTest, SearchDialogChoosesWithArrowsAndEnterAndCancelsWithEsc)
{
    // Three receptions listed in number order 3, 17, 250; the first step's Down, Down, Up ending
    // on 17 shows the list starts on its first row.
    ReceptionBuilder(3).named(QStringLiteral("一番目")).write();
    ReceptionBuilder(17).named(QStringLiteral("二番目")).write();
    ReceptionBuilder(250).named(QStringLiteral("三番目")).write();

    TFrmSetMenber form;
    form.show();
    // The real modal dialog, driven by keys while it runs.
    struct Step
    {
        QList<int> keys;
        // The number left in the box afterwards; Escape keeps the previous choice of 250.
        int number; // in the number box afterwards
        QString name;
        // Choosing moves the focus to bbtnSet; Escape returns it to the number box.
        QWidget *focus; // afterwards
    };
    const Step steps[] = {
        {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return},
         17,
         QStringLiteral("二番目"),
         control<QPushButton>(&form, "bbtnSet")},
        {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter},
         250,
         QStringLiteral("三番目"),
         control<QPushButton>(&form, "bbtnSet")},
        {{Qt::Key_Down, Qt::Key_Escape}, 250, QStringLiteral("三番目"), control<TNumberEdit>(&form, "nedtKanriNo")},
    };
    for (const Step &s : steps) {
        bool driven = false;
        // A zero-delay timer runs once spbKanriSrcClick's modal dialog has started its event loop,
        // so the keys reach the running dialog.
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<TFrmSrcKanri *>(QApplication::activeModalWidget());
            if (!dlg) {
                ADD_FAILURE() << "no search dialog";
                return;
            }
            driven = true;
            EXPECT_TRUE(QTest::qWaitForWindowActive(dlg));
            EXPECT_EQ(QApplication::focusWidget(), control<QTableView>(dlg, "DBGKanri")) << "the list has the focus";
            // With the focus elsewhere the keys would go astray, so the dialog is rejected to let
            // the modal call return instead of hanging.
            if (QApplication::focusWidget() != control<QTableView>(dlg, "DBGKanri")) {
                dlg->done(QDialog::Rejected);
                return;
            }
            for (int key : s.keys)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            // A dialog still open after the keys is closed by the test, for the same reason.
            if (dlg->isVisible()) {
                ADD_FAILURE() << "the keys did not end the dialog";
                dlg->done(QDialog::Rejected);
            }
        });
        form.spbKanriSrcClick();
        EXPECT_TRUE(driven);
        EXPECT_EQ(control<TNumberEdit>(&form, "nedtKanriNo")->value(), s.number);
        EXPECT_EQ(control<QLabel>(&form, "lblKanriNm")->text(), s.name);
        EXPECT_EQ(form.focusWidget(), s.focus);
    }
    // Driving the dialog must not raise any message box.
    EXPECT_TRUE(scripted().asked.isEmpty()) << scripted().all().join(QLatin1Char('/')).toStdString();

    // Enter on an empty list chooses nothing and keeps the dialog open.
    rec::deleteReception(3);
    rec::deleteReception(17);
    rec::deleteReception(250);
    TFrmSrcKanri empty;
    empty.show();
    QApplication::processEvents();
    QTest::keyClick(control<QTableView>(&empty, "DBGKanri"), Qt::Key_Return);
    EXPECT_TRUE(empty.isVisible());
    // Nothing was chosen, so selectedNo() stays 0.
    EXPECT_EQ(empty.selectedNo(), 0);
}

// --- 4. the attendee list fits ---

TEST_F(PolishTest, AttendeeListFitsBesideItsScrollBarAtTheMinimumSize)
{
    ReceptionBuilder b(1);
    // One tier of five tables, one of them with a long name, so the table column has long text.
    b.named(QStringLiteral("大勢の披露宴")).tiers({5}).tableName(1, 5, QStringLiteral("テーブル名の長い卓"));
    for (int i = 1; i <= 60; ++i)
        b.guest(QStringLiteral("出席者 %1").arg(i), 1, 1 + i % 5, i % 2, i);
    b.write();

    TFrmSetMenber f;
    f.show();
    // Resizing to minimumSize() checks the narrowest layout the user can get, expected to be 760 ×
    // 540.
    f.resize(f.minimumSize());
    control<TNumberEdit>(&f, "nedtKanriNo")->setValue(1);
    QTest::mouseClick(control<QPushButton>(&f, "bbtnSet"), Qt::LeftButton);
    QApplication::processEvents();
    QTreeWidget *lstvMenber = control<QTreeWidget>(&f, "lstvMenber");
    QComboBox *cmbKeisho = control<QComboBox>(&f, "cmbKeisho");
    ASSERT_EQ(lstvMenber->topLevelItemCount(), 60);
    EXPECT_EQ(f.size(), QSize(760, 540));
    // The scroll bar is laid out after the rows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return lstvMenber->verticalScrollBar()->isVisible(); }, 2000));
    EXPECT_FALSE(lstvMenber->horizontalScrollBar()->isVisible());
    const QHeaderView *header = lstvMenber->header();
    const int room = lstvMenber->viewport()->width();
    // Every column before menber::SortNo must have a width and end within the viewport beside the
    // scroll bar, with no horizontal scroll bar.
    for (int c = 0; c < menber::SortNo; ++c) {
        SCOPED_TRACE(c);
        EXPECT_GT(header->sectionSize(c), 0);
        EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c), room);
    }

    // The honorific list shows its items whole: every row is taller than the
    // glyphs it draws, and the list is as wide as its longest item.
    cmbKeisho->showPopup();
    QApplication::processEvents();
    QAbstractItemView *view = cmbKeisho->view();
    ASSERT_TRUE(view->isVisible());
    const QFontMetrics fm(view->font());
    for (int r = 0; r < cmbKeisho->count(); ++r) {
        const QString item = cmbKeisho->itemText(r);
        const QRect row = view->visualRect(view->model()->index(r, 0));
        // Each row is more than 2 pixels taller than its text's bounding box, so the glyphs are
        // not clipped.
        EXPECT_GT(row.height(), fm.boundingRect(item).height() + 2) << item.toStdString();
        EXPECT_GE(view->viewport()->width(), fm.horizontalAdvance(item)) << item.toStdString();
        EXPECT_TRUE(view->viewport()->rect().contains(row)) << item.toStdString();
    }
    cmbKeisho->hidePopup();
}

// --- 5. the track bars say their value ---

TEST_F(PolishTest, TrackBarsShowTheirValueBesideANormalCaption)
{
    ReceptionBuilder(2)
        .with([](rec::Reception &r) {
            // ensz is -3, tblsz 12 and lpos 50; the other bars load 0, so each expected value
            // traces back to one field.
            r.print.ensz = -3;
            r.print.tblsz = 12;
            r.print.lpos = 50;
        })
        .write();
    TFrmPrint f;
    f.show();
    control<TNumberEdit>(&f, "nedtKanriNo")->setValue(2);
    QTest::mouseClick(control<QPushButton>(&f, "bbtnSet"), Qt::LeftButton);
    ASSERT_FALSE(f.isHeaderState());
    // The track bars are on the second tab, which must be current for them to be visible.
    control<QTabWidget>(&f, "PageControl1")->setCurrentIndex(1);
    QApplication::processEvents();

    const QColor normalText = QApplication::palette().color(QPalette::Active, QPalette::WindowText);
    const struct
    {
        QSlider *bar;
        const char *caption;
        int loaded;
    } bars[] = {
        {control<QSlider>(&f, "trkEn"), "披露宴名サイズ", -3},
        {control<QSlider>(&f, "trkHina"), "雛壇名サイズ", 0},
        {control<QSlider>(&f, "trkSeki"), "出席者名サイズ", 0},
        {control<QSlider>(&f, "trkKata"), "肩書きサイズ", 0},
        {control<QSlider>(&f, "trkTblS"), "テーブルサイズ", 12},
        {control<QSlider>(&f, "trkTblN"), "テーブル名サイズ", 0},
        {control<QSlider>(&f, "trkSiki"), "式場名サイズ", 0},
        {control<QSlider>(&f, "trkLNm"), "左名前位置", 50},
        {control<QSlider>(&f, "trkRNm"), "右名前位置", 0},
        {control<QSlider>(&f, "trkTbl"), "テーブル全体位置", 0},
    };
    for (const auto &b : bars) {
        SCOPED_TRACE(b.caption);
        QLabel *caption = nullptr;
        // Captions are found by their text; if two labels share a text, the last one found is
        // used.
        for (QLabel *l : f.findChildren<QLabel *>())
            if (l->text() == QString::fromUtf8(b.caption))
                caption = l;
        ASSERT_NE(caption, nullptr);
        EXPECT_TRUE(caption->isEnabled());
        EXPECT_EQ(caption->palette().color(QPalette::Active, QPalette::WindowText), normalText);
        // Each value label is named after its slider with "Value" appended.
        auto *value = f.findChild<QLabel *>(b.bar->objectName() + QStringLiteral("Value"));
        ASSERT_NE(value, nullptr);
        EXPECT_TRUE(value->isVisible());
        EXPECT_EQ(value->text(), QString::number(b.loaded));
        // Beside its caption, on the same row.
        EXPECT_GT(value->geometry().left(), caption->geometry().left());
        EXPECT_NEAR(value->geometry().center().y(), caption->geometry().center().y(), 2);
        // Moved from the keyboard: the number follows.
        b.bar->setFocus();
        // A bar already at its maximum is moved Left, any other Right, so the value always changes
        // and the label must follow.
        QTest::keyClick(b.bar, b.bar->value() == b.bar->maximum() ? Qt::Key_Left : Qt::Key_Right);
        EXPECT_EQ(value->text(), QString::number(b.bar->value()));
        EXPECT_NE(b.bar->value(), b.loaded);
    }
}

// --- 6, 7. saving the chart as PDF ---

TEST_F(PolishTest, FileNamesFromReceptionNames)
{
    const struct
    {
        const char *name;
        const char *pdf;
    } cases[] = {
        {"山田家・佐藤家", "山田家・佐藤家_席次表.pdf"},
        {"山田/佐藤 披露宴", "山田_佐藤 披露宴_席次表.pdf"},
        {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i_席次表.pdf"},
        {"  改行\r\nあり  ", "改行__あり_席次表.pdf"},
        {".hidden.", "hidden_席次表.pdf"},
        {"全角　スペース　", "全角　スペース　_席次表.pdf"},
        {"", "席次表.pdf"},
        {"   ", "席次表.pdf"},
        {"/", "__席次表.pdf"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(chartPdfName(QString::fromUtf8(c.name)), QString::fromUtf8(c.pdf)) << c.name;
}

TEST_F(PolishTest, ChartPreviewIsTitledAndProposesTheReceptionName)
{
    // The surrounding spaces and the slash in the name must become the proposed file name
    // "山田_佐藤_席次表.pdf".
    ReceptionBuilder(1).named(QStringLiteral(" 山田/佐藤 ")).position(1, 1, 9).write();
    TplSetPrinter printer;
    printer.setDeviceValuesOverride(DeviceValues{600, 600, 7016, 4961, 6816, 4761, 100, 4861, 100, 6916});
    TplPrev doc;
    const std::optional<rec::ReceptionSnapshot> stored = rec::loadSnapshot(1);
    ASSERT_TRUE(stored);
    ChartExtras extras;
    extras.takasago = QStringLiteral("高　　砂");
    // PrintChart shows the preview, which records its caption and the PDF name it proposes.
    const ChartResult r = PrintChart(*stored, extras, doc, printer);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(scripted().texts(QStringLiteral("preview")), QStringList{QStringLiteral("席次表印刷")});
    EXPECT_EQ(scripted().previewPdfNames, QStringList{QStringLiteral("山田_佐藤_席次表.pdf")});
    // The PDF's title is the document's.
    EXPECT_EQ(doc.title(), QStringLiteral("席次表印刷"));
    EXPECT_EQ(TFrmPrint::PreviewCaption, QStringLiteral("席次表印刷"));

    // Both forms that update the chart information use the same tool tip text.
    TFrmMntRoom room;
    EXPECT_EQ(control<QPushButton>(&room, "bbtnExecute")->toolTip(), QStringLiteral("席次表情報を更新します。"));
    TFrmDefault defaults;
    EXPECT_EQ(control<QPushButton>(&defaults, "bbtnExecute")->toolTip(), QStringLiteral("席次表情報を更新します。"));
}

class PdfSaveTest : public KivoraTest
{
protected:
    // Holds the settings, the XDG config and both folders, all removed with the test.
    QTemporaryDir tmp;
    QString documents, elsewhere;
    // The previous XDG_CONFIG_HOME, put back in TearDown.
    QByteArray oldConfig;
    TplSetPrinter printer;
    TplPrev doc;

    void SetUp() override
    {
        KivoraTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
        // Settings and the documents folder of this test only.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, tmp.filePath(QStringLiteral("config")));
        QSettings().clear();
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        // QStandardPaths reads user-dirs.dirs under XDG_CONFIG_HOME, so the documents folder
        // becomes the temporary one written below.
        qputenv("XDG_CONFIG_HOME", tmp.filePath(QStringLiteral("xdg")).toUtf8());
        documents = tmp.filePath(QStringLiteral("書類"));
        elsewhere = tmp.filePath(QStringLiteral("納品/2027"));
        ASSERT_TRUE(QDir().mkpath(documents));
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        ASSERT_TRUE(QDir().mkpath(tmp.filePath(QStringLiteral("xdg"))));
        QFile dirs(tmp.filePath(QStringLiteral("xdg/user-dirs.dirs")));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"" + documents.toUtf8() + "\"\n");
        dirs.close();
        // Confirms Qt now reports the test's folder as the documents folder before anything relies
        // on it.
        ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents);

        // A one-page document on the PDF printer, so saving writes a real file.
        printer.setPrinterName(TplSetPrinter::PdfPrinterName);
        printer.setPaperName(QStringLiteral("A4"));
        doc.setPrinter(&printer);
        doc.BeginDoc();
        doc.TextLeftTop(100, 100, QStringLiteral("席次表"));
        doc.EndDoc();
    }

    void TearDown() override
    {
        // The settings are cleared again so the remembered folder cannot reach another test.
        QSettings().clear();
        qputenv("XDG_CONFIG_HOME", oldConfig);
        KivoraTest::TearDown();
    }
};

TEST_F(PdfSaveTest, StartsInDocumentsThenWhereTheLastSaveWent)
{
    const QString name = chartPdfName(QStringLiteral("山田/佐藤"));
    {
        // The preview is given the proposed file name built from the reception name.
        TplPrevForm f(doc, &printer, QStringLiteral("席次表印刷"), nullptr, name);
        f.show();
        // First save: the documents folder and the reception's name.
        const QString target = QDir(elsewhere).filePath(QStringLiteral("山田_佐藤_席次表.pdf"));
        // The scripted save dialog answers with a file in the other folder, so the next start must
        // follow it there.
        scripted().files = {target};
        control<QAction>(&f, "actSavePdf")->trigger();
        EXPECT_EQ(scripted().saveStarts, QStringList{QDir(documents).filePath(QStringLiteral("山田_佐藤_席次表.pdf"))});
        ASSERT_TRUE(QFile::exists(target));
        EXPECT_TRUE(scripted().texts(QStringLiteral("error")).isEmpty());
        // The message shows the saved path with native separators, and the label's tool tip shows
        // the same text.
        EXPECT_EQ(f.savedText(), QStringLiteral("保存しました: ") + QDir::toNativeSeparators(target));
        EXPECT_TRUE(control<QLabel>(&f, "lblSaved")->isVisible());
        EXPECT_EQ(control<QLabel>(&f, "lblSaved")->toolTip(), f.savedText());

        // A failed save keeps its error box and the folder of the last good one.
        scripted().files = {tmp.filePath(QStringLiteral("no/such/folder/x.pdf"))};
        // The target folder does not exist, so the save fails with one error box and the
        // remembered folder stays the one of the last good save.
        EXPECT_FALSE(f.savePdfFile());
        EXPECT_EQ(scripted().texts(QStringLiteral("error")).size(), 1);
        EXPECT_EQ(scripted().saveStarts.value(1), QDir(elsewhere).filePath(name));
    }
    // The next preview, as after a restart: starts where the last PDF went.
    {
        TplPrevForm f(doc, &printer, QStringLiteral("席次表印刷"), nullptr, name);
        scripted().saveStarts.clear();
        // Printing on the PDF printer also asks where to save; with no scripted file left it
        // counts as cancelled, yet its starting folder is recorded.
        EXPECT_FALSE(f.printDocument()) << "cancelled";
        EXPECT_EQ(scripted().saveStarts, QStringList{QDir(elsewhere).filePath(name)});
    }
    // That folder gone: back to the documents folder; a preview without a
    // name proposes its caption.
    ASSERT_TRUE(QDir(tmp.filePath(QStringLiteral("納品"))).removeRecursively());
    {
        // No file name is given, so the proposal is the caption with ".pdf".
        TplPrevForm f(doc, &printer, QStringLiteral("出席者一覧表"));
        scripted().saveStarts.clear();
        EXPECT_FALSE(f.savePdfFile());
        EXPECT_EQ(scripted().saveStarts, QStringList{QDir(documents).filePath(QStringLiteral("出席者一覧表.pdf"))});
    }
}

// --- 8. the preview's tool bar ---

TEST_F(PdfSaveTest, ToolBarKeepsItsButtonsForASinglePage)
{
    // Two NewPage calls after BeginDoc give three pages.
    TplPrev three;
    three.setPrinter(&printer);
    three.BeginDoc();
    three.NewPage();
    three.NewPage();
    three.EndDoc();
    ASSERT_EQ(doc.pageCount(), 1);
    ASSERT_EQ(three.pageCount(), 3);

    TplPrevForm one(doc, &printer, QStringLiteral("席次表印刷"));
    TplPrevForm many(three, &printer, QStringLiteral("席次表印刷"));
    for (TplPrevForm *f : {&one, &many}) {
        f->resize(900, 700);
        f->show();
    }
    QApplication::processEvents();
    QToolBar *oneBar = control<QToolBar>(&one, "toolBar");
    QToolBar *manyBar = control<QToolBar>(&many, "toolBar");
    // With one page the navigation buttons stay on the bar, disabled, in the same place as on a
    // three-page preview, so the bar does not shift between documents.
    for (const char *name : {"actFirst", "actPrev", "actNext", "actLast"}) {
        QAction *a = control<QAction>(&one, name);
        SCOPED_TRACE(a->text().toStdString());
        QWidget *button = oneBar->widgetForAction(a);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        EXPECT_FALSE(a->isEnabled());
        EXPECT_EQ(button->geometry(), manyBar->widgetForAction(many.findChild<QAction *>(a->objectName()))->geometry());
    }
    // actClose also keeps its place, so the close button is where the user expects it on any
    // preview.
    EXPECT_EQ(oneBar->widgetForAction(control<QAction>(&one, "actClose"))->geometry(),
              manyBar->widgetForAction(control<QAction>(&many, "actClose"))->geometry());
    EXPECT_TRUE(control<QAction>(&one, "actClose")->isEnabled());
    EXPECT_TRUE(control<QAction>(&many, "actNext")->isEnabled());
}

} // namespace
