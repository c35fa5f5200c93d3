/*
 * Drives the print form through its widgets with GoogleTest and QTest, one fresh database and one
 * freshly shown form per test. Each test writes a reception with ReceptionBuilder, enters its
 * number and clicks the set button to leave the header state, then changes controls and clicks
 * print, cancel or end. Questions are answered in order from scripted().answers, and every prompt
 * is recorded for exact comparison. Results are read back from the D_HED row through col() and
 * scalar(), and from the preview document that scripted().onPreview receives.
 */
#include "forms/FrmPrintU.h"
#include "print/ui/TplPrevForm.h"
#include "support/Controls.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"
#include "widgets/ByteLimit.h"
#include "widgets/TNumberEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {
// Prompts as ScriptedPrompter::all() lists them.
QString asked(const char *kind, const QString &text) { return QLatin1String(kind) + QStringLiteral(": ") + text; }

// The warning expected when a reception has no stored table positions; the comparison is exact, so
// the embedded CR-LF must match.
const QString kPositionRefusal =
    QStringLiteral("テーブル位置の確認が済んでいません。\r\nテーブル位置設定で位置を確認・更新後印刷してください。");
// Asked before every print run that passes the position check; a no answer ends the run.
const QString kPrintQuestion = QStringLiteral("印刷します。\r\nよろしいですか？");
// The same text is expected from the end button, from Escape, and after the data-mismatch warning.
const QString kCloseQuestion = QStringLiteral("終了しますか？");

// 600 dpi across, 300 dpi down, so a swapped resolution shows; the dot counts
// sit just below whole millimetres, so a missing half-up rounding shows too.
DeviceValues oddDevice()
{
    // dpiX, dpiY, paper w, paper h, printable w, printable h, top, top+h, left, left+w
    return {600, 300, 4960, 3507, 4800, 3400, 50, 3450, 80, 4880};
}
} // namespace

// Gives every test a new database and a shown, active form; the form is released before the base
// TearDown runs.
class PrintFormTest : public KivoraTest
{
protected:
    // The database is opened before the form is built. The device override is set before showing,
    // so anything the form reads from plSetPrinter comes from it and not from an installed
    // printer.
    void SetUp() override
    {
        KivoraTest::SetUp();
        openFreshDatabase();
        form = std::make_unique<TFrmPrint>();
        form->plSetPrinter.setDeviceValuesOverride(
            fullSheetDeviceValues(QPageSize(QPageSize::A4), QPageLayout::Portrait, 600));
        showAndActivate();
    }
    // Focus checks and key clicks in the tests need an active window, hence the wait. A failed
    // ASSERT here ends only this helper, not the calling test.
    void showAndActivate()
    {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void TearDown() override
    {
        form.reset();
        KivoraTest::TearDown();
    }

    // A one-tier, two-table reception with stored positions and one seated guest.
    static ReceptionBuilder reception(int n)
    {
        // Returned unwritten so callers can still adjust it, for example by clearing positions or
        // adding a with() step, before write(). The guest's kata2 is a single blank.
        return ReceptionBuilder(n)
            .tiers({2})
            .with([](rec::Reception &r) {
                r.hdate = QStringLiteral("2026-06-01");
                r.prnFont = QStringLiteral("ＭＳ 明朝");
                r.print.endStr = QStringLiteral("本日はありがとうございました");
            })
            .guest({.tblRow = 1,
                    .tblCol = 1,
                    .tblRl = 0,
                    .sortNo = 1,
                    .kata1 = QStringLiteral("友人"),
                    .kata2 = QStringLiteral(" "),
                    .name = QStringLiteral("鈴木一郎"),
                    .keisho = QStringLiteral("様")})
            .position(1, 1, 3)
            .position(1, 2, 13);
    }

    // With positions false, the builder's position list is emptied before writing, which yields
    // the reception the print must refuse.
    void addReception(int n, bool positions = true)
    {
        ReceptionBuilder b = reception(n);
        if (!positions)
            b.positions.clear();
        b.write();
    }

    // On failure the message joins every recorded prompt with '/', so a refused load shows what
    // was said.
    void setReception(int n)
    {
        control<TNumberEdit>(form.get(), "nedtKanriNo")->setValue(n);
        QTest::mouseClick(control<QPushButton>(form.get(), "bbtnSet"), Qt::LeftButton);
        ASSERT_FALSE(form->isHeaderState()) << scripted().all().join(QLatin1Char('/')).toStdString();
    }

    // Any question this click raises is answered from scripted().answers, so tests set those
    // first.
    void clickPrint() { QTest::mouseClick(control<QPushButton>(form.get(), "bbtnExecute"), Qt::LeftButton); }

    // Both the column name and n are spliced into the SQL text, so only column names the test
    // itself chooses may be passed.
    QVariant col(int n, const QString &column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM D_HED WHERE KANRINO = %2").arg(column).arg(n));
    }

    // Held by unique_ptr so a test can swap in a new form, as the vanished-reception rounds do.
    std::unique_ptr<TFrmPrint> form;
};

TEST_F(PrintFormTest, LoadsTheReceptionIntoEveryControl)
{
    // Stored directly by SQL to get padding blanks, a lone blank, and slider values at or beyond
    // their ends.
    addReception(7);
    exec(QStringLiteral(
        "UPDATE D_HED SET SINROSEI = '山田  ', ENTITLE = '  御結婚披露宴 ', ENDSTR = '末尾  ', SIKIJO1 = ' ',"
        " SIKIJO2 = 'ホテル  ', OPT1 = 1, OPT2 = 1, ENSZ = -3, HINASZ = 4, SEKISZ = -10, KATASZ = 10, LPOS = -50,"
        " RPOS = 17, ALLTPOS = 50, TBLSZ = 0, TBLFSZ = -24, KEISZ = 5, SIKISZ = 9 WHERE KANRINO = 7"));
    // Set after SetUp's override and before the set button, so the millimetre labels come from
    // these mismatched resolutions.
    form->plSetPrinter.setDeviceValuesOverride(oddDevice());
    // Prefilled so the test can show that loading replaces whatever the caption edit held.
    control<QLineEdit>(form.get(), "edtTakasago")->setText(QStringLiteral("前の名称"));

    setReception(7);

    EXPECT_EQ(control<QLabel>(form.get(), "lblSinroSei")->text(), QStringLiteral("山田"));
    // This surname comes from the builder, not from the UPDATE above.
    EXPECT_EQ(control<QLabel>(form.get(), "lblSinpuSei")->text(), QStringLiteral("佐藤"));
    EXPECT_EQ(control<QLabel>(form.get(), "lblEnTitle")->text(),
              QStringLiteral("  御結婚披露宴")); // only trailing blanks go
    EXPECT_EQ(control<QLineEdit>(form.get(), "edtEndStr")->text(), QStringLiteral("末尾"));
    EXPECT_EQ(control<QLineEdit>(form.get(), "edtSikijo1")->text(), QString()); // stored " " shows empty
    EXPECT_EQ(control<QLineEdit>(form.get(), "edtSikijo2")->text(), QStringLiteral("ホテル"));
    // Loading puts the default caption back whatever was typed.
    EXPECT_EQ(control<QLineEdit>(form.get(), "edtTakasago")->text(), QStringLiteral("高　　砂"));
    // OPT1 = 1 and OPT2 = 1 select item 1; KEISZ = 5 checks the box.
    EXPECT_EQ(control<TPrintRadioGroup>(form.get(), "rdgLayout")->itemIndex(), 1);
    EXPECT_EQ(control<TPrintRadioGroup>(form.get(), "rdgPict")->itemIndex(), 1);
    EXPECT_TRUE(control<QCheckBox>(form.get(), "chkKei")->isChecked());

    // TBLSZ 0 shows as 2 because trkTblS starts at 2; every other value is already within its
    // slider's range.
    const struct
    {
        QSlider *trk;
        int expected;
    } sliders[] = {
        {control<QSlider>(form.get(), "trkEn"), -3},    {control<QSlider>(form.get(), "trkHina"), 4},
        {control<QSlider>(form.get(), "trkSeki"), -10}, {control<QSlider>(form.get(), "trkKata"), 10},
        {control<QSlider>(form.get(), "trkLNm"), -50},  {control<QSlider>(form.get(), "trkRNm"), 17},
        {control<QSlider>(form.get(), "trkTbl"), 50},   {control<QSlider>(form.get(), "trkTblS"), 2},
        {control<QSlider>(form.get(), "trkTblN"), -24}, {control<QSlider>(form.get(), "trkSiki"), 9},
    };
    // The slider's object name in the message shows which row failed.
    for (const auto &s : sliders)
        EXPECT_EQ(s.trk->value(), s.expected) << s.trk->objectName().toStdString();

    // 4960 dots at 600 dpi = 209.97 mm, 3507 dots at 300 dpi = 296.93 mm.
    EXPECT_EQ(control<QLabel>(form.get(), "lblPWidth")->text(), QStringLiteral("210"));
    // A swapped resolution would give 4960/300 dpi = 420 mm and 3507/600 dpi = 148 mm; truncating
    // instead of rounding would give 209 and 296.
    EXPECT_EQ(control<QLabel>(form.get(), "lblPHeight")->text(), QStringLiteral("297"));
    // Name and orientation are compared with plSetPrinter's own answers rather than with fixed
    // text.
    EXPECT_EQ(control<QLabel>(form.get(), "lblPName")->text(), form->plSetPrinter.GetPaperName());
    EXPECT_EQ(control<QLabel>(form.get(), "lblPMuki")->text(),
              form->plSetPrinter.IsLandscape() ? QStringLiteral("横") : QStringLiteral("縦"));

    // After loading, focus lands on the layout group's focus target.
    EXPECT_EQ(QApplication::focusWidget(), control<TPrintRadioGroup>(form.get(), "rdgLayout")->focusTarget());
    // Once a reception is loaded, input edits turn white and the number edit turns silver.
    EXPECT_EQ(TFrmEditBase::inputColor(control<QLineEdit>(form.get(), "edtSikijo1")), TFrmEditBase::White);
    EXPECT_EQ(TFrmEditBase::inputColor(control<TNumberEdit>(form.get(), "nedtKanriNo")), TFrmEditBase::Silver);
    // Loading a reception asks nothing.
    EXPECT_TRUE(scripted().asked.isEmpty());
}

TEST_F(PrintFormTest, TrackBarsClampStoredValues)
{
    // Each case stores one column and reloads; the slider must end at the nearest end of its
    // range. For the groups, 2 and 7 give item 1, and -1 and -3 give item 0.
    const struct
    {
        const char *column;
        int stored;
        const char *slider;
        int expected;
    } cases[] = {
        {"TBLSZ", 0, "trkTblS", 2},
        {"TBLSZ", 25, "trkTblS", 20},
        {"ENSZ", 99, "trkEn", 10},
        {"HINASZ", -11, "trkHina", -10},
        {"LPOS", -80, "trkLNm", -50},
        {"RPOS", 51, "trkRNm", 50},
        {"TBLFSZ", 30, "trkTblN", 24},
        {"SIKISZ", -25, "trkSiki", -24},
        // The radio groups read an odd value as the chart does; never "none".
        {"OPT1", 2, "rdgLayout", 1},
        {"OPT1", -1, "rdgLayout", 0},
        {"OPT2", 7, "rdgPict", 1},
        {"OPT2", -3, "rdgPict", 0},
    };
    addReception(3);
    // Every case reuses reception 3, so earlier updates stay in the row; only the column under
    // test matters.
    for (const auto &c : cases) {
        exec(QStringLiteral("UPDATE D_HED SET %1 = %2 WHERE KANRINO = 3").arg(QLatin1String(c.column)).arg(c.stored));
        setReception(3);
        // Radio-group names are found as TPrintRadioGroup; slider names fail that lookup and fall
        // through to QSlider.
        if (auto *rdg = form->findChild<TPrintRadioGroup *>(QLatin1String(c.slider))) {
            EXPECT_EQ(rdg->itemIndex(), c.expected) << c.column << " " << c.stored;
        } else {
            auto *trk = form->findChild<QSlider *>(QLatin1String(c.slider));
            ASSERT_NE(trk, nullptr);
            EXPECT_EQ(trk->value(), c.expected) << c.column << " " << c.stored;
        }
        // Cancel asks before going back; yes returns to the header state so the next case can set
        // again.
        scripted().answers = {true};
        QTest::mouseClick(control<QPushButton>(form.get(), "bbtnCancel"), Qt::LeftButton);
        ASSERT_TRUE(form->isHeaderState());
    }
}

TEST_F(PrintFormTest, RefusesAReceptionWithoutTablePositions)
{
    // No stored table positions, so printing must stop before any question.
    addReception(4, /*positions=*/false);
    setReception(4);
    // Changed before the refused print to show that nothing gets stored.
    control<QSlider>(form.get(), "trkEn")->setValue(5);
    clickPrint();
    // Exactly one prompt: the warning comes without the print question.
    EXPECT_EQ(scripted().all(), QStringList{asked("warning", kPositionRefusal)});
    // Still 0, so the refusal came before the options were written.
    EXPECT_EQ(col(4, QStringLiteral("ENSZ")).toInt(), 0);
    // The form stays on this reception after the refusal.
    EXPECT_FALSE(form->isHeaderState());
}

TEST_F(PrintFormTest, AnsweringNoWritesNothingAndDrawsNothing)
{
    addReception(5);
    setReception(5);
    control<QLineEdit>(form.get(), "edtSikijo1")->setText(QStringLiteral("式場"));
    control<QSlider>(form.get(), "trkTblS")->setValue(15);
    // Stays false unless a preview document reaches the hook.
    bool previewed = false;
    scripted().onPreview = [&](TplPrev &, TplSetPrinter *, const QString &) {
        previewed = true;
    };
    // Answers no to the print question.
    scripted().answers = {false};
    clickPrint();
    EXPECT_EQ(scripted().all(), QStringList{asked("question", kPrintQuestion)});
    EXPECT_FALSE(previewed);
    // The builder left SIKIJO1 NULL, and a no answer must not touch it.
    EXPECT_TRUE(col(5, QStringLiteral("SIKIJO1")).isNull());
    // Still the builder's 10, not the slider's 15.
    EXPECT_EQ(col(5, QStringLiteral("TBLSZ")).toInt(), 10);
}

TEST_F(PrintFormTest, YesStoresTheOptionsAndShowsThePreview)
{
    addReception(9);
    setReception(9);
    // A single quote, double quotes and a semicolon must come back exactly as typed.
    control<QLineEdit>(form.get(), "edtSikijo1")->setText(QStringLiteral("ホテル'オークラ"));
    // A cleared edit is expected to be stored as one blank, the value that loading shows as empty.
    control<QLineEdit>(form.get(), "edtSikijo2")->clear();
    control<QLineEdit>(form.get(), "edtEndStr")->setText(QStringLiteral("It's a \"day\"; DROP TABLE D_HED"));
    control<TPrintRadioGroup>(form.get(), "rdgLayout")->setItemIndex(1);
    control<TPrintRadioGroup>(form.get(), "rdgPict")->setItemIndex(1);
    control<QCheckBox>(form.get(), "chkKei")->setChecked(true);
    control<QSlider>(form.get(), "trkEn")->setValue(1);
    control<QSlider>(form.get(), "trkHina")->setValue(2);
    control<QSlider>(form.get(), "trkSeki")->setValue(3);
    control<QSlider>(form.get(), "trkKata")->setValue(4);
    control<QSlider>(form.get(), "trkLNm")->setValue(5);
    control<QSlider>(form.get(), "trkRNm")->setValue(6);
    control<QSlider>(form.get(), "trkTbl")->setValue(7);
    control<QSlider>(form.get(), "trkTblS")->setValue(8);
    control<QSlider>(form.get(), "trkTblN")->setValue(9);
    control<QSlider>(form.get(), "trkSiki")->setValue(-11);

    QString caption;
    int pages = 0, ops = 0;
    // Captures the caption, the page count and the number of drawing operations on page one.
    scripted().onPreview = [&](TplPrev &doc, TplSetPrinter *, const QString &c) {
        caption = c;
        pages = doc.pageCount();
        ops = pages > 0 ? int(doc.page(0).size()) : 0;
    };
    scripted().answers = {true};
    clickPrint();

    // One print question, and the message lists every prompt if an error appeared.
    EXPECT_EQ(scripted().texts(QStringLiteral("question")), QStringList{kPrintQuestion});
    EXPECT_TRUE(scripted().texts(QStringLiteral("error")).isEmpty())
        << scripted().all().join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(scripted().texts(QStringLiteral("warning")).isEmpty());

    // Compared as strings, so integer and text columns use the same check; the checked box is
    // stored as KEISZ 1.
    const struct
    {
        const char *column;
        QVariant expected;
    } stored[] = {
        {"OPT1", 1},
        {"OPT2", 1},
        {"ENDSTR", QStringLiteral("It's a \"day\"; DROP TABLE D_HED")},
        {"SIKIJO1", QStringLiteral("ホテル'オークラ")},
        {"SIKIJO2", QStringLiteral(" ")},
        {"ENSZ", 1},
        {"HINASZ", 2},
        {"SEKISZ", 3},
        {"KATASZ", 4},
        {"LPOS", 5},
        {"RPOS", 6},
        {"ALLTPOS", 7},
        {"TBLSZ", 8},
        {"TBLFSZ", 9},
        {"KEISZ", 1},
        {"SIKISZ", -11},
    };
    for (const auto &s : stored)
        EXPECT_EQ(col(9, QLatin1String(s.column)).toString(), s.expected.toString()) << s.column;
    // Columns the form does not own stay as they were.
    EXPECT_EQ(col(9, QStringLiteral("ENTITLE")).toString(), QStringLiteral("御結婚披露宴"));
    // Still one row: storing the options updated the row and inserted none.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM D_HED")).toInt(), 1);

    EXPECT_EQ(caption, QStringLiteral("席次表印刷"));
    EXPECT_EQ(pages, 1);
    EXPECT_GT(ops, 0);
    // The form stays ready for another print.
    EXPECT_FALSE(form->isHeaderState());
    // After the print, focus returns to the first venue edit.
    EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>(form.get(), "edtSikijo1"));
    EXPECT_EQ(control<TPrintRadioGroup>(form.get(), "rdgLayout")->itemIndex(), 1);
    EXPECT_EQ(control<QLineEdit>(form.get(), "edtEndStr")->text(), QStringLiteral("It's a \"day\"; DROP TABLE D_HED"));
}

TEST_F(PrintFormTest, FailedUpdateStillDrawsWithTheStoredOptions)
{
    // Stores layout item 1 and an end text, so the test can tell stored values from typed ones.
    reception(6)
        .with([](rec::Reception &r) {
            r.print.opt1 = 1;
            r.print.endStr = QStringLiteral("保存済み");
        })
        .write();
    // Aborts every UPDATE on D_HED, so the form's store fails.
    exec(QStringLiteral("CREATE TRIGGER refuse_print BEFORE UPDATE ON D_HED BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    setReception(6);
    // These typed changes must reach neither the row nor the drawing.
    control<TPrintRadioGroup>(form.get(), "rdgLayout")->setItemIndex(0);
    control<QLineEdit>(form.get(), "edtEndStr")->setText(QStringLiteral("未保存"));
    control<QSlider>(form.get(), "trkSeki")->setValue(7);
    bool previewed = false;
    QStringList drawn;
    // Collects the texts of the page only when there is exactly one page.
    scripted().onPreview = [&](TplPrev &doc, TplSetPrinter *, const QString &) {
        previewed = doc.pageCount() == 1;
        for (const PrevOp &op : previewed ? doc.page(0) : QList<PrevOp>())
            drawn << op.text;
    };
    scripted().answers = {true};
    clickPrint();

    // The failed update reports one error and the run goes on to the preview.
    EXPECT_EQ(scripted().texts(QStringLiteral("error")), QStringList{QStringLiteral("席次表テーブル情報更新エラー")});
    EXPECT_TRUE(previewed);
    // Drawn with the stored end text, not the one typed.
    EXPECT_TRUE(drawn.contains(QStringLiteral("保存済み")));
    EXPECT_FALSE(drawn.contains(QStringLiteral("未保存")));
    // The typed 7 was not stored.
    EXPECT_EQ(col(6, QStringLiteral("SEKISZ")).toInt(), 0);
    // The stored alignment and end text won, and the form shows them.
    EXPECT_EQ(control<TPrintRadioGroup>(form.get(), "rdgLayout")->itemIndex(), 1);
    EXPECT_EQ(control<QLineEdit>(form.get(), "edtEndStr")->text(), QStringLiteral("保存済み"));
    // The form stays open after the error.
    EXPECT_TRUE(form->isVisible());
}

TEST_F(PrintFormTest, WithoutPrinterValuesTheFormLoadsAndTheRunStopsWithAWarning)
{
    addReception(2);
    // Empty device values stand for a printer that reports nothing.
    form->plSetPrinter.setDeviceValuesOverride(DeviceValues{});
    setReception(2);
    // With no printer values, the size labels stay blank but the reception still loads.
    EXPECT_EQ(control<QLabel>(form.get(), "lblPHeight")->text(), QString());
    EXPECT_EQ(control<QLabel>(form.get(), "lblPWidth")->text(), QString());
    EXPECT_EQ(control<QLabel>(form.get(), "lblSinroSei")->text(), QStringLiteral("山田"));
    // The page picture says the refusal beside it, and asks nothing.
    EXPECT_EQ(control<QLabel>(form.get(), "lblPageNote")->text(),
              QStringLiteral("プリンタの情報が取得できません。\r\nプリンタの設定を確認してください。"));
    // The page picture holds no pages.
    EXPECT_EQ(control<PreviewPageWidget>(form.get(), "imgPage")->document().pageCount(), 0);
    // Loading without a printer raises no prompt at all.
    EXPECT_TRUE(scripted().all().isEmpty()) << scripted().all().join(QLatin1Char('/')).toStdString();

    bool previewed = false;
    scripted().onPreview = [&](TplPrev &, TplSetPrinter *, const QString &) {
        previewed = true;
    };
    scripted().answers = {true};
    // Changed so the test can see that the options are stored even though the run then stops.
    control<QSlider>(form.get(), "trkKata")->setValue(-4);
    clickPrint();
    EXPECT_FALSE(previewed);
    // One warning after the print question stops the run; no preview follows.
    EXPECT_EQ(scripted().texts(QStringLiteral("warning")).size(), 1);
    EXPECT_EQ(scripted().texts(QStringLiteral("question")), QStringList{kPrintQuestion}); // no close question
    EXPECT_EQ(col(2, QStringLiteral("KATASZ")).toInt(), -4); // the options were stored before the run
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isHeaderState());
}

TEST_F(PrintFormTest, VanishedReceptionWarnsAndAsksToClose)
{
    // Runs once answering no and once answering yes to the closing question.
    for (bool closeAnswer : {false, true}) {
        SCOPED_TRACE(closeAnswer);
        // A new form each round, since a yes answer hides the previous one.
        form = std::make_unique<TFrmPrint>();
        form->plSetPrinter.setDeviceValuesOverride(
            fullSheetDeviceValues(QPageSize(QPageSize::A4), QPageLayout::Portrait, 600));
        showAndActivate();
        // Clears the prompt log so each round compares only its own prompts.
        scripted().clear();
        rec::deleteReception(8); // what the previous round left
        addReception(8);
        setReception(8);
        // Deleted after loading, so the print finds no row.
        exec(QStringLiteral("DELETE FROM D_HED WHERE KANRINO = 8"));
        bool previewed = false;
        scripted().onPreview = [&](TplPrev &, TplSetPrinter *, const QString &) {
            previewed = true;
        };
        // Yes to the print question, then closeAnswer to the closing question.
        scripted().answers = {true, closeAnswer};
        clickPrint();

        EXPECT_EQ(scripted().all(),
                  (QStringList{asked("question", kPrintQuestion),
                               asked("warning", QStringLiteral("データ不整合が発生しました。\r\n処理を終了します。")),
                               asked("question", kCloseQuestion)}));
        EXPECT_EQ(scripted().texts(QStringLiteral("warning")).size(), 1);
        EXPECT_FALSE(previewed);
        // The form hides only when the closing question gets yes.
        EXPECT_EQ(form->isVisible(), !closeAnswer);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM D_HED")).toInt(), 0); // the update recreated nothing
    }
}

TEST_F(PrintFormTest, CheckBoxSurvivesReceptionsWhileTheHeadTableCaptionResets)
{
    addReception(1);
    addReception(2);
    setReception(1);
    // Three kinds of state: a check box, a caption and a tab, to see which ones the cancel path
    // resets.
    control<QCheckBox>(form.get(), "cbSSprint")->setChecked(true);
    control<QLineEdit>(form.get(), "edtTakasago")->setText(QStringLiteral("メインテーブル"));
    control<QTabWidget>(form.get(), "PageControl1")->setCurrentIndex(1);

    scripted().answers = {true};
    // Cancel asks its own question, and yes goes back to number entry.
    QTest::mouseClick(control<QPushButton>(form.get(), "bbtnCancel"), Qt::LeftButton);
    EXPECT_EQ(scripted().all(), QStringList{asked("question", QStringLiteral("管理番号入力に戻りますか？"))});
    ASSERT_TRUE(form->isHeaderState());
    // Going back selects the first tab, blanks the caption and the loaded labels, and keeps the
    // last number in the edit.
    EXPECT_EQ(control<QTabWidget>(form.get(), "PageControl1")->currentIndex(), 0);
    EXPECT_EQ(control<QLineEdit>(form.get(), "edtTakasago")->text(), QString());
    EXPECT_EQ(control<QLabel>(form.get(), "lblSinroSei")->text(), QString());
    EXPECT_EQ(control<QLabel>(form.get(), "lblPHeight")->text(), QString());
    EXPECT_EQ(control<TNumberEdit>(form.get(), "nedtKanriNo")->value(), 1); // the reception left is proposed
    // Input edits turn silver again, and only the set button is visible.
    EXPECT_EQ(TFrmEditBase::inputColor(control<QLineEdit>(form.get(), "edtSikijo1")), TFrmEditBase::Silver);
    EXPECT_TRUE(control<QPushButton>(form.get(), "bbtnSet")->isVisible());
    EXPECT_FALSE(control<QPushButton>(form.get(), "bbtnExecute")->isVisible());

    setReception(2);
    // The print-option box keeps its state across receptions while the caption is reset to its
    // default.
    EXPECT_TRUE(control<QCheckBox>(form.get(), "cbSSprint")->isChecked());
    EXPECT_EQ(control<QLineEdit>(form.get(), "edtTakasago")->text(), QStringLiteral("高　　砂"));
}

TEST_F(PrintFormTest, EnterMovesOnFromRadioButtonsAndCheckBoxesWithoutChangingThem)
{
    addReception(1);
    setReception(1);
    ASSERT_EQ(QApplication::focusWidget(), control<TPrintRadioGroup>(form.get(), "rdgLayout")->focusTarget());
    // Sends Return to whichever widget has focus now, so each press starts from where the last one
    // moved.
    const auto pressEnter = [] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };

    // Enter moves from the layout group to cbSSprint, then to the print button, and toggles
    // nothing.
    pressEnter();
    EXPECT_EQ(QApplication::focusWidget(), control<QCheckBox>(form.get(), "cbSSprint"));
    pressEnter();
    EXPECT_EQ(QApplication::focusWidget(), control<QPushButton>(form.get(), "bbtnExecute"));
    EXPECT_FALSE(control<QCheckBox>(form.get(), "cbSSprint")->isChecked());
    EXPECT_EQ(control<TPrintRadioGroup>(form.get(), "rdgLayout")->itemIndex(), 0);

    // On the second tab, trkTbl moves to chkKei, then to the print button.
    control<QTabWidget>(form.get(), "PageControl1")->setCurrentIndex(1);
    control<QSlider>(form.get(), "trkTbl")->setFocus();
    pressEnter();
    EXPECT_EQ(QApplication::focusWidget(), control<QCheckBox>(form.get(), "chkKei"));
    pressEnter();
    EXPECT_EQ(QApplication::focusWidget(), control<QPushButton>(form.get(), "bbtnExecute"));
    EXPECT_FALSE(control<QCheckBox>(form.get(), "chkKei")->isChecked());
    // Enter never reached the print button, so nothing was asked.
    EXPECT_TRUE(scripted().asked.isEmpty());
}

TEST_F(PrintFormTest, CloseQuestionIsThePlainOneInBothStates)
{
    addReception(1);
    // In the header state, the end button with a no answer keeps the form open.
    scripted().answers = {false};
    QTest::mouseClick(control<QPushButton>(form.get(), "bbtnEnd"), Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());

    setReception(1);
    scripted().answers = {false};
    // Escape in an edit asks the same closing question and leaves the reception loaded.
    QTest::keyClick(control<QLineEdit>(form.get(), "edtSikijo1"), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isHeaderState());

    scripted().answers = {true};
    // Yes hides the form.
    QTest::mouseClick(control<QPushButton>(form.get(), "bbtnEnd"), Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(scripted().texts(QStringLiteral("question")),
              (QStringList{kCloseQuestion, kCloseQuestion, kCloseQuestion}));
    // Three closing questions and no other prompt, so Escape did not use the cancel question.
    EXPECT_EQ(scripted().all().size(), 3);
}

TEST_F(PrintFormTest, CaptionsAndControls)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("席次表印刷"));
    EXPECT_EQ(form->statusTitle(), QStringLiteral("席次表印刷"));
    EXPECT_EQ(control<QPushButton>(form.get(), "bbtnCancel")->text(), QStringLiteral("管理番号入力へ戻る"));
    // The spacing in the caption is part of the expected text.
    EXPECT_EQ(control<QPushButton>(form.get(), "bbtnExecute")->text(), QStringLiteral(" 印 刷  "));
    EXPECT_EQ(control<QPushButton>(form.get(), "bbtnEnd")->objectName(), QStringLiteral("bbtnEnd"));
    EXPECT_EQ(control<QTabWidget>(form.get(), "PageControl1")->tabText(0), QStringLiteral("背景・揃え"));
    EXPECT_EQ(control<QTabWidget>(form.get(), "PageControl1")->tabText(1), QStringLiteral("位置・フォントサイズ調整"));
    // Every slider starts at 0 except trkTblS, which starts at its minimum of 2.
    const struct
    {
        const char *name;
        int min, max, value;
    } ranges[] = {
        {"trkEn", -10, 10, 0},  {"trkHina", -10, 10, 0}, {"trkSeki", -10, 10, 0}, {"trkKata", -10, 10, 0},
        {"trkTblS", 2, 20, 2},  {"trkTblN", -24, 24, 0}, {"trkSiki", -24, 24, 0}, {"trkLNm", -50, 50, 0},
        {"trkRNm", -50, 50, 0}, {"trkTbl", -50, 50, 0},
    };
    // A missing slider stops the test instead of dereferencing null.
    for (const auto &r : ranges) {
        auto *s = form->findChild<QSlider *>(QLatin1String(r.name));
        ASSERT_NE(s, nullptr) << r.name;
        EXPECT_EQ(s->minimum(), r.min) << r.name;
        EXPECT_EQ(s->maximum(), r.max) << r.name;
        EXPECT_EQ(s->value(), r.value) << r.name;
    }
    // Byte limits of the four edits (a full-width character counts 2).
    const struct
    {
        QLineEdit *edit;
        int bytes;
    } limits[] = {
        {control<QLineEdit>(form.get(), "edtSikijo1"), 120},
        {control<QLineEdit>(form.get(), "edtSikijo2"), 120},
        {control<QLineEdit>(form.get(), "edtTakasago"), 20},
        {control<QLineEdit>(form.get(), "edtEndStr"), 120},
    };
    // The expected limits count bytes, so 120 allows 60 full-width characters.
    for (const auto &l : limits)
        EXPECT_EQ(ByteLimit::limitOf(l.edit), l.bytes) << l.edit->objectName().toStdString();
}

// The page picture beside the options follows every slider and option as
// soon as it changes, with the recording the print makes; it goes blank with
// the reception.
TEST_F(PrintFormTest, ThePagePictureFollowsTheSlidersAndOptions)
{
    // Written but not loaded yet, so the picture must stay empty.
    addReception(9);
    // The test holds one reference to the picture's document and expects the form to update that
    // same object.
    const auto *picture = control<PreviewPageWidget>(form.get(), "imgPage");
    const TplPrev &doc = picture->document();
    // Returns the first operation anywhere with exactly this text. The pointer points into the
    // document, so every check looks it up again.
    const auto textOp = [&](const QString &text) -> const PrevOp * {
        for (int p = 0; p < doc.pageCount(); ++p)
            for (const PrevOp &op : doc.page(p))
                if (op.text == text)
                    return &op;
        return nullptr;
    };
    const QString guest = QStringLiteral("鈴木一郎");
    EXPECT_EQ(doc.pageCount(), 0); // nothing before a reception is set

    setReception(9);
    ASSERT_NE(textOp(guest), nullptr);
    // Base font height of the guest name; trkSeki adds to it one for one.
    const int name = textOp(guest)->font.height;
    auto *seki = control<QSlider>(form.get(), "trkSeki");
    seki->setValue(3);
    EXPECT_EQ(textOp(guest)->font.height, name + 3);
    seki->setFocus();
    // The Right arrow moves the slider one step, from 3 to 4, so the name grows to base plus 4.
    QTest::keyClick(seki, Qt::Key_Right);
    EXPECT_EQ(textOp(guest)->font.height, name + 4);
    // trkLNm shifts the name's Left argument by its value: -20 gives left - 20.
    const int left = textOp(guest)->arg(QStringLiteral("Left"));
    control<QSlider>(form.get(), "trkLNm")->setValue(-20);
    EXPECT_EQ(textOp(guest)->arg(QStringLiteral("Left")), left - 20);

    const QString venue = QStringLiteral("ホテル椿山荘");
    // The venue text is drawn only once it is typed.
    EXPECT_EQ(textOp(venue), nullptr);
    control<QLineEdit>(form.get(), "edtSikijo1")->setText(venue);
    EXPECT_NE(textOp(venue), nullptr);
    // Guest top position before the layout change, to compare against.
    const int top = textOp(guest)->arg(QStringLiteral("Top"));
    control<TPrintRadioGroup>(form.get(), "rdgLayout")->setItemIndex(1); // one guest: centred in the tier
    EXPECT_GT(textOp(guest)->arg(QStringLiteral("Top")), top);

    // The print draws what the picture shows.
    QByteArray printed;
    // Serialises the printed document to JSON; it must match the picture byte for byte.
    scripted().onPreview = [&](TplPrev &d, TplSetPrinter *, const QString &) {
        printed = QJsonDocument(d.toJson()).toJson();
    };
    scripted().answers = {true};
    clickPrint();
    EXPECT_EQ(printed, QJsonDocument(doc.toJson()).toJson());

    scripted().answers = {true};
    // Going back to number entry empties the picture.
    QTest::mouseClick(control<QPushButton>(form.get(), "bbtnCancel"), Qt::LeftButton);
    ASSERT_TRUE(form->isHeaderState());
    EXPECT_EQ(doc.pageCount(), 0);
}

// The staff copy is an option of one print: off whenever a reception is set.
TEST_F(PrintFormTest, StaffCopyAddsMarksAndLegendAndIsOffForEveryReception)
{
    addReception(7);
    // One attribute record for the guest, so the staff copy has a mark to draw.
    rec::GuestAttributes child;
    child.kjnNo = 1;
    child.age = 1;
    child.meal = 1;
    rec::saveAttributes(7, {child});
    setReception(7);
    QCheckBox *staffBox = control<QCheckBox>(form.get(), "cbStaff");
    EXPECT_FALSE(staffBox->isChecked());

    // Installs a capture of page one's texts, answers yes, prints, and returns what was drawn.
    const auto printed = [&] {
        QStringList texts;
        scripted().onPreview = [&](TplPrev &doc, TplSetPrinter *, const QString &) {
            for (const PrevOp &op : doc.page(0))
                texts << op.text;
        };
        scripted().answers = {true};
        clickPrint();
        return texts;
    };
    const QString legend =
        QStringLiteral("記号　英字など：引出物の柄　子：お子様料理　幼：幼児食　×：料理不要　▲：アレルギー"
                       "　車：車椅子　ベ：ベビーチェア");
    // Without the staff copy, the name is drawn but neither the mark nor the legend.
    QStringList texts = printed();
    EXPECT_TRUE(texts.contains(QStringLiteral("鈴木一郎")));
    EXPECT_FALSE(texts.contains(QStringLiteral("子")));
    EXPECT_FALSE(texts.contains(legend));

    // Checked, the print adds both the mark and the legend.
    staffBox->setChecked(true);
    texts = printed();
    EXPECT_TRUE(texts.contains(QStringLiteral("子")));
    EXPECT_TRUE(texts.contains(legend));

    scripted().answers = {true};
    // Cancelling and setting again clears the staff box, as the test's opening comment requires.
    QTest::mouseClick(control<QPushButton>(form.get(), "bbtnCancel"), Qt::LeftButton);
    setReception(7);
    EXPECT_FALSE(staffBox->isChecked());
}
